#pragma once

#include "common/Erro.h"

#include <QSqlError>

// A failure reported by the database: the program's error, with the database's own code
// kept, so that the connection's dialect can tell a passing conflict with another station
// (busy, lock timeout, deadlock) from a real failure.
//
// The engine's failure starts with the engine's own text (erroDeBanco). Before it reaches a
// person, the database object puts it into words a person at the terminal can act on, with
// the engine's text kept at the end in parentheses for the staff (explicado() is then true).
class ErroBanco : public Erro
{
public:
    ErroBanco(QString mensagem, QString codigoNativo)
        : Erro(std::move(mensagem)), m_codigoNativo(std::move(codigoNativo))
    {}

    // A failure already in a person's words; `incerta` when a write's commit was asked for
    // and what became of it could not be found out.
    static ErroBanco explicado(QString mensagem, QString codigoNativo, bool incerta = false)
    {
        ErroBanco erro(std::move(mensagem), std::move(codigoNativo));
        erro.m_explicado = true;
        erro.m_gravacaoIncerta = incerta;
        return erro;
    }

    // SQLite's result code as a number, PostgreSQL's SQLSTATE; empty when the driver gave none.
    const QString &codigoNativo() const noexcept { return m_codigoNativo; }
    // True only when a write's commit was asked for and its outcome could not be found out:
    // what it wrote may or may not be in the database. False: nothing of it was written.
    bool gravacaoIncerta() const noexcept { return m_gravacaoIncerta; }
    // Whether the message is already in a person's words (see above).
    bool explicado() const noexcept { return m_explicado; }

private:
    QString m_codigoNativo;
    bool m_gravacaoIncerta = false;
    bool m_explicado = false;
};

// The engine's failure as the program's error: the database's own text, or a plain
// description when the driver gives none.
ErroBanco erroDeBanco(const QSqlError &erro);
