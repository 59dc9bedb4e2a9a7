#include "assinatura/CertificadoA1.h"

#include "common/Erro.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

struct CertificadoA1::Dados
{
    EVP_PKEY *chave = nullptr;
    X509 *certificado = nullptr;
    STACK_OF(X509) *cadeia = nullptr;

    Dados() = default;
    Dados(const Dados &) = delete;
    Dados &operator=(const Dados &) = delete;
    ~Dados()
    {
        EVP_PKEY_free(chave);
        X509_free(certificado);
        sk_X509_pop_free(cadeia, X509_free);
    }
};

namespace {

QString formataData(const QDateTime &momento)
{
    return momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QDateTime comoData(const ASN1_TIME *tempo)
{
    struct tm t
    {};
    if (tempo == nullptr || ASN1_TIME_to_tm(tempo, &t) != 1)
        return {};
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                     QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

// Certificates made by older tools (and by many certificate authorities) protect their
// contents with RC2 or RC4, which OpenSSL 3 keeps in its "legacy" provider. It is loaded,
// beside the default one, only when a file needs it.
bool carregaProvedorLegado()
{
    // Held until the program ends, then handed back before OpenSSL's own clean-up runs (this
    // object is made after OpenSSL initialised, so it goes first).
    struct Provedores
    {
        OSSL_PROVIDER *legado = OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER *padrao = OSSL_PROVIDER_load(nullptr, "default");
        ~Provedores()
        {
            if (padrao != nullptr)
                OSSL_PROVIDER_unload(padrao);
            if (legado != nullptr)
                OSSL_PROVIDER_unload(legado);
        }
    };
    static const Provedores provedores;
    return provedores.legado != nullptr && provedores.padrao != nullptr;
}

struct Partes
{
    EVP_PKEY *chave = nullptr;
    X509 *certificado = nullptr;
    STACK_OF(X509) *cadeia = nullptr;
};

bool separa(PKCS12 *p12, const QByteArray &senha, Partes &partes)
{
    ERR_clear_error();
    return PKCS12_parse(p12, senha.constData(), &partes.chave, &partes.certificado,
                        &partes.cadeia) == 1;
}

} // namespace

CertificadoA1::CertificadoA1(std::shared_ptr<const Dados> dados) : m_dados(std::move(dados)) {}

CertificadoA1 CertificadoA1::abre(const QByteArray &p12, const QString &senha)
{
    const auto *inicio = reinterpret_cast<const unsigned char *>(p12.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> arquivo(
        d2i_PKCS12(nullptr, &inicio, long(p12.size())), &PKCS12_free);
    ERR_clear_error();
    if (!arquivo)
        throw Erro(QStringLiteral(
            "O arquivo não é um certificado A1 (PKCS#12, .p12 ou .pfx) ou está danificado"));
    const QByteArray senhaUtf8 = senha.toUtf8();
    // The MAC is checked first, so that a wrong password is told apart from a damaged file.
    // An empty password may have been applied as no password at all: both are tried.
    const bool macConfere =
        !PKCS12_mac_present(arquivo.get()) ||
        PKCS12_verify_mac(arquivo.get(), senhaUtf8.constData(), int(senhaUtf8.size())) == 1 ||
        (senhaUtf8.isEmpty() && PKCS12_verify_mac(arquivo.get(), nullptr, 0) == 1);
    if (!macConfere) {
        ERR_clear_error();
        throw Erro(QStringLiteral("A senha do certificado A1 não confere"));
    }
    Partes partes;
    if (!separa(arquivo.get(), senhaUtf8, partes) &&
        !(carregaProvedorLegado() && separa(arquivo.get(), senhaUtf8, partes))) {
        unsigned long codigo = ERR_peek_last_error();
        char texto[256] = {};
        ERR_error_string_n(codigo, texto, sizeof texto);
        ERR_clear_error();
        throw Erro(QStringLiteral("Não foi possível ler o certificado A1: %1")
                       .arg(QString::fromLatin1(texto)));
    }
    auto dados = std::make_shared<Dados>();
    dados->chave = partes.chave;
    dados->certificado = partes.certificado;
    dados->cadeia = partes.cadeia != nullptr ? partes.cadeia : sk_X509_new_null();
    if (dados->chave == nullptr)
        throw Erro(QStringLiteral("O arquivo PKCS#12 não contém a chave privada do certificado"));
    if (dados->certificado == nullptr)
        throw Erro(
            QStringLiteral("O arquivo PKCS#12 não contém o certificado da sua chave privada"));
    if (dados->cadeia == nullptr)
        throw Erro(QStringLiteral("Não foi possível ler o certificado A1 (memória)"));
    return CertificadoA1(std::move(dados));
}

QString CertificadoA1::titular() const
{
    const X509_NAME *nome = X509_get_subject_name(m_dados->certificado);
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0)
        return sujeito();
    unsigned char *utf8 = nullptr;
    const int n =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
    if (n < 0)
        return sujeito();
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(utf8), n);
    OPENSSL_free(utf8);
    return texto;
}

QString CertificadoA1::sujeito() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio)
        return {};
    X509_NAME_print_ex(bio.get(), X509_get_subject_name(m_dados->certificado), 0,
                       XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char *texto = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &texto);
    return QString::fromUtf8(texto, n);
}

QDateTime CertificadoA1::validoDe() const
{
    return comoData(X509_get0_notBefore(m_dados->certificado));
}

QDateTime CertificadoA1::validoAte() const
{
    return comoData(X509_get0_notAfter(m_dados->certificado));
}

void CertificadoA1::confereValidade(const QDateTime &agora) const
{
    if (agora > validoAte())
        throw Erro(QStringLiteral("O certificado A1 de %1 venceu em %2")
                       .arg(titular(), formataData(validoAte())));
    if (agora < validoDe())
        throw Erro(QStringLiteral("O certificado A1 de %1 só vale a partir de %2")
                       .arg(titular(), formataData(validoDe())));
}

EVP_PKEY *CertificadoA1::chavePrivada() const
{
    return m_dados->chave;
}

X509 *CertificadoA1::certificado() const
{
    return m_dados->certificado;
}

struct stack_st_X509 *CertificadoA1::cadeia() const
{
    return m_dados->cadeia;
}
