#include "tools/ExportaAfd.h"

#include "common/Documentos.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/Esquema.h"
#include "data/TabelaLinhaUnica.h"
#include "regras/LeiauteAfd.h"

#include <QSqlRecord>

namespace {

LeiauteAfd::Identificacao leEmpresa(BancoDados &banco)
{
    const auto faltaEmpresa = [] {
        return Erro(QStringLiteral("A empresa não está cadastrada: use ponto-admin empresa PASTA "
                                   "Documento=... RazaoSocial=... RegistroInpi=... "
                                   "DocumentoDesenvolvedor=..."));
    };
    const std::optional<QSqlRecord> linha = TabelaLinhaUnica(banco, Esquema::empresa()).le();
    if (!linha)
        throw faltaEmpresa();
    const QSqlRecord &r = *linha;
    LeiauteAfd::Identificacao id;
    id.tipoEmpregador = r.value(QStringLiteral("TipoDocumento")).toString();
    id.documento = r.value(QStringLiteral("Documento")).toString();
    id.cno = r.value(QStringLiteral("Cno")).toString();
    id.razaoSocial = r.value(QStringLiteral("RazaoSocial")).toString();
    id.registroInpi = r.value(QStringLiteral("RegistroInpi")).toString();
    id.tipoDesenvolvedor = r.value(QStringLiteral("TipoDocumentoDesenvolvedor")).toString();
    id.documentoDesenvolvedor = r.value(QStringLiteral("DocumentoDesenvolvedor")).toString();
    QStringList faltam;
    if (id.documento.isEmpty())
        faltam << QStringLiteral("Documento");
    if (id.razaoSocial.trimmed().isEmpty())
        faltam << QStringLiteral("RazaoSocial");
    if (id.registroInpi.trimmed().isEmpty())
        faltam << QStringLiteral("RegistroInpi");
    if (id.documentoDesenvolvedor.isEmpty())
        faltam << QStringLiteral("DocumentoDesenvolvedor");
    if (!faltam.isEmpty())
        throw Erro(QStringLiteral("O cadastro da empresa está incompleto: falta %1")
                       .arg(faltam.join(QStringLiteral(", "))));
    return id;
}

} // namespace

ExportaAfd::Resultado ExportaAfd::gera(BancoDados &banco, const QDate &de, const QDate &ate,
                                       bool omitirSemCpf, const QDateTime &geracao)
{
    if (!de.isValid() || !ate.isValid() || de > ate)
        throw Erro(QStringLiteral("O período do arquivo é inválido"));
    const LeiauteAfd::Identificacao id = leEmpresa(banco);
    DiarioPonto diario(banco);
    const DiarioPonto::Verificacao verificacao = diario.verifica();
    if (!verificacao.integro())
        throw Erro(QStringLiteral("O diário de ponto não confere (%1); o arquivo não foi gerado")
                       .arg(verificacao.motivo));

    Resultado resultado;
    resultado.nomePadrao =
        QStringLiteral("AFD%1%2REP_P.txt").arg(id.registroInpi.trimmed(), id.documento);
    QStringList linhas{LeiauteAfd::cabecalho(id, de, ate, geracao)};
    const QList<EntradaDiario> entradas = diario.entradas(de, ate);
    for (const EntradaDiario &e : entradas) {
        if (!Documentos::cpfValido(e.cic)) {
            resultado.omissoes << Omissao{e.nsr, e.codigo, e.momento,
                                          e.cic.trimmed().isEmpty()
                                              ? QStringLiteral("funcionário sem CPF")
                                              : QStringLiteral("CPF inválido '%1'").arg(e.cic)};
            continue;
        }
        linhas << LeiauteAfd::marcacao(LeiauteAfd::camposMarcacao(e.nsr, e.momento, e.cic),
                                       e.hashAfd);
        ++resultado.marcacoes;
    }
    if (!resultado.omissoes.isEmpty() && !omitirSemCpf)
        return resultado;
    linhas << LeiauteAfd::trailer(resultado.marcacoes) << LeiauteAfd::assinaturaSeparada();
    for (const QString &linha : std::as_const(linhas))
        resultado.conteudo += linha.toLatin1() + "\r\n";
    return resultado;
}
