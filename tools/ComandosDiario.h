#pragma once

#include <QStringList>
#include <QTextStream>

// The back-office commands that read what the terminals recorded: the day records, the punch
// journal and the legal punch file made from it.
//
//   ponto-admin registros PASTA [--de AAAA-MM-DD] [--ate AAAA-MM-DD] [--csv]
//   ponto-admin verificar PASTA
//   ponto-admin exportar-afd PASTA --de AAAA-MM-DD --ate AAAA-MM-DD [--saida ARQUIVO]
//
// exportar-afd signs the file it writes with the installation's certificate (a detached
// CAdES signature in ARQUIVO.p7s beside it); without a certificate that can sign, the file is
// written all the same, the reason goes to the error stream and the exit code is 1.
//
// Each takes the command line after the command word and returns the exit code; a failure
// raises Erro, a wrong command line ErroUso.
namespace ComandosDiario {

int registros(const QStringList &args, QTextStream &saida, QTextStream &erros);
int verificar(const QStringList &args, QTextStream &saida, QTextStream &erros);
int exportarAfd(const QStringList &args, QTextStream &saida, QTextStream &erros);

} // namespace ComandosDiario
