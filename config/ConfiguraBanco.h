#pragma once

class BancoDados;
class QString;
class QWidget;

// Prepares the database session before any table opens: takes this computer's two folders
// from the station settings file beside the program (asking for them with the location
// dialog when either is missing), creates the alias "BANCO_DE_DADOS" on the data folder and
// hands the built-in table password to the session. Fills the folder fields of TSistema.
//
// Reports its own failure ("Erro criando sessão de trabalho, " and the cause) and returns
// false; the caller then ends the program.
bool ConfiguraBanco(BancoDados &banco, const QString &caminhoPrograma, QWidget *pai);
