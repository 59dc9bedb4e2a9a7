/*
 * Stores an A1 certificate in the data folder, reports its state, and signs files with it. The
 * certificado command takes the PKCS#12 file and its password, from --senha or the environment
 * variable, and passes them to CertificadoInstalacao::guarda, which returns the certificate whose
 * holder and validity are printed. relataEstado and assinaArquivo read the stored certificate back
 * through CertificadoInstalacao, and the signer writes a CAdES signature beside the file as
 * ".p7s". Expiry warnings use the kDiasAviso threshold.
 */
#include "tools/ComandosCertificado.h"

#include "assinatura/Assinatura.h"
#include "common/Erro.h"
#include "data/CertificadoInstalacao.h"
#include "tools/LinhaDeComando.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ComandosCertificado {
namespace {

// A certificate this close to its end is pointed out, so that a new one is bought in time.
constexpr int kDiasAviso = 30;

QString data(const QDateTime &momento)
{
    // Converts the moment to local time before formatting.
    return momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QString avisoVencimento(const CertificadoA1 &certificado, const QDateTime &agora)
{
    // Uses whole days from now. For example, 45 days gives no warning and 10 days gives one. An
    // expired certificate yields a negative count and still warns.
    const qint64 dias = agora.daysTo(certificado.validoAte());
    if (dias > kDiasAviso)
        return {};
    return QStringLiteral("Atenção: o certificado A1 vence em %1 dia(s); providencie um novo.\n")
        .arg(dias);
}

} // namespace

int certificado(const QStringList &args, QTextStream &saida, QTextStream &)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("PASTA"), QStringLiteral("ARQUIVO")},
                                      {QStringLiteral("--senha")}, {});
    QString senha;
    // The option takes precedence over the environment variable.
    if (a.tem(QStringLiteral("--senha")))
        senha = a.opcao(QStringLiteral("--senha"));
    else if (qEnvironmentVariableIsSet(kVariavelSenha))
        senha = qEnvironmentVariable(kVariavelSenha);
    else
        throw ErroUso{QStringLiteral("falta a senha do certificado: --senha SENHA, ou a "
                                     "variável de ambiente %1")
                          .arg(QLatin1String(kVariavelSenha))};
    // The free arguments are the folder at index 0 and the certificate file at index 1.
    const QString arquivo = a.livres.at(1);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler o certificado %1: %2")
                       .arg(QDir::toNativeSeparators(arquivo), f.errorString()));
    const QByteArray p12 = f.readAll();
    Pasta pasta(a.pasta());
    // The same moment is used for storing the certificate and for the expiry warning.
    const QDateTime agora = QDateTime::currentDateTime();
    const CertificadoA1 c = CertificadoInstalacao::guarda(pasta.banco, p12, senha, agora);
    saida << "Certificado A1 guardado.\n"
          << "Titular: " << c.titular() << '\n'
          << "Válido de " << data(c.validoDe()) << " até " << data(c.validoAte()) << ".\n"
          << avisoVencimento(c, agora);
    return 0;
}

void relataEstado(BancoDados &banco, bool registroLegal, QTextStream &saida)
{
    const QDateTime agora = QDateTime::currentDateTime();
    const CertificadoInstalacao::Estado e = CertificadoInstalacao::estado(banco, agora);
    // Silent when nothing is stored and the folder is not a legal register; otherwise it reports
    // either a usable certificate or the problem that prevents signing.
    if (!e.guardado && !registroLegal)
        return;
    if (e.utilizavel()) {
        saida << "Certificado A1 de " << e.certificado->titular() << ", válido até "
              << data(e.certificado->validoAte()) << ".\n"
              << avisoVencimento(*e.certificado, agora);
        return;
    }
    saida << "Atenção: o certificado A1 não pode assinar: " << e.problema << ".\n";
}

// Any Erro is reported on erros and turned into false, leaving the caller to decide what to do
// next. QSaveFile replaces the ".p7s" only on commit, so a failed write leaves any existing file
// untouched.
bool assinaArquivo(BancoDados &banco, const QString &arquivo, const QByteArray &conteudo,
                   QTextStream &saida, QTextStream &erros)
{
    const QString p7s = arquivo + QStringLiteral(".p7s");
    try {
        const CertificadoA1 c = CertificadoInstalacao::carrega(banco, QDateTime::currentDateTime());
        const QByteArray assinatura = Assinatura::assinaturaCades(conteudo, c);
        QSaveFile destino(p7s);
        // A short write counts as a failure, just like a failed open or commit.
        if (!destino.open(QIODevice::WriteOnly) || destino.write(assinatura) != assinatura.size() ||
            !destino.commit())
            throw Erro(QStringLiteral("não foi possível gravar %1: %2")
                           .arg(QDir::toNativeSeparators(p7s), destino.errorString()));
        saida << "Assinatura gravada em " << QDir::toNativeSeparators(p7s) << " (certificado de "
              << c.titular() << ").\n";
        return true;
    } catch (const Erro &e) {
        erros << "ponto-admin: o arquivo " << QDir::toNativeSeparators(arquivo)
              << " NÃO foi assinado: " << e.mensagem() << '\n';
        return false;
    }
}

} // namespace ComandosCertificado
