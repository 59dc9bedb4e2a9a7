#pragma once

#include <QColor>
#include <QWidget>

// A label whose lettering casts a shadow, on an optional solid background: the date line
// across the top of the terminal and its caption at the bottom.
class RotuloSombreado : public QWidget
{
    Q_OBJECT

public:
    explicit RotuloSombreado(QWidget *pai = nullptr);

    QString text() const { return m_texto; }
    void setText(const QString &texto);
    void defineCores(const QColor &texto, const QColor &sombra, const QColor &fundo = QColor());
    void defineProfundidadeSombra(int pixels);

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QString m_texto;
    QColor m_corTexto = Qt::black;
    QColor m_corSombra = Qt::gray;
    QColor m_fundo; // invalid: transparent
    int m_profundidade = 3;
};
