#pragma once

#include "regras/LeiauteAfd.h"

#include <QStringList>
#include <optional>

class BancoDados;

// The employer record (table Empresa) that turns an installation into a legal punch
// register. It is complete when it holds what the legal punch file needs: the employer's
// CNPJ or CPF, its company name, the program's INPI registration and the developer's CNPJ
// or CPF. An installation without a complete record punches as the older programs did.
namespace RegistroLegal {

// The employer as the table holds it; nothing when the table or its row is missing.
std::optional<LeiauteAfd::Identificacao> le(BancoDados &banco);
// The fields a complete record still lacks, by column name; empty when complete.
QStringList faltam(const LeiauteAfd::Identificacao &empresa);
// True when the employer record is complete: the legal register is on.
bool ativo(BancoDados &banco);
// The complete employer record; raises Erro naming what is missing otherwise.
LeiauteAfd::Identificacao exige(BancoDados &banco);

} // namespace RegistroLegal
