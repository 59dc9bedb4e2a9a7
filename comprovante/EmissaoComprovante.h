#pragma once

#include "data/DiarioPonto.h"
#include "regras/LeiauteAfd.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class BancoDados;
class CertificadoA1;

// Making the workers' receipts: the page, signed with the installation's certificate, stored
// with the punch. A receipt that cannot be made (no certificate, an expired one, a station
// that stopped between the punch and its receipt) stays pending in the journal and is made
// by the next call that finds the certificate usable.
namespace EmissaoComprovante {

// Where the legal register's receipts begin in the journal: punches from this number on are
// owed one. The register begins with the employer's first record; a register completed
// before the journal kept employer records owes receipts from the first entry.
qint64 inicioRegistro(BancoDados &banco);

// Makes, signs and stores the receipt of one journal entry; returns the signed PDF. Raises
// Erro when the page cannot be drawn, signed or stored.
QByteArray emite(BancoDados &banco, const EntradaDiario &entrada,
                 const LeiauteAfd::Identificacao &empresa, const CertificadoA1 &certificado,
                 const QDateTime &agora);

struct Resultado
{
    int feitos = 0;          // receipts made and stored by this call
    QList<qint64> pendentes; // entries of the batch still without a receipt
    QString motivo;          // why they are (the certificate's message, or the failure's)
};

// Makes the receipts of `entradas` (owed ones, from ComprovantesPonto::pendentes): the
// certificate is read once; when it is missing, expired or cannot be opened nothing is made
// and `motivo` says why. A receipt that fails leaves its entry pending and the others go on;
// no failure of its own is raised.
Resultado emite(BancoDados &banco, const QList<EntradaDiario> &entradas, const QDateTime &agora);

// The pending receipts from `desdeNsr` on, at most `limite` of them (all when 0).
Resultado emitePendentes(BancoDados &banco, qint64 desdeNsr, int limite, const QDateTime &agora);

} // namespace EmissaoComprovante
