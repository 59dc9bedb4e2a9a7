#pragma once

#include "common/Erro.h"
#include "common/Mensagens.h"

#include <exception>
#include <utility>

// The general error report: an error box titled with the application title, holding the
// failure's own message, after which the program carries on as the handler left it.
namespace RelatorioErro {

// The text the box shows: the message with a full stop added when its last character sorts
// after ".".
QString textoDoRelatorio(const QString &mensagem);

inline void mostra(const QString &mensagem)
{
    Mensagens::mostra(Mensagens::Tipo::Relatorio, textoDoRelatorio(mensagem));
}

// Runs a handler's body and hands any failure to the report, so that no exception ever
// crosses Qt's event dispatch. Returns false when the body failed.
template <typename Corpo> bool protege(Corpo &&corpo)
{
    try {
        std::forward<Corpo>(corpo)();
        return true;
    } catch (const Erro &e) {
        mostra(e.mensagem());
    } catch (const std::exception &e) {
        mostra(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace RelatorioErro
