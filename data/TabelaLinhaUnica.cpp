#include "data/TabelaLinhaUnica.h"

#include "data/BancoDados.h"

std::optional<QSqlRecord> TabelaLinhaUnica::le() const
{
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), m_def.nome))
        return std::nullopt;
    QSqlQuery q = Sql::executa(
        m_banco.conexao(),
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 LIMIT 1").arg(m_def.nome, m_def.chave));
    if (!q.next())
        return std::nullopt;
    const QSqlRecord linha = q.record();
    q.finish();
    return linha;
}

void TabelaLinhaUnica::grava(const Sql::Valores &valores)
{
    const std::optional<QSqlRecord> linha = le();
    if (linha)
        Sql::altera(m_banco.conexao(), m_def.nome, valores, m_def.chave, linha->value(m_def.chave));
    else
        Sql::insere(m_banco.conexao(), m_def.nome, valores);
}
