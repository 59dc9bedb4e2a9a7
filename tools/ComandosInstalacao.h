#pragma once

#include <QStringList>
#include <QTextStream>

// The back-office commands that set up an installation or move one over: a new data folder,
// the move of a folder to a server, and the data of the older programs or of a spreadsheet.
//
//   ponto-admin criar PASTA [--postgresql CONEXAO] [--demo]
//   ponto-admin migrar PASTA --postgresql CONEXAO
//   ponto-admin importar-paradox ORIGEM PASTA [--senha SENHA] [--ignorar-erros]
//                                [--postgresql CONEXAO]
//   ponto-admin importar-funcionarios PASTA ARQUIVO.csv [--fotos PASTA_FOTOS]
//
// With --postgresql the tables are created on a PostgreSQL server (CONEXAO in libpq's
// keyword form or as a postgresql:// URI) and the folder gets the connection file; every
// command then works on the server through that folder. "migrar" moves an existing folder's
// embedded database to a server the same way, rows included.
//
// Each takes the command line after the command word and returns the exit code; a failure
// raises Erro, a wrong command line ErroUso.
namespace ComandosInstalacao {

int criar(const QStringList &args, QTextStream &saida, QTextStream &erros);
int migrar(const QStringList &args, QTextStream &saida, QTextStream &erros);
int importarParadox(const QStringList &args, QTextStream &saida, QTextStream &erros);
int importarFuncionarios(const QStringList &args, QTextStream &saida, QTextStream &erros);

} // namespace ComandosInstalacao
