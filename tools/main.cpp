#include "tools/PontoAdmin.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // The tool draws the demo photos and reads pictures, which needs a GUI application but
    // never a screen: it runs the same on a server without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    return PontoAdmin::executa(app.arguments().mid(1), saida, erros);
}
