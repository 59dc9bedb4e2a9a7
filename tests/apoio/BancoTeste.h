#pragma once

#include "data/BancoDados.h"
#include "data/ConexaoServidor.h"

#include <QString>
#include <functional>
#include <source_location>

// The data folders of the tests, on either backend, so that one suite runs on both:
//
//   sqlite      the database file inside the data folder;
//   postgresql  a database of the test's own on the server that ./test starts, named by the
//               environment variable PONTO_TESTE_PG (an administrator's connection in
//               libpq's keyword form); the folder gets the connection file, and the database
//               is dropped again when the object goes.
//
// Without PONTO_TESTE_PG the PostgreSQL rows are skipped with a message, except under CI
// (CI=true), where they fail: a server that CI cannot start must not pass unnoticed.
class BancoTeste
{
public:
    static inline const QString kSqlite = QStringLiteral("sqlite");
    static inline const QString kPostgres = QStringLiteral("postgresql");

    // Adds the column "backend" and a row for each backend (for initTestCase_data).
    static void linhasDeBackend();
    // Why a backend cannot run here, empty when it can; `falhar` tells a skip from a failure.
    static QString indisponivel(const QString &backend, bool &falhar);
    // False, with the running test skipped or failed at `onde`, when `backend` cannot run here.
    static bool exige(const QString &backend,
                      std::source_location onde = std::source_location::current());

    explicit BancoTeste(QString backend);
    ~BancoTeste();
    BancoTeste(const BancoTeste &) = delete;
    BancoTeste &operator=(const BancoTeste &) = delete;

    const QString &backend() const { return m_backend; }
    bool servidor() const { return m_backend == kPostgres; }

    // Creates the data folder with the four tables, filled by `preenche` in the same
    // transaction, through the code ponto-admin uses.
    void criaPasta(const QString &pasta, const std::function<void(BancoDados &)> &preenche = {});
    // The test database on the server (PostgreSQL only; created on first use).
    ConexaoServidor conexao();
    // The option that sends a ponto-admin command creating a folder to the test database
    // ("--postgresql" and its connection); nothing on SQLite.
    QStringList opcaoServidor();
    // The server's administrator connection from PONTO_TESTE_PG.
    static ConexaoServidor conexaoAdministrador();
    // Runs `comandos` on a connection of its own that lives only for this call, then
    // `consulta` when given, and tells whether that returned a row.
    static bool executaComo(const ConexaoServidor &conexao, const QStringList &comandos,
                            const QString &consulta = {});
    // Runs one statement on the server as the administrator, in the test database or, with
    // `noBancoDeTeste` false, in the administrator's own.
    void administra(const QString &sql, bool noBancoDeTeste = true);
    // A login role that must give its password (member of ponto_com_senha), dropped with
    // the test database.
    void criaUsuarioComSenha(const QString &usuario, const QString &senha);

private:
    QString m_backend;
    QString m_bancoServidor;
    QStringList m_usuarios;
};

// Skips or fails the running test when its backend cannot run here.
#define PONTO_EXIGE_BACKEND(backend)                                                               \
    do {                                                                                           \
        if (!BancoTeste::exige(backend))                                                           \
            return;                                                                                \
    } while (false)
