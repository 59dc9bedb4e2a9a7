#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// The one way a statement runs: prepared, its values bound in order, executed, and any
// failure of the prepare or the execution raised as ErroBanco (erroDeBanco). Rows are read
// forward only. The builders below write the statements that take a list of columns, so
// that the text of an INSERT or an UPDATE is made in one place.
namespace Sql {

// Columns and the values to write into them, in the order they are bound. The values go
// as they are: the caller converts them for the connection's dialect (Dialeto::paraBanco).
using Valores = QList<QPair<QString, QVariant>>;

// Runs `sql` with `valores` bound in order; the query is positioned before its first row.
QSqlQuery executa(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {});

// Runs a statement as it stands, without preparing it: a change of the tables' structure or
// a PRAGMA, which the engines do not prepare or bind.
QSqlQuery executaSemPreparar(const QSqlDatabase &db, const QString &sql);

// `sql` prepared for many executions, its preparation checked.
QSqlQuery prepara(const QSqlDatabase &db, const QString &sql);

// "INSERT INTO tabela (a, b) VALUES (?, ?)".
QString textoInsercao(const QString &tabela, const QStringList &colunas);
// "UPDATE tabela SET a = ?, b = ? WHERE condicao".
QString textoAlteracao(const QString &tabela, const QStringList &colunas, const QString &condicao);

// Inserts one row.
void insere(const QSqlDatabase &db, const QString &tabela, const Valores &valores);
// Updates the rows whose column `chave` holds `valorChave`; nothing when `valores` is empty.
void altera(const QSqlDatabase &db, const QString &tabela, const Valores &valores,
            const QString &chave, const QVariant &valorChave);
// Whether a row's column `chave` holds `valorChave`.
bool existe(const QSqlDatabase &db, const QString &tabela, const QString &chave,
            const QVariant &valorChave);
// Writes the row whose column `chave` holds `valorChave`: updates its columns `valores` when
// it exists, or inserts it with the key and `valores`. True when the row existed.
bool gravaPorChave(const QSqlDatabase &db, const QString &tabela, const QString &chave,
                   const QVariant &valorChave, const Valores &valores);

} // namespace Sql
