#pragma once

#include <QList>
#include <QString>

// The four shared tables: their columns in declared order, with the types that keep their
// meaning on either backend, and the indexes the terminal relies on. The back-office tool
// creates tables from these definitions and the engine checks stored tables against them.

enum class TipoCampo
{
    Alfa,           // text of at most `tamanho` characters
    Numero,         // floating point
    Moeda,          // currency amount
    Data,           // date
    Hora,           // time of day
    AutoIncremento, // integer the database assigns; the row key
    Grafico,        // picture in a large-object column
};

struct DefCampo
{
    QString nome;
    TipoCampo tipo;
    int tamanho = 0; // characters, for Alfa

    QString descricaoTipo() const; // "alpha 6", "date", ... for messages
};

struct DefIndice
{
    QString nome;
    QStringList campos; // column names, or one expression in parentheses
    bool unico = false;
};

struct DefTabela
{
    QString nome;
    QList<DefCampo> campos;
    QString chave;       // the autoincrement row key, first in rows order
    QString campoIndice; // the column the table must be indexed on first; may be empty
    QList<DefIndice> indices;

    const DefCampo *campo(const QString &nome) const; // case-insensitive; null when absent
};

namespace Esquema {

const DefTabela &funcionar();
const DefTabela &parametro();
const DefTabela &usuarios();
const DefTabela &epontos();
const QList<const DefTabela *> &tabelas();

// The punch journal: one row per recorded punch, numbered and hash-chained, never changed.
const DefTabela &diario();
// The employer's identity for the legal punch file: one row.
const DefTabela &empresa();
// The installation's signing certificate, its password enciphered: one row.
const DefTabela &certificado();
// The worker's signed receipt of each punch of a legal register, by the journal's number.
const DefTabela &comprovante();
// Seals on the punch journal, keyed with the installation key (see SeloDiario).
const DefTabela &selos();
// The tables added after the four shared ones, which older data folders may lack: each
// comes into being at its first use, and `criar` and `migrar` make or copy them all.
const QList<const DefTabela *> &adicionais();

// The numeric value of a text column that holds a whole number (digits only, leading zeros
// allowed, at most 18 characters), and NULL for any other text: an SQL expression both
// backends can index. EPontos and DiarioPonto have an index on it for their numbers.
QString valorNumerico(const QString &coluna);

// The definition of a table by name (case-insensitive, ".DB" suffix ignored), or null.
const DefTabela *porNome(const QString &nomeTabela);

// The table that records which tables carry the built-in table password.
inline const QString kTabelaProtecao = QStringLiteral("Protecao");

} // namespace Esquema
