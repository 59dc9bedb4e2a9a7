#pragma once

#include "comprovante/PaginaComprovante.h"
#include "data/DiarioPonto.h"
#include "regras/LeiauteAfd.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <optional>

class BancoDados;

// The workers' signed receipts as the installation keeps them (table ComprovantePonto): one
// per punch journaled in a legal register, found by the punch's number, so that every
// station and the back office can hand it out again. Rows are only ever added.
namespace ComprovantesPonto {

// Whether a journal entry is owed a receipt once the register is legal: it names its worker
// by a valid CPF. Every punch of a legal register does, the slot "Excedida" included.
bool devido(const EntradaDiario &entrada);

// The journal entries from number `desdeNsr` on that are owed a receipt and have none yet,
// in number order; at most `limite` of them when it is positive. Nothing when the
// installation is no legal register (RegistroLegal::ativo).
QList<EntradaDiario> pendentes(BancoDados &banco, qint64 desdeNsr, int limite = 0);

// One journal entry by number; nothing when the journal has none.
std::optional<EntradaDiario> entrada(BancoDados &banco, qint64 nsr);

// What the receipt of `entrada` says: the employer as `empresa` holds it, the worker's name
// from the employee table (the code when the employee is gone).
ConteudoComprovante conteudo(BancoDados &banco, const EntradaDiario &entrada,
                             const LeiauteAfd::Identificacao &empresa);

// Stores the signed receipt of `entrada` in a write transaction of its own, making the table
// first in a data folder older than it. False when the entry had one already (another
// station made it first): the first one stays.
bool grava(BancoDados &banco, const EntradaDiario &entrada, const QByteArray &pdfAssinado);

struct Guardado
{
    qint64 nsr = 0;
    QString codigo;
    QDateTime momento;
    QByteArray pdf;
};
// The stored receipt of one punch.
std::optional<Guardado> le(BancoDados &banco, qint64 nsr);
// The stored receipts of one employee whose punches fall on the dates given (by the punch's
// local date), in number order.
QList<Guardado> lista(BancoDados &banco, const QString &codigo, const QDate &de, const QDate &ate);

// "comprovante-000000123-000045.pdf": the number and the employee's code, with any character
// a file name should not hold in the code replaced by "_".
QString nomeArquivo(qint64 nsr, const QString &codigo);

} // namespace ComprovantesPonto
