#pragma once

#include <QStringList>
#include <QTextStream>

// The back-office commands that bring a company over from the older programs and keep the
// punch journal and the legal punch file:
//
//   ponto-admin importar-paradox ORIGEM PASTA [--senha SENHA] [--ignorar-erros]
//                                [--postgresql CONEXAO]
//   ponto-admin importar-funcionarios PASTA ARQUIVO.csv [--fotos PASTA_FOTOS]
//   ponto-admin verificar PASTA
//   ponto-admin empresa PASTA [CAMPO=VALOR ...]
//   ponto-admin exportar-afd PASTA --de AAAA-MM-DD --ate AAAA-MM-DD [--saida ARQUIVO]
//                            [--omitir-sem-cpf]
//
// Exit codes as the rest of the tool: 0 done, 1 failed (the message names the cause),
// 2 usage error.
namespace ComandosLegado {

// The usage lines of these commands.
extern const QString kUso;

bool atende(const QString &comando);
int executa(const QString &comando, const QStringList &argumentos, QTextStream &saida,
            QTextStream &erros);

} // namespace ComandosLegado
