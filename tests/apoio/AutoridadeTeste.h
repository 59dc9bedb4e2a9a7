#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A certificate authority of the tests' own, made with the openssl command line in a
// temporary folder, that issues A1 certificates (PKCS#12 files with a password) as an
// ICP-Brasil authority would for signing: CA:FALSE, key usage digitalSignature and
// nonRepudiation. Also checks signatures with tools that did not make them: `openssl cms
// -verify` for a detached CAdES file, `pdfsig` for a signed PDF.
//
// A step that fails leaves `erro()` set (with openssl's own words); a test checks `valida()`
// or an empty `p12` and stops.
class AutoridadeTeste
{
public:
    // Makes the authority's key and self-signed certificate, valid from 2000 to 2100.
    AutoridadeTeste();

    bool valida() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    QString pasta() const { return m_pasta.path(); }
    // The authority's certificate (PEM), the trust anchor of a verification.
    QString certificadoCa() const;

    struct Pedido
    {
        QString titular = QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA:12345678000195");
        QString senha = QStringLiteral("senha-do-certificado");
        QDateTime de = QDateTime::currentDateTimeUtc().addDays(-30);
        QDateTime ate = QDateTime::currentDateTimeUtc().addYears(1);
        bool semChave = false; // a PKCS#12 file with the certificates only
        bool legado = false;   // the older encryption (RC2/3DES, openssl's -legacy)
    };
    struct A1
    {
        QString arquivo; // the .p12 file in the authority's folder
        QByteArray p12;  // its bytes; empty when a step failed
        QString senha;
        QString titular;
    };
    // Issues a certificate as the request asks.
    A1 emite(const Pedido &pedido);
    // A certificate valid now (for a year), and one that expired a month ago.
    A1 valido(const QString &senha = QStringLiteral("senha-do-certificado"));
    A1 vencido(const QString &senha = QStringLiteral("senha-do-certificado"));

    struct Verificacao
    {
        bool valida = false;
        QString texto; // what the tool printed (stdout and stderr)
    };
    // `openssl cms -verify` of a detached DER signature over the file's exact bytes, against
    // this authority.
    Verificacao verificaP7s(const QString &arquivo, const QString &p7s) const;
    // `pdfsig` of a PDF: valid only when it reports exactly one signature and says "Signature
    // is Valid." (pdfsig exits 0 even for a broken signature, so its text is read). Trust in
    // the certificate is not asked: pdfsig looks for it in an NSS database.
    static Verificacao verificaPdf(const QString &pdf);

private:
    bool executa(const QStringList &argumentos, const QString &senha = {});

    QTemporaryDir m_pasta;
    QString m_erro;
    int m_emitidos = 0;
};
