// The cipher of stored passwords and of the clock guard's time, read back from any text: a
// hand-edited settings file or table may hold anything where a cipher is expected.
//
// Input: two bytes of key (little-endian), then the text, as UTF-8.
// Decriptografa either raises Erro or gives a text that enciphers back to the same digits;
// the byte cipher always deciphers back to the bytes it was given.

#include "fuzz/Comum.h"

#include "common/Erro.h"
#include "common/Funcoes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 2)
        return 0;
    const auto chave = quint16(dados[0] | dados[1] << 8);
    const QByteArray resto = Fuzz::bytes(dados + 2, tamanho - 2);

    if (DecifraBytes(CifraBytes(resto, chave), chave) != resto)
        Fuzz::falha("DecifraBytes(CifraBytes(x)) != x");

    const QString hexa = QString::fromUtf8(resto);
    QString texto;
    try {
        texto = Decriptografa(hexa, chave);
    } catch (const Erro &) {
        return 0;
    }
    // Only pairs of hexadecimal digits get here; an odd last character is ignored.
    const QString pares = hexa.left(hexa.size() & ~qsizetype(1)).toUpper();
    if (texto.size() != pares.size() / 2)
        Fuzz::falha("Decriptografa: one character per pair of digits", hexa);
    if (Criptografa(texto, chave) != pares)
        Fuzz::falha("Criptografa(Decriptografa(x)) != x", hexa);
    return 0;
}
