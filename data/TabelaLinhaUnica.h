#pragma once

#include "data/Esquema.h"
#include "data/Sql.h"

#include <QSqlRecord>
#include <optional>

class BancoDados;

// A table that holds a single row (the parameters, the employer): its first row by key is
// the one read and written, and writing into a table without a row inserts it.
class TabelaLinhaUnica
{
public:
    TabelaLinhaUnica(BancoDados &banco, const DefTabela &def) : m_banco(banco), m_def(def) {}

    // The row; nothing when the table does not exist or holds no row.
    std::optional<QSqlRecord> le() const;
    // Writes `valores` (already converted for the dialect) into the row, or inserts the row
    // with them when there is none.
    void grava(const Sql::Valores &valores);

private:
    BancoDados &m_banco;
    const DefTabela &m_def;
};
