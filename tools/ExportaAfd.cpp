#include "tools/ExportaAfd.h"

#include "common/Documentos.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/RegistroLegal.h"
#include "regras/LeiauteAfd.h"

namespace {

// The employer fields of a journaled employer record (type 2): what follows its recording
// moment and the person responsible.
QString empregadorDoRegistro(const DiarioPonto &diario, qint64 nsr)
{
    const QList<EntradaDiario> e = diario.entradasEntre(nsr, nsr);
    constexpr int kMomentoEResponsavel = 24 + 14;
    return e.isEmpty() ? QString() : e.first().dados.mid(kMomentoEResponsavel);
}

} // namespace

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
    resultado.inicio = de;
    resultado.fim = ate;
    QList<EntradaDiario> entradas;
    if (const auto faixa = diario.faixaDoPeriodo(de, ate)) {
        // The header names the employer as it is now. When the employer in force as the
        // period began was another (a change journaled since), the file starts at that
        // employer's record instead, so that the period's punches carry the employer they
        // were made for and the numbers still run without a gap. An employer that never
        // changed needs no such start: the header says it all, and the file stays the period.
        qint64 primeiro = faixa->first;
        const qint64 emVigor = diario.ultimaEmpresaAte(faixa->first);
        const qint64 atual = diario.ultimaEmpresaAte(DiarioPonto::kUltimoNsr);
        if (emVigor > 0 && emVigor != atual &&
            empregadorDoRegistro(diario, emVigor) != empregadorDoRegistro(diario, atual))
            primeiro = emVigor;
        entradas = diario.entradasEntre(primeiro, faixa->second);
    }
    QStringList registros;
    for (const EntradaDiario &e : std::as_const(entradas)) {
        resultado.inicio = std::min(resultado.inicio, e.momento.date());
        resultado.fim = std::max(resultado.fim, e.momento.date());
        if (!e.marcacao()) {
            registros << LeiauteAfd::registro(e.nsr, e.tipo, e.dados);
            LeiauteAfd::Contagens &c = resultado.contagens;
            ++(e.tipo == u'2'   ? c.empresa
               : e.tipo == u'4' ? c.ajustesRelogio
               : e.tipo == u'5' ? c.funcionarios
                                : c.eventos);
            continue;
        }
        if (!Documentos::cpfValido(e.cic)) {
            resultado.omissoes << Omissao{e.nsr, e.codigo, e.momento,
                                          e.cic.trimmed().isEmpty()
                                              ? QStringLiteral("funcionário sem CPF")
                                              : QStringLiteral("CPF inválido '%1'").arg(e.cic)};
            continue;
        }
        registros << LeiauteAfd::marcacao(LeiauteAfd::camposMarcacao(e.nsr, e.momento, e.cic),
                                          e.hashAfd);
        ++resultado.marcacoes;
    }
    resultado.contagens.marcacoes = resultado.marcacoes;
    // A punch left out would leave a gap in the numbers, which reads as a deleted record: the
    // file is refused instead, naming the punches.
    if (!resultado.omissoes.isEmpty())
        return resultado;
    QStringList linhas{LeiauteAfd::cabecalho(id, resultado.inicio, resultado.fim, geracao)};
    linhas << registros << LeiauteAfd::trailer(resultado.contagens)
           << LeiauteAfd::assinaturaSeparada();
    for (const QString &linha : std::as_const(linhas))
        resultado.conteudo += linha.toLatin1() + "\r\n";
    return resultado;
}
