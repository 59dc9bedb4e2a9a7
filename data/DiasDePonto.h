#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>

class BancoDados;

// The day records (EPontos) as the back office lists them: one row per employee and day,
// with the slots the terminal filled.
namespace DiasDePonto {

// The columns of a listed row, in order.
const QStringList &colunas();

// The rows from `de` to `ate` (either limit left out when invalid), ordered by date, code and
// number; each row holds the values of colunas() as the database gives them.
QList<QVariantList> lista(BancoDados &banco, const QDate &de, const QDate &ate);

} // namespace DiasDePonto
