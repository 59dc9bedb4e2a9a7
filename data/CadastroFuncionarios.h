#pragma once

#include "data/Esquema.h"

#include <QList>
#include <QPair>
#include <QVariant>

class BancoDados;

// The employees (Funcionar) as the back office writes them, one by its code.
class CadastroFuncionarios
{
public:
    // Columns and the values to give them, as the program holds them (not yet converted for
    // the connection's dialect).
    using Valores = QList<QPair<const DefCampo *, QVariant>>;

    explicit CadastroFuncionarios(BancoDados &banco) : m_banco(banco) {}

    // Writes the employee `codigo`: an existing one gets the columns of `valores` and keeps
    // the others; a new one is inserted with them (the others empty). True when the employee
    // existed.
    bool grava(const QString &codigo, const Valores &valores);

private:
    BancoDados &m_banco;
};
