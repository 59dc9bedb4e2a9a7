// Time texts read by position, as stored by older stations or typed into a settings file.
//
// Input: the text, as UTF-8. HoraEmSegundos never fails: a piece that is not an integer shows
// its message and gives 0. Each piece is at most two characters, so the result stays within
// what "99:99:99" gives, and a well-formed "hh:mm:ss" gives exactly its seconds.

#include "fuzz/Comum.h"

#include "common/Funcoes.h"

#include <cstdlib>

namespace {

bool digitos(const QString &texto, qsizetype inicio)
{
    return texto.at(inicio).isDigit() && texto.at(inicio).unicode() < 128 &&
           texto.at(inicio + 1).isDigit() && texto.at(inicio + 1).unicode() < 128;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::silenciaMensagens();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString hora = QString::fromUtf8(Fuzz::bytes(dados, tamanho));
    const qint32 segundos = HoraEmSegundos(hora);
    constexpr qint32 maximo = 99 * 3600 + 99 * 60 + 99;
    if (std::abs(segundos) > maximo)
        Fuzz::falha("HoraEmSegundos out of range", hora);
    if (hora.size() == 8 && digitos(hora, 0) && hora.at(2) == u':' && digitos(hora, 3) &&
        hora.at(5) == u':' && digitos(hora, 6)) {
        const qint32 esperado =
            hora.mid(0, 2).toInt() * 3600 + hora.mid(3, 2).toInt() * 60 + hora.mid(6, 2).toInt();
        if (segundos != esperado)
            Fuzz::falha("HoraEmSegundos of hh:mm:ss", hora);
    }
    return 0;
}
