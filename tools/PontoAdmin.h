#pragma once

#include <QStringList>
#include <QTextStream>

// The back-office tool: creates a data folder and fills and reads its tables, so that a
// terminal has employees, parameters and operators to work with.
//
//   ponto-admin criar PASTA [--postgresql CONEXAO] [--demo]
//   ponto-admin funcionario PASTA --codigo CODIGO --nome NOME --senha SENHA [--tabela COD]
//                                 [--foto ARQUIVO]
//   ponto-admin operador PASTA --usuario NOME --senha SENHA --grupo G [--controle TEXTO]
//   ponto-admin parametros PASTA [CAMPO=VALOR ...]
//   ponto-admin registros PASTA [--de AAAA-MM-DD] [--ate AAAA-MM-DD] [--csv]
//   ponto-admin migrar PASTA --postgresql CONEXAO
//
// With --postgresql the tables are created on a PostgreSQL server (CONEXAO in libpq's
// keyword form or as a postgresql:// URI) and the folder gets the connection file; every
// command then works on the server through that folder. "migrar" moves an existing folder's
// embedded database to a server the same way, rows included.
//
// Exit codes: 0 done, 1 the command failed (the message names the cause), 2 usage error.
namespace PontoAdmin {

int executa(const QStringList &argumentos, QTextStream &saida, QTextStream &erros);

} // namespace PontoAdmin
