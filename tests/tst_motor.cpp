/*
 * Tests the data engine (BancoDados, Tabela, Consulta, TransacaoEscrita) on each backend row given
 * by FixtureBackend: structure and type checks when a table opens, table passwords, refusals to
 * open or overwrite, exact key lookups, bound parameters, guarded edits, retries of passing write
 * conflicts, durable commits and disk faults. A wrapper VFS, registered once as SQLite's default,
 * forwards every file call to the real VFS and counts journal deletions. It can also fail or
 * garble reads and writes according to atomic counters. init resets those counters, builds a fresh
 * folder holding three Funcionar rows and opens a connection. cleanup drops the connection and the
 * session before the backend is shut down.
 */
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/Consulta.h"
#include "data/CriacaoBanco.h"
#include "data/ErroBanco.h"
#include "data/SenhaTabelas.h"
#include "data/Tabela.h"
#include "tests/apoio/Falha.h"
#include "tests/apoio/FixtureBackend.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// With no values the text is run as is, because the server cannot prepare statements such as
// CREATE or DROP. With values it is prepared and the values are bound by position, in list order.
void executa(BancoDados &banco, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q(banco.conexao());
    if (valores.isEmpty()) { // statements that the server cannot prepare (CREATE, DROP ...)
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        return;
    }
    QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// A VFS over SQLite's default one, made the default for the whole test, that records what the
// engine asks of the disk and fails on request, as a full or failing disk would.
namespace vfs {

// The VFS that was the default when instala ran; every call of the wrapper ends in it.
sqlite3_vfs *g_base = nullptr;
// A copy of the default VFS with only xOpen and xDelete replaced, so every other operation is the
// real one.
sqlite3_vfs g_vfs;
// One method table shared by every wrapped file; abre points each opened file at it.
sqlite3_io_methods g_metodos;

// Together with the counter below, counts deletions of files whose names end in "-journal", split
// by the sync flag SQLite passed.
std::atomic<int> apagouDiarioComSync = 0; // journal deletions that asked for a folder sync
std::atomic<int> apagouDiarioSemSync = 0;
// Both read counters are consumed by le: a value above 0 faults the next qualifying read and drops
// by one; at 0 reads pass untouched.
std::atomic<int> leiturasRuins = 0;   // next reads of a database page that come back garbled
std::atomic<int> leiturasComErro = 0; // next reads of a database page that fail
std::atomic<int> falhaEscrita = 0;    // the result code every write gives (0: none)
std::atomic<int> falhaSyncPasta = 0;  // the result of deleting the journal with a folder sync

// The wrapper header is followed in the same allocation by the real VFS's file object. szOsFile is
// set in instala to leave room for both, which is what real() relies on.
struct Arquivo
{
    sqlite3_file base;
    // True only for the main database file, so read faults never touch the journal or temporary
    // files.
    bool banco;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

Arquivo *arq(sqlite3_file *f)
{
    return reinterpret_cast<Arquivo *>(f);
}

// This one and the next ones up to caracteristicas forward unchanged to the real file's own method
// table.
int fecha(sqlite3_file *f)
{
    return arq(f)->real()->pMethods->xClose(arq(f)->real());
}
// A fault applies only to the main database, past offset 0, for reads of at least 512 bytes, and
// only after the real read succeeded. For example, with leiturasComErro = 1 the first such read
// returns SQLITE_IOERR_READ and leaves the counter at 0; the next read finds 0, adds it back to 0
// and passes. An error is checked before garbling, so an erroring read is never also garbled.
int le(sqlite3_file *f, void *p, int n, sqlite3_int64 o)
{
    const int rc = arq(f)->real()->pMethods->xRead(arq(f)->real(), p, n, o);
    if (arq(f)->banco && o > 0 && n >= 512 && rc == SQLITE_OK) {
        if (leiturasComErro.fetch_sub(1) > 0)
            return SQLITE_IOERR_READ;
        ++leiturasComErro;
        if (leiturasRuins.fetch_sub(1) > 0)
            std::memset(p, 0x5A, size_t(n));
        else
            ++leiturasRuins;
    }
    return rc;
}
// Any non-zero code is returned in place of writing, for every file, the journal included, and
// nothing reaches the disk.
int escreve(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    if (const int falha = falhaEscrita.load())
        return falha;
    return arq(f)->real()->pMethods->xWrite(arq(f)->real(), p, n, o);
}
int trunca(sqlite3_file *f, sqlite3_int64 t)
{
    return arq(f)->real()->pMethods->xTruncate(arq(f)->real(), t);
}
int sincroniza(sqlite3_file *f, int b)
{
    return arq(f)->real()->pMethods->xSync(arq(f)->real(), b);
}
int tamanho(sqlite3_file *f, sqlite3_int64 *t)
{
    return arq(f)->real()->pMethods->xFileSize(arq(f)->real(), t);
}
int trava(sqlite3_file *f, int n)
{
    return arq(f)->real()->pMethods->xLock(arq(f)->real(), n);
}
int destrava(sqlite3_file *f, int n)
{
    return arq(f)->real()->pMethods->xUnlock(arq(f)->real(), n);
}
int reservada(sqlite3_file *f, int *r)
{
    return arq(f)->real()->pMethods->xCheckReservedLock(arq(f)->real(), r);
}
int controle(sqlite3_file *f, int op, void *a)
{
    return arq(f)->real()->pMethods->xFileControl(arq(f)->real(), op, a);
}
int setor(sqlite3_file *f)
{
    return arq(f)->real()->pMethods->xSectorSize(arq(f)->real());
}
int caracteristicas(sqlite3_file *f)
{
    return arq(f)->real()->pMethods->xDeviceCharacteristics(arq(f)->real());
}

// pMethods starts null because SQLite calls xClose on a file whose pMethods is set even when the
// open failed. The wrapper's table is installed only when the real open left methods of its own.
int abre(sqlite3_vfs *, sqlite3_filename nome, sqlite3_file *f, int flags, int *saida)
{
    Arquivo *a = arq(f);
    a->base.pMethods = nullptr;
    a->banco = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_base->xOpen(g_base, nome, a->real(), flags, saida);
    if (a->real()->pMethods)
        a->base.pMethods = &g_metodos;
    return rc;
}

// The real deletion always runs first. An injected folder-sync failure is reported only after the
// journal was really deleted, so the commit has already taken effect while the caller is told of
// an error.
int apaga(sqlite3_vfs *, const char *nome, int syncPasta)
{
    const bool diario = QByteArray(nome).endsWith("-journal");
    const int rc = g_base->xDelete(g_base, nome, syncPasta);
    if (diario)
        ++(syncPasta ? apagouDiarioComSync : apagouDiarioSemSync);
    if (diario && syncPasta && rc == SQLITE_OK && falhaSyncPasta.load())
        return falhaSyncPasta.load();
    return rc;
}

// Does nothing on a second call. Registering with the make-default flag means connections opened
// through Qt's SQLite driver get this VFS without naming it.
void instala()
{
    if (g_base)
        return;
    g_base = sqlite3_vfs_find(nullptr);
    g_vfs = *g_base;
    g_vfs.zName = "ponto-teste";
    // Room for the wrapper header plus the real file object that real() finds right after it.
    g_vfs.szOsFile = int(sizeof(Arquivo)) + g_base->szOsFile;
    g_vfs.xOpen = abre;
    g_vfs.xDelete = apaga;
    // Version 1 of the method table: only the first entries are filled, and the later slots are
    // left null.
    g_metodos =
        sqlite3_io_methods{1,       fecha,    le,        escreve,  trunca, sincroniza,      tamanho,
                           trava,   destrava, reservada, controle, setor,  caracteristicas, nullptr,
                           nullptr, nullptr,  nullptr,   nullptr,  nullptr};
    sqlite3_vfs_register(&g_vfs, 1);
}

// Clears every counter and injected failure; each test starts from here, and discoQueFalha also
// calls it before reopening so its checks run on a sound disk.
void zera()
{
    apagouDiarioComSync = apagouDiarioSemSync = 0;
    leiturasRuins = leiturasComErro = falhaEscrita = falhaSyncPasta = 0;
}

} // namespace vfs

} // namespace

// The engine over a fresh data folder made by the same code the back-office tool uses, on
// each backend in turn.
class TstMotor : public QObject
{
    Q_OBJECT

private:
    // Supplies the backend for the current global data row and the path of the data folder.
    FixtureBackend m_base;
    // Declared before m_banco so that, on destruction, the database goes before the session it
    // refers to; cleanup also resets them in that order.
    std::unique_ptr<Sessao> m_sessao;
    std::unique_ptr<BancoDados> m_banco;

    // The data folder of the current backend's fixture.
    QString pasta() const { return m_base.pastaDados(); }
    // Replacing m_banco closes the old connection and opens a fresh one through the alias that
    // init maps to the folder.
    void abreBanco()
    {
        m_banco = std::make_unique<BancoDados>(*m_sessao);
        m_banco->defineAlias(QStringLiteral("BANCO_DE_DADOS"));
        m_banco->abre();
    }

private Q_SLOTS:
    // Global data rows make QTest run every test once per backend.
    void initTestCase_data() { FixtureBackend::linhas(); }
    // Installed once, before any connection is opened.
    void initTestCase() { vfs::instala(); }

    // When inicia returns false, the folder and the connection are not set up.
    void init()
    {
        vfs::zera();
        if (!m_base.inicia())
            return;
        // The codes '00004a' and '00004A' differ only in case; localizaChaveExataELeCampos relies
        // on that. Carga values of 2.5 and 3.5 test rounding to even.
        m_base.teste().criaPasta(pasta(), [](BancoDados &b) {
            executa(b,
                    QStringLiteral("INSERT INTO Funcionar (Codigo, Nome, Senha, Carga) "
                                   "VALUES ('000042', 'ANA', 'abc', 2.5), "
                                   "('00004a', 'BETO', 'x', 3.5), ('00004A', 'CAIO', 'y', NULL)"));
        });
        m_sessao = std::make_unique<Sessao>();
        m_sessao->adicionaAlias(QStringLiteral("BANCO_DE_DADOS"), pasta());
        m_sessao->adicionaSenha(SenhaTabelas::senha());
        abreBanco();
    }
    // The connection and the session go before the backend shuts down, so nothing is left open on
    // it.
    void cleanup()
    {
        m_banco.reset();
        m_sessao.reset();
        m_base.encerra();
    }

    // For each table in the schema, the columns the dialect reads from the database must match the
    // declared fields, in the same order, as lower-case name plus type description.
    void colunasNaOrdemDeclarada()
    {
        for (const DefTabela *def : Esquema::tabelas()) {
            QStringList nomes;
            for (const Dialeto::Coluna &c :
                 m_banco->dialeto().colunas(m_banco->conexao(), def->nome)) {
                // A null type means the declared type was not recognised; the failure message
                // shows the column's name and its declared type.
                QVERIFY2(c.tipo, qPrintable(c.nome + u' ' + c.tipoDeclarado));
                nomes << c.nome.toLower() + u' ' + c.tipo->descricaoTipo();
            }
            QStringList esperados;
            for (const DefCampo &c : def->campos)
                esperados << c.nome.toLower() + u' ' + c.descricaoTipo();
            QCOMPARE(nomes, esperados);
        }
        // The four tables open as the terminal opens them.
        Tabela funcionar(*m_banco, QStringLiteral("Funcionar.DB"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        funcionar.abre();
        // The first row in Codigo order is '000042'.
        QCOMPARE(funcionar.campo(QStringLiteral("Codigo")).asString(), QStringLiteral("000042"));
        Tabela usuarios(*m_banco, QStringLiteral("Usuarios.DB"));
        usuarios.defineCampoIndice(QStringLiteral("Usuario"));
        usuarios.abre();
        // This fixture stores no operators.
        QVERIFY(!usuarios.temLinha());
        Tabela parametro(*m_banco, QStringLiteral("Parametro.DB"));
        parametro.abre();
        // No value was set for UsaVerificacao, so it reads as null.
        QVERIFY(parametro.campo(QStringLiteral("UsaVerificacao")).isNull());
    }

    void estruturaErradaNaoAbre_data()
    {
        QTest::addColumn<QString>("alteracao");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("campo que falta")
            << QStringLiteral("ALTER TABLE Funcionar DROP COLUMN CodigoTabela")
            << QStringLiteral("A tabela Funcionar não tem o campo CodigoTabela");
        QTest::newRow("índice que falta")
            << QStringLiteral("DROP INDEX FuncionarCodigo")
            << QStringLiteral("A tabela Funcionar não tem índice sobre o campo Codigo");
        QTest::newRow("tabela que falta")
            << QStringLiteral("DROP TABLE Funcionar")
            << QStringLiteral("A tabela Funcionar não existe no banco de dados");
    }
    // Each alteration breaks one thing that abre checks; the error must name it, and the table
    // must stay inactive afterwards.
    void estruturaErradaNaoAbre()
    {
        QFETCH(QString, alteracao);
        QFETCH(QString, mensagem);
        executa(*m_banco, alteracao);
        Tabela funcionar(*m_banco, QStringLiteral("Funcionar.DB"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        // falhaDe returns the text of the error thrown by the call, and an empty string when
        // nothing was thrown.
        QCOMPARE(falhaDe([&] { funcionar.abre(); }), mensagem);
        QVERIFY(!funcionar.ativa());
    }

    // The fourth field (index 3, Controle) is declared as a date. The index is created as well, so
    // the type mismatch is the only fault that abre can report.
    void tipoErradoNaoAbre()
    {
        executa(*m_banco, QStringLiteral("DROP TABLE Usuarios"));
        DefTabela usuarios = Esquema::usuarios();
        usuarios.campos[3].tipo = TipoCampo::Data;
        executa(*m_banco, Dialeto::sqlCriaTabela(m_banco->dialeto(), usuarios));
        executa(*m_banco, QStringLiteral("CREATE INDEX U1 ON Usuarios (Usuario)"));
        Tabela tabela(*m_banco, QStringLiteral("Usuarios"));
        QCOMPARE(falhaDe([&] { tabela.abre(); }),
                 QStringLiteral(
                     "O campo Controle da tabela Usuarios é do tipo data; o esperado é alfa 30"));
    }

    // The same Tabela first fails without a password, then fails with a wrong one, then opens once
    // the right one is added. The session's passwords are therefore read again at each abre.
    void senhaDaTabela()
    {
        Sessao semSenha;
        semSenha.adicionaAlias(QStringLiteral("B"), pasta());
        BancoDados banco(semSenha);
        banco.defineAlias(QStringLiteral("B"));
        banco.abre();
        Tabela parametro(banco, QStringLiteral("Parametro"));
        QCOMPARE(
            falhaDe([&] { parametro.abre(); }),
            QStringLiteral("A tabela Parametro é protegida por senha e a sessão não tem a senha"));
        semSenha.adicionaSenha(QStringLiteral("outra"));
        QVERIFY(!falhaDe([&] { parametro.abre(); }).isEmpty());
        semSenha.adicionaSenha(SenhaTabelas::senha());
        parametro.abre();
        QVERIFY(parametro.ativa());
        // The built-in password is kept as 20 hexadecimal characters deciphering to 10.
        QCOMPARE(SenhaTabelas::cifrada().size(), 20);
        QCOMPARE(SenhaTabelas::senha().size(), 10);
    }

    // Opening a folder that has no database fails without creating one; a missing folder and an
    // unknown alias also fail.
    void abrirNuncaCriaBanco()
    {
        QTemporaryDir vazia;
        Sessao sessao;
        sessao.adicionaAlias(QStringLiteral("X"), vazia.path());
        BancoDados banco(sessao);
        banco.defineAlias(QStringLiteral("X"));
        QVERIFY(falhaDe([&] {
                    banco.abre();
                }).contains(QStringLiteral("não contém um banco de dados")));
        QVERIFY(!QFile::exists(vazia.path() + QStringLiteral("/BancoDados.sqlite")));
        sessao.adicionaAlias(QStringLiteral("X"), vazia.path() + QStringLiteral("/nao-existe"));
        QVERIFY(falhaDe([&] {
                    banco.abre();
                }).startsWith(QStringLiteral("A pasta de dados não existe")));
        // The alias Y is not in the session, so opening fails.
        QVERIFY(!falhaDe([&] {
                     banco.defineAlias(QStringLiteral("Y"));
                     banco.abre();
                 }).isEmpty());
        if (m_base.teste().servidor()) {
            // A connection file naming a database the server does not have is refused.
            ConexaoServidor falta = m_base.teste().conexao();
            falta.banco += QStringLiteral("_falta");
            // Writing the connection file into the folder makes the folder point at the server
            // database; opening then fails and leaves the database disconnected.
            falta.gravaArquivo(vazia.path() + u'/' + ConexaoServidor::kArquivo);
            sessao.adicionaAlias(QStringLiteral("X"), vazia.path());
            banco.defineAlias(QStringLiteral("X"));
            const QString falha = falhaDe([&] { banco.abre(); });
            QVERIFY2(
                falha.startsWith(QStringLiteral("Não foi possível abrir o banco ") + falta.banco),
                qPrintable(falha));
            QVERIFY(!banco.conectado());
            QVERIFY(falhaDe([&] { banco.abreServidor(falta); }).contains(falta.banco));
        } else {
            // A file that is not a database is refused, not overwritten.
            QFile lixo(vazia.path() + QStringLiteral("/BancoDados.sqlite"));
            QVERIFY(lixo.open(QIODevice::WriteOnly));
            lixo.write(QByteArray(4096, 'x'));
            lixo.close();
            sessao.adicionaAlias(QStringLiteral("X"), vazia.path());
            banco.defineAlias(QStringLiteral("X"));
            QVERIFY(!falhaDe([&] { banco.abre(); }).isEmpty());
            QCOMPARE(QFileInfo(lixo.fileName()).size(), 4096);
        }
        // Nor does creating a folder overwrite an existing database of either kind.
        QVERIFY(falhaDe([&] {
                    // Whichever branch ran, this folder now holds a database of one kind or the
                    // other, and creating a folder over it is refused.
                    CriacaoBanco::criaPastaSqlite(vazia.path());
                }).startsWith(QStringLiteral("Já existe um banco de dados")));
        QVERIFY(falhaDe([&] {
                    CriacaoBanco::criaPastaSqlite(pasta());
                }).startsWith(QStringLiteral("Já existe um banco de dados")));
    }

    // The key match is exact and case-sensitive: '00004A' and '00004a' find different rows.
    void localizaChaveExataELeCampos()
    {
        Tabela funcionar(*m_banco, QStringLiteral("Funcionar.DB"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        funcionar.abre();
        QVERIFY(funcionar.localizaChave(QStringLiteral("00004A")));
        QCOMPARE(funcionar.campo(QStringLiteral("Nome")).asString(), QStringLiteral("CAIO"));
        QVERIFY(funcionar.localizaChave(QStringLiteral("00004a")));
        QCOMPARE(funcionar.campo(QStringLiteral("nome")).asString(), QStringLiteral("BETO"));
        QCOMPARE(funcionar.campo(QStringLiteral("Carga")).asInteger(), 4); // 3.5 to even
        // Not found: the table stays on the row it stood on.
        QVERIFY(!funcionar.localizaChave(QStringLiteral("00004")));
        // A key made of quotes and SQL words is matched as plain text, so it finds nothing.
        QVERIFY(!funcionar.localizaChave(QStringLiteral("' OR '1'='1")));
        QCOMPARE(funcionar.campo(QStringLiteral("Nome")).asString(), QStringLiteral("BETO"));
        QVERIFY(funcionar.localizaChave(QStringLiteral("000042")));
        QCOMPARE(funcionar.campo(QStringLiteral("Carga")).asInteger(), 2); // 2.5 to even
        // A null Salario reads as 0, and a null Admissao reads as an invalid date.
        QCOMPARE(funcionar.campo(QStringLiteral("Salario")).asInteger(), 0);
        QVERIFY(!funcionar.campo(QStringLiteral("Admissao")).asDate().isValid());
        // Asking for a field the table does not have throws.
        QVERIFY(!falhaDe([&] { funcionar.campo(QStringLiteral("NaoExiste")); }).isEmpty());
    }

    // Named parameters are bound as values: a code holding a quote and a comment marker matches
    // its row literally.
    void consultaComValoresLigados()
    {
        executa(*m_banco, QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) "
                                         "VALUES ('0000000001', '2026-12-12', '\"; --', '08:00')"));
        Consulta q(*m_banco);
        q.adicionaSql(
            QStringLiteral("SELECT * FROM EPontos WHERE Codigofunc = :codigo AND Data = :data"));
        q.defineParametro(QStringLiteral("codigo"), QStringLiteral("\"; --"));
        q.defineParametro(QStringLiteral("data"), QStringLiteral("2026-12-12"));
        q.abre();
        QCOMPARE(q.registros(), 1);
        QCOMPARE(q.campo(QStringLiteral("Data")).asDate(), QDate(2026, 12, 12));
        QCOMPARE(q.campo(QStringLiteral("Entrada1")).asString(), QStringLiteral("08:00"));
        // A null field reads as an empty string.
        QCOMPARE(q.campo(QStringLiteral("Saida1")).asString(), QString());

        Consulta maximo(*m_banco);
        // On an empty table MAX gives null, which reads as an empty string. Calling abre again
        // runs the query once more.
        maximo.adicionaSql(QStringLiteral("SELECT MAX(Numero) AS UltimoNumero FROM EPontos"));
        maximo.abre();
        QCOMPARE(maximo.campo(QStringLiteral("UltimoNumero")).asString(),
                 QStringLiteral("0000000001"));
        executa(*m_banco, QStringLiteral("DELETE FROM EPontos"));
        maximo.abre();
        QCOMPARE(maximo.campo(QStringLiteral("UltimoNumero")).asString(), QString());
    }

    // An edit writes a field only while it still holds what was read: a slot another
    // station filled in the meantime is never overwritten.
    void edicaoNaoSobrescreve()
    {
        // The row's first entry slot is filled and its first exit slot is empty.
        executa(*m_banco, QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) "
                                         "VALUES ('0000000001', '2026-12-12', '000042', '08:00')"));
        Consulta q(*m_banco);
        // Makes the query's rows editable against the EPontos table.
        q.defineTabelaViva(QStringLiteral("EPontos"));
        q.adicionaSql(QStringLiteral("SELECT * FROM EPontos"));
        q.abre();

        // A second connection on the same alias acts as the other station.
        BancoDados outra(*m_sessao);
        outra.defineAlias(QStringLiteral("BANCO_DE_DADOS"));
        outra.abre();
        executa(outra, QStringLiteral("UPDATE EPontos SET Saida1 = '12:00'"));

        q.edita();
        q.defineCampo(QStringLiteral("Saida1"), QStringLiteral("12:05"));
        // The edit expected Saida1 to be empty, but it now holds 12:00, so the post fails. The
        // query then shows the current value, not the one that was typed.
        QCOMPARE(falhaDe([&] { q.grava(); }),
                 QStringLiteral("O registro foi alterado por outra estação e não foi gravado"));
        QCOMPARE(q.campo(QStringLiteral("Saida1")).asString(), QStringLiteral("12:00"));

        // Read again, the next empty slot is written and read back after the post.
        q.edita();
        q.defineCampo(QStringLiteral("Entrada2"), QStringLiteral("13:00"));
        q.grava();
        QCOMPARE(q.campo(QStringLiteral("Entrada2")).asString(), QStringLiteral("13:00"));
        QCOMPARE(q.estado(), Consulta::Estado::Navegando);
    }

    void inclusaoLeOValorGravado()
    {
        Consulta q(*m_banco);
        q.defineTabelaViva(QStringLiteral("EPontos"));
        q.adicionaSql(QStringLiteral("SELECT * FROM EPontos WHERE Codigofunc = :c"));
        q.defineParametro(QStringLiteral("c"), QStringLiteral("000042"));
        q.abre();
        QVERIFY(q.vazia());
        q.acrescenta();
        q.defineCampo(QStringLiteral("Numero"), QStringLiteral("0000000007"));
        q.defineCampo(QStringLiteral("Data"), QDate(2026, 2, 28));
        q.defineCampo(QStringLiteral("Horasnormais"), 0);
        // Entrada1 holds at most 5 characters, and "08:00:00" has 8, so defineCampo throws before
        // anything reaches the database.
        QCOMPARE(
            falhaDe([&] { q.defineCampo(QStringLiteral("Entrada1"), QStringLiteral("08:00:00")); }),
            QStringLiteral(
                "O valor '08:00:00' não cabe no campo Entrada1 (máximo de 5 caracteres)"));
        q.grava();
        // Registro is filled by the database, and the query reads it back after the post.
        QVERIFY(!q.campo(QStringLiteral("Registro")).isNull());
        QCOMPARE(q.campo(QStringLiteral("Data")).asDate(), QDate(2026, 2, 28));
        QCOMPARE(q.campo(QStringLiteral("Horasnormais")).asFloat(), 0.0);

        // The unique number refuses a second row with the same Numero.
        q.acrescenta();
        q.defineCampo(QStringLiteral("Numero"), QStringLiteral("0000000007"));
        QVERIFY(!falhaDe([&] { q.grava(); }).isEmpty());
    }

    // Values read through the engine mean the same on both backends, whatever type the
    // driver hands over (dates and times as text on SQLite, as QDate and QTime on the server).
    void leiturasIguaisNosDoisBancos()
    {
        executa(*m_banco, QStringLiteral("UPDATE Funcionar SET Admissao = '2026-02-28', "
                                         "Salario = 1234.5 WHERE Codigo = '000042'"));
        executa(*m_banco, QStringLiteral("INSERT INTO Parametro (LimiteVodido1, "
                                         "LimiteVodidoAntes) VALUES ('08:15:00', 15)"));
        Tabela funcionar(*m_banco, QStringLiteral("Funcionar"));
        funcionar.defineCampoIndice(QStringLiteral("Codigo"));
        funcionar.abre();
        QVERIFY(funcionar.localizaChave(QStringLiteral("000042")));
        QCOMPARE(funcionar.campo(QStringLiteral("Admissao")).asDate(), QDate(2026, 2, 28));
        // As text, a date is shown day/month/year whatever type the driver returned.
        QCOMPARE(funcionar.campo(QStringLiteral("Admissao")).asString(),
                 QStringLiteral("28/02/2026"));
        QCOMPARE(funcionar.campo(QStringLiteral("Salario")).asFloat(), 1234.5);
        QCOMPARE(funcionar.campo(QStringLiteral("Salario")).asString(), QStringLiteral("1234.5"));
        QCOMPARE(funcionar.campo(QStringLiteral("Carga")).asString(), QStringLiteral("2.5"));
        // Controle was never set by the inserts and reads 1.
        QCOMPARE(funcionar.campo(QStringLiteral("Controle")).asInteger(), 1);
        QCOMPARE(funcionar.campo(QStringLiteral("Demissao")).asString(), QString());
        QVERIFY(funcionar.campo(QStringLiteral("Foto")).asBytes().isEmpty());

        Tabela parametro(*m_banco, QStringLiteral("Parametro"));
        parametro.abre();
        QCOMPARE(parametro.campo(QStringLiteral("LimiteVodido1")).asTime(), QTime(8, 15));
        QCOMPARE(parametro.campo(QStringLiteral("LimiteVodido1")).asString(),
                 QStringLiteral("08:15:00"));
        // A null time reads as 00:00.
        QCOMPARE(parametro.campo(QStringLiteral("LimiteVodido2")).asTime(), QTime(0, 0));
        QCOMPARE(parametro.campo(QStringLiteral("LimiteVodidoAntes")).asInteger(), 15);

        executa(*m_banco, QStringLiteral("INSERT INTO EPontos (Numero, Data) VALUES "
                                         "('0000000001', '2026-12-31')"));
        Consulta dia(*m_banco);
        dia.defineTabelaViva(QStringLiteral("EPontos"));
        dia.adicionaSql(QStringLiteral("SELECT * FROM EPontos WHERE Data = :d"));
        // The date is converted into the form the dialect stores, so the comparison in WHERE
        // matches on either backend.
        dia.defineParametro(QStringLiteral("d"),
                            m_banco->dialeto().paraBanco(QDate(2026, 12, 31), TipoCampo::Data));
        dia.abre();
        QCOMPARE(dia.registros(), 1);
        // Field names are looked up without regard to case, and the text "0000000001" reads as the
        // integer 1.
        QCOMPARE(dia.campo(QStringLiteral("DATA")).asString(), QStringLiteral("31/12/2026"));
        QCOMPARE(dia.campo(QStringLiteral("numero")).asInteger(), 1);
    }

    // A station that finds another station's write under way waits for it instead of
    // failing, and writes after it.
    void escritaEsperaAOutraEstacao()
    {
        // Set by the other thread once it holds its write, or once it has failed, so the wait
        // below cannot spin forever.
        std::atomic<bool> travou = false;
        QString falhaDaOutra;
        // The other station: its own connection, a write transaction with one row inserted, held
        // for 600 ms before the commit.
        std::thread outra([&] {
            try {
                BancoDados banco(*m_sessao);
                banco.abrePasta(pasta());
                TransacaoEscrita t(banco);
                QSqlQuery q(banco.conexao());
                if (!q.exec(QStringLiteral("INSERT INTO EPontos (Numero) VALUES ('0000000001')")))
                    throw erroDeBanco(q.lastError());
                // The statement is finished before the pause, so only the open transaction stays
                // pending.
                q.finish();
                travou = true;
                QThread::msleep(600);
                t.confirma();
            } catch (const Erro &e) {
                falhaDaOutra = e.mensagem();
                travou = true;
            }
        });
        while (!travou)
            QThread::msleep(5);
        // Runs while the other transaction still holds its write. The inserted value records
        // whether the other's row was visible: 'viu' when exactly one row existed.
        QString falha = falhaDe([&] {
            m_banco->executaEscrita([&] {
                executa(*m_banco,
                        QStringLiteral("INSERT INTO EPontos (Numero) SELECT CASE COUNT(*) "
                                       "WHEN 1 THEN 'viu' ELSE 'nao viu' END FROM EPontos"));
            });
        });
        // falhaDaOutra is written by the thread, so it is read only after join.
        outra.join();
        QCOMPARE(falhaDaOutra, QString());
        QCOMPARE(falha, QString());
        // The waiting write ran after the other's commit: it saw the other's row.
        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT Numero FROM EPontos ORDER BY Registro")));
        QStringList numeros;
        while (q.next())
            numeros << q.value(0).toString();
        QCOMPARE(numeros, QStringList({QStringLiteral("0000000001"), QStringLiteral("viu")}));
    }

    // A write broken by a passing conflict runs again, a bounded number of times; any other
    // failure is reported at once. Either way a failed write leaves nothing behind.
    void repeteSoFalhaPassageira_data()
    {
        // Two native codes joined by '|': first SQLite's result code, then PostgreSQL's SQLSTATE
        // for the same failure. The last row has neither.
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("falhas");
        QTest::addColumn<int>("execucoes");
        QTest::addColumn<bool>("gravou");
        QTest::newRow("ocupado, uma vez") << QStringLiteral("5|40P01") << 1 << 2 << true;
        QTest::newRow("travado, duas vezes") << QStringLiteral("6|55P03") << 2 << 3 << true;
        QTest::newRow("ocupado, estendido") << QStringLiteral("517|40001") << 1 << 2 << true;
        // Fails on every run, so the number of runs equals the retry limit and nothing is written.
        QTest::newRow("sempre ocupado")
            << QStringLiteral("5|40P01") << 100 << BancoDados::kTentativasEscrita << false;
        QTest::newRow("restrição violada") << QStringLiteral("19|23503") << 1 << 1 << false;
        QTest::newRow("sem código") << QStringLiteral("|") << 1 << 1 << false;
    }
    void repeteSoFalhaPassageira()
    {
        QFETCH(QString, codigo);
        QFETCH(int, falhas);
        QFETCH(int, execucoes);
        QFETCH(bool, gravou);
        // The native code of the same failure on SQLite and on PostgreSQL.
        const int lado = m_base.teste().servidor() ? 1 : 0;
        const QString nativo = codigo.section(u'|', lado, lado);
        int vezes = 0;
        const QString falha = falhaDe([&] {
            m_banco->executaEscrita([&] {
                ++vezes;
                // Each run inserts its own number, zero-padded to 10 digits, so the surviving row
                // shows which run committed. For example, with 2 failures runs 1 and 2 are rolled
                // back and only '0000000003' remains.
                executa(*m_banco, QStringLiteral("INSERT INTO EPontos (Numero) VALUES (?)"),
                        {QStringLiteral("%1").arg(vezes, 10, 10, QLatin1Char('0'))});
                if (vezes <= falhas)
                    throw ErroBanco(QStringLiteral("falha %1").arg(vezes), nativo);
            });
        });
        QCOMPARE(vezes, execucoes);
        QCOMPARE(falha.isEmpty(), gravou);
        // Whether it ends in success or failure, no transaction is left open.
        QVERIFY(!m_banco->emTransacao());
        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT Numero FROM EPontos")));
        QStringList numeros;
        while (q.next())
            numeros << q.value(0).toString();
        QCOMPARE(numeros,
                 gravou ? QStringList{QStringLiteral("%1").arg(execucoes, 10, 10, QLatin1Char('0'))}
                        : QStringList());
    }

    // A commit is on the disk before the write returns. On SQLite the commit's last step
    // deletes the journal: unless the folder is synced after it, a power cut can bring the
    // journal back, and the next opening rolls the committed write back. On the server the
    // commit waits until its record is written out, whatever the server's own setting.
    void confirmacaoDuravel()
    {
        // Clears the deletions counted while init built the folder, so only these five writes are
        // counted.
        vfs::zera();
        for (int i = 1; i <= 5; ++i) {
            QString lsn;
            m_banco->executaEscrita([&] {
                executa(*m_banco, QStringLiteral("INSERT INTO EPontos (Numero) VALUES (?)"),
                        {QString::number(i)});
                if (!m_base.teste().servidor())
                    return;
                QSqlQuery q(m_banco->conexao());
                // Read inside the transaction: the WAL position that the commit must have flushed
                // before executaEscrita returns.
                QVERIFY(q.exec(QStringLiteral("SELECT CAST(pg_current_wal_insert_lsn() AS text)")));
                QVERIFY(q.next());
                lsn = q.value(0).toString();
            });
            if (!m_base.teste().servidor())
                continue;
            QSqlQuery q(m_banco->conexao());
            QVERIFY(q.prepare(
                QStringLiteral("SELECT pg_current_wal_flush_lsn() >= CAST(? AS pg_lsn)")));
            q.addBindValue(lsn);
            QVERIFY(q.exec() && q.next());
            // After the commit returns, the server's flushed position must have reached the
            // recorded one.
            QVERIFY2(q.value(0).toBool(), qPrintable(QStringLiteral("escrita %1").arg(i)));
        }
        if (!m_base.teste().servidor()) {
            QCOMPARE(vfs::apagouDiarioSemSync.load(), 0);
            // Each of the five commits deleted its journal with a folder sync, and none deleted it
            // without one.
            QCOMPARE(vfs::apagouDiarioComSync.load(), 5);
        }
    }

    // A disk that fails: one bad read of a healthy file is read again before anything is
    // said; a failure that stays is told in Portuguese, saying that nothing was recorded and
    // what to do, with the engine's text in parentheses; a commit whose outcome is not known
    // says so. A failed write leaves nothing behind.
    void discoQueFalha_data()
    {
        QTest::addColumn<QString>("falha");
        QTest::addColumn<bool>("escrita");
        // The message is checked only for its start, and the engine's text in parentheses for the
        // end.
        QTest::addColumn<QString>("mensagem"); // how it starts; empty: no failure
        QTest::addColumn<QString>("motor");
        QTest::newRow("disco cheio")
            << QStringLiteral("cheio") << true
            << QStringLiteral("O disco do banco de dados está cheio; nada foi gravado. Avise o "
                              "responsável para liberar espaço e tente novamente")
            << QStringLiteral("database or disk is full");
        QTest::newRow("gravação com erro")
            << QStringLiteral("erro de gravação") << true
            << QStringLiteral("Falha de leitura ou gravação no disco do banco de dados; nada "
                              "foi gravado. Tente novamente")
            << QStringLiteral("disk I/O error");
        QTest::newRow("uma leitura com erro")
            << QStringLiteral("uma leitura com erro") << false << QString() << QString();
        QTest::newRow("uma leitura ruim")
            << QStringLiteral("uma leitura ruim") << false << QString() << QString();
        QTest::newRow("leitura sempre com erro")
            << QStringLiteral("leitura sempre com erro") << false
            << QStringLiteral("Falha de leitura ou gravação no disco do banco de dados; nada "
                              "foi gravado. Tente novamente")
            << QStringLiteral("disk I/O error");
        QTest::newRow("leitura sempre ruim")
            << QStringLiteral("leitura sempre ruim") << false
            << QStringLiteral("O banco de dados leu dados que não reconhece; nada foi gravado. "
                              "Tente novamente")
            << QStringLiteral("database disk image is malformed");
        QTest::newRow("pasta sem sync após a confirmação")
            << QStringLiteral("sync da pasta") << true
            << QStringLiteral("O banco de dados falhou ao confirmar a gravação; não se sabe se "
                              "ela foi gravada")
            << QStringLiteral("disk I/O error");
    }
    void discoQueFalha()
    {
        QFETCH(QString, falha);
        QFETCH(bool, escrita);
        QFETCH(QString, mensagem);
        QFETCH(QString, motor);
        // The faults come from the SQLite VFS, so the server has nothing to inject into.
        if (m_base.teste().servidor())
            QSKIP("the faults are injected under SQLite");
        // A fresh connection starts with an empty page cache, so the reads below reach the VFS.
        abreBanco(); // a fresh connection reads the pages from the disk
        if (falha == u"cheio")
            vfs::falhaEscrita = SQLITE_FULL;
        else if (falha == u"erro de gravação")
            vfs::falhaEscrita = SQLITE_IOERR_WRITE;
        else if (falha == u"uma leitura com erro")
            vfs::leiturasComErro = 1;
        else if (falha == u"uma leitura ruim")
            vfs::leiturasRuins = 1;
        else if (falha == u"leitura sempre com erro")
            vfs::leiturasComErro = 1000;
        else if (falha == u"leitura sempre ruim")
            vfs::leiturasRuins = 1000;
        else if (falha == u"sync da pasta")
            vfs::falhaSyncPasta = SQLITE_IOERR_DIR_FSYNC;

        // Keeps the error past the try block, because the checks below need the VFS to be sound
        // again first.
        std::optional<ErroBanco> erro;
        try {
            if (escrita) {
                m_banco->executaEscrita([&] {
                    QSqlQuery q(m_banco->conexao());
                    if (!q.exec(QStringLiteral("INSERT INTO EPontos (Numero) VALUES ('1')")))
                        throw erroDeBanco(q.lastError());
                });
            } else {
                Tabela funcionar(*m_banco, QStringLiteral("Funcionar"));
                funcionar.defineCampoIndice(QStringLiteral("Codigo"));
                funcionar.abre();
                QVERIFY(funcionar.localizaChave(QStringLiteral("000042")));
                QCOMPARE(funcionar.campo(QStringLiteral("Nome")).asString(), QStringLiteral("ANA"));
            }
        } catch (const ErroBanco &e) {
            erro = e;
        }
        // Cleared before any check can return early, so later tests and the reopening below run
        // without faults.
        vfs::zera();
        QCOMPARE(erro.has_value(), !mensagem.isEmpty());
        if (!erro)
            return;
        QVERIFY2(erro->mensagem().startsWith(mensagem), qPrintable(erro->mensagem()));
        QVERIFY2(erro->mensagem().endsWith(QStringLiteral(" (%1)").arg(motor)),
                 qPrintable(erro->mensagem()));
        // Only the failed folder sync after the journal deletion leaves the outcome unknown.
        QCOMPARE(erro->gravacaoIncerta(), falha == u"sync da pasta");
        if (!escrita)
            return;
        abreBanco();
        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM EPontos")));
        QVERIFY(q.next());
        // The commit that failed after the journal was gone is in the file all the same.
        QCOMPARE(q.value(0).toInt(), erro->gravacaoIncerta() ? 1 : 0);
    }

    // A TransacaoEscrita destroyed without confirma undoes what was done inside it.
    void transacaoDesfeita()
    {
        {
            TransacaoEscrita t(*m_banco);
            executa(*m_banco, QStringLiteral("INSERT INTO EPontos (Numero) VALUES ('0000000001')"));
        }
        QSqlQuery q(m_banco->conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM EPontos")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
};

// Runs with a core application only, since no widgets are used.
QTEST_GUILESS_MAIN(TstMotor)
#include "tst_motor.moc"
