#include "tools/PontoAdmin.h"

#include <QGuiApplication>

namespace {

QtMessageHandler g_anterior = nullptr;

// While it picks the platform, Qt looks for a display server's socket in the session's
// runtime folder and, where there is none (root's shell, cron, ssh), warns that
// XDG_RUNTIME_DIR is not set. The tool uses no runtime folder, so that one notice is
// dropped; every other message goes on as before.
void semAvisoDaPastaDeExecucao(QtMsgType tipo, const QMessageLogContext &contexto,
                               const QString &texto)
{
    if (tipo == QtWarningMsg &&
        texto.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_anterior(tipo, contexto, texto);
}

} // namespace

int main(int argc, char *argv[])
{
    // The tool draws the demo photos and reads pictures, which needs a GUI application but
    // never a screen: it runs the same on a server without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_anterior = qInstallMessageHandler(semAvisoDaPastaDeExecucao);
    QGuiApplication app(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    return PontoAdmin::executa(app.arguments().mid(1), saida, erros);
}
