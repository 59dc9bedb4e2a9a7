#include "common/SincroniaRelogio.h"

#include <sys/timex.h>

namespace SincroniaRelogio {
namespace {

std::function<Estado()> &fonteAtual()
{
    static std::function<Estado()> fonte;
    return fonte;
}

Estado doNucleo()
{
    // Only reads: no mode bit is set, so nothing of the clock changes.
    timex t{};
    const int situacao = adjtimex(&t);
    if (situacao == -1)
        return Estado::Desconhecido;
    if (situacao == TIME_ERROR || (t.status & STA_UNSYNC))
        return Estado::NaoSincronizado;
    return Estado::Sincronizado;
}

} // namespace

Estado estado()
{
    return fonteAtual() ? fonteAtual()() : doNucleo();
}

void define(std::function<Estado()> fonte)
{
    fonteAtual() = std::move(fonte);
}

} // namespace SincroniaRelogio
