#pragma once

#include <QString>

// The Brazilian documents that identify employers and workers: CPF and CNPJ, and the
// registration number of a program at the INPI.
namespace Documentos {

// The digits of a text ("123.456.789-09" gives "12345678909").
QString soDigitos(const QString &texto);
// A CPF of 11 digits whose check digits hold.
bool cpfValido(const QString &cpf);
// A document as typed, without the dots, slash, dash and blanks that format it and with its
// letters in capitals ("12.abc.345/01DE-35" gives "12ABC34501DE35"). Anything else stays, so
// that a stray character still makes the document invalid.
QString semPontuacao(const QString &texto);
// A CNPJ whose check digits hold: twelve capital letters or digits and two digits. The
// all-digit CNPJ is the case without letters.
bool cnpjValido(const QString &cnpj);
// The registration number of a program at the INPI: 17 digits.
bool registroInpiValido(const QString &registro);

} // namespace Documentos
