#include "common/RelatorioErro.h"

namespace RelatorioErro {

QString textoDoRelatorio(const QString &mensagem)
{
    if (!mensagem.isEmpty() && mensagem.back() > QLatin1Char('.'))
        return mensagem + QLatin1Char('.');
    return mensagem;
}

} // namespace RelatorioErro
