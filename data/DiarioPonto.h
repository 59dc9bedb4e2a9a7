#pragma once

#include "common/Erro.h"
#include "data/BancoDados.h"
#include "regras/RegraPonto.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QSqlQuery;

// One entry as the journal keeps it: a punch, or another operation the legal file records.
struct EntradaDiario
{
    qint64 nsr = 0;      // 1, 2, 3 ... per installation, across all stations and record types
    QDateTime momento;   // the punch's (the operation's) local date and time, with its UTC offset
    QString codigo;      // the employee's code (a punch, an employee's registration)
    QString cic;         // the employee's CPF, its digits only
    QString computador;  // the station's computer name
    QString batida;      // the slot filled ("Entrada1" ...); empty for other operations
    QString hashAfd;     // the legal file's hash chain (see LeiauteAfd::hashMarcacao)
    QString hash;        // the journal's own chain, over every field of the row
    QChar tipo = u'7';   // the legal file's record type; a row from before the column: '7'
    QString dados;       // a record's fields after number and type, without CRC; empty: punch
    QString responsavel; // the CPF of the person responsible, 11 digits; empty when none

    bool marcacao() const { return tipo == u'7'; }
};

// The punch journal: every punch the terminal records is appended to it in the punch's own
// write transaction, with the next number and two SHA-256 chains. The program never
// updates or deletes its rows; a row edited or removed by hand breaks a chain, and the
// check below finds the first such row.
//
// - HashAfd chains the fields the legal punch file shows for the punch (number, moment,
//   CPF, collector) exactly as LeiauteAfd writes them, so the file's hash column can be
//   recomputed from the file alone.
// - Hash chains every column of the row, HashAfd included, so that the columns the file
//   does not show (code, station, slot, seconds) are covered too.
//
// The other operations the legal file records (the employer, the employees, the service's
// events) share the numbers with the punches: each is a row with its record type and the
// record's fields as the file writes them. Their Hash covers those too; their HashAfd is the
// previous row's, carried on, so that a punch still chains from the last row alone.
class DiarioPonto
{
public:
    explicit DiarioPonto(BancoDados &banco);

    // The greatest number an entry can have: the legal punch file writes it in nine digits.
    static constexpr qint64 kUltimoNsr = 999999999;

    // Appends one punch. Must run inside the caller's write transaction: the write lock
    // makes "greatest number plus one" gap-free and unique across stations. A data folder
    // made before the journal existed gets the journal table here, in the same transaction.
    // The CPF is stored as its digits. Raises Erro, with nothing written, when the numbers
    // have reached kUltimoNsr.
    EntradaDiario acrescenta(const QDateTime &momento, const QString &codigo, const QString &cic,
                             const QString &computador, Batida batida);
    // The same for a punch that found every slot of the day filled: a legal register keeps it
    // all the same, with kSemHorario in place of the slot.
    EntradaDiario acrescentaSemHorario(const QDateTime &momento, const QString &codigo,
                                       const QString &cic, const QString &computador);
    static inline const QString kSemHorario = QStringLiteral("Excedida");

    // Appends an operation of the legal file other than a punch: record type `tipo` ('2',
    // '4', '5' or '6') with `dados`, its fields after the number and the type as the file
    // writes them, without the CRC (LeiauteAfd::dadosDoRegistro). `momento` dates the entry
    // (its moment with seconds; the record's own date and time are in `dados`);
    // `responsavel` is the CPF of the person who made it, if anyone; `codigo` and `cic` name
    // the employee of a type 5. Same transaction and numbering rules as acrescenta().
    EntradaDiario acrescentaRegistro(QChar tipo, const QDateTime &momento, const QString &dados,
                                     const QString &responsavel, const QString &computador,
                                     const QString &codigo = {}, const QString &cic = {});
    // The CPF as an entry keeps it: its digits, or nothing when they are more than a CPF has.
    static QString cpfDoDiario(const QString &cic);
    // The failure of a punch that found the numbers at kUltimoNsr.
    static Erro erroFimDosNumeros(qint64 ultimo);

    // Reading entries with a query of one's own: the columns to select (each prefixed with
    // `apelido.` when given; a journal from before the record types gives NULL for theirs),
    // and the entry of a row selected so.
    static QString colunasEntrada(BancoDados &banco, const QString &apelido = {});
    static EntradaDiario entradaDaLinha(const QSqlQuery &q);

    // The entries in number order; dates limit by the punch's local date when valid.
    QList<EntradaDiario> entradas(const QDate &de = {}, const QDate &ate = {}) const;
    // The entries numbered from `primeiro` to `ultimo`, in number order.
    QList<EntradaDiario> entradasEntre(qint64 primeiro, qint64 ultimo) const;
    // The smallest and greatest numbers of the entries dated within the period; nothing when
    // it has none.
    std::optional<QPair<qint64, qint64>> faixaDoPeriodo(const QDate &de, const QDate &ate) const;
    // The number of the last employer record (type 2) numbered up to `nsr`; 0 when none.
    qint64 ultimaEmpresaAte(qint64 nsr) const;
    // The number of the first employer record (type 2): where the legal register began; 0
    // when none.
    qint64 primeiraEmpresa() const;

    struct Verificacao
    {
        qint64 conferidos = 0; // entries whose chains held
        qint64 quebra = 0;     // the first number that does not check; 0 when all do
        QString motivo;        // why, for the operator
        bool integro() const { return quebra == 0; }
    };
    // Walks the journal from number 1, recomputing both chains.
    Verificacao verifica() const;

    // The journal's chain over one entry and the previous entry's Hash.
    static QString hashDiario(const EntradaDiario &entrada, const QString &hashAnterior);
    // "2026-12-12T08:03:27-03:00" and back.
    static QString textoMomento(const QDateTime &momento);
    static QDateTime leMomento(const QString &texto);

private:
    EntradaDiario acrescentaComo(EntradaDiario e);
    QList<EntradaDiario> le(const QString &condicao, const QVariantList &valores) const;

    BancoDados &m_banco;
};
