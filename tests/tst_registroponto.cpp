#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/SenhaTabelas.h"
#include "terminal/RegistroPonto.h"
#include "tests/BancoTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(AcaoPonto)

namespace {

std::optional<DiaPonto> dia(const QStringList &batidas)
{
    DiaPonto d;
    for (int i = 0; i < batidas.size(); ++i)
        d.batidas[i] = batidas.at(i);
    return d;
}

const FuncionarioPonto kAna{QStringLiteral("000001"), QStringLiteral("ANA"), QStringLiteral("001")};

} // namespace

// The punch on each backend in turn.
class TstRegistroPonto : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BancoTeste> m_teste;
    std::unique_ptr<Sessao> m_sessao;
    std::unique_ptr<BancoDados> m_banco;
    std::unique_ptr<RegistroPonto> m_registro;

    void executa(const QString &sql)
    {
        QSqlQuery q(m_banco->conexao());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // The day records, oldest first: "Numero|Data|Codigofunc|slot1..slot6".
    QStringList registros()
    {
        QSqlQuery q(m_banco->conexao());
        q.exec(
            QStringLiteral("SELECT Numero, Data, Codigofunc, Entrada1, Saida1, Entrada2, Saida2, "
                           "Entrada3, Saida3 FROM EPontos ORDER BY Registro"));
        QStringList linhas;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < 9; ++i)
                c << q.value(i).toString();
            linhas << c.join(QLatin1Char('|'));
        }
        return linhas;
    }
    std::optional<Batida> bate(const QString &quando)
    {
        return m_registro->registra(
            kAna, QDateTime::fromString(quando, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

private Q_SLOTS:
    void initTestCase_data() { BancoTeste::linhasDeBackend(); }

    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        PONTO_EXIGE_BACKEND(backend);
        m_dir = std::make_unique<QTemporaryDir>();
        m_teste = std::make_unique<BancoTeste>(backend);
        m_teste->criaPasta(m_dir->path());
        m_sessao = std::make_unique<Sessao>();
        m_sessao->adicionaSenha(SenhaTabelas::senha());
        m_banco = std::make_unique<BancoDados>(*m_sessao);
        m_banco->abrePasta(m_dir->path());
        m_registro = std::make_unique<RegistroPonto>(*m_banco);
    }
    void cleanup()
    {
        m_registro.reset();
        m_banco.reset();
        m_sessao.reset();
        m_teste.reset();
        m_dir.reset();
    }

    void decisao_data()
    {
        QTest::addColumn<std::optional<DiaPonto>>("ontem");
        QTest::addColumn<std::optional<DiaPonto>>("hoje");
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<AcaoPonto>("acao");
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
        QTest::newRow("madrugada, hoje fechado")
            << nada << fechado << QTime(1, 0) << AcaoPonto::NovoRegistro;
        QTest::newRow("meia-noite em ponto não é madrugada")
            << aberto << nada << QTime(0, 0, 0) << AcaoPonto::NovoRegistro;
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

    void proximaBatidaSegueAOrdem()
    {
        QCOMPARE(dia({QStringLiteral("08:00")})->proximaBatida(), Batida::Saida1);
        // A gap left by another program: the first empty slot of the walk.
        QCOMPARE(dia({QStringLiteral("08:00"), QStringLiteral("12:00"), QString(),
                      QStringLiteral("18:00")})
                     ->proximaBatida(),
                 Batida::Entrada2);
        QCOMPARE(dia({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")})
                     ->proximaBatida(),
                 std::nullopt);
    }

    void seteBatidasNoDia()
    {
        const char *horas[] = {"08:00:10", "12:01:00", "13:02:00",
                               "18:03:00", "19:04:00", "22:05:59"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(bate(QStringLiteral("2026-12-14 ") + QLatin1String(horas[i])), Batida(i));
        QCOMPARE(registros(),
                 QStringList{QStringLiteral(
                     "0000000001|2026-12-14|000001|08:00|12:01|13:02|18:03|19:04|22:05")});
        QCOMPARE(bate(QStringLiteral("2026-12-14 23:00:00")), std::nullopt);
        QCOMPARE(registros().size(), 1);

        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(
            QStringLiteral("SELECT Nomefunc, CodigoTabela, Tipoentrada, Horasnormais, Total50, "
                           "Total100, Totaladicional, TotalHoras, SaldoIndenizado, "
                           "SaldoCompensado FROM EPontos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ANA"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("001"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("N"));
        for (int i = 3; i < 10; ++i) {
            QVERIFY(!q.value(i).isNull());
            QCOMPARE(q.value(i).toDouble(), 0.0);
        }
    }

    void numeroSeguinte()
    {
        executa(QStringLiteral(
            "INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES "
            "('0000000041', '2026-01-01', '000009'), ('0000000007', '2026-01-02', '000001')"));
        QCOMPARE(m_registro->ProximoNumero(), QStringLiteral("0000000041"));
        QCOMPARE(bate(QStringLiteral("2026-12-14 08:00:00")), Batida::Entrada1);
        QCOMPARE(registros().last().left(10), QStringLiteral("0000000042"));
    }

    void numeroQueNaoEInteiroNaoGrava()
    {
        executa(QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES ('ABC', "
                               "'2026-01-01', '000009')"));
        try {
            bate(QStringLiteral("2026-12-14 08:00:00"));
            QFAIL("the punch should have failed");
        } catch (const Erro &e) {
            QCOMPARE(e.mensagem(), QStringLiteral("'ABC' is not a valid integer value"));
        }
        QCOMPARE(registros().size(), 1);
        QVERIFY(!m_banco->emTransacao());
    }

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
        QCOMPARE(bate(QStringLiteral("2026-12-14 04:30:00")), Batida::Saida1);
        // The next punch of the morning starts today's record.
        QCOMPARE(bate(QStringLiteral("2026-12-14 04:40:00")), Batida::Entrada1);
        QCOMPARE(registros(),
                 QStringList({QStringLiteral("0000000001|2026-12-13|000001|22:00|04:30||||"),
                              QStringLiteral("0000000002|2026-12-14|000001|04:40|||||")}));
    }

    void madrugadaComHojeFechadoAbreSegundoRegistro()
    {
        executa(QStringLiteral(
            "INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1, Saida1) VALUES "
            "('0000000001', '2026-12-14', '000001', '00:10', '00:50')"));
        QCOMPARE(bate(QStringLiteral("2026-12-14 01:00:00")), Batida::Entrada1);
        QCOMPARE(registros().size(), 2);
        // With two records for today, the first the query returns is the one filled.
        QCOMPARE(bate(QStringLiteral("2026-12-14 09:00:00")), Batida::Entrada2);
        QCOMPARE(registros().first(),
                 QStringLiteral("0000000001|2026-12-14|000001|00:10|00:50|09:00|||"));
    }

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

QTEST_GUILESS_MAIN(TstRegistroPonto)
#include "tst_registroponto.moc"
