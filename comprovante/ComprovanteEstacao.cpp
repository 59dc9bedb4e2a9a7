#include "comprovante/ComprovanteEstacao.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "comprovante/ComprovantesPonto.h"
#include "comprovante/EmissaoComprovante.h"
#include "data/BancoDados.h"
#include "data/RegistroLegal.h"

#include <QLoggingCategory>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcComprovante, "ponto.comprovante", QtWarningMsg)

// A receipt another station has just journaled is that station's to make: it is passed over
// for this long, so that two stations do not sign the same receipt.
constexpr qint64 kPrazoDaOutraEstacaoS = 60;
// How long the end of the program waits for a print in progress.
constexpr int kEsperaImpressaoMs = 5000;

} // namespace

ComprovanteEstacao::ComprovanteEstacao(BancoDados &banco, QString impressora)
    : m_banco(banco), m_impressora(std::move(impressora)), m_desde(1)
{}

ComprovanteEstacao::~ComprovanteEstacao()
{
    for (std::unique_ptr<QThread> &t : m_impressoes) {
        // A print that hangs past the wait is left to end with the process rather than
        // destroyed while it runs.
        if (!t->wait(kEsperaImpressaoMs))
            (void)t.release();
    }
}

QString ComprovanteEstacao::impressoraDaEstacao(const ArquivoConfiguracao &arquivo)
{
    return arquivo.leTexto(ArquivoConfiguracao::secaoDaEstacao(), kChaveImpressora, QString())
        .trimmed();
}

void ComprovanteEstacao::aposMarcacao(const EntradaDiario &entrada, const QDateTime &agora)
{
    try {
        if (!ComprovantesPonto::devido(entrada))
            return;
        const std::optional<LeiauteAfd::Identificacao> empresa = RegistroLegal::le(m_banco);
        if (!empresa || !RegistroLegal::faltam(*empresa).isEmpty())
            return;
        // The printed copy needs no signature: it goes out even while the certificate is
        // missing.
        if (!m_impressora.isEmpty())
            imprimeAoFundo(ComprovantesPonto::conteudo(m_banco, entrada, *empresa));
        const EmissaoComprovante::Resultado r =
            EmissaoComprovante::emite(m_banco, {entrada}, agora);
        if (!r.pendentes.isEmpty()) {
            qCInfo(lcComprovante) << "receipt" << entrada.nsr << "left pending:" << r.motivo;
            return;
        }
        emitePendentes(agora, entrada.nsr);
    } catch (const std::exception &e) {
        qCWarning(lcComprovante) << "receipt" << entrada.nsr << "left pending:" << e.what();
    }
}

void ComprovanteEstacao::emitePendentes(const QDateTime &agora)
{
    try {
        emitePendentes(agora, 0);
    } catch (const std::exception &e) {
        qCWarning(lcComprovante) << "pending receipts not made:" << e.what();
    }
}

void ComprovanteEstacao::emitePendentes(const QDateTime &agora, qint64 vistoAte)
{
    // An installation that is no legal register owes no receipts, and is not searched.
    if (!RegistroLegal::ativo(m_banco))
        return;
    if (m_inicio == 0)
        m_inicio = DiarioPonto(m_banco).primeiraEmpresa();
    m_desde = std::max({m_desde, m_inicio, qint64(1)});
    const QList<EntradaDiario> lista = ComprovantesPonto::pendentes(m_banco, m_desde, kLote);
    QList<EntradaDiario> fazer;
    QList<qint64> deixadas;
    const QString computador = ArquivoConfiguracao::nomeComputador();
    for (const EntradaDiario &e : lista) {
        const qint64 idade = e.momento.secsTo(agora);
        if (e.computador != computador && idade >= 0 && idade < kPrazoDaOutraEstacaoS)
            deixadas << e.nsr;
        else
            fazer << e;
    }
    const EmissaoComprovante::Resultado r = EmissaoComprovante::emite(m_banco, fazer, agora);
    if (!r.pendentes.isEmpty())
        qCInfo(lcComprovante) << r.pendentes.size() << "receipt(s) left pending:" << r.motivo;
    deixadas << r.pendentes;
    if (!deixadas.isEmpty()) {
        m_desde = *std::min_element(deixadas.cbegin(), deixadas.cend());
    } else if (!lista.isEmpty() && lista.size() < kLote) {
        // Every receipt this search saw is made, and it saw every punch up to `vistoAte`
        // (committed before it began).
        m_desde = std::max({m_desde, lista.last().nsr + 1, vistoAte + 1});
    } else if (!lista.isEmpty()) {
        m_desde = std::max(m_desde, lista.last().nsr + 1);
    } else {
        m_desde = std::max(m_desde, vistoAte + 1);
    }
}

void ComprovanteEstacao::imprime(const ConteudoComprovante &conteudo, const QString &impressora)
{
    if (QPrinterInfo::printerInfo(impressora).isNull())
        throw Erro(QStringLiteral("A impressora de comprovantes %1 não existe neste computador")
                       .arg(impressora));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(impressora);
    printer.setDocName(PaginaComprovante::kTitulo);
    printer.setFullPage(false);
    PaginaComprovante::imprime(conteudo, printer);
}

void ComprovanteEstacao::imprimeAoFundo(const ConteudoComprovante &conteudo)
{
    // A printer that answers slowly, or not at all, must not hold the window: the print runs
    // on a thread of its own (a painter may draw on a printer outside the GUI thread).
    std::erase_if(m_impressoes, [](const std::unique_ptr<QThread> &t) { return t->isFinished(); });
    std::unique_ptr<QThread> t(QThread::create([conteudo, impressora = m_impressora] {
        try {
            imprime(conteudo, impressora);
        } catch (const std::exception &e) {
            qCWarning(lcComprovante) << "receipt" << conteudo.nsr << "not printed:" << e.what();
        }
    }));
    t->start();
    m_impressoes.push_back(std::move(t));
}

void ComprovanteEstacao::aguardaImpressoes()
{
    for (const std::unique_ptr<QThread> &t : m_impressoes)
        t->wait();
    m_impressoes.clear();
}
