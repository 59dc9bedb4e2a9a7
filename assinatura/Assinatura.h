#pragma once

#include <QByteArray>
#include <QDateTime>

class CertificadoA1;

// Signatures made with an A1 certificate.
namespace Assinatura {

// A detached CAdES-BES signature of `dados` (DER, the content of a ".p7s" file): CMS
// SignedData with SHA-256, the signer's certificate and chain, the signing time and the
// signing-certificate-v2 attribute that binds the signature to that certificate. The bytes are
// signed exactly as given (binary, no line-ending conversion). Raises Erro when OpenSSL fails.
QByteArray assinaturaCades(const QByteArray &dados, const CertificadoA1 &certificado);

// `pdf` with a signature inside it (a signature field on the first page, invisible, SubFilter
// ETSI.CAdES.detached, signing time `momento`), appended as an incremental update so that the
// original bytes stay as they were. The CMS covers the whole file but the signature's own
// place (its ByteRange). Raises Erro when the PDF cannot be read or signed.
QByteArray assinaPdf(const QByteArray &pdf, const CertificadoA1 &certificado,
                     const QDateTime &momento);

} // namespace Assinatura
