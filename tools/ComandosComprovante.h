#pragma once

#include <QStringList>
#include <QTextStream>

// The back-office command that hands out the workers' signed receipts:
//
//   ponto-admin comprovante PASTA (--nsr N | --codigo C --de AAAA-MM-DD --ate AAAA-MM-DD)
//                          [--saida PASTA]
//
// One PDF per punch, named comprovante-NSR-CODIGO.pdf, in the folder --saida (the current one
// by default). Receipts still pending are made first when the certificate allows. Returns the
// exit code; a failure raises Erro, a wrong command line ErroUso.
namespace ComandosComprovante {

int comprovante(const QStringList &args, QTextStream &saida, QTextStream &erros);

} // namespace ComandosComprovante
