#include "tests/apoio/FixtureTerminal.h"

#include <QBuffer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTextEdit>
#include <QtTest>

// The terminal on a screen scaled to 150 % or 200 % (QT_SCALE_FACTOR, 2 when unset): the
// window keeps its designed layout in device-independent pixels, is drawn with as many
// device pixels more, and an employee's photo is scaled to the frame's device pixels.
class TstEscala : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FixtureTerminal> f;

    static qreal fator() { return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(); }

    // A 4:3 photo far larger than the frame, with a sharp black and white border between its
    // halves.
    static QByteArray fotoGrande()
    {
        QImage imagem(532, 420, QImage::Format_RGB32);
        imagem.fill(Qt::white);
        QPainter(&imagem).fillRect(0, 0, 266, 420, Qt::black);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        imagem.save(&buffer, "PNG");
        return png;
    }

    void gravaFoto(const QByteArray &foto)
    {
        {
            QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                           QStringLiteral("tst_escala_foto"));
            banco.setDatabaseName(f->pastaDados() + QStringLiteral("/BancoDados.sqlite"));
            QVERIFY(banco.open());
            QSqlQuery q(banco);
            QVERIFY(q.prepare(QStringLiteral("UPDATE Funcionar SET Foto = ? WHERE Codigo = ?")));
            q.addBindValue(foto);
            q.addBindValue(QStringLiteral("000123"));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QCOMPARE(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_escala_foto"));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<FixtureTerminal>(); }
    void cleanup() { f.reset(); }

    void leiauteDoProjeto()
    {
        f->criaDados();
        f->abreJanela();
        TF_Pri *j = f->janela.get();
        QCOMPARE(j->devicePixelRatioF(), fator());
        // The design's device-independent pixels, whatever the scale.
        QCOMPARE(j->size(), QSize(552, 408));
        QCOMPARE(j->Edit1->geometry(), QRect(8, 116, 153, 30));
        QCOMPARE(j->Memo1->geometry(), QRect(8, 212, 535, 125));
        QCOMPARE(j->SpeedButton1->geometry(), QRect(462, 342, 81, 59));
        QCOMPARE(j->Edit1->font().pixelSize(), 21);
        QCOMPARE(j->Memo1->font().pixelSize(), 24);

        // Drawn with the scale's device pixels: the message panel's colour fills its area.
        const QImage imagem = j->grab().toImage();
        QCOMPARE(imagem.size(), (QSizeF(552, 408) * fator()).toSize());
        const QPoint dentroDoPainel = (QPointF(520, 320) * fator()).toPoint();
        QCOMPARE(imagem.pixelColor(dentroDoPainel), QColor(240, 250, 255));
    }

    void fotoNitida()
    {
        f->criaDados();
        gravaFoto(fotoGrande());
        f->abreJanela();
        f->digitaCodigo(QStringLiteral("123"));
        TF_Pri *j = f->janela.get();
        QVERIFY(j->JvDBImage1->isVisible());
        const QPixmap foto = j->JvDBImage1->pixmap();
        QCOMPARE(foto.devicePixelRatio(), fator());
        // 4:3 in a 133x105 frame: 133x105 device-independent pixels, times the scale in
        // device pixels (not the design's pixels scaled up again).
        QCOMPARE(foto.size(), (QSizeF(133, 105) * fator()).toSize());
    }
};

int main(int argc, char *argv[])
{
    // Set before the application exists, as a station's environment would.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TstEscala teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_escala.moc"
