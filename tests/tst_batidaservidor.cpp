// The punch is made twice: by the program, step by step (SQLite), and by a function on the
// server (PostgreSQL). Each case runs the same punches on a folder of each backend, prepared
// alike, and the two must end alike: the same answer to every punch, the same day records
// and the same journal, hashes byte for byte.

#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/BatidaServidor.h"
#include "data/CriacaoBanco.h"
#include "data/DiarioPonto.h"
#include "data/Esquema.h"
#include "data/RegistroPonto.h"
#include "data/SenhaTabelas.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/ProxyAtraso.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One backend's folder, prepared by the case's statements, and what its punches gave.
struct Desfecho
{
    QStringList respostas; // per punch: the slot, "nenhum", "só no diário" or the failure
    QStringList entradas;  // per punch: the journal entry it gave, as ultimaEntrada() tells
    QStringList registros; // EPontos, every column, by Registro
    QStringList diario;    // DiarioPonto, every column, by Registro
    // Result of DiarioPonto::verifica after the punches; only its quebra and conferidos are
    // compared.
    DiarioPonto::Verificacao verificacao;
};

// A value as text the same way on both backends: dates in ISO form, NULL told apart from ''.
QString texto(const QSqlQuery &q, int i)
{
    if (q.isNull(i))
        return QStringLiteral("NULL");
    const QVariant v = q.value(i);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    // All three numeric types are printed as double, so the same number read as Int on one backend
    // and Double on the other gives the same text: 5 and 5.0 both print as "5".
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::Int)
        return QString::number(v.toDouble());
    return v.toString();
}

QStringList linhas(BancoDados &banco, const QString &tabela, const QStringList &colunas)
{
    // ORDER BY Registro gives the same row order on both backends. A failed query yields a single
    // "falhou:" line with the driver's message, so the comparison fails and shows the message
    // instead of stopping the run.
    QSqlQuery q(banco.conexao());
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY Registro")
                    .arg(colunas.join(QStringLiteral(", ")), tabela)))
        return {QStringLiteral("falhou: ") + q.lastError().text()};
    QStringList resultado;
    while (q.next()) {
        QStringList valores;
        for (int i = 0; i < colunas.size(); ++i)
            valores << texto(q, i);
        resultado << valores.join(QLatin1Char('|'));
    }
    return resultado;
}

// Every column of the schema's table definition, in its order, so no column escapes the
// comparison.
QStringList colunas(const DefTabela &tabela)
{
    QStringList nomes;
    for (const DefCampo &campo : tabela.campos)
        nomes << campo.nome;
    return nomes;
}

// "08:00" alone, or "000002 08:00" for another employee's punch; the day and the offset are
// the case's.
struct Batidas
{
    QString dia;    // "2026-12-14"
    QString offset; // "-03:00"
    QStringList horas;
};

} // namespace

// executa runs each case's punches on one backend. The other slots check how the server function
// is installed, how a held lock is refused and how a lost answer is recovered.
class TstBatidaServidor : public QObject
{
    Q_OBJECT

    Desfecho executa(const QString &backend, const QStringList &preparo, bool legal,
                     const FuncionarioPonto &funcionario, const Batidas &batidas)
    {
        Desfecho d;
        // Each call makes a fresh folder, so the two backends share nothing but the inputs.
        QTemporaryDir dir;
        BancoTeste teste(backend);
        teste.criaPasta(dir.path());
        Sessao sessao;
        sessao.adicionaSenha(SenhaTabelas::senha());
        BancoDados banco(sessao);
        banco.abrePasta(dir.path());
        QStringList sqls = preparo;
        // With the Empresa row present, a punch beyond six slots is kept only in the journal and a
        // missing CPF is refused, as the "registro legal" rows expect.
        if (legal) {
            sqls << QStringLiteral(
                "INSERT INTO Empresa (TipoDocumento, Documento, RazaoSocial, RegistroInpi, "
                "TipoDocumentoDesenvolvedor, DocumentoDesenvolvedor) VALUES ('1', "
                "'11222333000181', 'PADARIA', '51202300000100017', '1', '11444777000161')");
        }
        for (const QString &sql : std::as_const(sqls)) {
            QSqlQuery q(banco.conexao());
            // A failed preparation ends the process, since the two runs could no longer be
            // compared.
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        RegistroPonto registro(banco);
        for (const QString &hora : batidas.horas) {
            FuncionarioPonto quem = funcionario;
            QString so = hora;
            // A space means another employee: "000002 00:00:00" gives code "000002" and time
            // "00:00:00", and the other fields stay the case's.
            if (hora.contains(QLatin1Char(' '))) {
                quem.codigo = hora.section(QLatin1Char(' '), 0, 0);
                so = hora.section(QLatin1Char(' '), 1);
            }
            // For example "2026-12-14" + "T" + "08:00:05" + "-03:00" gives
            // 2026-12-14T08:00:05-03:00, parsed with its own offset.
            const QDateTime momento = QDateTime::fromString(
                batidas.dia + QLatin1Char('T') + so + batidas.offset, Qt::ISODate);
            if (!momento.isValid())
                qFatal("invalid moment %s", qPrintable(so));
            try {
                const std::optional<Batida> b = registro.registra(quem, momento);
                // Read after every punch, so a punch that wrote nothing to the journal shows as
                // "nenhuma".
                const std::optional<EntradaDiario> &e = registro.ultimaEntrada();
                d.entradas << (e ? QStringList{QString::number(e->nsr),
                                               DiarioPonto::textoMomento(e->momento), e->codigo,
                                               e->cic, e->computador, e->batida, e->hashAfd,
                                               e->hash}
                                       .join(QLatin1Char('|'))
                                 : QStringLiteral("nenhuma"));
                // When registra returns no slot, ultimaSoNoDiario tells a punch kept only in the
                // journal from one not kept at all.
                d.respostas << (b                             ? nomeDaBatida(*b)
                                : registro.ultimaSoNoDiario() ? QStringLiteral("só no diário")
                                                              : QStringLiteral("nenhum"));
            } catch (const ErroSemCpf &e) {
                d.respostas << QStringLiteral("sem CPF: ") + e.mensagem();
            } catch (const Erro &e) {
                d.respostas << QStringLiteral("falha: ") + e.mensagem();
            }
        }
        // Both tables and the journal check are read only after all punches.
        d.registros = linhas(banco, QStringLiteral("EPontos"), colunas(Esquema::epontos()));
        d.diario = linhas(banco, QStringLiteral("DiarioPonto"), colunas(Esquema::diario()));
        d.verificacao = DiarioPonto(banco).verifica();
        return d;
    }

private Q_SLOTS:
    void mesmoDesfechoNosDoisCaminhos_data()
    {
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<bool>("legal");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cic");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QStringList>("horas");
        QTest::addColumn<QStringList>("respostas"); // what the punches must answer

        const QString cpf = QStringLiteral("52998224725");
        const QString ana = QStringLiteral("ANA");
        const QString hoje = QStringLiteral("2026-12-14");
        const QString brt = QStringLiteral("-03:00");
        // Builds a record of employee 000001 for the day before, with the given values in its
        // first four slots; "'22:00', NULL, NULL, NULL" leaves a night shift open since 22:00.
        const auto ontemAbertoAs = [](const QString &slots) {
            return QStringList{
                QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1, Saida1, "
                               "Entrada2, Saida2) VALUES ('0000000001', '2026-12-13', '000001', "
                               "%1)")
                    .arg(slots)};
        };
        // Seven times for six slots, so the seventh punch finds no free slot.
        const QStringList dia{QStringLiteral("08:00:05"), QStringLiteral("12:00:00"),
                              QStringLiteral("13:00:59"), QStringLiteral("18:00:00"),
                              QStringLiteral("19:00:00"), QStringLiteral("20:00:00"),
                              QStringLiteral("21:00:00")};
        const QStringList seis{QStringLiteral("Entrada1"), QStringLiteral("Saida1"),
                               QStringLiteral("Entrada2"), QStringLiteral("Saida2"),
                               QStringLiteral("Entrada3"), QStringLiteral("Saida3")};

        QTest::newRow("um dia inteiro e uma batida a mais")
            << QStringList() << false << "000001" << ana << cpf << hoje << brt << dia
            << seis + QStringList{QStringLiteral("nenhum")};
        QTest::newRow("registro legal guarda a batida a mais")
            << QStringList() << true << "000001" << ana << cpf << hoje << brt << dia
            << seis + QStringList{QStringLiteral("só no diário")};
        // "123" is no valid CPF; with the legal registration the punch is refused and nothing is
        // written.
        QTest::newRow("registro legal recusa quem não tem CPF")
            << QStringList() << true << "000001" << ana << "123" << hoje << brt
            << QStringList{QStringLiteral("08:00:00")}
            << QStringList{QStringLiteral("sem CPF: O funcionário 000001 não tem CPF válido "
                                          "cadastrado; nada foi gravado")};
        // An empty CPF is accepted when there is no legal registration.
        QTest::newRow("sem registro legal, sem CPF")
            << QStringList() << false << "000001" << ana << "" << hoje << brt
            << QStringList{QStringLiteral("08:00:00"), QStringLiteral("12:00:00")}
            << QStringList{QStringLiteral("Entrada1"), QStringLiteral("Saida1")};
        // A CPF with dots and dash is accepted, and the day's offset is -02:00.
        QTest::newRow("CPF escrito com pontos, fuso de verão")
            << QStringList() << true << "000001" << ana << "529.982.247-25" << hoje << "-02:00"
            << QStringList{QStringLiteral("08:00:00")} << QStringList{QStringLiteral("Entrada1")};
        QTest::newRow("CPF com dígitos demais")
            << QStringList() << false << "000001" << ana << "5299822472512" << hoje << brt
            << QStringList{QStringLiteral("08:00:00")} << QStringList{QStringLiteral("Entrada1")};
        // The 02:00 punch closes yesterday's open shift as Saida1, and 08:00 starts today's
        // record.
        QTest::newRow("turno da noite termina no registro de ontem")
            << ontemAbertoAs(QStringLiteral("'22:00', NULL, NULL, NULL")) << false << "000001"
            << ana << cpf << hoje << brt
            << QStringList{QStringLiteral("02:00:00"), QStringLiteral("08:00:00")}
            << QStringList{QStringLiteral("Saida1"), QStringLiteral("Entrada1")};
        // '' counts as an empty slot like NULL: yesterday has three slots filled, so 04:59:59
        // closes it as Saida2.
        QTest::newRow("ontem aberto no segundo turno, slots vazios como ''")
            << ontemAbertoAs(QStringLiteral("'14:00', '18:00', '22:00', ''")) << false << "000001"
            << ana << cpf << hoje << brt << QStringList{QStringLiteral("04:59:59")}
            << QStringList{QStringLiteral("Saida2")};
        // Yesterday's shift is closed, so even a punch at 02:00 starts today's record.
        QTest::newRow("ontem fechado, madrugada")
            << ontemAbertoAs(QStringLiteral("'14:00', '22:00', NULL, NULL")) << false << "000001"
            << ana << cpf << hoje << brt << QStringList{QStringLiteral("02:00:00")}
            << QStringList{QStringLiteral("Entrada1")};
        // Against the 04:59:59 row above, a punch at 05:00 no longer closes yesterday's open
        // shift; the second employee's punch at midnight starts that employee's own record.
        QTest::newRow("ontem aberto, às cinco e à meia-noite")
            << ontemAbertoAs(QStringLiteral("'22:00', NULL, NULL, NULL")) << false << "000001"
            << ana << cpf << hoje << brt
            << QStringList{QStringLiteral("05:00:00"), QStringLiteral("000002 00:00:00")}
            << QStringList{QStringLiteral("Entrada1"), QStringLiteral("Entrada1")};
        // Numero values not in ten-digit form ("99", "ABC") sit beside "0000000100"; numbering
        // must not fail on them, and both backends must pick the same numbers.
        QTest::newRow("números escritos por outro programa")
            << QStringList{QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES "
                                          "('99', '2026-01-01', '000009'), ('0000000100', "
                                          "'2026-01-02', '000008'), ('ABC', '2026-01-03', "
                                          "'000007')")}
            << false << "000001" << ana << cpf << hoje << brt
            << QStringList{QStringLiteral("08:00:00"), QStringLiteral("000002 08:01:00")}
            << QStringList{QStringLiteral("Entrada1"), QStringLiteral("Entrada1")};
        // Numero already holds 9999999999, the largest that fits, so the next record can't be
        // numbered.
        QTest::newRow("números do dia esgotados")
            << QStringList{QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES "
                                          "('9999999999', '2026-01-01', '000009')")}
            << false << "000001" << ana << cpf << hoje << brt
            << QStringList{QStringLiteral("08:00:00")}
            << QStringList{QStringLiteral(
                   "falha: Os números dos registros do dia chegaram a 9999999999, o último que "
                   "cabe no campo Numero; nada foi gravado. Avise o responsável pelo sistema")};
        // Journal rows with Nsr in odd forms and NULL hashes; punches still go through, and both
        // backends must give the same verification of the damaged journal.
        QTest::newRow("diário com linhas escritas à mão")
            << QStringList{QStringLiteral(
                   "INSERT INTO DiarioPonto (Nsr, Momento, Data, Codigofunc, Batida, HashAfd, "
                   "Hash) VALUES ('000000020', 'x', '2026-01-01', '000009', 'Saida1', 'abc', "
                   "'def'), ('12', 'x', '2026-01-01', '000009', 'Saida1', NULL, NULL), ('Z', "
                   "'x', '2026-01-01', '000009', 'Saida1', 'ghi', 'jkl')")}
            << false << "000001" << ana << cpf << hoje << brt
            << QStringList{QStringLiteral("08:00:00"), QStringLiteral("12:00:00")}
            << QStringList{QStringLiteral("Entrada1"), QStringLiteral("Saida1")};
        // Nsr already at 999999999, the largest nine-digit value.
        QTest::newRow("diário esgotado")
            << QStringList{QStringLiteral(
                   "INSERT INTO DiarioPonto (Nsr, Momento, Data, Codigofunc, Batida, HashAfd, "
                   "Hash) VALUES ('999999999', 'x', '2026-01-01', '000009', 'Saida1', 'a', 'b')")}
            << false << "000001" << ana << cpf << hoje << brt
            << QStringList{QStringLiteral("08:00:00")}
            << QStringList{QStringLiteral(
                   "falha: O diário de ponto chegou ao número 999999999, o último que o arquivo "
                   "fiscal comporta; nada foi gravado. Avise o responsável pelo sistema")};
        // "JOÃO " repeated 12 times is 60 characters, longer than the record's field; the punches
        // still succeed, and both backends must store the same values.
        QTest::newRow("nome e tabela mais longos que o registro, acentos no código")
            << QStringList() << false << "ÇÃO1" << QStringLiteral("JOÃO ").repeated(12) << cpf
            << hoje << brt << QStringList{QStringLiteral("08:00:00"), QStringLiteral("12:00:00")}
            << QStringList{QStringLiteral("Entrada1"), QStringLiteral("Saida1")};
        // Seven characters for a six-character field: refused with the field's limit in the
        // message.
        QTest::newRow("código mais longo que o registro")
            << QStringList() << false << "1234567" << ana << cpf << hoje << brt
            << QStringList{QStringLiteral("08:00:00")}
            << QStringList{QStringLiteral("falha: O valor '1234567' não cabe no campo "
                                          "Codigofunc (máximo de 6 caracteres)")};
    }
    void mesmoDesfechoNosDoisCaminhos()
    {
        QFETCH(QStringList, preparo);
        QFETCH(bool, legal);
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QFETCH(QString, cic);
        QFETCH(QString, dia);
        QFETCH(QString, offset);
        QFETCH(QStringList, horas);
        QFETCH(QStringList, respostas);
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        const FuncionarioPonto funcionario{codigo, nome, QStringLiteral("00012"), cic};
        const Batidas batidas{dia, offset, horas};
        // The SQLite run is the program's step-by-step path, the PostgreSQL run the server
        // function's.
        const Desfecho programa =
            executa(BancoTeste::kSqlite, preparo, legal, funcionario, batidas);
        const Desfecho servidor =
            executa(BancoTeste::kPostgres, preparo, legal, funcionario, batidas);
        // Only the SQLite answers are compared with the expected list; the server is compared with
        // the program, so a failure shows which side diverged.
        QCOMPARE(programa.respostas, respostas);
        QCOMPARE(servidor.respostas, programa.respostas);
        QCOMPARE(servidor.entradas, programa.entradas);
        QCOMPARE(servidor.registros, programa.registros);
        QCOMPARE(servidor.diario, programa.diario);
        // Only the break point and the count checked are compared, not the whole verification.
        QCOMPARE(servidor.verificacao.quebra, programa.verificacao.quebra);
        QCOMPARE(servidor.verificacao.conferidos, programa.verificacao.conferidos);
    }

    // criar and migrar install the function with the tables. A folder made before it, or
    // one whose function was changed by hand, gets this program's at the first punch; a
    // function of another version is left alone for the stations that still use it.
    void funcaoInstalada_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("criada") << QStringLiteral("criada");
        QTest::newRow("migrada") << QStringLiteral("migrada");
        QTest::newRow("pasta feita antes da função") << QStringLiteral("sem funcao");
        QTest::newRow("função alterada à mão") << QStringLiteral("alterada");
    }
    void funcaoInstalada()
    {
        QFETCH(QString, caso);
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        QTemporaryDir dir;
        BancoTeste teste(BancoTeste::kPostgres);
        // A SQLite folder migrated to the server, so migration must install the function too.
        if (caso == QLatin1String("migrada")) {
            BancoTeste(BancoTeste::kSqlite).criaPasta(dir.path());
            CriacaoBanco::migraPastaParaServidor(dir.path(), teste.conexao());
        } else {
            teste.criaPasta(dir.path());
        }
        Sessao sessao;
        BancoDados banco(sessao);
        banco.abrePasta(dir.path());
        // Right after creation every case has the function; the steps below then remove or alter
        // it.
        QVERIFY(BatidaServidor::instalada(banco));
        if (caso == QLatin1String("sem funcao")) {
            // Drops both the function and the journal table, as in a folder made before either
            // existed.
            teste.administra(QStringLiteral("DROP FUNCTION %1").arg(BatidaServidor::nome()));
            teste.administra(QStringLiteral("DROP TABLE DiarioPonto"));
        }
        // Reinstalls the function's own SQL with '030' replaced by '031', so its text no longer
        // matches this program's.
        if (caso == QLatin1String("alterada"))
            teste.administra(QString(BatidaServidor::sqlCria())
                                 .replace(QStringLiteral("'030'"), QStringLiteral("'031'")));
        // Another version's function, as an older station would have it.
        teste.administra(QStringLiteral("CREATE FUNCTION ponto_registra_batida_0() RETURNS "
                                        "integer LANGUAGE sql AS 'SELECT 0'"));
        // True only in the two untouched cases; the dropped and altered functions are reported as
        // not installed.
        QCOMPARE(BatidaServidor::instalada(banco),
                 caso == QLatin1String("criada") || caso == QLatin1String("migrada"));
        RegistroPonto registro(banco);
        const FuncionarioPonto ana{QStringLiteral("000001"), QStringLiteral("ANA"),
                                   QStringLiteral("001"), QStringLiteral("52998224725")};
        // The first punch must succeed in all four cases and leave the function installed again.
        QCOMPARE(
            registro.registra(ana, QDateTime::fromString(
                                       QStringLiteral("2026-12-14T08:00:00-03:00"), Qt::ISODate)),
            Batida::Entrada1);
        QVERIFY(BatidaServidor::instalada(banco));
        QVERIFY(DiarioPonto(banco).verifica().integro());
        QCOMPARE(DiarioPonto(banco).entradas().size(), 1);
        QSqlQuery q(banco.conexao());
        // The other version's function must still exist after the reinstall.
        QVERIFY(q.exec(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = "
                                      "'ponto_registra_batida_0'")));
        QVERIFY(q.next());
    }

    // Another station holds the write lock past the wait: the function, which takes the lock
    // itself, gives up after the wait as the step-by-step punch did, nothing is written, the
    // message is the one a person reads on SQLite (the server's text without the lines that
    // name the function's inner statement), and the next punch goes through.
    void travaDeOutraEstacao()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        QTemporaryDir dir;
        BancoTeste teste(BancoTeste::kPostgres);
        teste.criaPasta(dir.path());
        // A 500 ms write wait keeps the case short; the scope guard restores the default even when
        // a check returns early.
        BancoDados::definePrazoEscritaMs(500);
        const auto restaura =
            qScopeGuard([] { BancoDados::definePrazoEscritaMs(BancoDados::kPrazoEscritaMs); });
        Sessao sessao;
        BancoDados banco(sessao);
        banco.abrePasta(dir.path());
        // A second connection to the same folder plays the other station.
        BancoDados outra(sessao);
        outra.abrePasta(dir.path());
        RegistroPonto registro(banco);
        const FuncionarioPonto ana{QStringLiteral("000001"), QStringLiteral("ANA"),
                                   QStringLiteral("001"), QStringLiteral("52998224725")};
        const auto momento = [](const char *hora) {
            return QDateTime::fromString(
                QStringLiteral("2026-12-14T%1-03:00").arg(QLatin1String(hora)), Qt::ISODate);
        };
        QCOMPARE(registro.registra(ana, momento("08:00:00")), Batida::Entrada1);
        // The other station takes the write lock and holds it until desfaz.
        outra.iniciaEscrita();
        try {
            registro.registra(ana, momento("12:00:00"));
            // Reached only if registra returns instead of throwing.
            QFAIL("the punch should have been refused");
        } catch (const Erro &e) {
            // The whole message is pinned: the station's sentence, then the server's lock-timeout
            // text in parentheses.
            QCOMPARE(e.mensagem(),
                     QStringLiteral("O banco de dados está ocupado por outra estação; nada foi "
                                    "gravado. Tente novamente (canceling statement due to lock "
                                    "timeout)"));
        }
        outra.desfaz();
        // Only the 08:00 punch is in the journal, so the refused one left nothing.
        QCOMPARE(DiarioPonto(banco).entradas().size(), 1);
        // The refused 12:00 punch was not kept, so the next punch fills Saida1.
        QCOMPARE(registro.registra(ana, momento("12:01:00")), Batida::Saida1);
    }

    // The connection breaks once the call and its commit have gone, before any answer comes
    // back (the server sends its answers only at the end). The server committed: the station
    // asks on a new connection, finds the punch in the journal, and shows it as recorded with
    // the slot the server filled, so nobody punches twice for it. The record holds it once.
    void respostaPerdidaDepoisDaGravacao()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        QTemporaryDir dir;
        BancoTeste teste(BancoTeste::kPostgres);
        teste.criaPasta(dir.path());
        ConexaoServidor conexao = teste.conexao();
        ProxyAtraso proxy(
            QDir(conexao.servidor)
                .filePath(QStringLiteral(".s.PGSQL.%1").arg(conexao.porta ? conexao.porta : 5432)),
            0);
        // The station connects through the proxy instead of directly.
        conexao.servidor = QStringLiteral("127.0.0.1");
        conexao.porta = proxy.porta();
        Sessao sessao;
        BancoDados banco(sessao);
        banco.abreServidor(conexao);
        RegistroPonto registro(banco);
        const FuncionarioPonto ana{QStringLiteral("000001"), QStringLiteral("ANA"),
                                   QStringLiteral("001"), QStringLiteral("52998224725")};
        const auto bate = [&](const char *hora) {
            return registro.registra(
                ana,
                QDateTime::fromString(
                    QStringLiteral("2026-12-14T%1-03:00").arg(QLatin1String(hora)), Qt::ISODate));
        };
        QCOMPARE(bate("08:00:00"), Batida::Entrada1);
        // From here the proxy breaks the connection at the bytes "; COMMIT", so this punch's
        // answer is lost after its commit has been sent.
        proxy.cortaNa(QByteArrayLiteral("; COMMIT"));
        // The answer is lost, yet registra reports Saida1, the slot it finds in the journal on a
        // new connection.
        QCOMPARE(bate("12:00:00"), Batida::Saida1);
        // The next punch gets Entrada2, so the lost punch counts once.
        QCOMPARE(bate("13:00:00"), Batida::Entrada2);
        QCOMPARE(linhas(banco, QStringLiteral("EPontos"),
                        {QStringLiteral("Entrada1"), QStringLiteral("Saida1"),
                         QStringLiteral("Entrada2"), QStringLiteral("Saida2")}),
                 QStringList{QStringLiteral("08:00|12:00|13:00|NULL")});
        // Three consecutive journal numbers, with no duplicate for the punch whose answer was
        // lost.
        QCOMPARE(
            linhas(banco, QStringLiteral("DiarioPonto"),
                   {QStringLiteral("Nsr"), QStringLiteral("Batida")}),
            QStringList({QStringLiteral("000000001|Entrada1"), QStringLiteral("000000002|Saida1"),
                         QStringLiteral("000000003|Entrada2")}));
        QVERIFY(DiarioPonto(banco).verifica().integro());
    }
};

// No GUI is needed here, unlike the signing tests that draw a PDF.
QTEST_GUILESS_MAIN(TstBatidaServidor)
#include "tst_batidaservidor.moc"
