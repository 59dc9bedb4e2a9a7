#pragma once

#include "common/Erro.h"

#include <QSqlError>

// The engine's failure as the program's error: the database's own text, or a plain
// description when the driver gives none.
Erro erroDeBanco(const QSqlError &erro);
