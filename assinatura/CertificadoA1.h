#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <openssl/types.h>

#include <memory>

// An A1 certificate: the signer's certificate, its private key and the chain above it, read
// from a PKCS#12 file and its password. Copies share the same key and certificates, which are
// never changed once read, so copies may sign in several threads at once.
class CertificadoA1
{
public:
    // Opens a PKCS#12 file. Raises Erro, in words an operator understands, when the bytes are
    // not a PKCS#12 file, the password does not open them, or they hold no private key or no
    // certificate.
    static CertificadoA1 abre(const QByteArray &p12, const QString &senha);

    // The holder's name as the certificate gives it (its common name, or the whole subject).
    QString titular() const;
    // The subject in full, one line ("CN=..., O=...").
    QString sujeito() const;
    QDateTime validoDe() const;  // UTC
    QDateTime validoAte() const; // UTC

    // Raises Erro when the certificate is expired or not yet valid at `agora`.
    void confereValidade(const QDateTime &agora) const;

    // What OpenSSL signs with, owned by this object: the private key, the signer's
    // certificate and the chain above it (STACK_OF(X509), without the signer's own
    // certificate; may be empty).
    EVP_PKEY *chavePrivada() const;
    X509 *certificado() const;
    struct stack_st_X509 *cadeia() const;

    struct Dados;

private:
    explicit CertificadoA1(std::shared_ptr<const Dados> dados);
    std::shared_ptr<const Dados> m_dados;
};
