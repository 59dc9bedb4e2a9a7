#pragma once

#include "data/Dialeto.h"

typedef struct pg_conn PGconn;

// PostgreSQL: the tables live on a database server that every station reaches. Names are
// never quoted, so the server keeps them in lower case and finds them in any case. Text
// columns compare and sort byte by byte (collation "C"), as on SQLite, so the greatest
// Numero and the order of codes do not depend on the server's language settings.
class DialetoPostgres : public Dialeto
{
public:
    // The advisory lock every write transaction takes first: the writes of all stations
    // on one database take turns, as they do on SQLite.
    static constexpr qint64 kTravaEscrita = 0x506F6E746F; // "Ponto"
    // How long a statement waits for a lock before it fails (and the write is run again).
    static constexpr int kEsperaTravaMs = 10000;
    // A station that stops in the middle of a transaction (its computer lost power, say)
    // loses the transaction and its locks after this long, so the others go on.
    static constexpr int kTransacaoParadaMs = 60000;

    QString nomeDriverQt() const override { return QStringLiteral("QPSQL"); }
    void preparaConexao(const QSqlDatabase &db) const override;
    QString tipoDeclarado(const DefCampo &campo) const override;
    bool tabelaExiste(const QSqlDatabase &db, const QString &tabela) const override;
    QList<Coluna> colunas(const QSqlDatabase &db, const QString &tabela) const override;
    QStringList primeirasColunasDosIndices(const QSqlDatabase &db,
                                           const QString &tabela) const override;
    QVariant iniciaEscrita(const QSqlDatabase &db) const override;
    std::optional<bool> transacaoConfirmada(const QSqlDatabase &db,
                                            const QVariant &id) const override;
    QVariant paraBanco(const QVariant &valor, TipoCampo tipo) const override;
    QVariant doBanco(const QVariant &valor, TipoCampo tipo) const override;
    void acertaAutoNumeracao(const QSqlDatabase &db, const QString &tabela,
                             const QString &campoChave) const override;
    QVariant chaveInserida(const QSqlDatabase &db, const QString &tabela,
                           const QString &campoChave) const override;
    bool falhaPassageira(const QString &codigoNativo) const override;
    TipoFalha tipoDeFalha(const QString &codigoNativo) const override;

    // What a write whose work is one call of a server function needs, sent through libpq on
    // the Qt connection's own handle (the Qt driver sends one statement per round trip and
    // drops the results of a second one, a COMMIT's failure included).
    //
    // BEGIN and the transaction's id in one round trip, without the write lock: the function
    // takes it. Raises ErroBanco as iniciaEscrita does.
    QVariant iniciaEscritaSemTrava(const QSqlDatabase &db) const;
    // `sql` with each '?' replaced by the next of `valores` as a quoted literal, NULL for a
    // null QString.
    static QString comLiterais(const QSqlDatabase &db, const QString &sql,
                               const QStringList &valores);
    // Sends `sql` (one SELECT giving one row) and COMMIT in one round trip and returns the
    // row's values. `respostaRecebida` turns true once the row has arrived, so that a
    // failure after it is known to be the commit's. Raises ErroBanco on any failure.
    static QStringList chamaEConfirma(const QSqlDatabase &db, const QString &sql,
                                      bool &respostaRecebida);
};
