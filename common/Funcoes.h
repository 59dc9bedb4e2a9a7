#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The common routines shared by the terminal and the back-office tool: the text cipher
// under which operator passwords and the clock guard's time are stored, and the small
// routines for blanks, zero-padded numbers and time texts. Their results must stay exactly
// as they are: stored data of existing installations depends on them.

// Longest plain text the cipher takes, and the longest hexadecimal text it reads back.
inline constexpr qsizetype kMaxTextoCifra = 33170;
inline constexpr qsizetype kMaxTextoHexa = 2 * kMaxTextoCifra;

// Enciphers bytes under a 16-bit key: each byte is XORed with the high byte of a state that
// is then fed with the cipher byte.
QByteArray CifraBytes(const QByteArray &texto, quint16 chave);
// The inverse of CifraBytes; the state is fed with the cipher byte on both sides.
QByteArray DecifraBytes(const QByteArray &cifra, quint16 chave);

// Enciphers the text's Windows-1252 bytes under the low 16 bits of the key and returns them
// as upper-case hexadecimal. Raises Erro for a text over 33170 characters or a character
// outside Windows-1252.
QString Criptografa(const QString &texto, int chave);
// Reads the hexadecimal text in pairs (an odd last character is ignored), deciphers the
// bytes and returns them as Windows-1252 text. Raises Erro for a text over 66340 characters
// or a pair that is not two hexadecimal digits.
QString Decriptografa(const QString &hexa, quint16 chave);

// Blanks are the space character only; tabs and other control characters are kept.
QString TiraBrancosEsquerda(const QString &texto);
QString TiraBrancosDireita(const QString &texto);
QString TiraBrancos(const QString &texto);

// The text repeated `vezes` times.
QString Replica(const QString &texto, quint16 vezes);

// The value as a whole decimal number of at least `digitos` digits, padded on the left with
// zeros. A fraction rounds to the nearest whole number (halves away from zero); a negative
// value carries its minus sign before the padded digits.
QString FormataZeros(quint16 digitos, double valor);

// Seconds of the time text read by position: hours in characters 1-2, minutes in 4-5,
// seconds in 7-8. An empty text or one not starting with a digit gives 0 silently; a piece
// that is not an integer shows "Hora <texto>, passada na função é inválida !!!" as a plain
// message and gives 0.
qint32 HoraEmSegundos(const QString &hora);

// Reads a decimal number under the station's regional settings (decimal comma under
// Brazilian settings, no thousands separators, blanks around it allowed). Raises Erro
// "'<texto>' is not a valid floating point value" for anything else, infinity included.
double TextoParaReal(const QString &texto);

// Upper case as operator names, passwords and the date line are written: each character
// becomes its one upper-case character, accents kept ("são" gives "SÃO", "ÿ" gives "Ÿ"); a
// Windows-1252 character whose upper case the code page cannot hold stays as it is ("ß",
// "µ"), so that whatever the login dialog shows can be stored and enciphered. The result
// has as many characters as the text.
QString Maiusculas(const QString &texto);

// Reads an integer the way the stored texts of the suite were written: leading blanks, an
// optional sign, then decimal digits or hexadecimal digits after "$", "x" or "0x", running
// to the end of the text. Returns false when the text is not such a number or overflows.
bool TextoParaInteiro(const QString &texto, qint64 &valor);
