#pragma once

#include <QString>
#include <functional>

class TF_Pri;

namespace Programa {

// Runs the terminal of the program file `caminhoPrograma` (its station files lie beside it)
// in the running QApplication, from the single-copy check to the end of the event loop, and
// returns the process's exit code: 0 when another copy of the same file runs (it was brought
// to the front), 1 when set-up failed (the window is then never shown) or the clock guard
// ended the run, else what the event loop returned. `antesDeMostrar`,
// when given, sees the window after its set-up and before it is first shown.
int executa(const QString &caminhoPrograma,
            const std::function<void(TF_Pri &janela)> &antesDeMostrar = {});

} // namespace Programa
