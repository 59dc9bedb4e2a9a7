#pragma once

#include <QString>

// How an employee is identified: the code typed or carried by a card, and the password.
// The terminal and every back-office entry that stores an employee code use these, so that
// a code stored is a code the terminal can find.

inline constexpr qsizetype kTamanhoCodigo = 6;

// The employee code the terminal looks up for a typed code: the text read as a decimal
// number (blanks around it cut, TextoParaReal) and written with at least six digits
// ("42" and " 42 " give "000042"). Raises Erro "'<texto>' is not a valid floating point
// value" with the text as given when it is not a number.
QString CodigoDigitado(const QString &texto);

// The employee code to store for a text entered in the back office, so that the terminal
// can find it: blanks and other white space around it are cut; a code made only of the
// digits 0-9 is written by the terminal's own rule (CodigoDigitado: "42" gives "000042",
// "0000042" gives "000042"); any other code (one a card carries) is kept as it is. Raises
// Erro naming the code when no typed code and no card could ever find it: an empty code,
// one of more than six characters after the padding, or one holding a character outside
// printable ASCII (a card reader types nothing else; blanks inside the code are kept).
QString CodigoParaCadastro(const QString &texto);

// A card's text as the reader types it: characters 1 to 6 are the employee code (taken as
// they are, no zeros added), characters 7 to 13 the password with the blanks around it cut.
struct CartaoLido
{
    QString codigo;
    QString senha;
};
CartaoLido SeparaCartao(const QString &lido);

// Whether the password entered is the employee's: the whole texts, exactly, letter case
// significant. An empty stored password matches nothing (an empty entry is a cancel).
bool SenhaConfere(const QString &digitada, const QString &guardada);
