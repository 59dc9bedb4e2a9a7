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
    // Stores `agora` as the last moment seen when the moment stored by this run is a minute
    // or more away from it (or none is stored yet); otherwise it touches nothing. Each write
    // is the settings file's durable one. Raises Erro when the file cannot be written; the
    // next call then tries again.
    void grava(ArquivoConfiguracao &arquivo, const QDateTime &agora);
    // How far apart the stored moments are: the most a power cut (or a program killed) can
    // take from the next start's reference.
    static constexpr int kIntervaloGravacaoS = 60;

    // The enciphered text stored for a moment.
    static QString cifra(const QDateTime &momento);

private:
    QDateTime m_referencia;
    QDateTime m_gravado; // the wall-clock reading last stored by this run
};
