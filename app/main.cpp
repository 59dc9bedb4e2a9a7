#include "app/InstanciaUnica.h"
#include "app/PosicaoJanela.h"
#include "common/Mensagens.h"
#include "data/Sessao.h"
#include "terminal/TF_Pri.h"
#include "ui/CaixaMensagem.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Mensagens::tituloAplicacao);
    // One copy per program file: a second one brings the first to the front and ends before
    // it touches any file.
    InstanciaUnica instancia(QCoreApplication::applicationFilePath());
    if (!instancia.primeira())
        return 0;
    CaixaMensagem::instala();
    Sessao::padrao().defineGanchoCursor([](bool ocupado) {
        if (ocupado)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    PosicaoJanela::instalaNoLogin(QCoreApplication::applicationDirPath());
    TF_Pri janela(QCoreApplication::applicationFilePath());
    // A failed set-up ends the program once the event loop starts.
    QObject::connect(&janela, &TF_Pri::fimPedido, &app, [&app] {
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    QObject::connect(&instancia, &InstanciaUnica::pedidoParaFrente, &janela,
                     [&janela] { InstanciaUnica::trazParaFrente(janela); });
    janela.FormCreate();
    janela.show();
    return app.exec();
}
