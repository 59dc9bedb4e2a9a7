#include "ui/TadColors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

TadColors::TadColors()
{
    const QPalette sistema = QApplication::palette();
    const QColor fundo = sistema.color(QPalette::Active, QPalette::Base);
    const QColor texto = sistema.color(QPalette::Active, QPalette::Text);
    WhenDisabled = {fundo, sistema.color(QPalette::Disabled, QPalette::Text)};
    WhenEnterFocus = {QColor(166, 202, 240), texto};
    WhenExitFocus = {fundo, texto};
}

void TadColors::aplica(QWidget &controle, const ColorPair &cores) const
{
    if (!Active)
        return;
    // In every colour group, so that a disabled control shows the colours it was given.
    QPalette paleta = controle.palette();
    paleta.setColor(QPalette::Base, cores.BackColor);
    paleta.setColor(QPalette::Text, cores.TextColor);
    controle.setPalette(paleta);
}
