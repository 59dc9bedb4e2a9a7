#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTextStream>

class BancoDados;

// The installation's signing certificate (an A1 certificate: a PKCS#12 file and its
// password), given once for every station of the installation:
//
//   ponto-admin certificado PASTA ARQUIVO.p12 --senha SENHA
//
// The password may come from the environment variable PONTO_SENHA_CERTIFICADO instead, so
// that it need not appear on a command line (where other users of the computer can see it).
namespace ComandosCertificado {

inline const char kVariavelSenha[] = "PONTO_SENHA_CERTIFICADO";

int certificado(const QStringList &args, QTextStream &saida, QTextStream &erros);

// For verificar: one line on whether the certificate can sign now, or what is wrong with it.
// Says nothing when the installation neither has a certificate nor is a legal register.
void relataEstado(BancoDados &banco, bool registroLegal, QTextStream &saida);

// Writes `arquivo`.p7s, a detached CAdES signature of `conteudo` (the file's exact bytes).
// Without a certificate that can sign, writes nothing, says why and how to fix it on
// `erros`, and returns false.
bool assinaArquivo(BancoDados &banco, const QString &arquivo, const QByteArray &conteudo,
                   QTextStream &saida, QTextStream &erros);

} // namespace ComandosCertificado
