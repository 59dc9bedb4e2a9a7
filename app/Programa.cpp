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
    // Restored at the first showing, saved when the window closes.
    PosicaoJanela::instalaNoTerminal(&janela, QFileInfo(caminhoPrograma).absolutePath());
    // A failed set-up or the clock guard ends the program with exit code 1. The end is
    // asked at once, not queued: every event loop running then returns (the boxes' nested
    // ones included), and one started afterwards returns at once, so no box opened on the
    // way out can swallow the request or hold the program up.
    bool fimPedido = false;
    QObject::connect(&janela, &TF_Pri::fimPedido, qApp, [&fimPedido] {
        fimPedido = true;
        QCoreApplication::exit(1);
    });
    QObject::connect(&instancia, &InstanciaUnica::pedidoParaFrente, &janela,
                     [&janela] { InstanciaUnica::trazParaFrente(janela); });
    janela.FormCreate();
    // Asked during start-up: the event loop would forget the request, so it never starts.
    if (fimPedido)
        return 1;
    if (antesDeMostrar)
        antesDeMostrar(janela);
    janela.show();
    const int codigo = QApplication::exec();
    return fimPedido ? 1 : codigo;
}

} // namespace Programa
