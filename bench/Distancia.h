#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Stations far from the server: the punch through a delay proxy (ProxyAtraso) at each delay,
// one station's wait per punch in round trips and what 1, 4, 10 ... stations punching back
// to back record together per second. `caminhos`: "funcao" (the server's function, what the
// program does) and "passos" (step by step, a round trip per statement, as before it).
void relataDistancia(const QString &raiz, const QList<int> &atrasosMs, const QList<int> &estacoes,
                     double segundos, const QStringList &caminhos);
