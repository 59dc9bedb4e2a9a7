#include "terminal/GuardaRelogio.h"

#include "common/FormatoRegional.h"
#include "common/Funcoes.h"
#include "config/ArquivoConfiguracao.h"

#include <QTimeZone>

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

void GuardaRelogio::grava(ArquivoConfiguracao &arquivo, const QDateTime &agora) const
{
    // Light: the stored text changes once a second, and a tick that finds it stored already
    // touches nothing; a changed text replaces the file atomically but syncs nothing, since a
    // moment lost at a power cut only makes the next start's reference a few seconds older.
    // A disk sync at every tick would wear the flash disk of a small station.
    arquivo.gravaTexto(kSecao, kControle, cifra(agora), ArquivoConfiguracao::Gravacao::Ligeira);
}
