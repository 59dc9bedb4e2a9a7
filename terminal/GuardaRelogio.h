#pragma once

#include <QDateTime>

class ArquivoConfiguracao;

// The guard against a clock set back: the last moment the terminal saw is kept enciphered
// in the station settings file, and a clock found behind the moment loaded at start-up
// stops the program. Moments are compared as wall-clock readings, to the second stored.
class GuardaRelogio
{
public:
    static constexpr quint16 kChave = 9731;
    static inline const QString kSecao = QStringLiteral("CronimarVodido");
    static inline const QString kControle = QStringLiteral("Controle");

    // Loads the reference from the settings file once; a missing key makes `agora` (cut to
    // the second) the reference. Raises Erro when the stored value is not valid cipher text
    // or does not read as a date and time.
    void carrega(const ArquivoConfiguracao &arquivo, const QDateTime &agora);

    const QDateTime &referencia() const { return m_referencia; }
    // True when `agora` is not behind the reference.
    bool aceita(const QDateTime &agora) const;
    // Stores `agora` as the last moment seen, without a disk sync (a power cut may lose the
    // last few seconds of it). Raises Erro when the file cannot be written.
    void grava(ArquivoConfiguracao &arquivo, const QDateTime &agora) const;

    // The enciphered text stored for a moment.
    static QString cifra(const QDateTime &momento);

private:
    QDateTime m_referencia;
};
