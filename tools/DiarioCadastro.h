#pragma once

#include "regras/LeiauteAfd.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <optional>

class BancoDados;
struct Argumentos;

// The changes of the registers that a legal register journals beside its punches, in the
// change's own write transaction and with the CPF of the person responsible: the employer's
// registration and every change of it (record type 2), and each employee entering the
// register, changed or leaving it (type 5). An installation that is not a legal register
// journals nothing and asks for nobody.
//
// An employee is in the register while it has a valid CPF: it enters (I) when it first has
// one, is changed (A) when its CPF or name changes, and leaves (E) when it loses its CPF or
// is removed. A's "demais dados" field says whether the same change also touched data the
// file does not show (password, schedule table, photo ...): "S" or "N"; I and E write "N".
// When the employer record first becomes complete (or first changes in a register that has
// no employer record in its journal yet), the employer's record is followed by an I for
// every employee that already has a valid CPF, so that the register starts whole.
namespace DiarioCadastro {

// The CPF of the person responsible from --responsavel, as its 11 digits; empty when the
// option is absent. Raises Erro for a CPF that does not check.
QString responsavel(const Argumentos &a);

// Refuses, with a message that says how, a change of a legal register without the person
// responsible. `registroLegal` is whether the change finds or makes a legal register.
void exigeResponsavel(bool registroLegal, const QString &responsavel);

// An employee's row as it stands, to compare with after the change; nothing when absent.
std::optional<QSqlRecord> leFuncionario(BancoDados &banco, const QString &codigo);

// Journals what a change of the employee `codigo` from `antes` (nothing: new) means for the
// register, reading the row as the change left it. For a legal register only: the caller
// asks RegistroLegal::ativo once for all the employees of its change.
void funcionarioGravado(BancoDados &banco, const QString &codigo,
                        const std::optional<QSqlRecord> &antes, const QString &responsavel,
                        const QDateTime &momento);

// Journals the employer after Empresa was written: its record when the register starts or
// a field of that record changed, and, when the register starts, the employees already in
// it. `antes` is the employer as it stood before the change.
void empresaGravada(BancoDados &banco, const std::optional<LeiauteAfd::Identificacao> &antes,
                    const QString &responsavel, const QDateTime &momento);

} // namespace DiarioCadastro
