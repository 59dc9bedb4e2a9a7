#pragma once

#include <QStringList>
#include <QTextStream>

// The back-office tool: creates a data folder, fills and reads its tables so that a terminal
// has employees, parameters and operators to work with, brings an installation over from the
// older programs, and checks and exports the punch journal. Its commands live by family:
// ComandosCadastro (the registers), ComandosDiario (what the terminals recorded) and
// ComandosInstalacao (setting up and moving over).
//
// Exit codes: 0 done, 1 the command failed (the message names the cause), 2 usage error.
namespace PontoAdmin {

// Runs the command the first word names with the words after it.
int executa(const QStringList &argumentos, QTextStream &saida, QTextStream &erros);

} // namespace PontoAdmin
