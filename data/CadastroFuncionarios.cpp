#include "data/CadastroFuncionarios.h"

#include "data/BancoDados.h"
#include "data/Sql.h"

bool CadastroFuncionarios::grava(const QString &codigo, const Valores &valores)
{
    const Dialeto &dialeto = m_banco.dialeto();
    Sql::Valores colunas;
    for (const auto &[campo, valor] : valores)
        colunas.append({campo->nome, dialeto.paraColuna(valor, campo->tipo)});
    return Sql::gravaPorChave(m_banco.conexao(), Esquema::funcionar().nome,
                              QStringLiteral("Codigo"), codigo, colunas);
}
