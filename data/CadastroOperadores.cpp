#include "data/CadastroOperadores.h"

#include "data/BancoDados.h"
#include "data/Esquema.h"
#include "data/Sql.h"

bool CadastroOperadores::grava(const QString &usuario, const QString &senhaCifrada,
                               const QString &grupo, const QString &controle)
{
    return Sql::gravaPorChave(m_banco.conexao(), Esquema::usuarios().nome,
                              QStringLiteral("Usuario"), usuario,
                              {{QStringLiteral("Senha"), senhaCifrada},
                               {QStringLiteral("Grupo"), grupo},
                               {QStringLiteral("Controle"), controle}});
}
