#pragma once

#include "data/Esquema.h"

#include <QVariant>

// Turns a value read from elsewhere (an old table's typed value, a text from a CSV file)
// into the value a column of the schema stores, or says why it cannot.
namespace ConverteValor {

// The value for `campo`; a null or empty value gives null. Raises Erro with the reason when
// the value does not fit the column: a text too long, a number or date that does not read,
// a picture that is no readable image.
QVariant paraCampo(const DefCampo &campo, const QVariant &valor);

// A CPF as the employee table stores it: its 11 digits, typed with or without the dots and
// the dash that format it. Raises Erro when the check digits do not hold or anything else is
// in it.
QString cpf(const QString &texto);

// A value as a message shows it.
QString descricao(const QVariant &valor);

} // namespace ConverteValor
