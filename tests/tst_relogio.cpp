#include "common/Erro.h"
#include "common/FormatoRegional.h"
#include "common/Funcoes.h"
#include "config/ArquivoConfiguracao.h"
#include "terminal/GuardaRelogio.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <langinfo.h>
#include <locale.h>

namespace {

QDateTime momento(const char *texto)
{
    return QDateTime::fromString(QString::fromLatin1(texto),
                                 QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString falhaDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Erro &e) {
        return e.mensagem();
    }
    return {};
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
