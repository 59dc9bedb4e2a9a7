#include "common/CodePage1252.h"

#include "common/Erro.h"

namespace {

// Characters of bytes 0x80..0x9F; the unassigned bytes map to the C1 control of the same value.
constexpr char16_t kAlto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

namespace CodePage1252 {

int codeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (kAlto[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QByteArray encode(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const int code = codeOf(texto.at(i));
        if (code < 0) {
            const uint ucs = texto.at(i).isHighSurrogate() && i + 1 < texto.size()
                                 ? QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1))
                                 : texto.at(i).unicode();
            throw Erro(QStringLiteral("O caractere U+%1 não existe no código de página "
                                      "Windows-1252")
                           .arg(QString::number(ucs, 16).toUpper().rightJustified(4, u'0')));
        }
        bytes.append(char(code));
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        texto.append(b >= 0x80 && b < 0xA0 ? QChar(kAlto[b - 0x80]) : QChar(b));
    }
    return texto;
}

int sumOfCodes(const QString &texto)
{
    int soma = 0;
    for (const char ch : encode(texto))
        soma += static_cast<unsigned char>(ch);
    return soma;
}

} // namespace CodePage1252
