#include "data/Sql.h"

#include "data/ErroBanco.h"

namespace Sql {

namespace {

QStringList colunasDe(const Valores &valores)
{
    QStringList colunas;
    for (const auto &[coluna, valor] : valores)
        colunas << coluna;
    return colunas;
}

QVariantList valoresDe(const Valores &valores)
{
    QVariantList lista;
    for (const auto &[coluna, valor] : valores)
        lista << valor;
    return lista;
}

} // namespace

QSqlQuery executa(const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q = prepara(db, sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw erroDeBanco(q.lastError());
    return q;
}

QSqlQuery executaSemPreparar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw erroDeBanco(q.lastError());
    return q;
}

QSqlQuery prepara(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw erroDeBanco(q.lastError());
    return q;
}

QString textoInsercao(const QString &tabela, const QStringList &colunas)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(tabela, colunas.join(QStringLiteral(", ")),
             QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

QString textoAlteracao(const QString &tabela, const QStringList &colunas, const QString &condicao)
{
    QStringList atribuicoes;
    for (const QString &coluna : colunas)
        atribuicoes << coluna + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(tabela, atribuicoes.join(QStringLiteral(", ")), condicao);
}

void insere(const QSqlDatabase &db, const QString &tabela, const Valores &valores)
{
    executa(db, textoInsercao(tabela, colunasDe(valores)), valoresDe(valores));
}

void altera(const QSqlDatabase &db, const QString &tabela, const Valores &valores,
            const QString &chave, const QVariant &valorChave)
{
    if (valores.isEmpty())
        return;
    executa(db, textoAlteracao(tabela, colunasDe(valores), chave + QStringLiteral(" = ?")),
            valoresDe(valores) << valorChave);
}

bool existe(const QSqlDatabase &db, const QString &tabela, const QString &chave,
            const QVariant &valorChave)
{
    QSqlQuery q = executa(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(tabela, chave),
                          {valorChave});
    const bool achou = q.next();
    q.finish();
    return achou;
}

bool gravaPorChave(const QSqlDatabase &db, const QString &tabela, const QString &chave,
                   const QVariant &valorChave, const Valores &valores)
{
    if (existe(db, tabela, chave, valorChave)) {
        altera(db, tabela, valores, chave, valorChave);
        return true;
    }
    insere(db, tabela, Valores{{chave, valorChave}} + valores);
    return false;
}

} // namespace Sql
