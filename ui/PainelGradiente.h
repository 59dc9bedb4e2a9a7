#pragma once

#include <QColor>
#include <QWidget>

// An area shaded vertically from one colour to another, with an optional centred text: the
// title band and the shaded area at the bottom of the terminal.
class PainelGradiente : public QWidget
{
    Q_OBJECT

public:
    explicit PainelGradiente(QWidget *pai = nullptr);

    QString text() const { return m_texto; }
    void setText(const QString &texto);
    void defineCores(const QColor &topo, const QColor &base, const QColor &texto = Qt::black);

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    QString m_texto;
    QColor m_topo = Qt::white;
    QColor m_base = Qt::white;
    QColor m_corTexto = Qt::black;
};
