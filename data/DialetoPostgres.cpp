#include "data/DialetoPostgres.h"

#include "data/ErroBanco.h"
#include "data/Sql.h"

#include <QDate>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTime>

#include <atomic>

#include <libpq-fe.h>

namespace {

Q_LOGGING_CATEGORY(lcPostgres, "ponto.banco.servidor", QtWarningMsg)

PGconn *libpq(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type by its typedef or by its struct, depending on the version.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        throw ErroBanco(QStringLiteral("A conexão não é de um servidor PostgreSQL"), QString());
    PGconn *pg = *static_cast<PGconn *const *>(handle.constData());
    if (!pg)
        throw ErroBanco(QStringLiteral("A conexão com o servidor não está aberta"), QString());
    return pg;
}

// A failed result as the Qt driver reports it: the server's text and its SQLSTATE, or the
// connection's text and no code when the failure is the client's (a broken connection).
ErroBanco erroDoResultado(PGconn *pg, const PGresult *r)
{
    // The server's text as the driver shows a top-level statement's: the message, its detail
    // and hint, without the context lines that name the function's inner statement.
    QString texto;
    if (const char *primaria = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr) {
        texto = QString::fromUtf8(primaria);
        if (const char *detalhe = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
            texto += QStringLiteral("\nDETAIL:  ") + QString::fromUtf8(detalhe);
        if (const char *dica = PQresultErrorField(r, PG_DIAG_MESSAGE_HINT))
            texto += QStringLiteral("\nHINT:  ") + QString::fromUtf8(dica);
    }
    if (texto.trimmed().isEmpty())
        texto = QString::fromUtf8(PQerrorMessage(pg));
    const char *codigo = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return erroDeBanco(QSqlError(QString(), texto, QSqlError::StatementError,
                                 codigo ? QString::fromLatin1(codigo) : QString()));
}

// The Qt driver may still hold the rest of a forward-only result on the connection; one
// statement through the driver lets it drop that as it always does, before libpq sends.
void esvaziaConexao(const QSqlDatabase &db, PGconn *pg)
{
    if (PQtransactionStatus(pg) == PQTRANS_ACTIVE) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT 1"));
    }
}

} // namespace

QVariant DialetoPostgres::iniciaEscritaSemTrava(const QSqlDatabase &db) const
{
    PGconn *pg = libpq(db);
    esvaziaConexao(db, pg);
    PGresult *r = PQexec(pg, "BEGIN ISOLATION LEVEL READ COMMITTED; SELECT txid_current()");
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
        const ErroBanco erro = erroDoResultado(pg, r);
        PQclear(r);
        if (PQtransactionStatus(pg) != PQTRANS_IDLE)
            PQclear(PQexec(pg, "ROLLBACK"));
        throw erro;
    }
    const qint64 id = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
    PQclear(r);
    return id;
}

QString DialetoPostgres::comLiterais(const QSqlDatabase &db, const QString &sql,
                                     const QStringList &valores)
{
    PGconn *pg = libpq(db);
    QString texto;
    qsizetype proximo = 0;
    for (const QChar c : sql) {
        if (c != u'?') {
            texto += c;
            continue;
        }
        if (proximo >= valores.size())
            throw Erro(QStringLiteral("Faltam valores para a instrução: %1").arg(sql));
        const QString &valor = valores.at(proximo++);
        if (valor.isNull()) {
            texto += QStringLiteral("NULL");
            continue;
        }
        const QByteArray utf8 = valor.toUtf8();
        char *literal = PQescapeLiteral(pg, utf8.constData(), size_t(utf8.size()));
        if (!literal)
            throw ErroBanco(QString::fromUtf8(PQerrorMessage(pg)).trimmed(), QString());
        texto += QString::fromUtf8(literal);
        PQfreemem(literal);
    }
    if (proximo != valores.size())
        throw Erro(QStringLiteral("Sobram valores para a instrução: %1").arg(sql));
    return texto;
}

QStringList DialetoPostgres::chamaEConfirma(const QSqlDatabase &db, const QString &sql,
                                            bool &respostaRecebida)
{
    PGconn *pg = libpq(db);
    esvaziaConexao(db, pg);
    if (!PQsendQuery(pg, (sql + QStringLiteral("; COMMIT")).toUtf8().constData()))
        throw erroDoResultado(pg, nullptr);
    // The results come in order: the call's row, then the COMMIT's; after a failure the
    // server runs nothing more of the text.
    QStringList linha;
    std::optional<ErroBanco> erro;
    bool confirmada = false;
    for (int n = 0; PGresult *r = PQgetResult(pg); ++n) {
        const ExecStatusType situacao = PQresultStatus(r);
        if (erro) {
            // Only the first failure counts.
        } else if (situacao == PGRES_FATAL_ERROR || situacao == PGRES_NONFATAL_ERROR ||
                   situacao == PGRES_BAD_RESPONSE) {
            erro = erroDoResultado(pg, r);
        } else if (n == 0 && situacao == PGRES_TUPLES_OK && PQntuples(r) == 1) {
            for (int i = 0; i < PQnfields(r); ++i)
                linha << (PQgetisnull(r, 0, i) ? QString()
                                               : QString::fromUtf8(PQgetvalue(r, 0, i)));
            respostaRecebida = true;
        } else if (n == 1 && situacao == PGRES_COMMAND_OK &&
                   qstrcmp(PQcmdStatus(r), "COMMIT") == 0) {
            confirmada = true;
        }
        PQclear(r);
    }
    if (erro)
        throw *erro;
    if (!respostaRecebida || !confirmada) {
        // A COMMIT in a transaction that failed answers ROLLBACK without an error.
        if (PQtransactionStatus(pg) != PQTRANS_IDLE)
            PQclear(PQexec(pg, "ROLLBACK"));
        throw ErroBanco(QStringLiteral("O servidor não confirmou a gravação"), QString());
    }
    return linha;
}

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
