#include "ui/PainelGradiente.h"

#include <QLinearGradient>
#include <QPainter>

PainelGradiente::PainelGradiente(QWidget *pai) : QWidget(pai) {}

void PainelGradiente::setText(const QString &texto)
{
    if (texto == m_texto)
        return;
    m_texto = texto;
    update();
}

void PainelGradiente::defineCores(const QColor &topo, const QColor &base, const QColor &texto)
{
    m_topo = topo;
    m_base = base;
    m_corTexto = texto;
    update();
}

void PainelGradiente::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient gradiente(0, 0, 0, height());
    gradiente.setColorAt(0, m_topo);
    gradiente.setColorAt(1, m_base);
    p.fillRect(rect(), gradiente);
    if (!m_texto.isEmpty()) {
        p.setFont(font());
        p.setPen(m_corTexto);
        p.drawText(rect(), Qt::AlignCenter, m_texto);
    }
}
