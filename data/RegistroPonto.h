#pragma once

#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/Consulta.h"
#include "data/DiarioPonto.h"
#include "regras/RegraPonto.h"

#include <QDateTime>
#include <exception>
#include <optional>

// The employee a punch is recorded for, as the employee table holds it.
struct FuncionarioPonto
{
    QString codigo;
    QString nome;
    QString codigoTabela;
    QString cic = {}; // the CPF, for the punch journal
};

// A punch refused because the installation is a legal register (RegistroLegal::ativo) and the
// employee has no valid CPF to be named by in the legal punch file; nothing was written.
class ErroSemCpf : public Erro
{
public:
    using Erro::Erro;
};

// The punch's work on the day-record table: the day query `EPontos` (one employee, one
// date), the number query `EPontos1`, and the recording of one punch.
class RegistroPonto
{
public:
    explicit RegistroPonto(BancoDados &banco);

    Consulta &EPontos() { return m_epontos; }
    Consulta &EPontos1() { return m_epontos1; }

    // Opens the day query on one employee and one date. Any failure gives false (the query
    // may be left closed); the failure itself is kept for the punch to report.
    bool AbreDiaPonto(const QString &codigo, const QDate &dia);
    // How many of the day before and the day itself have a record for the employee (0-2).
    // Leaves the day query on the day itself.
    int ContaDiasPonto(const QString &codigo, const QDate &dia);
    // The Numero of the whole table with the greatest numeric value, as stored; empty when
    // no row holds a number (texts that are not numbers do not count). The name is the one
    // the rest of the suite knows; the number a new record takes is numeroSeguinte().
    QString ProximoNumero();

    // Records one punch at the moment given, in one write transaction: fills the next slot
    // of the day record the decision picks, or appends a new record with Entrada1. Returns
    // the slot filled, or nothing when all slots of the record were filled already. Raises
    // Erro on any engine failure, and for an employee without a code, with nothing written;
    // ErroSemCpf, with nothing written, for an employee without a valid CPF once the
    // employer is registered (RegistroLegal::ativo). When
    // other stations held the database too long the whole punch, decision included, runs again (a
    // bounded number of times) before a failure is reported.
    std::optional<Batida> registra(const FuncionarioPonto &funcionario, const QDateTime &momento);
    // Whether the last registra() that found every slot filled journaled the punch all the
    // same: a legal register may not drop a punch.
    bool ultimaSoNoDiario() const { return m_ultimaSoNoDiario; }
    // The journal entry the last registra() committed; nothing when it journaled none.
    const std::optional<EntradaDiario> &ultimaEntrada() const { return m_ultimaEntrada; }

    void fecha();

    // On a server the punch runs as the server's function (BatidaServidor), unless this is
    // turned off: then it runs step by step as on SQLite, a round trip per statement. The
    // benchmark compares the two; the program never turns it off.
    void defineFuncaoDoServidor(bool usa) { m_funcaoDoServidor = usa; }

private:
    std::optional<Batida> registraNoServidor(const FuncionarioPonto &funcionario,
                                             const QDateTime &momento, bool cpfValido,
                                             bool &soNoDiario,
                                             std::optional<EntradaDiario> &entrada);
    void garanteFuncaoNoServidor();
    std::optional<Batida> registraNaTransacao(const FuncionarioPonto &funcionario,
                                              const QDateTime &momento);
    [[noreturn]] void relancaFalhaDoDia() const;
    std::optional<DiaPonto> diaDaConsulta(const QDate &dia) const;
    qint64 numeroSeguinte();
    void acrescentaDia(const FuncionarioPonto &funcionario, const QDate &dia, const QString &hora);
    std::optional<Batida> preencheProxima(const DiaPonto &dia, const QString &hora);

    BancoDados &m_banco;
    Consulta m_epontos;
    Consulta m_epontos1;
    std::exception_ptr m_ultimaFalha;
    bool m_ultimaSoNoDiario = false;
    std::optional<EntradaDiario> m_ultimaEntrada;
    bool m_funcaoDoServidor = true;
};
