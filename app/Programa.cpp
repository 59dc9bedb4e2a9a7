#include "app/Programa.h"

#include "app/InstanciaUnica.h"
#include "app/PosicaoJanela.h"
#include "common/Mensagens.h"
#include "data/Sessao.h"
#include "terminal/TF_Pri.h"
#include "ui/CaixaMensagem.h"

#include <QApplication>
#include <QFileInfo>

namespace Programa {

int executa(const QString &caminhoPrograma,
            const std::function<void(TF_Pri &janela)> &antesDeMostrar)
{
    QApplication::setApplicationName(Mensagens::tituloAplicacao);
    // One copy per program file: a second one brings the first to the front and ends before
    // it touches any file.
    InstanciaUnica instancia(caminhoPrograma);
    if (!instancia.primeira())
        return 0;
    CaixaMensagem::instala();
    Sessao::padrao().defineGanchoCursor([](bool ocupado) {
        if (ocupado)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    PosicaoJanela::instalaNoLogin(QFileInfo(caminhoPrograma).absolutePath());
    TF_Pri janela(caminhoPrograma);
    // A failed set-up ends the program once the event loop starts.
    QObject::connect(&janela, &TF_Pri::fimPedido, qApp, [] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    });
    QObject::connect(&instancia, &InstanciaUnica::pedidoParaFrente, &janela,
                     [&janela] { InstanciaUnica::trazParaFrente(janela); });
    janela.FormCreate();
    if (antesDeMostrar)
        antesDeMostrar(janela);
    janela.show();
    return QApplication::exec();
}

} // namespace Programa
