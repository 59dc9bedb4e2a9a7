#include "common/Mensagens.h"

#include <cstdio>

namespace Mensagens {
namespace {

void paraErroPadrao(Tipo tipo, const QString &texto)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(titulo(tipo)), qPrintable(texto));
}

Exibidor &exibidorAtual()
{
    static Exibidor exibidor = paraErroPadrao;
    return exibidor;
}

} // namespace

QString titulo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::Erro:
        return QStringLiteral("*** Erro ***");
    case Tipo::Aviso:
        return QStringLiteral("!!! Aviso !!!");
    case Tipo::Informacao:
        return QStringLiteral("Informação");
    case Tipo::Simples:
    case Tipo::Relatorio:
        break;
    }
    return tituloAplicacao;
}

void mostra(Tipo tipo, const QString &texto)
{
    exibidorAtual()(tipo, texto);
}

Exibidor defineExibidor(Exibidor exibidor)
{
    Exibidor anterior = std::move(exibidorAtual());
    exibidorAtual() = exibidor ? std::move(exibidor) : Exibidor(paraErroPadrao);
    return anterior;
}

} // namespace Mensagens
