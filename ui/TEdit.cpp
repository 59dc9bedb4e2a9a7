#include "ui/TEdit.h"

TEdit::TEdit(QWidget *pai) : QLineEdit(pai) {}

void TEdit::keyPressEvent(QKeyEvent *evento)
{
    if (disparaAoPressionarTecla(evento))
        return;
    QLineEdit::keyPressEvent(evento);
}
