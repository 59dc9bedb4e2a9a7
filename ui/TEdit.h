#pragma once

#include "ui/EventoTecla.h"

#include <QLineEdit>

// One-line edit field. Its class name is what the Enter-key navigation looks up, and it offers
// the key-down event.
class TEdit : public QLineEdit, public EventoTecla
{
    Q_OBJECT

public:
    explicit TEdit(QWidget *pai = nullptr);

protected:
    void keyPressEvent(QKeyEvent *evento) override;
};
