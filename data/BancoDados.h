#pragma once

#include "data/ConexaoServidor.h"
#include "data/Dialeto.h"
#include "data/Sessao.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>

// The database object every table and query names ("BancoDados"): it opens the data folder
// that its alias points at and holds the one connection to it. A data folder holds either
// the embedded database file or a connection file that sends it to a PostgreSQL server.
class BancoDados
{
public:
    static inline const QString kNome = QStringLiteral("BancoDados");
    // The embedded database file inside a data folder.
    static inline const QString kArquivoSqlite = QStringLiteral("BancoDados.sqlite");

    explicit BancoDados(Sessao &sessao = Sessao::padrao());
    ~BancoDados();
    BancoDados(const BancoDados &) = delete;
    BancoDados &operator=(const BancoDados &) = delete;

    void defineAlias(const QString &alias) { m_alias = alias; }
    const QString &alias() const { return m_alias; }

    // Opens the folder of the alias. Raises Erro when the alias is unknown, the folder holds
    // no database, or the database cannot be opened; a missing database is never created.
    // A folder with a connection file opens the server it names, also when an embedded
    // database file is still there.
    void abre();
    // Opens a data folder directly, without an alias (the back-office tool).
    void abrePasta(const QString &pasta);
    // Opens a database on a PostgreSQL server directly, without a data folder.
    void abreServidor(const ConexaoServidor &conexao);
    void fecha();
    bool conectado() const;

    QSqlDatabase conexao() const; // raises Erro when not connected
    const Dialeto &dialeto() const;
    const QString &pasta() const { return m_pasta; }
    Sessao &sessao() const { return m_sessao; }

    // A write transaction: it holds the write lock from its start until commit or rollback.
    // Writers of all stations take turns; a writer waits for the one before it a bounded
    // time (10 s on either backend) and then fails.
    void iniciaEscrita();
    void confirma();
    void desfaz();
    bool emTransacao() const { return m_emTransacao; }

    // Runs `bloco` as one write transaction. When it fails only because other stations held
    // the database too long (busy, lock timeout, deadlock), everything is rolled back and
    // the block runs again after a short pause, at most kTentativasEscrita times in all;
    // any other failure, and the last one, is raised as it came, with nothing written.
    // The block must start from what it reads in the transaction, as it may run again.
    void executaEscrita(const std::function<void()> &bloco);

    static constexpr int kTentativasEscrita = 6;

private:
    void conecta(std::unique_ptr<Dialeto> dialeto,
                 const std::function<void(QSqlDatabase &db)> &configura);

    Sessao &m_sessao;
    QString m_alias;
    QString m_pasta;
    QString m_nomeConexao;
    std::unique_ptr<Dialeto> m_dialeto;
    bool m_emTransacao = false;
};

// Runs a block of writes as one transaction: rolled back unless confirmed.
class TransacaoEscrita
{
public:
    explicit TransacaoEscrita(BancoDados &banco) : m_banco(banco) { m_banco.iniciaEscrita(); }
    ~TransacaoEscrita();
    void confirma();
    TransacaoEscrita(const TransacaoEscrita &) = delete;
    TransacaoEscrita &operator=(const TransacaoEscrita &) = delete;

private:
    BancoDados &m_banco;
    bool m_feita = false;
};
