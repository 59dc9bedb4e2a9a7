#include "data/DialetoSqlite.h"

#include "data/ErroBanco.h"
#include "data/Sql.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QTime>

#include <atomic>

#include <sqlite3.h>

namespace {

// SQLite's own connection under the driver's.
sqlite3 *handleDe(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

std::atomic<int> g_esperaOcupadoMs = DialetoSqlite::kEsperaOcupadoMs;
// The end of the whole write this thread is running, if any (see limitaEsperas).
thread_local QDeadlineTimer t_prazo(QDeadlineTimer::Forever);

// SQLite's own busy wait polls ever more slowly, at last only every 100 ms, so a station
// that waits while two others keep passing the lock between them can starve for many
// seconds. This wait polls every few milliseconds, with a random spread, up to the bound.
int esperaOcupado(void *, int vezes)
{
    thread_local QElapsedTimer desde;
    if (vezes == 0)
        desde.start();
    if (desde.elapsed() >= g_esperaOcupadoMs.load(std::memory_order_relaxed) ||
        t_prazo.hasExpired())
        return 0;
    QThread::usleep(300 + QRandomGenerator::global()->bounded(2700));
    return 1;
}

} // namespace

int DialetoSqlite::esperaOcupadoMs()
{
    return g_esperaOcupadoMs.load(std::memory_order_relaxed);
}

void DialetoSqlite::defineEsperaOcupadoMs(int milissegundos)
{
    g_esperaOcupadoMs.store(milissegundos, std::memory_order_relaxed);
}

void DialetoSqlite::limitaEsperas(const QDeadlineTimer &prazo) const
{
    t_prazo = prazo;
}

void DialetoSqlite::preparaConexao(const QSqlDatabase &db) const
{
    if (sqlite3 *conexao = handleDe(db))
        sqlite3_busy_handler(conexao, esperaOcupado, nullptr);
    // Rollback journal: safe on a folder shared by several computers. A commit ends by
    // deleting the journal; until that deletion is on the disk a power cut brings the journal
    // back and the next opening rolls the committed punch back. EXTRA syncs the folder after
    // the deletion (FULL does not), so a punch shown as recorded stays recorded. The first
    // statement also proves that the file is a database at all.
    Sql::executaSemPreparar(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    Sql::executaSemPreparar(db, QStringLiteral("PRAGMA synchronous=EXTRA"));
}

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
    QSqlQuery q = Sql::executa(
        db,
        QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {tabela});
    return q.next();
}

QList<Dialeto::Coluna> DialetoSqlite::colunas(const QSqlDatabase &db, const QString &tabela) const
{
    // PRAGMA takes no bound values; the name comes from the program's own table definitions.
    QSqlQuery q = Sql::executaSemPreparar(db, QStringLiteral("PRAGMA table_info(%1)").arg(tabela));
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
    QSqlQuery lista =
        Sql::executaSemPreparar(db, QStringLiteral("PRAGMA index_list(%1)").arg(tabela));
    while (lista.next())
        indices << lista.value(1).toString();
    QStringList primeiras;
    for (const QString &indice : indices) {
        QSqlQuery info =
            Sql::executaSemPreparar(db, QStringLiteral("PRAGMA index_info(\"%1\")").arg(indice));
        if (info.next())
            primeiras << info.value(2).toString().toLower();
    }
    return primeiras;
}

QVariant DialetoSqlite::iniciaEscrita(const QSqlDatabase &db) const
{
    // A file on a disk of this computer or a share: its connection does not break between
    // the statements and the commit, so there is no id to ask about later.
    Sql::executaSemPreparar(db, QStringLiteral("BEGIN IMMEDIATE"));
    return {};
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

QVariant DialetoSqlite::doBanco(const QVariant &valor, TipoCampo tipo) const
{
    if (valor.typeId() != QMetaType::QString)
        return valor;
    const QString texto = valor.toString();
    if (tipo == TipoCampo::Data) {
        const QDate data = QDate::fromString(texto.left(10), Qt::ISODate);
        return data.isValid() ? QVariant(data) : valor;
    }
    if (tipo == TipoCampo::Hora) {
        QTime hora = QTime::fromString(texto, Qt::ISODateWithMs);
        if (!hora.isValid())
            hora = QTime::fromString(texto, Qt::ISODate);
        return hora.isValid() ? QVariant(hora) : valor;
    }
    return valor;
}

bool DialetoSqlite::falhaPassageira(const QString &codigoNativo) const
{
    // SQLITE_BUSY and SQLITE_LOCKED, also in their extended forms.
    bool ok = false;
    const int codigo = codigoNativo.toInt(&ok) & 0xff;
    return ok && (codigo == 5 || codigo == 6);
}

Dialeto::TipoFalha DialetoSqlite::tipoDeFalha(const QString &codigoNativo) const
{
    bool ok = false;
    switch (codigoNativo.toInt(&ok) & 0xff) {
    case SQLITE_FULL:
        return TipoFalha::DiscoCheio;
    case SQLITE_IOERR:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
        return TipoFalha::Disco;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return TipoFalha::Dados;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return TipoFalha::SemGravacao;
    case SQLITE_CANTOPEN:
        return TipoFalha::Inacessivel;
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
        return TipoFalha::Recusa;
    default:
        return TipoFalha::Outra;
    }
}

bool DialetoSqlite::confirmacaoPodeTerPassado(const QString &codigoNativo) const
{
    // The commit's last steps come after the journal is gone, that is after the transaction
    // is in the file: syncing the folder and letting the lock go. A failure there leaves the
    // punch written (though, for the first, maybe not yet safe from a power cut). A failure
    // before them leaves the journal, and the transaction is rolled back from it.
    const int codigo = codigoNativo.toInt();
    return codigo == SQLITE_IOERR_DIR_FSYNC || codigo == SQLITE_IOERR_UNLOCK;
}

QString DialetoSqlite::codigoEstendido(const QSqlDatabase &db)
{
    sqlite3 *conexao = handleDe(db);
    return conexao ? QString::number(sqlite3_extended_errcode(conexao)) : QString();
}

QVariant DialetoSqlite::chaveInserida(const QSqlDatabase &db, const QString &,
                                      const QString &) const
{
    QSqlQuery q = Sql::executaSemPreparar(db, QStringLiteral("SELECT last_insert_rowid()"));
    return q.next() ? q.value(0) : QVariant();
}
