#pragma once

#include "common/InfoArquivo.h"

#include <QString>

// The one program-wide state record, alive for the whole run.
struct TSistema
{
    QString AliasBanco;      // always "BANCO_DE_DADOS"
    QString DiretorioPadrao; // the data folder
    QString DiretorioUser;   // folder for passwords, users, reports and companies (kept only)
    QString UsuarioLogado;   // the last operator who logged in
    QString GrupoUsuario;    // that operator's group letter
    int NivelUsuario = 0;    // position of the group in "GMIU", 0 for any other
    TDWFileInfo InfoArquivo; // the program file's version record
};

// The program's record.
TSistema &Sistema();
