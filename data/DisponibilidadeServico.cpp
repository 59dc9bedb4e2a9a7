#include "data/DisponibilidadeServico.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "common/Relogio.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/SeloDiario.h"
#include "regras/LeiauteAfd.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcServico, "ponto.servico")
} // namespace

void DisponibilidadeServico::inicia(bool registroLegal)
{
    m_ativo = registroLegal;
    m_indisponivelDesde.reset();
    m_disponivelPendente =
        registroLegal && !grava(int(LeiauteAfd::Evento::ServicoDisponivel), Relogio::agora());
}

void DisponibilidadeServico::falhou(const ErroBanco &erro)
{
    if (!m_ativo || m_indisponivelDesde)
        return;
    // The database is lost to the terminal when it cannot be reached or written at all; a
    // station holding it a while (busy) or a write it refuses for its data is no such loss.
    bool perdido = m_banco.conexaoPerdida();
    if (!perdido && m_banco.conectado()) {
        const Dialeto &dialeto = m_banco.dialeto();
        const Dialeto::TipoFalha tipo = dialeto.tipoDeFalha(erro.codigoNativo());
        perdido = !dialeto.falhaPassageira(erro.codigoNativo()) &&
                  tipo != Dialeto::TipoFalha::Recusa && tipo != Dialeto::TipoFalha::Outra;
    }
    if (perdido)
        m_indisponivelDesde = Relogio::agora();
}

void DisponibilidadeServico::respondeu()
{
    if (!m_ativo || (!m_indisponivelDesde && !m_disponivelPendente))
        return;
    const QDateTime momento = Relogio::agora();
    if (m_indisponivelDesde) {
        if (!grava(int(LeiauteAfd::Evento::ServicoIndisponivel), *m_indisponivelDesde))
            return;
        m_indisponivelDesde.reset();
        m_disponivelPendente = true;
    }
    if (m_disponivelPendente)
        m_disponivelPendente = !grava(int(LeiauteAfd::Evento::ServicoDisponivel), momento);
}

void DisponibilidadeServico::encerra()
{
    if (!m_ativo)
        return;
    const QDateTime momento = Relogio::agora();
    // A database lost until the end takes the 08 of the moment it was lost, if it takes any.
    if (m_indisponivelDesde) {
        grava(int(LeiauteAfd::Evento::ServicoIndisponivel), *m_indisponivelDesde);
    } else {
        if (m_disponivelPendente)
            grava(int(LeiauteAfd::Evento::ServicoDisponivel), momento);
        grava(int(LeiauteAfd::Evento::ServicoIndisponivel), momento);
    }
    m_ativo = false;
}

bool DisponibilidadeServico::grava(int evento, const QDateTime &momento)
{
    try {
        const QString registro = LeiauteAfd::evento(0, momento, LeiauteAfd::Evento(evento));
        EntradaDiario entrada;
        m_banco.executaEscrita([&] {
            entrada = DiarioPonto(m_banco).acrescentaRegistro(
                u'6', momento, LeiauteAfd::dadosDoRegistro(registro), {},
                ArquivoConfiguracao::nomeComputador());
        });
        // The event is journaled; its seal may fail alone, and the next one covers it.
        try {
            SeloDiario(m_banco).sela(entrada.nsr, entrada.hash,
                                     ArquivoConfiguracao::nomeComputador());
        } catch (const Erro &e) {
            qCWarning(lcServico) << "journal entry" << entrada.nsr << "not sealed:" << e.mensagem();
        }
        return true;
    } catch (const Erro &e) {
        qCWarning(lcServico) << "service event" << evento << "not journaled yet:" << e.mensagem();
    } catch (const std::exception &e) {
        qCWarning(lcServico) << "service event" << evento << "not journaled yet:" << e.what();
    }
    return false;
}
