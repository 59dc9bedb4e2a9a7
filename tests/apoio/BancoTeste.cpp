/*
 * Lets one suite run against SQLite or a PostgreSQL server, chosen per data row. The PostgreSQL
 * side reads an administrator connection from PONTO_TESTE_PG and creates a database named after
 * the process id and a counter the first time conexao() is called. The destructor drops that
 * database, together with the roles made through criaUsuarioComSenha. Every statement runs through
 * executaComo on a short-lived named connection, which turns any error into an Erro exception.
 */
#include "tests/apoio/BancoTeste.h"

#include "common/Erro.h"
#include "data/CriacaoBanco.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

const char *const kVariavel = "PONTO_TESTE_PG";

} // namespace

void BancoTeste::linhasDeBackend()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << kSqlite;
    QTest::newRow("postgresql") << kPostgres;
}

// Only PostgreSQL can be unavailable, and only while PONTO_TESTE_PG is unset; falhar is reset
// first so the caller never reads a stale value.
QString BancoTeste::indisponivel(const QString &backend, bool &falhar)
{
    falhar = false;
    if (backend != kPostgres || qEnvironmentVariableIsSet(kVariavel))
        return {};
    // Only the exact value "true" of CI turns the skip into a failure.
    falhar = qEnvironmentVariable("CI") == QLatin1String("true");
    return QStringLiteral("PONTO_TESTE_PG não está definida: sem servidor PostgreSQL de teste "
                          "(./test inicia um)");
}

// onde defaults to the caller's location, so the skip or failure is reported at the test line that
// asked for the backend.
bool BancoTeste::exige(const QString &backend, std::source_location onde)
{
    bool falhar = false;
    const QString motivo = indisponivel(backend, falhar);
    if (motivo.isEmpty())
        return true;
    if (falhar)
        QTest::qFail(qPrintable(motivo), onde.file_name(), int(onde.line()));
    else
        QTest::qSkip(qPrintable(motivo), onde.file_name(), int(onde.line()));
    return false;
}

bool BancoTeste::executaComo(const ConexaoServidor &conexao, const QStringList &comandos,
                             const QString &consulta)
{
    // The counter makes each connection name unique across calls and threads, since Qt keeps named
    // connections in one global registry.
    static QAtomicInteger<int> contador;
    const QString nome = QStringLiteral("admin-teste-%1").arg(contador.fetchAndAddRelaxed(1));
    bool resposta = false;
    QString falha;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        conexao.configura(db);
        if (!db.open()) {
            falha = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Commands run in order, and the first failure stops the rest, with its statement
            // prefixed to the error text.
            for (const QString &sql : comandos) {
                if (!q.exec(sql)) {
                    falha = sql + QStringLiteral(": ") + q.lastError().text();
                    break;
                }
            }
            if (falha.isEmpty() && !consulta.isEmpty()) {
                if (!q.exec(consulta))
                    falha = consulta + QStringLiteral(": ") + q.lastError().text();
                resposta = q.next();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    // The error is thrown only after the connection is removed, so a failure never leaves the
    // named connection behind.
    if (!falha.isEmpty())
        throw Erro(falha);
    return resposta;
}

BancoTeste::BancoTeste(QString backend) : m_backend(std::move(backend)) {}

BancoTeste::~BancoTeste()
{
    // Cleanup failures are caught and only warned about, since a destructor must not throw; FORCE
    // lets the drop go through while connections are still open.
    try {
        if (!m_bancoServidor.isEmpty())
            administra(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_bancoServidor),
                false);
        for (const QString &usuario : std::as_const(m_usuarios))
            administra(QStringLiteral("DROP ROLE IF EXISTS %1").arg(usuario), false);
    } catch (const Erro &e) {
        qWarning("could not clean the test server up: %s", e.what());
    }
}

ConexaoServidor BancoTeste::conexaoAdministrador()
{
    return ConexaoServidor::deTexto(qEnvironmentVariable(kVariavel));
}

ConexaoServidor BancoTeste::conexao()
{
    if (!servidor())
        throw Erro(QStringLiteral("the SQLite backend has no server connection"));
    // Joining pid and counter, for example ponto_t4321_0, gives parallel test processes and
    // several objects in one process their own databases; the database is created from the
    // administrator's own database.
    if (m_bancoServidor.isEmpty()) {
        static QAtomicInteger<int> contador;
        const QString nome = QStringLiteral("ponto_t%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(contador.fetchAndAddRelaxed(1));
        administra(QStringLiteral("CREATE DATABASE %1").arg(nome), false);
        m_bancoServidor = nome;
    }
    ConexaoServidor c = conexaoAdministrador();
    c.banco = m_bancoServidor;
    return c;
}

QStringList BancoTeste::opcaoServidor()
{
    if (!servidor())
        return {};
    const ConexaoServidor c = conexao();
    // Only host, port, database and user are passed, in libpq's keyword form.
    return {QStringLiteral("--postgresql"), QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                                .arg(c.servidor)
                                                .arg(c.porta)
                                                .arg(c.banco, c.usuario)};
}

void BancoTeste::administra(const QString &sql, bool noBancoDeTeste)
{
    // In the test database, conexao() first creates that database if it does not exist yet.
    executaComo(noBancoDeTeste ? conexao() : conexaoAdministrador(), {sql});
}

void BancoTeste::criaUsuarioComSenha(const QString &usuario, const QString &senha)
{
    // The role is recorded before it is created, so the destructor drops it even if a later grant
    // fails.
    m_usuarios << usuario;
    QString literal = senha;
    // Single quotes are doubled so the password can sit inside an SQL string literal; the role
    // name goes in unquoted.
    literal.replace(QStringLiteral("'"), QStringLiteral("''"));
    administra(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE ponto_com_senha")
                   .arg(usuario, literal),
               false);
    // The grants run in the test database and cover only the tables and sequences that already
    // exist there.
    administra(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(usuario));
    administra(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(usuario));
}

void BancoTeste::criaPasta(const QString &pasta, const std::function<void(BancoDados &)> &preenche)
{
    if (servidor())
        CriacaoBanco::criaPastaServidor(pasta, conexao(), preenche);
    else
        CriacaoBanco::criaPastaSqlite(pasta, preenche);
}
