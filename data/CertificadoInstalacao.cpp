#include "data/CertificadoInstalacao.h"

#include "assinatura/Cofre.h"
#include "common/ChaveInstalacao.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/Esquema.h"
#include "data/SeloDiario.h"
#include "data/TabelaLinhaUnica.h"

#include <QSqlRecord>

namespace CertificadoInstalacao {
namespace {

const QString kComoCorrigir =
    QStringLiteral("informe-o com: ponto-admin certificado PASTA ARQUIVO.p12 --senha SENHA");

QString comoTexto(const QDateTime &momento)
{
    return momento.toUTC().toString(Qt::ISODate);
}

QDateTime deTexto(const QString &texto)
{
    QDateTime momento = QDateTime::fromString(texto, Qt::ISODate);
    return momento.isValid() ? momento.toUTC() : momento;
}

QVariant valor(BancoDados &banco, const QString &campo, const QVariant &v)
{
    return banco.dialeto().paraColuna(v, Esquema::certificado().campo(campo)->tipo);
}

// The stored row, read as bytes and text on either backend.
struct Linha
{
    QByteArray arquivo;
    QByteArray senhaCifrada;
    QString titular;
    QDateTime validoAte;
};

std::optional<Linha> leLinha(BancoDados &banco)
{
    const std::optional<QSqlRecord> r = TabelaLinhaUnica(banco, Esquema::certificado()).le();
    if (!r)
        return std::nullopt;
    const Dialeto &dialeto = banco.dialeto();
    Linha linha;
    linha.arquivo =
        dialeto.doBanco(r->value(QStringLiteral("Arquivo")), TipoCampo::Grafico).toByteArray();
    linha.senhaCifrada =
        dialeto.doBanco(r->value(QStringLiteral("SenhaCifrada")), TipoCampo::Grafico).toByteArray();
    linha.titular = r->value(QStringLiteral("Titular")).toString().trimmed();
    linha.validoAte = deTexto(r->value(QStringLiteral("ValidoAte")).toString().trimmed());
    return linha;
}

CertificadoA1 abreLinha(BancoDados &banco, const Linha &linha, const QDateTime &agora)
{
    if (linha.arquivo.isEmpty())
        throw Erro(QStringLiteral("A instalação não tem certificado digital A1; ") + kComoCorrigir);
    if (!ChaveInstalacao::existe(banco.pasta()))
        throw Erro(QStringLiteral("A chave da instalação (%1) não existe, e sem ela a senha "
                                  "do certificado A1 de %2 não pode ser lida; copie-a de uma "
                                  "cópia de segurança da pasta de dados ou %3")
                       .arg(ChaveInstalacao::caminho(banco.pasta()), linha.titular, kComoCorrigir));
    const QByteArray chave = ChaveInstalacao::le(banco.pasta());
    QByteArray senha;
    try {
        senha = Cofre::decifra(linha.senhaCifrada, chave);
    } catch (const Erro &) {
        throw Erro(QStringLiteral("A chave da instalação (%1) não é a que guardou a senha do "
                                  "certificado A1 de %2; %3")
                       .arg(ChaveInstalacao::caminho(banco.pasta()), linha.titular, kComoCorrigir));
    }
    CertificadoA1 certificado = [&] {
        try {
            return CertificadoA1::abre(linha.arquivo, QString::fromUtf8(senha));
        } catch (const Erro &e) {
            throw Erro(QStringLiteral("O certificado A1 guardado não abre (%1); %2")
                           .arg(e.mensagem(), kComoCorrigir));
        }
    }();
    try {
        certificado.confereValidade(agora);
    } catch (const Erro &e) {
        throw Erro(QStringLiteral("%1; %2").arg(e.mensagem(), kComoCorrigir));
    }
    return certificado;
}

} // namespace

CertificadoA1 guarda(BancoDados &banco, const QByteArray &p12, const QString &senha,
                     const QDateTime &agora)
{
    CertificadoA1 certificado = CertificadoA1::abre(p12, senha);
    certificado.confereValidade(agora);
    // A new certificate replaces the old one, so only the seals keep a lost key from being
    // made again.
    const QByteArray chave = SeloDiario::chaveParaGravar(banco, false);
    TransacaoEscrita transacao(banco);
    CriacaoBanco::criaTabelaSeFaltar(banco, Esquema::certificado());
    TabelaLinhaUnica(banco, Esquema::certificado())
        .grava({{QStringLiteral("Arquivo"), valor(banco, QStringLiteral("Arquivo"), p12)},
                {QStringLiteral("SenhaCifrada"),
                 valor(banco, QStringLiteral("SenhaCifrada"), Cofre::cifra(senha.toUtf8(), chave))},
                {QStringLiteral("Titular"), certificado.titular().left(255)},
                {QStringLiteral("ValidoDe"), comoTexto(certificado.validoDe())},
                {QStringLiteral("ValidoAte"), comoTexto(certificado.validoAte())},
                {QStringLiteral("Gravado"), comoTexto(agora)}});
    transacao.confirma();
    return certificado;
}

CertificadoA1 carrega(BancoDados &banco, const QDateTime &agora)
{
    const std::optional<Linha> linha = leLinha(banco);
    return abreLinha(banco, linha.value_or(Linha{}), agora);
}

Estado estado(BancoDados &banco, const QDateTime &agora)
{
    Estado e;
    const std::optional<Linha> linha = leLinha(banco);
    if (linha && !linha->arquivo.isEmpty()) {
        e.guardado = true;
        e.titular = linha->titular;
        e.validoAte = linha->validoAte;
    }
    try {
        e.certificado = abreLinha(banco, linha.value_or(Linha{}), agora);
    } catch (const Erro &erro) {
        e.problema = erro.mensagem();
    }
    return e;
}

} // namespace CertificadoInstalacao
