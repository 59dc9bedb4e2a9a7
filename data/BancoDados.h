#pragma once

#include "data/ConexaoServidor.h"
#include "data/Dialeto.h"
#include "data/ErroBanco.h"
#include "data/Sessao.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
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
    // True when the database was open and its connection has since broken (the server went
    // away or ended the session); the next read or write opens it again.
    bool conexaoPerdida() const;

    QSqlDatabase conexao() const; // raises Erro when not connected
    // The statement `sql` prepared on this connection, kept for the next use of the same
    // text: on a server, a statement prepared for each use costs two more round trips (the
    // prepare and its release). The caller binds, executes, reads what it needs and calls
    // finish() before the same text runs again; finish() also ends SQLite's read of the file.
    std::shared_ptr<QSqlQuery> preparada(const QString &sql);
    // Executes a statement from preparada(); raises ErroBanco when it fails. A statement that
    // failed leaves the cache and is released as the error travels, as a statement prepared
    // for one use would be: the next use prepares it afresh, and on a server the release
    // shows a connection that the server has closed as lost.
    void executa(const std::shared_ptr<QSqlQuery> &q);
    // preparada() and executa() in one: `sql` with `valores` bound in order. The caller
    // reads what it needs and calls finish().
    std::shared_ptr<QSqlQuery> executaGuardada(const QString &sql,
                                               const QVariantList &valores = {});
    const Dialeto &dialeto() const;
    const QString &pasta() const { return m_pasta; }

    // What a caller found in place in this database (a table, an index or a server function
    // that older data folders lack), kept while the database stays open: once found, the
    // catalogue need not be asked again on every punch. Opening a database forgets it all. Mark
    // only what is committed: something made in a transaction that may still be rolled back
    // counts from the next time.
    bool conferido(const QString &oque) const { return m_conferidos.contains(oque); }
    void marcaConferido(const QString &oque) { m_conferidos.insert(oque); }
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
    // the last such failure is raised as "busy", any other as it came, with nothing written.
    // The block must start from what it reads in the transaction, as it may run again.
    //
    // A broken connection is opened again before the transaction starts, and once more when
    // the transaction's first statement finds it broken. A connection that breaks after
    // that is never followed by a second run: the failure says whether nothing was written
    // (the transaction had not reached its commit) or whether the commit's outcome is
    // unknown, and the next call opens the connection again.
    void executaEscrita(const std::function<void()> &bloco);

    // On a server: a write whose whole work is `chamada`, one SELECT of a server function
    // that takes the write lock itself. The BEGIN and the transaction's id go in one round
    // trip, the call and its COMMIT in a second, so the write lock is held only while the
    // server works, however far the station is. Each '?' of `chamada` takes the next of
    // `valores` as a quoted literal (a null QString as NULL). Returns the values of the call's
    // one row, as text. Busy failures run it again, and failures are told, as executaEscrita
    // does; a connection that breaks once the call is sent is looked up on a new one, since
    // the commit went with the call. When the server committed but the row never arrived,
    // `recupera` reads the outcome there, given the transaction's id; it gives nothing when the
    // transaction wrote nothing.
    QStringList executaEscritaUnica(
        const QString &chamada, const QStringList &valores,
        const std::function<std::optional<QStringList>(qint64 idTransacao)> &recupera);

    // Runs `leitura`, a block of reads. Outside a write transaction, a connection found
    // broken is opened again first, and a read that fails because the connection broke
    // runs once more on a new one; reads change nothing, so running them again is safe.
    // A read that finds the database held by another station past the wait fails as
    // "busy". Inside a write transaction the block just runs: the transaction decides.
    void executaLeitura(const std::function<void()> &leitura);

    static constexpr int kTentativasEscrita = 6;
    // However often it runs again, a write that finds the database busy gives up after this
    // long in all: the window does not answer while it waits, and a person stands at it.
    static constexpr int kPrazoEscritaMs = 15000;
    // The time limit in force, kPrazoEscritaMs unless changed (tests shorten it).
    static int prazoEscritaMs();
    static void definePrazoEscritaMs(int milissegundos);

private:
    void escreve(const std::function<void()> &bloco, bool unica,
                 const std::function<bool()> &recupera);
    QStringList chamaEConfirma(const QString &sql);
    void reconecta();
    // Whether the failure `e` came from a connection that broke; such a connection is closed,
    // so that conexaoPerdida() tells it from now on.
    bool perdeuConexao(const ErroBanco &e);
    // After the connection broke during a commit: whether the server committed the write
    // transaction, asked on a new connection; nothing when that cannot be found out.
    std::optional<bool> desfechoDaConfirmacao();
    void conecta(std::unique_ptr<Dialeto> dialeto,
                 const std::function<void(QSqlDatabase &db)> &configura);

    Sessao &m_sessao;
    QString m_alias;
    QString m_pasta;
    QString m_nomeConexao;
    QString m_descricaoServidor; // "banco ponto em db:5432"; empty for the embedded database
    std::unique_ptr<Dialeto> m_dialeto;
    bool m_emTransacao = false;
    QVariant m_idTransacao; // of the write transaction last started, where the dialect gives one
    QHash<QString, std::shared_ptr<QSqlQuery>> m_preparadas; // of the open connection only
    QSet<QString> m_conferidos;      // see conferido(); of the open database only
    bool m_respostaRecebida = false; // executaEscritaUnica: the call's row came back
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
