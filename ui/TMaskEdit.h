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

protected:
    void keyPressEvent(QKeyEvent *evento) override;
};
