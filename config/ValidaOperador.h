#pragma once

#include <QString>

class Tabela;

// The operator login: up to three tries through the login dialog against the operators
// table (opened on its index on Usuario). On success the operator's stored name, group and
// level ("GMIU" position of the group, 0 for any other) go into Sistema(); a failed or
// cancelled login leaves them as they were. Every failure is told to the operator as a
// message; an error while trying ends the tries with "Erro ao logar usuário no sistema, "
// and the error's message. The table's current row is moved by the lookups.
bool ValidaOperador(Tabela &usuarios);

// The key of an operator's password: the sum of the Windows-1252 codes of the name. An
// empty name is reported ("Nome de usuário está vazio no teste de senha !!!") and gives 0.
// Raises Erro for a character outside Windows-1252.
int SomaCaracteres(const QString &texto);
