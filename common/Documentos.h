#pragma once

#include <QString>

// The Brazilian documents that identify employers and workers: CPF and CNPJ, as digits.
namespace Documentos {

// The digits of a text ("123.456.789-09" gives "12345678909").
QString soDigitos(const QString &texto);
// A CPF of 11 digits whose check digits hold.
bool cpfValido(const QString &cpf);
// A CNPJ of 14 digits whose check digits hold.
bool cnpjValido(const QString &cnpj);

} // namespace Documentos
