/*
 * Checks DentroDoHorario, which decides whether a time falls within the window around any of the
 * given limit times, with minute margins before and after, and TextoDoLimite, which formats a
 * limit time. The table gives each case's open intervals, and janelas compares the routine with
 * them at every second of the day. The rows fix the rules: the exact edges stay closed, margins
 * round half to even, a window never crosses midnight, and an empty limit acts as midnight.
 */
#include "common/Erro.h"
#include "regras/HorarioPonto.h"

#include <QtTest>
#include <cmath>

// An open stretch of the day, both ends included.
struct Intervalo
{
    // Both ends are included here, so the table lists the first and last open seconds, such as :01
    // and :59.
    QTime de;
    QTime ate;
};
using Intervalos = QList<Intervalo>;
// Lets QTest hold Intervalos in a data column.
Q_DECLARE_METATYPE(Intervalos)

namespace {

QTime t(const char *texto)
{
    // Accepts only hh:mm:ss; any other text gives a null QTime.
    return QTime::fromString(QString::fromLatin1(texto), QStringLiteral("hh:mm:ss"));
}

} // namespace

class TstHorario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void janelas_data();
    void janelas();
    void limiteVazioEMargemInvalida();
};

void TstHorario::janelas_data()
{
    QTest::addColumn<QStringList>("limites");
    QTest::addColumn<double>("antes");
    QTest::addColumn<double>("depois");
    QTest::addColumn<Intervalos>("abertos");

    const QString vazio;
    // The limit minus or plus the margin stays closed: 07:45:00 and 08:10:00 are outside.
    QTest::newRow("08:00, 15 antes e 10 depois: de 07:45:01 a 08:09:59")
        << QStringList{"08:00:00"} << 15.0 << 10.0 << Intervalos{{t("07:45:01"), t("08:09:59")}};
    // When the margin before would reach past midnight the whole window stays closed, the part
    // after the limit included.
    QTest::newRow("00:10 com 15 antes nunca abre")
        << QStringList{"00:10:00"} << 15.0 << 10.0 << Intervalos{};
    QTest::newRow("23:55 com 10 depois: até 23:59:59, fechado à meia-noite")
        << QStringList{"23:55:00"} << 0.0 << 10.0 << Intervalos{{t("23:55:01"), t("23:59:59")}};
    // An empty limit behaves the same way whenever there is a margin before.
    QTest::newRow("limite vazio com margem antes nunca abre")
        << QStringList{vazio} << 1.0 << 10.0 << Intervalos{};
    QTest::newRow("limite vazio sem margem antes: de 00:00:01 até 10 minutos")
        << QStringList{vazio} << 0.0 << 10.0 << Intervalos{{t("00:00:01"), t("00:09:59")}};
    QTest::newRow("margens arredondadas ao par: 7,5 dá 8 e 6,5 dá 6")
        << QStringList{"08:00:00"} << 7.5 << 6.5 << Intervalos{{t("07:52:01"), t("08:05:59")}};
    QTest::newRow("2,5 dá 2 e 3,5 dá 4")
        << QStringList{"08:00:00"} << 2.5 << 3.5 << Intervalos{{t("07:58:01"), t("08:03:59")}};
    // 0.4 rounds to 0 and 1.49 to 1; even with nothing before, the part after still opens from
    // 08:00:01.
    QTest::newRow("fração abaixo de meio minuto não conta")
        << QStringList{"08:00:00"} << 0.4 << 1.49 << Intervalos{{t("08:00:01"), t("08:00:59")}};
    // With both margins zero nothing opens, since the limit itself is excluded.
    QTest::newRow("margens zero nunca abrem")
        << QStringList{"08:00:00", "12:00:00", "13:00:00", "18:00:00"} << 0.0 << 0.0
        << Intervalos{};
    QTest::newRow("quatro janelas, a última também conta")
        << QStringList{"08:00:00", "12:00:00", "13:00:00", "18:00:00"} << 5.0 << 5.0
        << Intervalos{{t("07:55:01"), t("08:04:59")},
                      {t("11:55:01"), t("12:04:59")},
                      {t("12:55:01"), t("13:04:59")},
                      {t("17:55:01"), t("18:04:59")}};
    // Empty limits after valid ones are closed, as any empty limit is with a margin before.
    QTest::newRow("limites 3 e 4 vazios com margem antes: só os dois primeiros")
        << QStringList{"08:00:00", "12:00:00", vazio, vazio} << 15.0 << 10.0
        << Intervalos{{t("07:45:01"), t("08:09:59")}, {t("11:45:01"), t("12:09:59")}};
}

// Every second of the day, so that both edges of every window and the wrap at midnight are
// checked, not only the points named above.
void TstHorario::janelas()
{
    QFETCH(QStringList, limites);
    QFETCH(double, antes);
    QFETCH(double, depois);
    QFETCH(Intervalos, abertos);

    // esperado is true when any listed interval holds the second; the first mismatch stops the
    // row.
    for (int segundo = 0; segundo < 86400; ++segundo) {
        const QTime agora = QTime(0, 0).addSecs(segundo);
        bool esperado = false;
        for (const Intervalo &i : abertos)
            esperado = esperado || (i.de <= agora && agora <= i.ate);
        if (DentroDoHorario(limites, antes, depois, agora) != esperado)
            QFAIL(
                qPrintable(QStringLiteral("%1 deveria estar %2 da janela")
                               .arg(agora.toString(QStringLiteral("hh:mm:ss")),
                                    esperado ? QStringLiteral("dentro") : QStringLiteral("fora"))));
    }
}

void TstHorario::limiteVazioEMargemInvalida()
{
    // A null time formats as midnight.
    QCOMPARE(TextoDoLimite(QTime()), QStringLiteral("00:00:00"));
    QCOMPARE(TextoDoLimite(QTime(7, 5, 3)), QStringLiteral("07:05:03"));
    // A NaN margin is refused with Erro.
    QVERIFY_THROWS_EXCEPTION(
        Erro, DentroDoHorario({QStringLiteral("08:00:00")}, std::nan(""), 10, QTime(8, 0)));
}

QTEST_GUILESS_MAIN(TstHorario)
#include "tst_horario.moc"
