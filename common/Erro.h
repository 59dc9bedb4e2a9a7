#pragma once

#include <QString>
#include <exception>

// The program's one error type: a failure that carries the message text shown to the user.
// Routines raise it; each event handler catches it at its boundary and hands it to the
// general error report, so no exception ever crosses Qt's event dispatch.
class Erro : public std::exception
{
public:
    explicit Erro(QString mensagem) : m_mensagem(std::move(mensagem)), m_utf8(m_mensagem.toUtf8())
    {}

    const QString &mensagem() const noexcept { return m_mensagem; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensagem;
    QByteArray m_utf8;
};
