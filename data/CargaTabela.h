#pragma once

#include "data/Esquema.h"

#include <QList>
#include <QVariant>

class BancoDados;

// Rows brought in bulk into a new data folder's table, as an installation moves over.
namespace CargaTabela {

// Inserts `linhas`, each holding the values of `colunas` in order, as the program holds
// them. A row that fails is named by its entry in `registros` (the record number of the
// source). When the rows carry the table's row key, the next key is set to come after them.
void insereLinhas(BancoDados &banco, const DefTabela &def, const QList<const DefCampo *> &colunas,
                  const QList<QVariantList> &linhas, const QList<int> &registros);

// Makes the table's unique index over the single column `campo` an ordinary one, so that
// repeated values can be kept.
void permiteRepetidos(BancoDados &banco, const DefTabela &def, const QString &campo);

} // namespace CargaTabela
