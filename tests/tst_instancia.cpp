#include "app/InstanciaUnica.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

// Run as "tst_instancia --copia <program path>", this binary is another copy of the program:
// it prints "primeira" or "segunda", and as the first copy it then prints "frente" at every
// request to come to the front, until its standard input closes.
static int copia(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InstanciaUnica instancia(QString::fromLocal8Bit(argv[2]));
    const bool primeira = instancia.primeira();
    std::printf(primeira ? "primeira\n" : "segunda\n");
    std::fflush(stdout);
    if (!primeira)
        return 0;
    QObject::connect(&instancia, &InstanciaUnica::pedidoParaFrente, [] {
        std::printf("frente\n");
        std::fflush(stdout);
    });
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}

namespace {

struct Copia
{
    QProcess processo;

    explicit Copia(const QString &caminhoPrograma)
    {
        processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--copia"), caminhoPrograma});
    }
    ~Copia()
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.closeWriteChannel();
            if (!processo.waitForFinished(10000))
                processo.kill();
        }
    }

    QByteArray linha()
    {
        while (!processo.canReadLine()) {
            if (!processo.waitForReadyRead(10000))
                return {};
        }
        return processo.readLine().trimmed();
    }

    bool termina()
    {
        processo.closeWriteChannel();
        return processo.waitForFinished(10000) && processo.exitStatus() == QProcess::NormalExit &&
               processo.exitCode() == 0;
    }
};

} // namespace

class TstInstancia : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_pasta; // the program paths lie here; no program file needs to exist
    QString caminho(const QString &relativo) const { return m_pasta.filePath(relativo); }

private Q_SLOTS:
    void initTestCase();
    void segundaCopiaPedeAPrimeira_data();
    void segundaCopiaPedeAPrimeira();
    void primeiraEmOutroProcessoVemParaFrente();
    void travaAntigaDeCopiaVivaValeAinda();
    void travaDeCopiaQueCaiuNaoImpede();
    void liberaAoTerminar();
    void trazParaFrenteRestauraJanela();
};

void TstInstancia::initTestCase()
{
    QVERIFY(m_pasta.isValid());
    // main() pointed the runtime folder at a folder of this run's own.
    QVERIFY(qEnvironmentVariable("XDG_RUNTIME_DIR").contains(QDir::tempPath()));
}

void TstInstancia::segundaCopiaPedeAPrimeira_data()
{
    QTest::addColumn<QString>("primeira");
    QTest::addColumn<QString>("segunda");
    QTest::addColumn<bool>("mesmoPrograma");
    QTest::newRow("same path") << caminho(QStringLiteral("loja/ponto"))
                               << caminho(QStringLiteral("loja/ponto")) << true;
    QTest::newRow("same path, other letter case")
        << caminho(QStringLiteral("Caixa/ponto")) << caminho(QStringLiteral("cAIXA/PONTO")) << true;
    QTest::newRow("other folder") << caminho(QStringLiteral("matriz/ponto"))
                                  << caminho(QStringLiteral("filial/ponto")) << false;
}

void TstInstancia::segundaCopiaPedeAPrimeira()
{
    QFETCH(QString, primeira);
    QFETCH(QString, segunda);
    QFETCH(bool, mesmoPrograma);

    InstanciaUnica esta(primeira);
    QVERIFY(esta.primeira());
    QSignalSpy pedidos(&esta, &InstanciaUnica::pedidoParaFrente);

    Copia outra(segunda);
    if (mesmoPrograma) {
        QCOMPARE(outra.linha(), QByteArray("segunda"));
        QVERIFY(outra.processo.waitForFinished(10000));
        QTRY_COMPARE(pedidos.count(), 1);
    } else {
        QCOMPARE(outra.linha(), QByteArray("primeira"));
        QVERIFY(outra.termina());
        QCoreApplication::processEvents();
        QCOMPARE(pedidos.count(), 0);
    }
}

void TstInstancia::primeiraEmOutroProcessoVemParaFrente()
{
    const QString programa = caminho(QStringLiteral("outro-processo/ponto"));
    Copia primeira(programa);
    QCOMPARE(primeira.linha(), QByteArray("primeira"));

    InstanciaUnica esta(programa);
    QVERIFY(!esta.primeira());
    QVERIFY(!esta.primeira()); // asked once; the answer stays
    QCOMPARE(primeira.linha(), QByteArray("frente"));
    QVERIFY(primeira.termina());
    QCOMPARE(primeira.processo.readAll(), QByteArray()); // a second call sent nothing more
}

void TstInstancia::travaAntigaDeCopiaVivaValeAinda()
{
    // A copy that has run for hours keeps its lock: only a holder that no longer runs frees it.
    const QString programa = caminho(QStringLiteral("antiga/ponto"));
    InstanciaUnica esta(programa);
    QVERIFY(esta.primeira());
    QFile trava(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                    .filePath(InstanciaUnica::nomeChave(programa) + QStringLiteral(".lock")));
    QVERIFY(trava.open(QIODevice::ReadWrite));
    QVERIFY(trava.setFileTime(QDateTime::currentDateTime().addDays(-1),
                              QFileDevice::FileModificationTime));
    trava.close();

    QSignalSpy pedidos(&esta, &InstanciaUnica::pedidoParaFrente);
    Copia outra(programa);
    QCOMPARE(outra.linha(), QByteArray("segunda"));
    QTRY_COMPARE(pedidos.count(), 1);
}

void TstInstancia::travaDeCopiaQueCaiuNaoImpede()
{
    const QString programa = caminho(QStringLiteral("caiu/ponto"));
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const QString nome = InstanciaUnica::nomeChave(programa);
    {
        Copia caiu(programa);
        QCOMPARE(caiu.linha(), QByteArray("primeira"));
        caiu.processo.kill();
        QVERIFY(caiu.processo.waitForFinished(10000));
    }
    // What a crash leaves behind: the lock file and the socket file.
    QVERIFY(runtime.exists(nome + QStringLiteral(".lock")));
    QVERIFY(runtime.exists(nome + QStringLiteral(".sock")));

    InstanciaUnica esta(programa);
    QVERIFY(esta.primeira());
    QSignalSpy pedidos(&esta, &InstanciaUnica::pedidoParaFrente);
    // The old socket was replaced: a later copy reaches this one.
    Copia depois(programa);
    QCOMPARE(depois.linha(), QByteArray("segunda"));
    QTRY_COMPARE(pedidos.count(), 1);
}

void TstInstancia::liberaAoTerminar()
{
    const QString programa = caminho(QStringLiteral("reinicio/ponto"));
    {
        InstanciaUnica antes(programa);
        QVERIFY(antes.primeira());
    }
    Copia depois(programa);
    QCOMPARE(depois.linha(), QByteArray("primeira"));
}

void TstInstancia::trazParaFrenteRestauraJanela()
{
    QWidget janela;
    QWidget outra;
    outra.show();
    janela.showMinimized();
    QVERIFY(janela.isMinimized());

    InstanciaUnica::trazParaFrente(janela);
    QVERIFY(!janela.isMinimized());
    QVERIFY(janela.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &janela);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--copia") == 0)
        return copia(argc, argv);
    // Lock files and sockets go to a runtime folder of this run's own, which the copies
    // started from here inherit.
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    TstInstancia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_instancia.moc"
