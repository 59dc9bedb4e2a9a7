#pragma once

#include "data/Esquema.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <optional>

// What differs between the database servers the engine runs on: declared types, how a
// stored table describes itself, how a write transaction starts and how values travel.
// Everything else in the engine is the same SQL for all of them.
class Dialeto
{
public:
    virtual ~Dialeto() = default;

    // A column as a stored table declares it: its type when it is one the program knows.
    struct Coluna
    {
        QString nome;
        std::optional<DefCampo> tipo;
        QString tipoDeclarado; // as the database names it, for messages
    };

    virtual QString nomeDriverQt() const = 0;
    // Settings every new connection takes before its first use (journal, lock waits ...).
    // Raises Erro when the database refuses them.
    virtual void preparaConexao(const QSqlDatabase &db) const = 0;
    // The declared type of a column in CREATE TABLE, the row-key clause included.
    virtual QString tipoDeclarado(const DefCampo &campo) const = 0;
    virtual bool tabelaExiste(const QSqlDatabase &db, const QString &tabela) const = 0;
    virtual QList<Coluna> colunas(const QSqlDatabase &db, const QString &tabela) const = 0;
    // The first column of each index of the table, lower-cased.
    virtual QStringList primeirasColunasDosIndices(const QSqlDatabase &db,
                                                   const QString &tabela) const = 0;
    // Starts a transaction that holds the write lock from its first statement, so that
    // reading the greatest number and inserting the next one cannot interleave. Returns the
    // transaction's id where the database can later tell what became of it (see
    // transacaoConfirmada), else an invalid value.
    virtual QVariant iniciaEscrita(const QSqlDatabase &db) const = 0;
    // What became of the transaction `id` that iniciaEscrita returned, asked on a connection
    // opened after the one it ran on broke: true when it was committed, false when it was
    // rolled back, nothing when that is not (yet) known.
    virtual std::optional<bool> transacaoConfirmada(const QSqlDatabase &, const QVariant &) const
    {
        return std::nullopt;
    }
    // A value as the driver must receive it for a column of this type.
    virtual QVariant paraBanco(const QVariant &valor, TipoCampo tipo) const = 0;
    // As paraBanco, but a null picture still travels as bytes: the server's BYTEA column
    // refuses a null of another type.
    QVariant paraColuna(const QVariant &valor, TipoCampo tipo) const;
    // A value read from a column of this type, as the program reads it on every backend:
    // dates as QDate and times of day as QTime, whatever the database stores them as.
    virtual QVariant doBanco(const QVariant &valor, TipoCampo) const { return valor; }
    // After rows were copied in with their keys given: the next key the database assigns
    // comes after the greatest one in the table.
    virtual void acertaAutoNumeracao(const QSqlDatabase &db, const QString &tabela,
                                     const QString &campoChave) const = 0;
    // The key of the row that the last INSERT on this connection created.
    virtual QVariant chaveInserida(const QSqlDatabase &db, const QString &tabela,
                                   const QString &campoChave) const = 0;

    // Whether a failure with this native code only says that another station held the
    // database for a moment (busy, lock wait timed out, deadlock, serialization failure):
    // the write transaction it broke can be run again after a short pause.
    virtual bool falhaPassageira(const QString &codigoNativo) const = 0;
    // What kind of failure a native code reports, so that a person is told what happened
    // and what to do in words of the program, not the engine's.
    enum class TipoFalha
    {
        DiscoCheio,  // the disk of the database is full
        Disco,       // the disk failed to read or write
        Dados,       // the database found data it cannot read (a damaged page, or a bad read)
        SemGravacao, // the database is read-only, or the user may not write
        Inacessivel, // the database file cannot be opened (the folder went away)
        Conexao,     // the connection to the server broke, or the server is stopping
        Recusa,      // a rule of the tables refused the write (a unique key, a value too long)
        Outra
    };
    virtual TipoFalha tipoDeFalha(const QString &codigoNativo) const = 0;
    // After a commit failed with this native code: whether the commit may have gone through
    // all the same (the database cannot be asked afterwards).
    virtual bool confirmacaoPodeTerPassado(const QString &) const { return false; }

    // From now on, on this thread, a statement that waits for another station's lock gives
    // up at `prazo` at the latest, however long its own wait could still be; a prazo that
    // never expires lifts the limit. Where the wait is the server's, nothing changes.
    virtual void limitaEsperas(const QDeadlineTimer &) const {}

    static QString sqlCriaTabela(const Dialeto &dialeto, const DefTabela &tabela);
    static QStringList sqlCriaIndices(const DefTabela &tabela);
};
