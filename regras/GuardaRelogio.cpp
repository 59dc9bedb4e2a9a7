#include "regras/GuardaRelogio.h"

#include "common/ArquivoConfiguracao.h"
#include "common/FormatoRegional.h"
#include "common/Funcoes.h"

#include <QTimeZone>

#include <cstdlib>

namespace {

// The wall-clock reading of a moment, free of time-zone rules, so that a clock put back an
// hour at the end of daylight-saving time counts as behind.
QDateTime leitura(const QDateTime &momento)
{
    return QDateTime(momento.date(), momento.time(), QTimeZone::utc());
}

} // namespace

QString GuardaRelogio::cifra(const QDateTime &momento)
{
    return Criptografa(FormatoRegional::dataHoraParaTexto(momento), kChave);
}

void GuardaRelogio::carrega(const ArquivoConfiguracao &arquivo, const QDateTime &agora)
{
    const QString guardado = arquivo.leTexto(kSecao, kControle, cifra(agora));
    m_referencia = FormatoRegional::textoParaDataHora(Decriptografa(guardado, kChave));
}

bool GuardaRelogio::aceita(const QDateTime &agora) const
{
    return leitura(agora) >= leitura(m_referencia);
}

void GuardaRelogio::grava(ArquivoConfiguracao &arquivo, const QDateTime &agora)
{
    // The reference is loaded once at start-up and the running program compares with it, so
    // the stored moment only serves the next start. Stored once a minute, it costs a couple
    // of disk syncs a minute instead of several a second (which wear the flash disk of a small
    // station), and a power cut can only make the next start's reference up to a minute
    // older. A clock moved back while running is followed as well, a minute at a time.
    const QDateTime lida = leitura(agora.addMSecs(-agora.time().msec()));
    if (m_gravado.isValid() && std::abs(m_gravado.secsTo(lida)) < kIntervaloGravacaoS)
        return;
    arquivo.gravaTexto(kSecao, kControle, cifra(agora));
    m_gravado = lida;
}
