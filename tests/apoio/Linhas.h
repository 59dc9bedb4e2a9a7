#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QtDebug>
#include <functional>

// The rows a query returns, each as the text of its columns, for a test to compare; a query
// that fails is reported as a warning and gives no rows. `texto` turns a value into its text
// (QVariant::toString by default), so that a suite can read both backends the same way.
using TextoDoValor = std::function<QString(const QVariant &)>;

inline QList<QStringList> linhasDe(const QSqlDatabase &banco, const QString &sql,
                                   const TextoDoValor &texto = {})
{
    QSqlQuery q(banco);
    if (!q.exec(sql))
        qWarning() << q.lastError().text();
    QList<QStringList> resultado;
    while (q.next()) {
        QStringList colunas;
        for (int i = 0; i < q.record().count(); ++i)
            colunas << (texto ? texto(q.value(i)) : q.value(i).toString());
        resultado << colunas;
    }
    return resultado;
}

// The same rows, each as its columns joined by "|".
inline QStringList linhasJuntas(const QSqlDatabase &banco, const QString &sql,
                                const TextoDoValor &texto = {})
{
    QStringList resultado;
    for (const QStringList &colunas : linhasDe(banco, sql, texto))
        resultado << colunas.join(QLatin1Char('|'));
    return resultado;
}
