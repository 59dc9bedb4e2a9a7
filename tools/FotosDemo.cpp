#include "tools/FotosDemo.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

QByteArray desenhaFotoDemo(const QString &iniciais, const QColor &fundo)
{
    // The size of the terminal's photo frame.
    QImage imagem(133, 105, QImage::Format_RGB32);
    imagem.fill(fundo);
    {
        QPainter p(&imagem);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fundo.darker(160));
        p.drawEllipse(QRectF(36, 62, 61, 60)); // shoulders
        p.drawEllipse(QRectF(48, 14, 37, 42)); // head
        p.setPen(Qt::white);
        QFont fonte(QStringLiteral("Liberation Sans"));
        fonte.setPixelSize(18);
        fonte.setBold(true);
        p.setFont(fonte);
        p.drawText(QRect(4, 2, 40, 24), Qt::AlignLeft | Qt::AlignTop, iniciais);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return png;
}
