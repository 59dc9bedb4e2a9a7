#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte code page of the stations whose stored passwords and
// settings this program must keep reading. Qt has no converter for it without ICU, and the
// mapping is small, so it lives here.
namespace CodePage1252 {

// Encodes text as Windows-1252 bytes. A character that the code page cannot hold raises
// Erro naming it: a silent substitution would change a password or a cipher key.
QByteArray encode(const QString &texto);

// Decodes Windows-1252 bytes. The five bytes that the code page leaves unassigned decode to
// the control characters of the same value, so that any byte string comes back unchanged.
QString decode(const QByteArray &bytes);

// The code of one character in the code page, or -1 when it has none.
int codeOf(QChar c);

// The sum of the text's Windows-1252 codes. Raises Erro for a character outside the code page.
int sumOfCodes(const QString &texto);

} // namespace CodePage1252
