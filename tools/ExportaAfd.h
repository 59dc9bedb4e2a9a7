#pragma once

#include "regras/LeiauteAfd.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class BancoDados;

// The legal punch file (AFD, layout "003", program-based system) for a period: the header
// with the employer as the Empresa table has it now, one record per journal entry in number
// order (punches, and the employer's, the employees' and the service's records with their
// own layouts), the trailer with the count of each type and the line that says the
// signature lies in a separate file. ISO-8859-1, CR LF after every line.
//
// The entries are a gap-free run of numbers: from the first to the last entry dated within
// the period, and, before them, back to the employer record (type 2) in force when the
// period began, so that the file says which employer its punches were taken for even after
// the employer changed. The header's dates are those of the first and last entries when
// they fall outside the period asked for (an entry of another date between two of the
// period's, the run back to the employer record).
class ExportaAfd
{
public:
    // A punch that cannot appear in a valid file: its employee has no valid CPF.
    struct Omissao
    {
        qint64 nsr = 0;
        QString codigo;
        QDateTime momento;
        QString motivo;
    };
    struct Resultado
    {
        QByteArray conteudo; // empty when the file was refused
        int marcacoes = 0;
        LeiauteAfd::Contagens contagens; // of every record type
        QDate inicio;                    // the header's dates
        QDate fim;
        QList<Omissao> omissoes;
        QString nomePadrao; // the file name the layout gives ("AFD...REP_P.txt")
    };

    // Builds the file. The journal is checked first; a broken chain, or an employer not yet
    // registered, raises Erro. Punches without a valid CPF are listed and refuse the file
    // (empty `conteudo`).
    static Resultado gera(BancoDados &banco, const QDate &de, const QDate &ate,
                          const QDateTime &geracao);
};
