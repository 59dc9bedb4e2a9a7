#pragma once

#include "tools/PontoAdmin.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// Runs a back-office command in the test's own process and keeps what it printed.
struct ResultadoAdmin
{
    int codigo;
    QString saida;
    QString erros;
};

inline ResultadoAdmin admin(const QStringList &args)
{
    QString saida;
    QString erros;
    QTextStream s(&saida);
    QTextStream e(&erros);
    const int codigo = PontoAdmin::executa(args, s, e);
    s.flush();
    e.flush();
    return {codigo, saida, erros};
}
