#include "data/DiasDePonto.h"

#include "data/BancoDados.h"
#include "data/Sql.h"

namespace DiasDePonto {

const QStringList &colunas()
{
    static const QStringList lista{QStringLiteral("Numero"),     QStringLiteral("Data"),
                                   QStringLiteral("Codigofunc"), QStringLiteral("Nomefunc"),
                                   QStringLiteral("Entrada1"),   QStringLiteral("Saida1"),
                                   QStringLiteral("Entrada2"),   QStringLiteral("Saida2"),
                                   QStringLiteral("Entrada3"),   QStringLiteral("Saida3")};
    return lista;
}

QList<QVariantList> lista(BancoDados &banco, const QDate &de, const QDate &ate)
{
    QStringList condicoes;
    QVariantList valores;
    if (de.isValid()) {
        condicoes << QStringLiteral("Data >= ?");
        valores << banco.dialeto().paraBanco(de, TipoCampo::Data);
    }
    if (ate.isValid()) {
        condicoes << QStringLiteral("Data <= ?");
        valores << banco.dialeto().paraBanco(ate, TipoCampo::Data);
    }
    QSqlQuery q =
        Sql::executa(banco.conexao(),
                     QStringLiteral("SELECT %1 FROM EPontos%2 ORDER BY Data, Codigofunc, Numero")
                         .arg(colunas().join(QStringLiteral(", ")),
                              condicoes.isEmpty() ? QString()
                                                  : QStringLiteral(" WHERE ") +
                                                        condicoes.join(QStringLiteral(" AND "))),
                     valores);
    QList<QVariantList> linhas;
    while (q.next()) {
        QVariantList linha;
        for (int i = 0; i < colunas().size(); ++i)
            linha << q.value(i);
        linhas << linha;
    }
    return linhas;
}

} // namespace DiasDePonto
