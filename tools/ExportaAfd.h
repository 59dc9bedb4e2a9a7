#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class BancoDados;

// The legal punch file (AFD, layout "003", program-based system) for a period: the header
// with the employer from the Empresa table, one punch record per journal entry of the
// period in number order, the trailer and the line that says the signature lies in a
// separate file. ISO-8859-1, CR LF after every line.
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
        QList<Omissao> omissoes;
        QString nomePadrao; // the file name the layout gives ("AFD...REP_P.txt")
    };

    // Builds the file. The journal is checked first; a broken chain, or an employer not yet
    // registered, raises Erro. Punches without a valid CPF are listed and refuse the file
    // (empty `conteudo`).
    static Resultado gera(BancoDados &banco, const QDate &de, const QDate &ate,
                          const QDateTime &geracao);
};
