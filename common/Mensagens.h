#pragma once

#include <QString>
#include <functional>

// Messages to operators: modal boxes with a single "&Ok" button, captioned by kind. The core
// only names the kind and the text; whoever runs the program decides how it is shown (the
// GUI points this at a message box, the tests capture the texts, the tools print them).
namespace Mensagens {

enum class Tipo
{
    Erro,       // caption "*** Erro ***", error icon
    Aviso,      // caption "!!! Aviso !!!", warning icon
    Informacao, // caption "Informação", information icon
    Simples,    // caption: the application title, no icon
    Relatorio,  // the general error report: caption the application title, error icon
};

// The application title: taskbar entry and caption of the general error report.
inline const QString tituloAplicacao = QStringLiteral("Dazado ro Vuzuz");

QString titulo(Tipo tipo);

using Exibidor = std::function<void(Tipo tipo, const QString &texto)>;

// Shows a message and returns when it has been acknowledged.
void mostra(Tipo tipo, const QString &texto);

// Replaces how messages are shown; returns the previous way. An empty function restores
// the default, which writes the message to standard error.
Exibidor defineExibidor(Exibidor exibidor);

} // namespace Mensagens
