#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "common/FormatoRegional.h"
#include "common/Funcoes.h"
#include "regras/GuardaRelogio.h"
#include "tests/apoio/Falha.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>

// Every disk sync the process asks for, counted on the way to the C library's.
namespace {
std::atomic<int> g_sincronizacoes = 0;
}

extern "C" int fsync(int fd)
{
    ++g_sincronizacoes;
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    ++g_sincronizacoes;
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

namespace {

ino_t inode(const QString &caminho)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(caminho).constData(), &info) == 0 ? info.st_ino : 0;
}

QDateTime momento(const char *texto)
{
    return QDateTime::fromString(QString::fromLatin1(texto),
                                 QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

// Regional date texts under the Brazilian settings the tests run with, and the clock guard.
class TstRelogio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linhaDeData_data()
    {
        QTest::addColumn<QDateTime>("quando");
        QTest::addColumn<QString>("linha");
        // 16 February 2008 was a Saturday.
        QTest::newRow("sábado") << momento("2008-02-16 01:20:00.000")
                                << QStringLiteral("SÁB  -  16 FEV 2008  -  01:20:00");
        QTest::newRow("segunda") << momento("2026-12-14 18:05:09.999")
                                 << QStringLiteral("SEG  -  14 DEZ 2026  -  18:05:09");
        QTest::newRow("domingo, meia-noite") << momento("2026-03-01 00:00:00.000")
                                             << QStringLiteral("DOM  -  01 MAR 2026  -  00:00:00");
    }
    void linhaDeData()
    {
        QFETCH(QDateTime, quando);
        QFETCH(QString, linha);
        QCOMPARE(FormatoRegional::linhaDeData(quando), linha);
    }

    // The same lines under the Brazilian settings in their single-byte character set
    // (ISO-8859-1), where the C library writes "sáb" with the byte 0xE1: this executable runs
    // again, only the case above, under that locale.
    void linhaDeDataEmIso88591()
    {
        const char *nome = "pt_BR";
        locale_t iso = newlocale(LC_ALL_MASK, nome, static_cast<locale_t>(nullptr));
        if (!iso)
            QSKIP("the pt_BR locale (ISO-8859-1) is not installed");
        const QByteArray conjunto = nl_langinfo_l(CODESET, iso);
        freelocale(iso);
        QCOMPARE(conjunto, QByteArray("ISO-8859-1"));
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char *variavel : {"LC_ALL", "LC_TIME", "LANG"})
            ambiente.insert(QString::fromLatin1(variavel), QString::fromLatin1(nome));
        processo.setProcessEnvironment(ambiente);
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("linhaDeData")});
        QVERIFY(processo.waitForFinished(30000));
        const QByteArray saida = processo.readAll();
        QVERIFY2(processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0,
                 saida.constData());
    }

    void textoDeDataHora_data()
    {
        QTest::addColumn<QDateTime>("quando");
        QTest::addColumn<QString>("texto");
        QTest::newRow("com hora") << momento("2008-02-16 01:20:00.700")
                                  << QStringLiteral("16/02/2008 01:20:00");
        QTest::newRow("primeiro segundo do dia")
            << momento("2026-12-14 00:00:00.500") << QStringLiteral("14/12/2026");
        QTest::newRow("um segundo depois")
            << momento("2026-12-14 00:00:01.000") << QStringLiteral("14/12/2026 00:00:01");
    }
    void textoDeDataHora()
    {
        QFETCH(QDateTime, quando);
        QFETCH(QString, texto);
        QCOMPARE(FormatoRegional::dataHoraParaTexto(quando), texto);
        // It reads back as the moment written, cut to the second.
        QCOMPARE(FormatoRegional::textoParaDataHora(texto),
                 QDateTime(quando.date(), QTime(quando.time().hour(), quando.time().minute(),
                                                quando.time().second())));
    }

    void textoQueNaoEDataHora_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("vazio") << QString();
        QTest::newRow("outro formato") << QStringLiteral("2008-02-16 01:20:00");
        QTest::newRow("dia inexistente") << QStringLiteral("30/02/2008");
        QTest::newRow("hora inexistente") << QStringLiteral("16/02/2008 25:00:00");
        QTest::newRow("sobra no fim") << QStringLiteral("16/02/2008 01:20:00 x");
        QTest::newRow("lixo") << QStringLiteral("\x01\x02");
    }
    void textoQueNaoEDataHora()
    {
        QFETCH(QString, texto);
        QCOMPARE(falhaDe([&] { FormatoRegional::textoParaDataHora(texto); }),
                 QStringLiteral("'%1' is not a valid date and time").arg(texto));
    }

    void guarda()
    {
        QTemporaryDir dir;
        ArquivoConfiguracao arquivo(dir.filePath(QStringLiteral("ponto.dat")));
        GuardaRelogio guarda;
        // First start: the reference is the start-up moment cut to the second.
        const QDateTime inicio = momento("2026-12-14 08:00:00.600");
        guarda.carrega(arquivo, inicio);
        QCOMPARE(guarda.referencia(), momento("2026-12-14 08:00:00.000"));
        QVERIFY(guarda.aceita(momento("2026-12-14 08:00:00.000")));
        QVERIFY(!guarda.aceita(momento("2026-12-14 07:59:59.999")));

        // What is stored is the regional text enciphered under 9731.
        guarda.grava(arquivo, momento("2026-12-14 09:30:15.250"));
        const QString guardado =
            arquivo.leTexto(GuardaRelogio::kSecao, GuardaRelogio::kControle, {});
        QCOMPARE(guardado, Criptografa(QStringLiteral("14/12/2026 09:30:15"), 9731));

        // The next run takes it as its reference.
        GuardaRelogio proxima;
        proxima.carrega(arquivo, momento("2026-12-15 00:00:00.000"));
        QCOMPARE(proxima.referencia(), momento("2026-12-14 09:30:15.000"));
    }

    // The guard stores its moment once a minute, not at every tick: ten minutes of ticks (four
    // a second) make ten writes, each the settings file's atomic, durable replace (a new file,
    // with the old one's mode and the other keys), and the last one reads back as the next
    // start's reference. A disk sync at every tick would wear a small station's flash disk.
    void guardaUmaVezPorMinuto()
    {
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("ponto.dat"));
        ArquivoConfiguracao arquivo(caminho);
        arquivo.gravaTexto(QStringLiteral("TelaConfigBdeVodido-PC1"),
                           QStringLiteral("DiretorioPadrao"), QStringLiteral("/DADOS"));
        QVERIFY(QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::WriteGroup |
                                                   QFile::ReadOther));
        const QFile::Permissions modo = QFile::permissions(caminho);

        GuardaRelogio guarda;
        guarda.carrega(arquivo, momento("2026-12-14 08:00:00.000"));
        g_sincronizacoes = 0;
        int substituicoes = 0;
        constexpr int kMinutos = 10;
        for (int tique = 0; tique < kMinutos * 60 * 4; ++tique) {
            const QDateTime agora = momento("2026-12-14 08:00:00.100").addMSecs(250 * tique);
            const ino_t antes = inode(caminho);
            guarda.grava(arquivo, agora);
            if (inode(caminho) != antes)
                ++substituicoes;
        }
        QCOMPARE(substituicoes, kMinutos);
        // A few syncs per write (the lock file, the new file), not a few per tick.
        QVERIFY2(g_sincronizacoes <= 3 * kMinutos, qPrintable(QString::number(g_sincronizacoes)));
        QCOMPARE(QFile::permissions(caminho), modo);
        QCOMPARE(arquivo.leTexto(QStringLiteral("TelaConfigBdeVodido-PC1"),
                                 QStringLiteral("DiretorioPadrao"), {}),
                 QStringLiteral("/DADOS"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("ponto.dat")});
        GuardaRelogio proxima;
        proxima.carrega(arquivo, momento("2026-12-15 00:00:00.000"));
        QCOMPARE(proxima.referencia(), momento("2026-12-14 08:09:00.000"));
    }

    void valorGuardadoRuim_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("não é cifra")
            << QStringLiteral("XYZ1")
            << QStringLiteral("Erro decriptografando, texto com problemas");
        QTest::newRow("vazio") << QString() << QStringLiteral("'' is not a valid date and time");
        QTest::newRow("cifra de outra coisa")
            << Criptografa(QStringLiteral("ontem"), 9731)
            << QStringLiteral("'ontem' is not a valid date and time");
    }
    void valorGuardadoRuim()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        ArquivoConfiguracao arquivo(dir.filePath(QStringLiteral("ponto.dat")));
        arquivo.gravaTexto(GuardaRelogio::kSecao, GuardaRelogio::kControle, guardado);
        GuardaRelogio guarda;
        QCOMPARE(falhaDe([&] { guarda.carrega(arquivo, momento("2026-12-14 08:00:00.000")); }),
                 mensagem);
    }
};

QTEST_GUILESS_MAIN(TstRelogio)
#include "tst_relogio.moc"
