#include "tools/ExportaAfd.h"

#include "common/Documentos.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/RegistroLegal.h"
#include "regras/LeiauteAfd.h"

ExportaAfd::Resultado ExportaAfd::gera(BancoDados &banco, const QDate &de, const QDate &ate,
                                       const QDateTime &geracao)
{
    if (!de.isValid() || !ate.isValid() || de > ate)
        throw Erro(QStringLiteral("O período do arquivo é inválido"));
    const LeiauteAfd::Identificacao id = RegistroLegal::exige(banco);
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
    // A punch left out would leave a gap in the numbers, which reads as a deleted record: the
    // file is refused instead, naming the punches.
    if (!resultado.omissoes.isEmpty())
        return resultado;
    linhas << LeiauteAfd::trailer(resultado.marcacoes) << LeiauteAfd::assinaturaSeparada();
    for (const QString &linha : std::as_const(linhas))
        resultado.conteudo += linha.toLatin1() + "\r\n";
    return resultado;
}
