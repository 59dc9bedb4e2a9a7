#pragma once

#include "assinatura/CertificadoA1.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

class BancoDados;

// The installation's A1 certificate, kept in the database (table Certificado, one row) so
// that every station of the installation can sign: the PKCS#12 file as given, and its
// password enciphered with the installation key (ChaveInstalacao, a file of the data folder,
// never in the database). Someone who can read the database alone cannot sign.
namespace CertificadoInstalacao {

// Opens the certificate first and refuses it, with the reason, when the password does not
// open it or it is not valid at `agora`; then stores it in place of any earlier one (making
// the table and the installation key when the folder has none yet). Returns it opened.
CertificadoA1 guarda(BancoDados &banco, const QByteArray &p12, const QString &senha,
                     const QDateTime &agora);

// The certificate ready to sign at `agora`. Raises Erro, saying what is wrong and how to put
// it right, when none was given, the installation key is missing or is not the one that
// enciphered the password, the password no longer opens it, or it is not valid at `agora`.
CertificadoA1 carrega(BancoDados &banco, const QDateTime &agora);

// The certificate's state, for reports: what the table says and whether it can sign now.
struct Estado
{
    bool guardado = false; // a certificate was given
    QString titular;       // as stored when it was given
    QDateTime validoAte;   // as stored; UTC
    QString problema;      // why it cannot sign now (carrega's message); empty when it can
    std::optional<CertificadoA1> certificado; // set when it can sign

    bool utilizavel() const { return certificado.has_value(); }
};
Estado estado(BancoDados &banco, const QDateTime &agora);

} // namespace CertificadoInstalacao
