#pragma once

#include "ui/EventoTecla.h"

#include <QLineEdit>

// One-line edit field that may carry an input mask (QLineEdit::setInputMask). Its class name
// is what the Enter-key navigation looks up, and it offers the key-down event.
class TMaskEdit : public QLineEdit, public EventoTecla
{
    Q_OBJECT

public:
    explicit TMaskEdit(QWidget *pai = nullptr);

    // Empties the field and forgets its undo steps. QLineEdit::clear() keeps what was typed
    // as undo steps, so a field that is typed into and emptied all day would grow without end
    // and keep every code and password typed in memory; setText() starts the history over.
    void clear() { setText(QString()); }

protected:
    void keyPressEvent(QKeyEvent *evento) override;
};
