/*
 * Reads the employer's single row into an identification for the legal punch file, then judges
 * whether it is complete. `le` copies the row's columns as text. `faltam` checks four of them.
 * `ativo` and `exige` both read and then check. The first answers yes or no; the second returns
 * the record or throws an Erro that names what is absent.
 */
#include "data/RegistroLegal.h"

#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/Esquema.h"
#include "data/TabelaLinhaUnica.h"

#include <QSqlRecord>

namespace RegistroLegal {

std::optional<LeiauteAfd::Identificacao> le(BancoDados &banco)
{
    // Nothing comes back when the single-row reader yields no row, so callers can tell "never
    // registered" apart from "incomplete".
    const std::optional<QSqlRecord> linha = TabelaLinhaUnica(banco, Esquema::empresa()).le();
    if (!linha)
        return std::nullopt;
    const QSqlRecord &r = *linha;
    LeiauteAfd::Identificacao id;
    id.tipoEmpregador = r.value(QStringLiteral("TipoDocumento")).toString();
    id.documento = r.value(QStringLiteral("Documento")).toString();
    id.cno = r.value(QStringLiteral("Cno")).toString();
    id.razaoSocial = r.value(QStringLiteral("RazaoSocial")).toString();
    id.registroInpi = r.value(QStringLiteral("RegistroInpi")).toString();
    id.tipoDesenvolvedor = r.value(QStringLiteral("TipoDocumentoDesenvolvedor")).toString();
    id.documentoDesenvolvedor = r.value(QStringLiteral("DocumentoDesenvolvedor")).toString();
    // An employer table from before the column has no place of work.
    id.local = r.value(QStringLiteral("Local")).toString();
    return id;
}

QStringList faltam(const LeiauteAfd::Identificacao &empresa)
{
    QStringList campos;
    // Only these four are checked; TipoDocumento, Cno, the developer's document type and Local may
    // stay empty. Trimming makes a blank value count as missing: a RazaoSocial of "  " gives
    // ["RazaoSocial"].
    if (empresa.documento.trimmed().isEmpty())
        campos << QStringLiteral("Documento");
    if (empresa.razaoSocial.trimmed().isEmpty())
        campos << QStringLiteral("RazaoSocial");
    if (empresa.registroInpi.trimmed().isEmpty())
        campos << QStringLiteral("RegistroInpi");
    if (empresa.documentoDesenvolvedor.trimmed().isEmpty())
        campos << QStringLiteral("DocumentoDesenvolvedor");
    return campos;
}

bool ativo(BancoDados &banco)
{
    const std::optional<LeiauteAfd::Identificacao> empresa = le(banco);
    // Without a row, `faltam` is never called and the result is false.
    return empresa && faltam(*empresa).isEmpty();
}

LeiauteAfd::Identificacao exige(BancoDados &banco)
{
    const std::optional<LeiauteAfd::Identificacao> empresa = le(banco);
    if (!empresa)
        throw Erro(QStringLiteral("A empresa não está cadastrada: use ponto-admin empresa PASTA "
                                  "Documento=... RazaoSocial=... RegistroInpi=... "
                                  "DocumentoDesenvolvedor=..."));
    // Names appear in check order, e.g. "falta Documento, RegistroInpi".
    const QStringList campos = faltam(*empresa);
    if (!campos.isEmpty())
        throw Erro(QStringLiteral("O cadastro da empresa está incompleto: falta %1")
                       .arg(campos.join(QStringLiteral(", "))));
    return *empresa;
}

} // namespace RegistroLegal
