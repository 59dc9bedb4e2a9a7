#pragma once

#include <QDateTime>
#include <optional>

class BancoDados;
class ErroBanco;

// The terminal's service as a legal register journals it (record type 6): available (07)
// when the terminal starts serving with its database ready, unavailable (08) when it stops
// serving, at its orderly close or when it loses its database. A database that is lost
// cannot take the 08 then: it is kept, with the moment the loss was found, and journaled
// once the database answers again, followed by a new 07.
//
// These records never stand in a punch's way: each is a write transaction of its own, taken
// after the work that found the database there or gone, and a failure to write one is kept
// for a later try and never raised. Outside a legal register nothing is journaled.
class DisponibilidadeServico
{
public:
    explicit DisponibilidadeServico(BancoDados &banco) : m_banco(banco) {}

    // Each reads the clock (Relogio) only when it has something to journal.

    // The terminal starts serving: 07, when `registroLegal`.
    void inicia(bool registroLegal);
    // A failure met while serving: when it is the database's loss (the connection broke,
    // the file cannot be reached or written, the disk failed) the service is unavailable
    // from now on.
    void falhou(const ErroBanco &erro);
    // The database answered: the 08 kept from its loss and a new 07, if due.
    void respondeu();
    // The terminal stops serving: 08 (after whatever is still due).
    void encerra();

private:
    // Journals the event in a transaction of its own; false, with nothing raised, when the
    // database cannot take it.
    bool grava(int evento, const QDateTime &momento);

    BancoDados &m_banco;
    bool m_ativo = false;
    bool m_disponivelPendente = false;            // the 07 is yet to be journaled
    std::optional<QDateTime> m_indisponivelDesde; // the 08 is yet to be journaled
};
