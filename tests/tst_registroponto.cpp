/*
 * Tests the punch recorder on each database backend the fixture lists: each test runs once per
 * backend row, with a fresh data folder, session, database and recorder. Decision tests call
 * decidePonto and DiaPonto directly on days built by dia. Storage tests seed EPontos with raw SQL
 * through executa, punch as kAna through bate, and compare the rows read back by registros. The
 * recorder is built from the database and the database from the session, so init creates them in
 * that order and cleanup releases them in reverse.
 */
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/RegistroPonto.h"
#include "data/SenhaTabelas.h"
#include "tests/apoio/FixtureBackend.h"
#include "tests/apoio/Linhas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Lets AcaoPonto be a column type in QTest data rows and be read back with QFETCH.
Q_DECLARE_METATYPE(AcaoPonto)

namespace {

// Fills the day's slots in order from the list and leaves the rest default, so {"08:00", "12:00"}
// sets only the first two slots; an empty QString in the list leaves a gap.
std::optional<DiaPonto> dia(const QStringList &batidas)
{
    DiaPonto d;
    for (int i = 0; i < batidas.size(); ++i)
        d.batidas[i] = batidas.at(i);
    return d;
}

// Every punch made by bate is for this employee, so its code 000001 is the Codigofunc in the rows
// registros returns.
const FuncionarioPonto kAna{QStringLiteral("000001"), QStringLiteral("ANA"), QStringLiteral("001")};

} // namespace

// The punch on each backend in turn.
class TstRegistroPonto : public QObject
{
    Q_OBJECT

private:
    // Chooses the backend for the current global data row; the three pointers below are rebuilt
    // for every test.
    FixtureBackend m_base;
    std::unique_ptr<Sessao> m_sessao;
    std::unique_ptr<BancoDados> m_banco;
    std::unique_ptr<RegistroPonto> m_registro;

    // Runs SQL on the recorder's own connection without going through the recorder, to seed rows
    // as another program would. A failing QVERIFY2 returns only from this helper, so the calling
    // test keeps running.
    void executa(const QString &sql)
    {
        QSqlQuery q(m_banco->conexao());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // The day records, oldest first: "Numero|Data|Codigofunc|slot1..slot6".
    QStringList registros()
    {
        return linhasJuntas(
            m_banco->conexao(),
            QStringLiteral("SELECT Numero, Data, Codigofunc, Entrada1, Saida1, Entrada2, Saida2, "
                           "Entrada3, Saida3 FROM EPontos ORDER BY Registro"));
    }
    // Reads the text as local date and time to the second and punches kAna; the result is the slot
    // filled, or nullopt when none was filled.
    std::optional<Batida> bate(const QString &quando)
    {
        return m_registro->registra(
            kAna, QDateTime::fromString(quando, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

private Q_SLOTS:
    // Global data rows make every test function below run once for each backend the fixture
    // provides.
    void initTestCase_data() { FixtureBackend::linhas(); }

    // The folder is created before the database opens it, and the session gets the table password
    // before the database is built on it.
    void init()
    {
        if (!m_base.inicia())
            return;
        m_base.teste().criaPasta(m_base.raiz());
        m_sessao = std::make_unique<Sessao>();
        m_sessao->adicionaSenha(SenhaTabelas::senha());
        m_banco = std::make_unique<BancoDados>(*m_sessao);
        m_banco->abrePasta(m_base.raiz());
        m_registro = std::make_unique<RegistroPonto>(*m_banco);
    }
    void cleanup()
    {
        m_registro.reset();
        m_banco.reset();
        m_sessao.reset();
        m_base.encerra();
    }

    // The rows pin down decidePonto: a record of today takes the punch at any hour. Without one,
    // only a punch in the early morning (after 00:00:00 and before 05:00:00) goes to an open
    // record of yesterday. Every other case starts a new record. A day with an odd number of
    // punches is open, as with aberto (one) and abertoNoSegundo (three).
    void decisao_data()
    {
        QTest::addColumn<std::optional<DiaPonto>>("ontem");
        QTest::addColumn<std::optional<DiaPonto>>("hoje");
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<AcaoPonto>("acao");
        // An empty optional stands for no record on that day.
        const std::optional<DiaPonto> nada;
        const auto aberto = dia({QStringLiteral("22:00")});
        const auto fechado = dia({QStringLiteral("08:00"), QStringLiteral("12:00")});
        const auto abertoNoSegundo =
            dia({QStringLiteral("08:00"), QStringLiteral("12:00"), QStringLiteral("13:00")});
        QTest::newRow("nenhum registro") << nada << nada << QTime(10, 0) << AcaoPonto::NovoRegistro;
        QTest::newRow("só hoje") << nada << fechado << QTime(10, 0) << AcaoPonto::PreencheHoje;
        QTest::newRow("só ontem, de dia")
            << aberto << nada << QTime(5, 0) << AcaoPonto::NovoRegistro;
        QTest::newRow("ontem e hoje")
            << aberto << fechado << QTime(3, 0) << AcaoPonto::PreencheHoje;
        QTest::newRow("madrugada, ontem aberto")
            << aberto << nada << QTime(2, 0) << AcaoPonto::PreencheOntem;
        QTest::newRow("madrugada, ontem aberto no 2º turno")
            << abertoNoSegundo << nada << QTime(4, 59, 59) << AcaoPonto::PreencheOntem;
        QTest::newRow("madrugada, ontem fechado")
            << fechado << nada << QTime(2, 0) << AcaoPonto::NovoRegistro;
        QTest::newRow("madrugada, hoje aberto")
            << nada << aberto << QTime(0, 0, 1) << AcaoPonto::PreencheHoje;
        // Today's record, once there, takes the punch at any hour, whether or not
        // yesterday has a record.
        QTest::newRow("madrugada, hoje fechado")
            << nada << fechado << QTime(1, 0) << AcaoPonto::PreencheHoje;
        QTest::newRow("madrugada, ontem fechado e hoje fechado")
            << fechado << fechado << QTime(2, 30) << AcaoPonto::PreencheHoje;
        QTest::newRow("madrugada, ontem aberto e hoje fechado")
            << aberto << fechado << QTime(4, 30) << AcaoPonto::PreencheHoje;
        // The window's lower bound is exclusive: 00:00:00 with yesterday open still gives a new
        // record, while 00:00:01 already counts.
        QTest::newRow("meia-noite em ponto não é madrugada")
            << aberto << nada << QTime(0, 0, 0) << AcaoPonto::NovoRegistro;
        // The upper bound is exclusive too: 04:59:59 still fills yesterday, but 05:00:00 does not.
        QTest::newRow("05:00:00 não é madrugada")
            << aberto << nada << QTime(5, 0, 0) << AcaoPonto::NovoRegistro;
    }
    void decisao()
    {
        QFETCH(std::optional<DiaPonto>, ontem);
        QFETCH(std::optional<DiaPonto>, hoje);
        QFETCH(QTime, hora);
        QFETCH(AcaoPonto, acao);
        QCOMPARE(decidePonto(ontem, hoje, hora), acao);
    }

    // proximaBatida walks the slots in order, Entrada1, Saida1, Entrada2 and so on, and returns
    // the first empty one; one punch gives Saida1.
    void proximaBatidaSegueAOrdem()
    {
        QCOMPARE(dia({QStringLiteral("08:00")})->proximaBatida(), Batida::Saida1);
        // A gap left by another program: the first empty slot of the walk.
        QCOMPARE(dia({QStringLiteral("08:00"), QStringLiteral("12:00"), QString(),
                      QStringLiteral("18:00")})
                     ->proximaBatida(),
                 Batida::Entrada2);
        // With all six slots filled there is no next slot, so the result is nullopt.
        QCOMPARE(dia({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")})
                     ->proximaBatida(),
                 std::nullopt);
    }

    // Six punches on one day fill Batida(0) to Batida(5) in turn. Each is stored as hh:mm with the
    // seconds dropped, not rounded: 08:00:10 becomes 08:00 and 22:05:59 becomes 22:05.
    void seteBatidasNoDia()
    {
        const char *horas[] = {"08:00:10", "12:01:00", "13:02:00",
                               "18:03:00", "19:04:00", "22:05:59"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(bate(QStringLiteral("2026-12-14 ") + QLatin1String(horas[i])), Batida(i));
        QCOMPARE(registros(),
                 QStringList{QStringLiteral(
                     "0000000001|2026-12-14|000001|08:00|12:01|13:02|18:03|19:04|22:05")});
        // A seventh punch on the full day returns nullopt and adds no record.
        QCOMPARE(bate(QStringLiteral("2026-12-14 23:00:00")), std::nullopt);
        QCOMPARE(registros().size(), 1);

        // A new record also gets the employee's name and table code, Tipoentrada 'N', and zero
        // rather than NULL in the seven totals.
        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(
            QStringLiteral("SELECT Nomefunc, CodigoTabela, Tipoentrada, Horasnormais, Total50, "
                           "Total100, Totaladicional, TotalHoras, SaldoIndenizado, "
                           "SaldoCompensado FROM EPontos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ANA"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("001"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("N"));
        // Columns 3 to 9 are the seven totals in the SELECT above.
        for (int i = 3; i < 10; ++i) {
            QVERIFY(!q.value(i).isNull());
            QCOMPARE(q.value(i).toDouble(), 0.0);
        }
    }

    // The next record number follows the greatest numeric value, whatever another program
    // wrote beside the ten-digit numbers.
    void numeroSeguinte_data()
    {
        // maior is what ProximoNumero returns: the stored Numero with the greatest value, exactly
        // as written, or empty when none is a plain number. novo is what the next punch writes,
        // padded to ten digits. For example, "150" beats "0000000100" by value although its text
        // is shorter, so the next number is 0000000151. " 12", "12x" and "-7" count as text and
        // are ignored.
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<QString>("maior");
        QTest::addColumn<QString>("novo");
        QTest::newRow("tabela vazia") << QStringList() << QString() << "0000000001";
        QTest::newRow("de qualquer funcionário")
            << QStringList{"0000000041", "0000000007"} << "0000000041"
            << "0000000042";
        QTest::newRow("sem os zeros à esquerda") << QStringList{"99", "0000000100"} << "0000000100"
                                                 << "0000000101";
        QTest::newRow("sem os zeros e maior") << QStringList{"0000000100", "150"} << "150"
                                              << "0000000151";
        QTest::newRow("texto que não é número")
            << QStringList{"ABC", "0000000005", " 12", "12x", "-7"} << "0000000005"
            << "0000000006";
        QTest::newRow("só textos") << QStringList{"ABC", ""} << QString() << "0000000001";
        QTest::newRow("o último que cabe") << QStringList{"9999999998"} << "9999999998"
                                           << "9999999999";
    }
    void numeroSeguinte()
    {
        QFETCH(QStringList, existentes);
        QFETCH(QString, maior);
        QFETCH(QString, novo);
        // The seeded rows belong to employee 000009 on another date, so they can only affect the
        // numbering, not which record Ana's punch fills.
        for (const QString &numero : std::as_const(existentes))
            executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES ('%1', "
                                   "'2026-01-01', '000009')")
                        .arg(numero));
        QCOMPARE(m_registro->ProximoNumero(), maior);
        QCOMPARE(bate(QStringLiteral("2026-12-14 08:00:00")), Batida::Entrada1);
        // Checks only the number field of the newest row, up to its first separator.
        QCOMPARE(registros().last().left(novo.size() + 1), novo + QLatin1Char('|'));
        // And the next day's record comes after it.
        if (novo != QLatin1String("9999999999")) {
            QCOMPARE(bate(QStringLiteral("2026-12-15 08:00:00")), Batida::Entrada1);
            // A punch on the following day takes novo plus one, padded to ten digits: 0000000042
            // is followed by 0000000043.
            QCOMPARE(registros().last().left(10),
                     QStringLiteral("%1").arg(novo.toLongLong() + 1, 10, 10, QLatin1Char('0')));
        }
    }

    // Past ten digits a number cannot be written: the punch is refused, never wrapped.
    void numeroQueNaoCabeNaoGrava()
    {
        // The greatest stored number is the last ten-digit value, so the next one cannot be
        // written.
        executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES "
                               "('9999999999', '2026-01-01', '000009')"));
        try {
            bate(QStringLiteral("2026-12-14 08:00:00"));
            QFAIL("the punch should have failed");
        } catch (const Erro &e) {
            // The message must name the number that blocked the punch and say that nothing was
            // saved.
            QVERIFY2(e.mensagem().contains(QStringLiteral("9999999999")) &&
                         e.mensagem().contains(QStringLiteral("nada foi gravado")),
                     qPrintable(e.mensagem()));
        }
        // Only the seeded row remains, and no transaction was left open after the error.
        QCOMPARE(registros().size(), 1);
        QVERIFY(!m_banco->emTransacao());
    }

    // A data folder made before the index on the numbers' value gets it at its first new
    // record, and numbers by value from then on.
    void pastaSemIndiceDoValor()
    {
        // Dropping the index makes the folder look as if it was created before the index existed.
        executa(QStringLiteral("DROP INDEX EPontosNumeroValor"));
        executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES "
                               "('99', '2026-01-01', '000009'), ('0000000100', '2026-01-01', "
                               "'000008')"));
        QCOMPARE(bate(QStringLiteral("2026-12-14 08:00:00")), Batida::Entrada1);
        // Mixed widths '99' and '0000000100' still give 0000000101, so numbering goes by value
        // even without the index.
        QCOMPARE(registros().last().left(10), QStringLiteral("0000000101"));
        QSqlQuery q(m_banco->conexao());
        // PostgreSQL stores unquoted index names in lower case, so its catalog is searched for the
        // lower-case name; SQLite keeps the name as it was created.
        QVERIFY(q.exec(m_base.teste().servidor()
                           ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = "
                                            "'epontosnumerovalor'")
                           : QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = "
                                            "'EPontosNumeroValor'")));
        QVERIFY(q.next());
    }

    // At 05:00:00, outside the early-morning window, yesterday's open 22:00 entry stays open and
    // today gets a new record, number 2.
    void ontemAbertoDepoisDasCinco()
    {
        executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) VALUES "
                               "('0000000001', '2026-12-13', '000001', '22:00')"));
        QCOMPARE(bate(QStringLiteral("2026-12-14 05:00:00")), Batida::Entrada1);
        QCOMPARE(registros(),
                 QStringList({QStringLiteral("0000000001|2026-12-13|000001|22:00|||||"),
                              QStringLiteral("0000000002|2026-12-14|000001|05:00|||||")}));
    }

    void turnoDaNoiteTerminaNoRegistroDeOntem()
    {
        executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) VALUES "
                               "('0000000001', '2026-12-13', '000001', '22:00')"));
        // 04:30 falls inside the window, so it closes yesterday's night shift in Saida1.
        QCOMPARE(bate(QStringLiteral("2026-12-14 04:30:00")), Batida::Saida1);
        // The next punch of the morning starts today's record.
        QCOMPARE(bate(QStringLiteral("2026-12-14 04:40:00")), Batida::Entrada1);
        QCOMPARE(registros(),
                 QStringList({QStringLiteral("0000000001|2026-12-13|000001|22:00|04:30||||"),
                              QStringLiteral("0000000002|2026-12-14|000001|04:40|||||")}));
    }

    // A record of today, closed in the early morning, takes the next punches of the day in
    // order, early morning or not, with or without a record of yesterday (open or closed).
    void hojeFechadoRecebeAsProximas_data()
    {
        // ontem holds the SQL values for yesterday's Entrada1 and Saida1, or is empty when
        // yesterday has no record. horas are the two punches, and hoje holds today's expected six
        // slots.
        QTest::addColumn<QString>("ontem");
        QTest::addColumn<QStringList>("horas");
        QTest::addColumn<QString>("hoje");
        const QStringList madrugada{"02:30:00", "04:30:00"};
        const QStringList dia{"09:00:00", "12:00:00"};
        QTest::newRow("n=1, madrugada") << QString() << madrugada << "00:30|01:30|02:30|04:30||";
        QTest::newRow("n=2, ontem fechado, madrugada")
            << "'08:00', '17:00'" << madrugada << "00:30|01:30|02:30|04:30||";
        QTest::newRow("n=2, ontem aberto, madrugada")
            << "'22:00', NULL" << madrugada << "00:30|01:30|02:30|04:30||";
        QTest::newRow("n=1, de dia") << QString() << dia << "00:30|01:30|09:00|12:00||";
        QTest::newRow("n=2, ontem fechado, de dia")
            << "'08:00', '17:00'" << dia << "00:30|01:30|09:00|12:00||";
    }
    void hojeFechadoRecebeAsProximas()
    {
        QFETCH(QString, ontem);
        QFETCH(QStringList, horas);
        QFETCH(QString, hoje);
        QStringList esperados;
        // Yesterday's row is read back before punching so that the final comparison proves the
        // punches left it untouched.
        if (!ontem.isEmpty()) {
            executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1, "
                                   "Saida1) VALUES ('0000000001', '2026-12-13', '000001', %1)")
                        .arg(ontem));
            esperados << registros();
        }
        executa(QStringLiteral(
            "INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1, Saida1) VALUES "
            "('0000000002', '2026-12-14', '000001', '00:30', '01:30')"));
        // Today already holds 00:30 and 01:30, so the punches go to Entrada2 and then Saida2, even
        // at 02:30 with yesterday open.
        QCOMPARE(bate(QStringLiteral("2026-12-14 ") + horas.at(0)), Batida::Entrada2);
        QCOMPARE(bate(QStringLiteral("2026-12-14 ") + horas.at(1)), Batida::Saida2);
        esperados << QStringLiteral("0000000002|2026-12-14|000001|") + hoje;
        QCOMPARE(registros(), esperados);
    }

    // Two records for the same employee and today (another program may leave them): the
    // first the query returns is the one filled.
    void doisRegistrosDeHoje()
    {
        // Record 2 has an empty Saida1, yet 09:00 goes to Entrada2 of record 1; the expected rows
        // depend on the query returning record 1 first.
        executa(QStringLiteral(
            "INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1, Saida1) VALUES "
            "('0000000001', '2026-12-14', '000001', '00:10', '00:50'), "
            "('0000000002', '2026-12-14', '000001', '01:00', NULL)"));
        QCOMPARE(bate(QStringLiteral("2026-12-14 09:00:00")), Batida::Entrada2);
        QCOMPARE(registros(),
                 QStringList({QStringLiteral("0000000001|2026-12-14|000001|00:10|00:50|09:00|||"),
                              QStringLiteral("0000000002|2026-12-14|000001|01:00|||||")}));
    }

    // A day whose date another program wrote with a time of day is still that day's record.
    void dataGravadaComHora()
    {
        executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) VALUES "
                               "('0000000001', '2026-12-14 00:00:00', '000001', '08:00'), "
                               "('0000000002', '2026-12-13 00:00:00', '000001', '22:00')"));
        // Both records, dated the 13th and the 14th with a time of day, count for the 14th; a time
        // in the date column does not hide a record.
        QCOMPARE(m_registro->ContaDiasPonto(QStringLiteral("000001"), QDate(2026, 12, 14)), 2);
        // 12:00 fills Saida1 of the record dated '2026-12-14 00:00:00' instead of starting a third
        // record.
        QCOMPARE(bate(QStringLiteral("2026-12-14 12:00:00")), Batida::Saida1);
        QCOMPARE(registros().size(), 2);
        QCOMPARE(registros().first().section(u'|', 3), QStringLiteral("08:00|12:00||||"));
    }

    // A name or table code longer than the day record's columns (written by another program)
    // is cut to fit, so that the employee can still punch.
    void nomeECodigoTabelaLongos()
    {
        // A 60-character name is stored as its first 50 characters, and the table code "0001" as
        // its first three, "000".
        const FuncionarioPonto longo{QStringLiteral("000001"), QString(60, u'N'),
                                     QStringLiteral("0001")};
        QCOMPARE(m_registro->registra(longo, QDateTime(QDate(2026, 12, 14), QTime(8, 0))),
                 Batida::Entrada1);
        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT Nomefunc, CodigoTabela FROM EPontos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString(50, u'N'));
        QCOMPARE(q.value(1).toString(), QStringLiteral("000"));
    }

    // A punch without an employee code is refused where it is written, whatever the window
    // did: nothing in the day records nor in the journal.
    void semCodigoNaoGrava_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("vazio") << QString();
        QTest::newRow("brancos") << QStringLiteral("      ");
    }
    void semCodigoNaoGrava()
    {
        QFETCH(QString, codigo);
        try {
            // Name and table code come from kAna, so only the missing code can cause the refusal.
            m_registro->registra({codigo, kAna.nome, kAna.codigoTabela},
                                 QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
            QFAIL("the punch should have been refused");
        } catch (const Erro &e) {
            QVERIFY2(e.mensagem().contains(QStringLiteral("nada foi gravado")),
                     qPrintable(e.mensagem()));
        }
        // Neither EPontos nor the DiarioPonto journal received a row, and no transaction was left
        // open.
        QCOMPARE(registros(), QStringList());
        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM DiarioPonto")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(!m_banco->emTransacao());
    }

    // A record of employee 000002 on the same day does not take Ana's punch: she gets her own
    // Entrada1. Her count is 1 for the 14th and for the 15th, while an employee with no records
    // counts 0.
    void outroFuncionarioNaoConta()
    {
        executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) VALUES "
                               "('0000000001', '2026-12-14', '000002', '08:00')"));
        QCOMPARE(bate(QStringLiteral("2026-12-14 08:05:00")), Batida::Entrada1);
        QCOMPARE(m_registro->ContaDiasPonto(QStringLiteral("000001"), QDate(2026, 12, 15)), 1);
        QCOMPARE(m_registro->ContaDiasPonto(QStringLiteral("000001"), QDate(2026, 12, 14)), 1);
        QCOMPARE(m_registro->ContaDiasPonto(QStringLiteral("000003"), QDate(2026, 12, 14)), 0);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstRegistroPonto)
#include "tst_registroponto.moc"
