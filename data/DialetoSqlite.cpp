#include "data/DialetoSqlite.h"

#include "data/ErroBanco.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTime>

namespace {

QSqlQuery executa(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw erroDeBanco(q.lastError());
    return q;
}

} // namespace

QString DialetoSqlite::tipoDeclarado(const DefCampo &campo) const
{
    switch (campo.tipo) {
    case TipoCampo::Alfa:
        return QStringLiteral("VARCHAR(%1)").arg(campo.tamanho);
    case TipoCampo::Numero:
        return QStringLiteral("DOUBLE PRECISION");
    case TipoCampo::Moeda:
        return QStringLiteral("NUMERIC(15,2)");
    case TipoCampo::Data:
        return QStringLiteral("DATE");
    case TipoCampo::Hora:
        return QStringLiteral("TIME");
    case TipoCampo::AutoIncremento:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case TipoCampo::Grafico:
        return QStringLiteral("BLOB");
    }
    return {};
}

bool DialetoSqlite::tabelaExiste(const QSqlDatabase &db, const QString &tabela) const
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(tabela);
    if (!q.exec())
        throw erroDeBanco(q.lastError());
    return q.next();
}

QList<Dialeto::Coluna> DialetoSqlite::colunas(const QSqlDatabase &db, const QString &tabela) const
{
    // PRAGMA takes no bound values; the name comes from the program's own table definitions.
    QSqlQuery q = executa(db, QStringLiteral("PRAGMA table_info(%1)").arg(tabela));
    static const QRegularExpression alfa(QStringLiteral("^VARCHAR\\((\\d+)\\)$"));
    QList<Coluna> resultado;
    while (q.next()) {
        Coluna coluna;
        coluna.nome = q.value(1).toString();
        coluna.tipoDeclarado = q.value(2).toString();
        const QString tipo = coluna.tipoDeclarado.toUpper().remove(QLatin1Char(' '));
        const bool chavePrimaria = q.value(5).toInt() > 0;
        const auto match = alfa.match(tipo);
        if (match.hasMatch())
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Alfa, match.captured(1).toInt()};
        else if (tipo == QLatin1String("DOUBLEPRECISION"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Numero};
        else if (tipo == QLatin1String("NUMERIC(15,2)"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Moeda};
        else if (tipo == QLatin1String("DATE"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Data};
        else if (tipo == QLatin1String("TIME"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Hora};
        else if (tipo == QLatin1String("INTEGER") && chavePrimaria)
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::AutoIncremento};
        else if (tipo == QLatin1String("BLOB"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Grafico};
        resultado << coluna;
    }
    return resultado;
}

QStringList DialetoSqlite::primeirasColunasDosIndices(const QSqlDatabase &db,
                                                      const QString &tabela) const
{
    QStringList indices;
    QSqlQuery lista = executa(db, QStringLiteral("PRAGMA index_list(%1)").arg(tabela));
    while (lista.next())
        indices << lista.value(1).toString();
    QStringList primeiras;
    for (const QString &indice : indices) {
        QSqlQuery info = executa(db, QStringLiteral("PRAGMA index_info(\"%1\")").arg(indice));
        if (info.next())
            primeiras << info.value(2).toString().toLower();
    }
    return primeiras;
}

void DialetoSqlite::iniciaEscrita(const QSqlDatabase &db) const
{
    executa(db, QStringLiteral("BEGIN IMMEDIATE"));
}

QVariant DialetoSqlite::paraBanco(const QVariant &valor, TipoCampo tipo) const
{
    if (!valor.isValid() || valor.isNull())
        return valor;
    switch (tipo) {
    case TipoCampo::Data:
        if (valor.typeId() == QMetaType::QDate)
            return valor.toDate().toString(Qt::ISODate);
        if (valor.typeId() == QMetaType::QDateTime)
            return valor.toDateTime().date().toString(Qt::ISODate);
        break;
    case TipoCampo::Hora:
        if (valor.typeId() == QMetaType::QTime)
            return valor.toTime().toString(QStringLiteral("hh:mm:ss"));
        break;
    default:
        break;
    }
    return valor;
}

QVariant DialetoSqlite::chaveInserida(const QSqlDatabase &db, const QString &,
                                      const QString &) const
{
    QSqlQuery q = executa(db, QStringLiteral("SELECT last_insert_rowid()"));
    return q.next() ? q.value(0) : QVariant();
}
