#include "ui/TMaskEdit.h"

TMaskEdit::TMaskEdit(QWidget *pai) : QLineEdit(pai) {}

void TMaskEdit::keyPressEvent(QKeyEvent *evento)
{
    if (disparaAoPressionarTecla(evento))
        return;
    QLineEdit::keyPressEvent(evento);
}
