#include "ui/RotuloSombreado.h"

#include <QPainter>

RotuloSombreado::RotuloSombreado(QWidget *pai) : QWidget(pai) {}

void RotuloSombreado::setText(const QString &texto)
{
    if (texto == m_texto)
        return;
    m_texto = texto;
    update();
}

void RotuloSombreado::defineCores(const QColor &texto, const QColor &sombra, const QColor &fundo)
{
    m_corTexto = texto;
    m_corSombra = sombra;
    m_fundo = fundo;
    update();
}

void RotuloSombreado::defineProfundidadeSombra(int pixels)
{
    m_profundidade = pixels;
    update();
}

void RotuloSombreado::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_fundo.isValid())
        p.fillRect(rect(), m_fundo);
    p.setFont(font());
    const QRect area = rect();
    p.setPen(m_corSombra);
    p.drawText(area.translated(m_profundidade, m_profundidade), Qt::AlignCenter, m_texto);
    p.setPen(m_corTexto);
    p.drawText(area, Qt::AlignCenter, m_texto);
}
