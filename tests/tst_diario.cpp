#include "common/ChaveInstalacao.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/RegistroPonto.h"
#include "data/SeloDiario.h"
#include "data/SenhaTabelas.h"
#include "regras/LeiauteAfd.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "tests/apoio/FixtureBackend.h"
#include "tests/apoio/Linhas.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Resultado = ResultadoAdmin;

// One punch station: its own session and connection to the shared folder.
struct Estacao
{
    Sessao sessao;
    BancoDados banco{sessao};
    std::unique_ptr<RegistroPonto> registro;

    QString nome; // who seals, as a terminal's computer name
    bool selando = false;

    explicit Estacao(const QString &pasta, const QString &nomeEstacao = {})
        : nome(nomeEstacao), selando(!nomeEstacao.isEmpty())
    {
        sessao.adicionaSenha(SenhaTabelas::senha());
        banco.abrePasta(pasta);
        registro = std::make_unique<RegistroPonto>(banco);
    }
    ~Estacao() { registro->fecha(); }
    void bate(const QString &codigo, const QString &cic, const QTime &hora)
    {
        registro->registra({codigo, QStringLiteral("NOME"), QStringLiteral("001"), cic},
                           QDateTime(QDate(2024, 5, 6), hora));
        // What the terminal does once the panel shows.
        if (selando)
            SeloDiario(banco).sela(registro->ultimaEntrada()->nsr, registro->ultimaEntrada()->hash,
                                   nome);
    }
};

} // namespace

// The punch journal: numbering across stations, the chains, and the check that finds a row
// edited or removed outside the program.
class TstDiario : public QObject
{
    Q_OBJECT

private:
    FixtureBackend m_base;
    QString m_pasta;

    QString arquivoBanco() const { return m_pasta + QStringLiteral("/BancoDados.sqlite"); }

    // A change made outside the program, as someone tampering with the data would make it:
    // with the sqlite3 shell on the folder's file, or as the server's administrator.
    void adultera(const QString &sql)
    {
        if (m_base.teste().servidor()) {
            m_base.teste().administra(sql);
            return;
        }
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {arquivoBanco(), sql});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

    QList<QStringList> linhas(const QString &sql)
    {
        Estacao e(m_pasta);
        return linhasDe(e.banco.conexao(), sql);
    }

    // A journal row as another program might write it, with the number given.
    static QString linhaEstranha(const QString &nsr)
    {
        return QStringLiteral("INSERT INTO DiarioPonto (Nsr, Momento, Data, Codigofunc, Cic, "
                              "Computador, Batida, HashAfd, Hash) VALUES ('%1', "
                              "'2024-05-06T12:30:00-03:00', '2024-05-06', '000009', '', 'OUTRO', "
                              "'Entrada1', '', '')")
            .arg(nsr);
    }

    // Punches of two stations, interleaved; sealed as the terminals seal them when named.
    void batidasEmDuasEstacoes(const QString &nomeA = {}, const QString &nomeB = {})
    {
        Estacao a(m_pasta, nomeA);
        Estacao b(m_pasta, nomeB);
        a.bate(QStringLiteral("000001"), QStringLiteral("52998224725"), QTime(8, 0, 12));
        b.bate(QStringLiteral("000002"), QString(), QTime(8, 1, 40));
        b.bate(QStringLiteral("000001"), QStringLiteral("52998224725"), QTime(12, 0));
        a.bate(QStringLiteral("000002"), QString(), QTime(12, 2, 5));
    }

private Q_SLOTS:
    void initTestCase_data() { FixtureBackend::linhas(); }
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QFAIL("the sqlite3 shell is missing (scripts/dependencias.sh installs it)");
    }
    void init()
    {
        if (!m_base.inicia())
            return;
        m_pasta = m_base.pastaDados();
        QCOMPARE(admin(QStringList{QStringLiteral("criar"), m_pasta, QStringLiteral("--demo")} +
                       m_base.teste().opcaoServidor())
                     .codigo,
                 0);
    }
    void cleanup() { m_base.encerra(); }

    void numeraSemLacunasEntreEstacoes()
    {
        batidasEmDuasEstacoes();
        QCOMPARE(
            linhas(QStringLiteral("SELECT Nsr, Momento, Data, Codigofunc, Cic, Batida FROM "
                                  "DiarioPonto ORDER BY Registro")),
            (QList<QStringList>{
                {"000000001", "2024-05-06T08:00:12-03:00", "2024-05-06", "000001", "52998224725",
                 "Entrada1"},
                {"000000002", "2024-05-06T08:01:40-03:00", "2024-05-06", "000002", "", "Entrada1"},
                {"000000003", "2024-05-06T12:00:00-03:00", "2024-05-06", "000001", "52998224725",
                 "Saida1"},
                {"000000004", "2024-05-06T12:02:05-03:00", "2024-05-06", "000002", "", "Saida1"}}));
        const Resultado r = admin({QStringLiteral("verificar"), m_pasta});
        QCOMPARE(r.codigo, 0);
        QVERIFY2(r.saida.startsWith(QStringLiteral("4 registro(s)")), qPrintable(r.saida));
    }

    void pastaSemDiario()
    {
        // A folder made before the journal existed: the first punch creates it.
        adultera(QStringLiteral("DROP TABLE DiarioPonto"));
        Estacao a(m_pasta);
        a.bate(QStringLiteral("000003"), QString(), QTime(9, 0));
        QCOMPARE(linhas(QStringLiteral("SELECT Nsr, Batida FROM DiarioPonto")),
                 (QList<QStringList>{{"000000001", "Entrada1"}}));
    }

    // A row written by another program does not stop the numbering: the next number follows
    // the greatest numeric value, and a text that is not a number is passed over.
    void numeraPeloValor_data()
    {
        QTest::addColumn<QString>("estranho");
        QTest::addColumn<QStringList>("novos");
        QTest::newRow("sem zeros, maior") << "12" << QStringList{"000000013", "000000014"};
        QTest::newRow("sem zeros, menor") << "3" << QStringList{"000000005", "000000006"};
        QTest::newRow("não é número") << "ABC" << QStringList{"000000005", "000000006"};
    }
    void numeraPeloValor()
    {
        QFETCH(QString, estranho);
        QFETCH(QStringList, novos);
        batidasEmDuasEstacoes();
        adultera(linhaEstranha(estranho));
        Estacao a(m_pasta);
        a.bate(QStringLiteral("000003"), QString(), QTime(13, 0));
        a.bate(QStringLiteral("000004"), QString(), QTime(13, 1));
        QCOMPARE(linhas(QStringLiteral("SELECT Nsr FROM DiarioPonto WHERE Codigofunc IN "
                                       "('000003', '000004') ORDER BY Registro")),
                 (QList<QStringList>{{novos.at(0)}, {novos.at(1)}}));
    }

    // Past nine digits the legal file cannot number a punch: it is refused, never wrapped
    // to 000000000, and nothing of it is written.
    void ultimoNumeroRecusa()
    {
        batidasEmDuasEstacoes();
        adultera(linhaEstranha(QStringLiteral("999999999")));
        Estacao a(m_pasta);
        try {
            a.bate(QStringLiteral("000003"), QString(), QTime(13, 0));
            QFAIL("the punch should have been refused");
        } catch (const Erro &e) {
            QVERIFY2(e.mensagem().contains(QStringLiteral("999999999")) &&
                         e.mensagem().contains(QStringLiteral("nada foi gravado")),
                     qPrintable(e.mensagem()));
        }
        QCOMPARE(linhas(QStringLiteral("SELECT COUNT(*) FROM DiarioPonto")),
                 (QList<QStringList>{{"5"}}));
        QCOMPARE(linhas(QStringLiteral("SELECT COUNT(*) FROM EPontos")),
                 (QList<QStringList>{{"2"}}));
    }

    // A journal made before the index on the numbers' value gets it at the next punch.
    void diarioSemIndiceDoValor()
    {
        batidasEmDuasEstacoes();
        adultera(QStringLiteral("DROP INDEX DiarioPontoNsrValor"));
        adultera(linhaEstranha(QStringLiteral("12")));
        Estacao a(m_pasta);
        a.bate(QStringLiteral("000003"), QString(), QTime(13, 0));
        QCOMPARE(linhas(QStringLiteral("SELECT MAX(Nsr) FROM DiarioPonto WHERE Codigofunc = "
                                       "'000003'")),
                 (QList<QStringList>{{"000000013"}}));
        QCOMPARE(linhas(m_base.teste().servidor()
                            ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE indexname = "
                                             "'diariopontonsrvalor'")
                            : QStringLiteral("SELECT name FROM sqlite_master WHERE name = "
                                             "'DiarioPontoNsrValor'"))
                     .size(),
                 1);
    }

    // A constraint the database refuses is reported as that, at once: running the punch
    // again would meet the same refusal and then blame another station for it.
    void restricaoVioladaNaoEOcupado()
    {
        adultera(QStringLiteral("CREATE UNIQUE INDEX DiarioUmPorFuncionario ON DiarioPonto "
                                "(Codigofunc)"));
        Estacao a(m_pasta);
        a.bate(QStringLiteral("000001"), QString(), QTime(8, 0));
        try {
            a.bate(QStringLiteral("000001"), QString(), QTime(12, 0));
            QFAIL("the punch should have been refused");
        } catch (const Erro &e) {
            QVERIFY2(!e.mensagem().contains(QStringLiteral("ocupado")) &&
                         e.mensagem().contains(QStringLiteral("unique"), Qt::CaseInsensitive),
                     qPrintable(e.mensagem()));
        }
        QCOMPARE(linhas(QStringLiteral("SELECT Entrada1, Saida1 FROM EPontos")),
                 (QList<QStringList>{{"08:00", ""}}));
    }

    // The journal keeps the CPF's digits, however the employee table wrote it; more digits
    // than a CPF has are no CPF.
    void cpfSoComDigitos_data()
    {
        QTest::addColumn<QString>("cic");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("pontos e traço") << "529.982.247-25"
                                        << "52998224725";
        QTest::newRow("brancos") << " 529 982 247 25 "
                                 << "52998224725";
        QTest::newRow("só dígitos") << "52998224725"
                                    << "52998224725";
        QTest::newRow("dígitos demais") << "529.982.247-2500"
                                        << "";
    }
    void cpfSoComDigitos()
    {
        QFETCH(QString, cic);
        QFETCH(QString, gravado);
        {
            Estacao a(m_pasta);
            a.bate(QStringLiteral("000001"), cic, QTime(8, 0));
        }
        QCOMPARE(linhas(QStringLiteral("SELECT Cic FROM DiarioPonto")),
                 (QList<QStringList>{{gravado}}));
        QCOMPARE(admin({QStringLiteral("verificar"), m_pasta}).codigo, 0);
    }

    void verificarNomeiaOQueMudou_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("CPF editado") << "UPDATE DiarioPonto SET Cic = '11144477735' WHERE Nsr = "
                                        "'000000002'"
                                     << "registro 2: o hash";
        QTest::newRow("estação editada")
            << "UPDATE DiarioPonto SET Computador = 'OUTRA' WHERE Nsr = '000000003'"
            << "registro 3: o hash";
        QTest::newRow("segundos editados")
            << "UPDATE DiarioPonto SET Momento = '2024-05-06T12:00:59-03:00' WHERE Nsr = "
               "'000000003'"
            << "registro 3: o hash";
        QTest::newRow("data editada")
            << "UPDATE DiarioPonto SET Data = '2024-05-07' WHERE Nsr = '000000001'"
            << "registro 1: o momento";
        QTest::newRow("linha apagada") << "DELETE FROM DiarioPonto WHERE Nsr = '000000002'"
                                       << "registro 2: o registro 2 não existe";
        QTest::newRow("hash trocado")
            << "UPDATE DiarioPonto SET Hash = (SELECT Hash FROM DiarioPonto WHERE Nsr = "
               "'000000003') WHERE Nsr = '000000004'"
            << "registro 4: o hash";
    }
    void verificarNomeiaOQueMudou()
    {
        QFETCH(QString, sql);
        QFETCH(QString, esperado);
        batidasEmDuasEstacoes();
        adultera(sql);
        const Resultado r = admin({QStringLiteral("verificar"), m_pasta});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(esperado), qPrintable(r.erros));
    }

    // A punch's journal hash stays what it always was, so that the rows already stored keep
    // checking and the server can compute it the same way; another record's covers its type,
    // fields and person responsible too.
    void hashDaMarcacaoFixo()
    {
        EntradaDiario e;
        e.nsr = 1;
        e.momento = QDateTime(QDate(2024, 5, 6), QTime(8, 0, 12), Qt::OffsetFromUTC, -3 * 3600);
        e.codigo = QStringLiteral("000001");
        e.cic = QStringLiteral("52998224725");
        e.computador = QStringLiteral("ESTACAO");
        e.batida = QStringLiteral("Entrada1");
        e.hashAfd = QString(64, u'a');
        const QString anterior(64, u'b');
        QCOMPARE(
            DiarioPonto::hashDiario(e, anterior),
            QStringLiteral("7b8f09fdfe263d66705259ee06d148bc7e0c3d5563fc3696a6ed4fe09196fba1"));
        const QString daMarcacao = DiarioPonto::hashDiario(e, anterior);
        e.tipo = u'5';
        const QString doTipo5 = DiarioPonto::hashDiario(e, anterior);
        QVERIFY(doTipo5 != daMarcacao);
        e.responsavel = QStringLiteral("11144477735");
        QVERIFY(DiarioPonto::hashDiario(e, anterior) != doTipo5);
    }

    // Records of the other types share the numbers with the punches; the legal file's chain
    // passes over them, and the journal's chain covers their type, fields and the person
    // responsible, so that editing any of them is found.
    void outrosTiposNoDiario_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("intacto") << QString() << QString();
        QTest::newRow("dados editados")
            << "UPDATE DiarioPonto SET Dados = REPLACE(Dados, 'ANA', 'EVA') WHERE Nsr = "
               "'000000001'"
            << "registro 1: o hash";
        QTest::newRow("responsável editado")
            << "UPDATE DiarioPonto SET Responsavel = '52998224725' WHERE Nsr = '000000001'"
            << "registro 1: o hash";
        QTest::newRow("evento virou marcação")
            << "UPDATE DiarioPonto SET Tipo = NULL WHERE Nsr = '000000003'"
            << "registro 3: o hash";
        QTest::newRow("marcação virou evento")
            << "UPDATE DiarioPonto SET Tipo = '6' WHERE Nsr = '000000002'"
            << "registro 2: o hash";
        QTest::newRow("hash da marcação copiado para o evento")
            << "UPDATE DiarioPonto SET HashAfd = '' WHERE Nsr = '000000003'"
            << "registro 3: o hash";
    }
    void outrosTiposNoDiario()
    {
        QFETCH(QString, sql);
        QFETCH(QString, esperado);
        const QDateTime momento(QDate(2024, 5, 6), QTime(7, 59, 30), Qt::OffsetFromUTC, -3 * 3600);
        const QString cpf = QStringLiteral("52998224725");
        {
            Estacao a(m_pasta);
            {
                TransacaoEscrita t(a.banco);
                const QString registro = LeiauteAfd::funcionario(
                    0, momento, LeiauteAfd::Operacao::Inclusao, cpf, QStringLiteral("ANA"),
                    QStringLiteral("N"), QStringLiteral("11144477735"));
                const EntradaDiario e = DiarioPonto(a.banco).acrescentaRegistro(
                    u'5', momento, LeiauteAfd::dadosDoRegistro(registro),
                    QStringLiteral("111.444.777-35"), QStringLiteral("ADMIN"),
                    QStringLiteral("000001"), cpf);
                QCOMPARE(e.nsr, 1);
                QCOMPARE(e.responsavel, QStringLiteral("11144477735"));
                // A record of the wrong length is no record of its type.
                QVERIFY_THROWS_EXCEPTION(
                    Erro, DiarioPonto(a.banco).acrescentaRegistro(
                              u'6', momento, QStringLiteral("07"), {}, QStringLiteral("ADMIN")));
                t.confirma();
            }
            a.bate(QStringLiteral("000001"), cpf, QTime(8, 0, 12));
            TransacaoEscrita t(a.banco);
            DiarioPonto(a.banco).acrescentaRegistro(
                u'6', momento.addSecs(60),
                LeiauteAfd::dadosDoRegistro(LeiauteAfd::evento(
                    0, momento.addSecs(60), LeiauteAfd::Evento::ServicoIndisponivel)),
                {}, QStringLiteral("ESTACAO"));
            t.confirma();
        }
        const QList<QStringList> gravadas =
            linhas(QStringLiteral("SELECT Nsr, Tipo, Responsavel, HashAfd FROM DiarioPonto "
                                  "ORDER BY Registro"));
        QCOMPARE(gravadas.size(), 3);
        QCOMPARE(gravadas.at(0).mid(0, 4), (QStringList{"000000001", "5", "11144477735", ""}));
        // The punch chains from nothing: no punch came before it.
        const QString hashMarcacao = LeiauteAfd::hashMarcacao(
            LeiauteAfd::camposMarcacao(2, QDateTime(momento.date(), QTime(8, 0, 12)), cpf),
            QString());
        QCOMPARE(gravadas.at(1), (QStringList{"000000002", "7", "", hashMarcacao}));
        QCOMPARE(gravadas.at(2), (QStringList{"000000003", "6", "", hashMarcacao}));

        if (!sql.isEmpty())
            adultera(sql);
        const Resultado r = admin({QStringLiteral("verificar"), m_pasta});
        if (esperado.isEmpty()) {
            QVERIFY2(r.codigo == 0 && r.saida.startsWith(QStringLiteral("3 registro(s)")),
                     qPrintable(r.erros + r.saida));
            return;
        }
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(esperado), qPrintable(r.erros));
    }

    // A journal from before the record types: its punches check as they are, and the next
    // write gives the table the new columns, the old rows counting as punches.
    void diarioSemColunasDosTipos()
    {
        batidasEmDuasEstacoes();
        for (const char *coluna : {"Tipo", "Dados", "Responsavel"})
            adultera(QStringLiteral("ALTER TABLE DiarioPonto DROP COLUMN %1")
                         .arg(QLatin1String(coluna)));
        QCOMPARE(admin({QStringLiteral("verificar"), m_pasta}).codigo, 0);
        {
            Estacao a(m_pasta);
            a.bate(QStringLiteral("000003"), QString(), QTime(13, 0));
        }
        QCOMPARE(linhas(QStringLiteral("SELECT Nsr, COALESCE(Tipo, 'nulo') FROM DiarioPonto "
                                       "ORDER BY Registro")),
                 (QList<QStringList>{{"000000001", "nulo"},
                                     {"000000002", "nulo"},
                                     {"000000003", "nulo"},
                                     {"000000004", "nulo"},
                                     {"000000005", "7"}}));
        const Resultado r = admin({QStringLiteral("verificar"), m_pasta});
        QVERIFY2(r.codigo == 0 && r.saida.startsWith(QStringLiteral("5 registro(s)")),
                 qPrintable(r.erros + r.saida));
    }

    // Someone who can write the tables but has not the installation key: rewrites an entry
    // and recomputes every hash after it, so that both chains hold again.
    void reescreveComHashes(qint64 nsr, const QString &cic)
    {
        QList<EntradaDiario> entradas;
        {
            Estacao e(m_pasta);
            entradas = DiarioPonto(e.banco).entradas();
        }
        QString hashAfd = nsr > 1 ? entradas[nsr - 2].hashAfd : QString();
        QString hash = nsr > 1 ? entradas[nsr - 2].hash : QString();
        for (qsizetype i = nsr - 1; i < entradas.size(); ++i) {
            EntradaDiario &e = entradas[i];
            if (e.nsr == nsr)
                e.cic = cic;
            e.hashAfd = LeiauteAfd::hashMarcacao(
                LeiauteAfd::camposMarcacao(e.nsr, e.momento, e.cic), hashAfd);
            e.hash = DiarioPonto::hashDiario(e, hash);
            hashAfd = e.hashAfd;
            hash = e.hash;
            adultera(QStringLiteral("UPDATE DiarioPonto SET Cic = '%1', HashAfd = '%2', Hash = "
                                    "'%3' WHERE Nsr = '%4'")
                         .arg(e.cic, e.hashAfd, e.hash, LeiauteAfd::numero(e.nsr, 9)));
        }
    }

    // The seals find what the chains cannot: a journal rewritten with its hashes recomputed,
    // and its last rows deleted, seals and all.
    void selosMostramOQueAsCadeiasNaoMostram_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("reescrito");
        QTest::addColumn<bool>("apagaChave");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("reescrito com os hashes refeitos")
            << QString() << qint64(2) << false << "registro 2 ou um anterior foi alterado";
        QTest::newRow("reescrito, e seus selos apagados")
            << "DELETE FROM SeloDiario" << qint64(3) << false
            << "registro 4 ou um anterior foi alterado depois de selado por A";
        QTest::newRow("últimos apagados com seus selos")
            << "DELETE FROM DiarioPonto WHERE Nsr >= '000000003'; DELETE FROM SeloDiario WHERE "
               "Nsr >= '000000003'"
            << qint64(0) << false << "A selou o registro 4, que não está mais no diário";
        QTest::newRow("selo forjado")
            << "UPDATE SeloDiario SET Hash = 'x' WHERE Nsr = '000000002'" << qint64(0) << false
            << "selo do registro 2 gravado por B não confere com a chave";
        QTest::newRow("chave apagada") << QString() << qint64(0) << true << "não existe";
    }
    void selosMostramOQueAsCadeiasNaoMostram()
    {
        QFETCH(QString, sql);
        QFETCH(qint64, reescrito);
        QFETCH(bool, apagaChave);
        QFETCH(QString, esperado);
        batidasEmDuasEstacoes(QStringLiteral("A"), QStringLiteral("B"));
        const Resultado antes = admin({QStringLiteral("verificar"), m_pasta});
        QCOMPARE(antes.codigo, 0);
        QVERIFY2(antes.saida.contains(QStringLiteral("4 selo(s) e 2 último(s)")),
                 qPrintable(antes.saida));

        if (reescrito)
            reescreveComHashes(reescrito, QStringLiteral("11144477735"));
        if (!sql.isEmpty())
            adultera(sql);
        if (apagaChave)
            QVERIFY(QFile::remove(ChaveInstalacao::caminho(m_pasta)));
        const Resultado r = admin({QStringLiteral("verificar"), m_pasta});
        QVERIFY2(r.saida.contains(QStringLiteral("nenhuma quebra")), qPrintable(r.erros));
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(esperado), qPrintable(r.erros));
    }

    // A station stopped between its commit and its seal: the entry is named as not sealed
    // yet, which is no proof of a change, and the next punch's seal covers it.
    void entradaAindaNaoSelada()
    {
        batidasEmDuasEstacoes(QStringLiteral("A"), QStringLiteral("B"));
        Estacao(m_pasta).bate(QStringLiteral("000001"), QString(), QTime(13, 0));
        Resultado r = admin({QStringLiteral("verificar"), m_pasta});
        QCOMPARE(r.codigo, 0);
        QVERIFY2(r.saida.contains(QStringLiteral("Os registros 5 a 5 ainda não foram selados")),
                 qPrintable(r.saida));
        Estacao(m_pasta, QStringLiteral("A"))
            .bate(QStringLiteral("000002"), QString(), QTime(13, 5));
        r = admin({QStringLiteral("verificar"), m_pasta});
        QCOMPARE(r.codigo, 0);
        QVERIFY2(!r.saida.contains(QStringLiteral("ainda não foram selados")), qPrintable(r.saida));
    }
};

QTEST_MAIN(TstDiario)
#include "tst_diario.moc"
