#include "assinatura/Assinatura.h"

#include "assinatura/CertificadoA1.h"
#include "common/Erro.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/ess.h>
#include <openssl/x509.h>

#include <podofo/podofo.h>

#include <QTemporaryFile>

#include <memory>

namespace Assinatura {
namespace {

// OpenSSL's last error in words, for a message that says where the signature failed.
QString erroOpenssl()
{
    char texto[256] = {};
    ERR_error_string_n(ERR_peek_last_error(), texto, sizeof texto);
    ERR_clear_error();
    return QString::fromLatin1(texto);
}

[[noreturn]] void falha(const QString &passo)
{
    throw Erro(QStringLiteral("Não foi possível assinar (%1): %2").arg(passo, erroOpenssl()));
}

using Cms = std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Binds the signature to the signer's certificate (signing-certificate-v2, the SHA-256 of the
// certificate), which is what makes a CMS signature a CAdES-BES one.
void acrescentaCertificadoAssinante(CMS_SignerInfo *signatario, X509 *certificado)
{
    std::unique_ptr<ESS_SIGNING_CERT_V2, decltype(&ESS_SIGNING_CERT_V2_free)> atributo(
        OSSL_ESS_signing_cert_v2_new_init(EVP_sha256(), certificado, nullptr, 0),
        &ESS_SIGNING_CERT_V2_free);
    if (!atributo)
        falha(QStringLiteral("atributo do certificado do assinante"));
    unsigned char *der = nullptr;
    const int tamanho = i2d_ESS_SIGNING_CERT_V2(atributo.get(), &der);
    if (tamanho <= 0)
        falha(QStringLiteral("atributo do certificado do assinante"));
    const int ok = CMS_signed_add1_attr_by_NID(signatario, NID_id_smime_aa_signingCertificateV2,
                                               V_ASN1_SEQUENCE, der, tamanho);
    OPENSSL_free(der);
    if (ok != 1)
        falha(QStringLiteral("atributo do certificado do assinante"));
}

} // namespace

QByteArray assinaturaCades(const QByteArray &dados, const CertificadoA1 &certificado)
{
    ERR_clear_error();
    constexpr unsigned int kModo = CMS_DETACHED | CMS_BINARY;
    Cms cms(CMS_sign(nullptr, nullptr, certificado.cadeia(), nullptr, kModo | CMS_PARTIAL),
            &CMS_ContentInfo_free);
    if (!cms)
        falha(QStringLiteral("CMS"));
    CMS_SignerInfo *signatario = CMS_add1_signer(cms.get(), certificado.certificado(),
                                                 certificado.chavePrivada(), EVP_sha256(), kModo);
    if (signatario == nullptr)
        falha(QStringLiteral("assinante"));
    acrescentaCertificadoAssinante(signatario, certificado.certificado());
    Bio entrada(BIO_new_mem_buf(dados.constData(), int(dados.size())), &BIO_free);
    if (!entrada || CMS_final(cms.get(), entrada.get(), nullptr, kModo) != 1)
        falha(QStringLiteral("cálculo da assinatura"));
    unsigned char *der = nullptr;
    const int tamanho = i2d_CMS_ContentInfo(cms.get(), &der);
    if (tamanho <= 0)
        falha(QStringLiteral("codificação"));
    QByteArray saida(reinterpret_cast<const char *>(der), tamanho);
    OPENSSL_free(der);
    return saida;
}

QByteArray assinaPdf(const QByteArray &pdf, const CertificadoA1 &certificado,
                     const QDateTime &momento)
{
    using namespace PoDoFo;
    // The room kept for the signature: what a signature of these certificates takes, and a
    // margin for an ECDSA signature's varying length.
    const size_t espaco = size_t(assinaturaCades(QByteArray(), certificado).size()) + 256;
    try {
        // PoDoFo prints its debugging and log lines on the standard streams otherwise. Its
        // switches are global: set once, before the first document.
        static const bool silencioso = [] {
            PdfError::EnableDebug(false);
            PdfError::EnableLogging(false);
            return true;
        }();
        Q_UNUSED(silencioso);
        PdfMemDocument documento;
        documento.LoadFromBuffer(pdf.constData(), long(pdf.size()), true);
        if (documento.GetPageCount() < 1)
            throw Erro(QStringLiteral("Não foi possível assinar o PDF: ele não tem páginas"));

        // PoDoFo reads the written update back to place the byte ranges: a private temporary
        // file is the device it does that on.
        QTemporaryFile temporario;
        if (!temporario.open())
            throw Erro(QStringLiteral("Não foi possível assinar o PDF: arquivo temporário: %1")
                           .arg(temporario.errorString()));
        const QByteArray caminho = QFile::encodeName(temporario.fileName());
        PdfOutputDevice destino(caminho.constData(), true);
        PdfSignOutputDevice assinador(&destino);
        assinador.SetSignatureSize(espaco);

        PdfAcroForm *formulario =
            documento.GetAcroForm(ePdfCreateObject, ePdfAcroFormDefaultAppearance_None);
        // SigFlags 3: the document has signatures, and may only be appended to.
        formulario->GetObject()->GetDictionary().AddKey(PdfName("SigFlags"),
                                                        PdfObject(pdf_int64(3)));
        formulario->SetNeedAppearances(false);
        // An invisible signature: a widget of no size on the first page.
        PdfAnnotation *widget =
            documento.GetPage(0)->CreateAnnotation(ePdfAnnotation_Widget, PdfRect(0, 0, 0, 0));
        widget->SetFlags(ePdfAnnotationFlags_Print);
        PdfSignatureField campo(widget, formulario, &documento);
        campo.SetFieldName(PdfString("Assinatura"));
        const QDateTime quando = momento.isValid() ? momento : QDateTime::currentDateTime();
        campo.SetSignatureDate(PdfDate(time_t(quando.toSecsSinceEpoch())));
        campo.SetSignature(*assinador.GetSignatureBeacon());
        campo.GetSignatureObject()->GetDictionary().AddKey(PdfName("SubFilter"),
                                                           PdfName("ETSI.CAdES.detached"));

        documento.WriteUpdate(&assinador, true);
        if (!assinador.HasSignaturePosition())
            throw Erro(QStringLiteral(
                "Não foi possível assinar o PDF: o lugar da assinatura não foi achado"));
        assinador.AdjustByteRange();
        assinador.Seek(0);
        QByteArray assinado;
        char bloco[65536];
        for (size_t n; (n = assinador.ReadForSignature(bloco, sizeof bloco)) > 0;)
            assinado.append(bloco, qsizetype(n));
        const QByteArray cms = assinaturaCades(assinado, certificado);
        assinador.SetSignature(PdfData(cms.constData(), size_t(cms.size())));
        assinador.Flush();
        temporario.seek(0);
        QByteArray resultado = temporario.readAll();
        if (resultado.size() != qsizetype(destino.GetLength()))
            throw Erro(QStringLiteral("Não foi possível assinar o PDF: arquivo temporário: %1")
                           .arg(temporario.errorString()));
        return resultado;
    } catch (const PdfError &e) {
        throw Erro(QStringLiteral("Não foi possível assinar o PDF: %1")
                       .arg(QString::fromUtf8(PdfError::ErrorMessage(e.GetError()))));
    }
}

} // namespace Assinatura
