#include "data/Sessao.h"

#include "common/Erro.h"

Sessao &Sessao::padrao()
{
    static Sessao sessao;
    return sessao;
}

void Sessao::adicionaAlias(const QString &nome, const QString &pasta, const QString &driver)
{
    if (nome.trimmed().isEmpty())
        throw Erro(QStringLiteral("O nome do apelido está vazio"));
    if (driver.compare(QStringLiteral("PARADOX"), Qt::CaseInsensitive) != 0 &&
        driver.compare(QStringLiteral("STANDARD"), Qt::CaseInsensitive) != 0)
        throw Erro(QStringLiteral("Driver de banco de dados desconhecido: %1").arg(driver));
    m_aliases.insert(nome.toUpper(), pasta);
}

bool Sessao::temAlias(const QString &nome) const
{
    return m_aliases.contains(nome.toUpper());
}

QString Sessao::pastaDoAlias(const QString &nome) const
{
    const auto it = m_aliases.constFind(nome.toUpper());
    if (it == m_aliases.constEnd())
        throw Erro(QStringLiteral("Apelido desconhecido: %1").arg(nome));
    return *it;
}

void Sessao::indicaOcupado(bool ocupado) const
{
    if (m_cursorOcupado && m_ganchoCursor)
        m_ganchoCursor(ocupado);
}

void Sessao::adicionaSenha(const QString &senha)
{
    m_senhas.insert(senha);
}

void Sessao::limpa()
{
    *this = Sessao();
}
