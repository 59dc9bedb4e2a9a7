#pragma once

#include "data/BancoDados.h"

#include <functional>

// Creating the tables of a data folder: the same definitions the engine checks on opening.
namespace CriacaoBanco {

// Creates the four tables with their indexes in an open, empty database, and marks each as
// protected by the built-in table password.
void criaTabelas(BancoDados &banco);

// Creates one table with its indexes when the database does not have it yet: tables added
// after a data folder was made (the punch journal, the employer) come into being on their
// first use, inside the caller's transaction. True when it created the table.
bool criaTabelaSeFaltar(BancoDados &banco, const DefTabela &tabela);

// Creates the index `nomeIndice` of the table's definition when the database does not have
// it yet: indexes added after a data folder was made come into being on their first use,
// inside the caller's write transaction. True when it created the index.
bool criaIndiceSeFaltar(BancoDados &banco, const DefTabela &tabela, const QString &nomeIndice);

// Adds to an existing table the columns of its definition it does not have yet: columns
// added after a data folder was made (the journal's record type, the employer's place of
// work) come into being on their first use, inside the caller's write transaction, empty on
// the rows already there. True when it added any.
bool criaColunasSeFaltarem(BancoDados &banco, const DefTabela &tabela);

// Creates a new embedded data folder. The database is built whole in a scratch file,
// filled by `preenche` when given, and only then moved into place, so a failure leaves no
// database behind. Raises Erro when the folder already holds a database.
void criaPastaSqlite(const QString &pasta,
                     const std::function<void(BancoDados &banco)> &preenche = {});

// Creates a data folder whose tables live on a PostgreSQL server: creates the tables in the
// (existing, empty) database the connection names, fills them by `preenche` when given,
// all in one transaction, and writes the connection file into the folder. A failure leaves
// neither tables nor connection file behind. Raises Erro when the folder already holds a
// database or a connection file, or the server's database already has one of the tables.
void criaPastaServidor(const QString &pasta, const ConexaoServidor &conexao,
                       const std::function<void(BancoDados &banco)> &preenche = {});

// Moves a data folder's embedded database to a PostgreSQL server: creates the tables in the
// (existing, empty) database the connection names, copies every row of the four tables with
// its row key, writes the connection file, and renames the database file to kSufixoMigrado,
// so that every station that opens the folder from then on uses the server. The embedded
// database stays under its write lock during the copy; the server's side is one transaction,
// so a failure leaves the folder as it was. Terminals must be closed first: one that stays
// open keeps its connection to the old file. Returns the rows copied, by table.
QList<QPair<QString, int>> migraPastaParaServidor(const QString &pasta,
                                                  const ConexaoServidor &conexao);

inline const QString kSufixoMigrado = QStringLiteral(".migrado");

} // namespace CriacaoBanco
