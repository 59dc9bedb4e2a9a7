#pragma once

#include <QStringList>
#include <QTextStream>

// The back-office tool: creates a data folder and fills and reads its tables, so that a
// terminal has employees, parameters and operators to work with.
//
//   ponto-admin criar PASTA [--demo]
//   ponto-admin funcionario PASTA --codigo CODIGO --nome NOME --senha SENHA [--tabela COD]
//                                 [--foto ARQUIVO]
//   ponto-admin operador PASTA --usuario NOME --senha SENHA --grupo G [--controle TEXTO]
//   ponto-admin parametros PASTA [CAMPO=VALOR ...]
//   ponto-admin registros PASTA [--de AAAA-MM-DD] [--ate AAAA-MM-DD] [--csv]
//
// Exit codes: 0 done, 1 the command failed (the message names the cause), 2 usage error.
namespace PontoAdmin {

int executa(const QStringList &argumentos, QTextStream &saida, QTextStream &erros);

} // namespace PontoAdmin
