#include "common/Relogio.h"

namespace Relogio {
namespace {

std::function<QDateTime()> &fonteAtual()
{
    static std::function<QDateTime()> fonte;
    return fonte;
}

} // namespace

QDateTime agora()
{
    const auto &fonte = fonteAtual();
    return fonte ? fonte() : QDateTime::currentDateTime();
}

void define(std::function<QDateTime()> fonte)
{
    fonteAtual() = std::move(fonte);
}

} // namespace Relogio
