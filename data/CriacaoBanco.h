#pragma once

#include "data/BancoDados.h"

#include <functional>

// Creating the tables of a data folder: the same definitions the engine checks on opening.
namespace CriacaoBanco {

// Creates the four tables with their indexes in an open, empty database, and marks each as
// protected by the built-in table password.
void criaTabelas(BancoDados &banco);

// Creates a new embedded data folder. The database is built whole in a scratch file,
// filled by `preenche` when given, and only then moved into place, so a failure leaves no
// database behind. Raises Erro when the folder already holds a database.
void criaPastaSqlite(const QString &pasta,
                     const std::function<void(BancoDados &banco)> &preenche = {});

} // namespace CriacaoBanco
