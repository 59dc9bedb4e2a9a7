#include "data/DialetoPostgres.h"

#include "data/ErroBanco.h"
#include "data/Sql.h"

#include <QDate>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTime>

#include <atomic>

namespace {

Q_LOGGING_CATEGORY(lcPostgres, "ponto.banco.servidor", QtWarningMsg)

} // namespace

void DialetoPostgres::preparaConexao(const QSqlDatabase &db) const
{
    QSqlQuery q(db);
    // A commit answers only once the server has its record on disk: a server, database or
    // user set to synchronous_commit=off would otherwise lose the last punches it reported
    // as recorded when it stops at once or loses power.
    for (const QString &sql :
         {QStringLiteral("SET lock_timeout = %1").arg(kEsperaTravaMs),
          QStringLiteral("SET idle_in_transaction_session_timeout = %1").arg(kTransacaoParadaMs),
          QStringLiteral("SET synchronous_commit = on")}) {
        if (!q.exec(sql))
            throw erroDeBanco(q.lastError());
    }
    // A server that does not sync its disk at all loses committed punches at a power cut,
    // and a session cannot change that. It is the server's administrator's to set; the
    // station goes on working and says so in its log.
    static std::atomic<bool> avisado = false;
    if (!avisado &&
        q.exec(QStringLiteral("SELECT current_setting('fsync'), "
                              "current_setting('full_page_writes')")) &&
        q.next() &&
        (q.value(0).toString() != QLatin1String("on") ||
         q.value(1).toString() != QLatin1String("on")) &&
        !avisado.exchange(true))
        qCWarning(lcPostgres) << "the database server runs with fsync =" << q.value(0).toString()
                              << "and full_page_writes =" << q.value(1).toString()
                              << "- punches it confirms can be lost at a power cut";
}

QString DialetoPostgres::tipoDeclarado(const DefCampo &campo) const
{
    switch (campo.tipo) {
    case TipoCampo::Alfa:
        return QStringLiteral("VARCHAR(%1) COLLATE \"C\"").arg(campo.tamanho);
    case TipoCampo::Numero:
        return QStringLiteral("DOUBLE PRECISION");
    case TipoCampo::Moeda:
        return QStringLiteral("NUMERIC(15,2)");
    case TipoCampo::Data:
        return QStringLiteral("DATE");
    case TipoCampo::Hora:
        return QStringLiteral("TIME");
    case TipoCampo::AutoIncremento:
        return QStringLiteral("SERIAL PRIMARY KEY");
    case TipoCampo::Grafico:
        return QStringLiteral("BYTEA");
    }
    return {};
}

bool DialetoPostgres::tabelaExiste(const QSqlDatabase &db, const QString &tabela) const
{
    QSqlQuery q =
        Sql::executa(db,
                     QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                    "c.relnamespace WHERE n.nspname = current_schema() AND "
                                    "c.relname = lower(?) AND c.relkind IN ('r', 'p')"),
                     {tabela});
    return q.next();
}

QList<Dialeto::Coluna> DialetoPostgres::colunas(const QSqlDatabase &db, const QString &tabela) const
{
    QSqlQuery q = Sql::executa(
        db,
        QStringLiteral("SELECT column_name, data_type, character_maximum_length, "
                       "numeric_precision, numeric_scale, "
                       "(is_identity = 'YES' OR column_default LIKE 'nextval(%') "
                       "FROM information_schema.columns WHERE table_schema = current_schema() "
                       "AND table_name = lower(?) ORDER BY ordinal_position"),
        {tabela});
    QList<Coluna> resultado;
    while (q.next()) {
        Coluna coluna;
        coluna.nome = q.value(0).toString();
        const QString tipo = q.value(1).toString();
        const int tamanho = q.value(2).toInt();
        const bool autoNumerada = q.value(5).toBool();
        coluna.tipoDeclarado = tamanho > 0 ? QStringLiteral("%1(%2)").arg(tipo).arg(tamanho) : tipo;
        if (tipo == QLatin1String("character varying") && tamanho > 0)
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Alfa, tamanho};
        else if (tipo == QLatin1String("double precision"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Numero};
        else if (tipo == QLatin1String("numeric") && q.value(3).toInt() == 15 &&
                 q.value(4).toInt() == 2)
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Moeda};
        else if (tipo == QLatin1String("date"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Data};
        else if (tipo == QLatin1String("time without time zone"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Hora};
        else if ((tipo == QLatin1String("integer") || tipo == QLatin1String("bigint")) &&
                 autoNumerada)
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::AutoIncremento};
        else if (tipo == QLatin1String("bytea"))
            coluna.tipo = DefCampo{coluna.nome, TipoCampo::Grafico};
        resultado << coluna;
    }
    return resultado;
}

QStringList DialetoPostgres::primeirasColunasDosIndices(const QSqlDatabase &db,
                                                        const QString &tabela) const
{
    QSqlQuery q = Sql::executa(
        db,
        QStringLiteral("SELECT a.attname FROM pg_index i "
                       "JOIN pg_class t ON t.oid = i.indrelid "
                       "JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = i.indkey[0] "
                       "WHERE n.nspname = current_schema() AND t.relname = lower(?)"),
        {tabela});
    QStringList primeiras;
    while (q.next())
        primeiras << q.value(0).toString().toLower();
    return primeiras;
}

QVariant DialetoPostgres::iniciaEscrita(const QSqlDatabase &db) const
{
    // Read committed: every statement after the lock sees what the previous holder
    // committed, so the greatest Numero read under the lock is the true one. The statement
    // that takes the lock also gives the transaction's id, at no extra round trip: if the
    // connection breaks while the commit is under way, a new connection asks the server
    // what became of the transaction.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED")))
        throw erroDeBanco(q.lastError());
    if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1), txid_current()")
                    .arg(kTravaEscrita)) ||
        !q.next()) {
        const ErroBanco erro = erroDeBanco(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
        throw erro;
    }
    return q.value(1);
}

std::optional<bool> DialetoPostgres::transacaoConfirmada(const QSqlDatabase &db,
                                                         const QVariant &id) const
{
    if (!id.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT txid_status(CAST(? AS BIGINT))")))
        return std::nullopt;
    q.addBindValue(id.toLongLong());
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QString situacao = q.value(0).toString();
    if (situacao == QStringLiteral("committed"))
        return true;
    if (situacao == QStringLiteral("aborted"))
        return false;
    return std::nullopt; // "in progress", or too old for the server to remember
}

QVariant DialetoPostgres::paraBanco(const QVariant &valor, TipoCampo tipo) const
{
    if (!valor.isValid() || valor.isNull())
        return valor;
    if (tipo == TipoCampo::Data && valor.typeId() == QMetaType::QDateTime)
        return valor.toDateTime().date();
    return valor;
}

QVariant DialetoPostgres::doBanco(const QVariant &valor, TipoCampo tipo) const
{
    // The driver reads NUMERIC as text when asked for full precision; an amount is a number.
    if (tipo == TipoCampo::Moeda && valor.typeId() == QMetaType::QString && !valor.isNull()) {
        bool ok = false;
        const double numero = valor.toString().toDouble(&ok);
        return ok ? QVariant(numero) : valor;
    }
    return valor;
}

void DialetoPostgres::acertaAutoNumeracao(const QSqlDatabase &db, const QString &tabela,
                                          const QString &campoChave) const
{
    // Table and column come from the program's own definitions, never from a user.
    Sql::executa(db,
                 QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                "COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                     .arg(tabela, campoChave),
                 {tabela.toLower(), campoChave.toLower()});
}

QVariant DialetoPostgres::chaveInserida(const QSqlDatabase &db, const QString &,
                                        const QString &) const
{
    // The key is the table's one serial column, so the session's last sequence value is the
    // key of the row just inserted; a statement without values needs no prepare round trip.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT lastval()")))
        throw erroDeBanco(q.lastError());
    return q.next() ? q.value(0) : QVariant();
}

bool DialetoPostgres::falhaPassageira(const QString &codigoNativo) const
{
    // serialization_failure, deadlock_detected, lock_not_available (lock_timeout). A unique
    // violation is not one of them: every writer of this program takes the write lock before
    // it reads the greatest number, so the violation means a row that is there to stay
    // (written by another program, or a rule added to the table). Running the write again
    // would only meet it again and at last blame another station; it is reported as it is.
    return codigoNativo == QLatin1String("40001") || codigoNativo == QLatin1String("40P01") ||
           codigoNativo == QLatin1String("55P03");
}

Dialeto::TipoFalha DialetoPostgres::tipoDeFalha(const QString &codigoNativo) const
{
    const QString classe = codigoNativo.left(2);
    if (codigoNativo == QLatin1String("53100"))
        return TipoFalha::DiscoCheio;
    if (codigoNativo == QLatin1String("58030"))
        return TipoFalha::Disco;
    if (codigoNativo == QLatin1String("XX001") || codigoNativo == QLatin1String("XX002"))
        return TipoFalha::Dados;
    if (codigoNativo == QLatin1String("25006") || codigoNativo == QLatin1String("42501"))
        return TipoFalha::SemGravacao;
    // connection_exception, admin_shutdown, crash_shutdown, cannot_connect_now
    if (classe == QLatin1String("08") || codigoNativo == QLatin1String("57P01") ||
        codigoNativo == QLatin1String("57P02") || codigoNativo == QLatin1String("57P03"))
        return TipoFalha::Conexao;
    // integrity_constraint_violation, string_data_right_truncation, numeric_value_out_of_range
    if (classe == QLatin1String("23") || codigoNativo == QLatin1String("22001") ||
        codigoNativo == QLatin1String("22003"))
        return TipoFalha::Recusa;
    return TipoFalha::Outra;
}
