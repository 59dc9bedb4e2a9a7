#pragma once

#include "common/Erro.h"

#include <QSqlError>

// A failure reported by the database: the program's error, with the database's own code
// kept, so that the connection's dialect can tell a passing conflict with another station
// (busy, lock timeout, deadlock) from a real failure.
class ErroBanco : public Erro
{
public:
    ErroBanco(QString mensagem, QString codigoNativo)
        : Erro(std::move(mensagem)), m_codigoNativo(std::move(codigoNativo))
    {}

    // SQLite's result code as a number, PostgreSQL's SQLSTATE; empty when the driver gave none.
    const QString &codigoNativo() const noexcept { return m_codigoNativo; }
    // True only for a write whose commit was asked for and whose outcome is unknown.
    bool gravacaoIncerta() const noexcept { return false; }

private:
    QString m_codigoNativo;
};

// The engine's failure as the program's error: the database's own text, or a plain
// description when the driver gives none.
ErroBanco erroDeBanco(const QSqlError &erro);
