#pragma once

#include <QString>

class BancoDados;

// The operators of the login dialog (Usuarios) as the back office writes them, one by name.
class CadastroOperadores
{
public:
    explicit CadastroOperadores(BancoDados &banco) : m_banco(banco) {}

    // Writes the operator `usuario` with the password already enciphered as the login
    // expects; an existing operator gets the new password, group and control text. True when
    // the operator existed.
    bool grava(const QString &usuario, const QString &senhaCifrada, const QString &grupo,
               const QString &controle);

private:
    BancoDados &m_banco;
};
