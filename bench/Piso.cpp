#include "bench/Piso.h"

#include "bench/DadosBancada.h"
#include "common/Erro.h"

#include <QCryptographicHash>
#include <QList>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

const char *const kSlots[6] = {"Entrada1", "Saida1", "Entrada2", "Saida2", "Entrada3", "Saida3"};

// What both floors compute between their statements.
struct Lancamento
{
    QByteArray data;
    QByteArray hora;
    QByteArray momento;
};

Lancamento lancamento(const QDateTime &momento)
{
    return {momento.date().toString(Qt::ISODate).toLatin1(),
            momento.time().toString(QStringLiteral("hh:mm")).toLatin1(),
            momento.toString(Qt::ISODateWithMs).toLatin1()};
}

QByteArray encadeia(const QByteArrayList &campos, const QByteArray &anterior)
{
    return QCryptographicHash::hash(campos.join('\x1f') + '\x1f' + anterior,
                                    QCryptographicHash::Sha256)
        .toHex();
}

QByteArray numero(qint64 n, int digitos)
{
    return QByteArray::number(n).rightJustified(digitos, '0');
}

class PisoSqlite : public Piso
{
public:
    explicit PisoSqlite(const QString &arquivo)
    {
        if (sqlite3_open_v2(arquivo.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            falha("open");
        sqlite3_busy_timeout(m_db, 10000);
        for (const char *pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"}) {
            if (sqlite3_exec(m_db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
                falha(pragma);
        }
        m_funcionario = prepara("SELECT Nome, CodigoTabela, Cic FROM Funcionar WHERE Codigo = ?");
        m_inicio = prepara("BEGIN IMMEDIATE");
        m_fim = prepara("COMMIT");
        m_dia = prepara("SELECT Registro, Entrada1, Saida1, Entrada2, Saida2, Entrada3, Saida3 "
                        "FROM EPontos WHERE Codigofunc = ? AND Data = ? ORDER BY Registro");
        m_maior = prepara("SELECT MAX(Numero) FROM EPontos");
        m_novo = prepara("INSERT INTO EPontos (Numero, Data, Codigofunc, Nomefunc, "
                         "CodigoTabela, Entrada1, Tipoentrada, Horasnormais, Total50, Total100, "
                         "Totaladicional, TotalHoras, SaldoIndenizado, SaldoCompensado) VALUES "
                         "(?, ?, ?, ?, ?, ?, 'N', 0, 0, 0, 0, 0, 0, 0)");
        for (int i = 0; i < 6; ++i)
            m_preenche[i] =
                prepara(QByteArray("UPDATE EPontos SET ") + kSlots[i] + " = ? WHERE Registro = ?");
        m_ultimo = prepara("SELECT Nsr, HashAfd, Hash FROM DiarioPonto WHERE Nsr = (SELECT "
                           "MAX(Nsr) FROM DiarioPonto)");
        m_diario = prepara("INSERT INTO DiarioPonto (Nsr, Momento, Data, Codigofunc, Cic, "
                           "Computador, Batida, HashAfd, Hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    ~PisoSqlite() override
    {
        for (sqlite3_stmt *s : std::as_const(m_todos))
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    bool bate(const QString &codigoTexto, const QDateTime &momento) override
    {
        const QByteArray codigo = codigoTexto.toLatin1();
        const Lancamento l = lancamento(momento);
        const QByteArray ontem = momento.date().addDays(-1).toString(Qt::ISODate).toLatin1();

        texto(m_funcionario, 1, codigo);
        if (passo(m_funcionario) != SQLITE_ROW) {
            sqlite3_reset(m_funcionario);
            return false;
        }
        const QByteArray nome = coluna(m_funcionario, 0);
        const QByteArray tabela = coluna(m_funcionario, 1);
        const QByteArray cic = coluna(m_funcionario, 2);
        sqlite3_reset(m_funcionario);

        executa(m_inicio);
        leDia(codigo, ontem);
        const QByteArrayList hoje = leDia(codigo, l.data);
        int slot = 0;
        if (hoje.isEmpty()) {
            passo(m_maior);
            const qint64 maior = sqlite3_column_int64(m_maior, 0);
            sqlite3_reset(m_maior);
            const QByteArray valores[] = {
                numero(maior + 1, 10), l.data, codigo, nome, tabela, l.hora};
            for (int i = 0; i < 6; ++i)
                texto(m_novo, i + 1, valores[i]);
            executa(m_novo);
        } else {
            while (slot < 6 && !hoje[slot + 1].isEmpty())
                ++slot;
            if (slot == 6) {
                executa(m_fim);
                return false;
            }
            texto(m_preenche[slot], 1, l.hora);
            sqlite3_bind_int64(m_preenche[slot], 2, hoje[0].toLongLong());
            executa(m_preenche[slot]);
        }

        qint64 nsr = 0;
        QByteArray hashAfd, hash;
        if (passo(m_ultimo) == SQLITE_ROW) {
            nsr = coluna(m_ultimo, 0).toLongLong();
            hashAfd = coluna(m_ultimo, 1);
            hash = coluna(m_ultimo, 2);
        }
        sqlite3_reset(m_ultimo);
        const QByteArray nsrTexto = numero(nsr + 1, 9);
        const QByteArray novoAfd = encadeia({nsrTexto, l.momento, cic}, hashAfd);
        const QByteArray novo = encadeia(
            {nsrTexto, l.momento, l.data, codigo, cic, "bancada", kSlots[slot], novoAfd}, hash);
        const QByteArray valores[] = {nsrTexto,  l.momento,    l.data,  codigo, cic,
                                      "bancada", kSlots[slot], novoAfd, novo};
        for (int i = 0; i < 9; ++i)
            texto(m_diario, i + 1, valores[i]);
        executa(m_diario);
        executa(m_fim);
        return true;
    }

private:
    [[noreturn]] void falha(const char *onde) const
    {
        throw Erro(QStringLiteral("sqlite3 %1: %2")
                       .arg(QString::fromUtf8(onde), QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    sqlite3_stmt *prepara(const QByteArray &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &s, nullptr) != SQLITE_OK)
            falha(sql.constData());
        m_todos << s;
        return s;
    }
    static void texto(sqlite3_stmt *s, int i, const QByteArray &valor)
    {
        sqlite3_bind_text(s, i, valor.constData(), int(valor.size()), SQLITE_TRANSIENT);
    }
    static QByteArray coluna(sqlite3_stmt *s, int i)
    {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                          sqlite3_column_bytes(s, i));
    }
    int passo(sqlite3_stmt *s)
    {
        const int r = sqlite3_step(s);
        if (r != SQLITE_ROW && r != SQLITE_DONE)
            falha(sqlite3_sql(s));
        return r;
    }
    void executa(sqlite3_stmt *s)
    {
        passo(s);
        sqlite3_reset(s);
    }
    // The day's record as Registro and the six slots; empty when there is none.
    QByteArrayList leDia(const QByteArray &codigo, const QByteArray &data)
    {
        texto(m_dia, 1, codigo);
        texto(m_dia, 2, data);
        QByteArrayList linha;
        while (passo(m_dia) == SQLITE_ROW) {
            if (linha.isEmpty()) {
                for (int i = 0; i < 7; ++i)
                    linha << coluna(m_dia, i);
            }
        }
        sqlite3_reset(m_dia);
        return linha;
    }

    sqlite3 *m_db = nullptr;
    QList<sqlite3_stmt *> m_todos;
    sqlite3_stmt *m_funcionario, *m_inicio, *m_fim, *m_dia, *m_maior, *m_novo, *m_ultimo, *m_diario;
    sqlite3_stmt *m_preenche[6];
};

class PisoPostgres : public Piso
{
public:
    explicit PisoPostgres(const QString &pasta)
    {
        const ConexaoServidor c = DadosBancada::conexaoDaPasta(pasta);
        QString info =
            QStringLiteral("host='%1' dbname='%2' user='%3'").arg(c.servidor, c.banco, c.usuario);
        if (c.porta > 0)
            info += QStringLiteral(" port=%1").arg(c.porta);
        if (!c.senha.isEmpty())
            info += QStringLiteral(" password='%1'").arg(c.senha);
        m_db = PQconnectdb(info.toUtf8().constData());
        if (PQstatus(m_db) != CONNECTION_OK)
            falha("connect", nullptr);
        prepara("funcionario", "SELECT Nome, CodigoTabela, Cic FROM Funcionar WHERE Codigo = $1");
        prepara("inicio", "BEGIN ISOLATION LEVEL READ COMMITTED");
        prepara("trava", "SELECT pg_advisory_xact_lock($1::bigint)");
        prepara("fim", "COMMIT");
        prepara("dia", "SELECT Registro, Entrada1, Saida1, Entrada2, Saida2, Entrada3, Saida3 "
                       "FROM EPontos WHERE Codigofunc = $1 AND Data = $2 ORDER BY Registro");
        prepara("maior", "SELECT MAX(Numero) FROM EPontos");
        prepara("novo", "INSERT INTO EPontos (Numero, Data, Codigofunc, Nomefunc, CodigoTabela, "
                        "Entrada1, Tipoentrada, Horasnormais, Total50, Total100, Totaladicional, "
                        "TotalHoras, SaldoIndenizado, SaldoCompensado) VALUES ($1, $2, $3, $4, "
                        "$5, $6, 'N', 0, 0, 0, 0, 0, 0, 0)");
        for (int i = 0; i < 6; ++i)
            prepara(QByteArray("preenche") + char('0' + i),
                    QByteArray("UPDATE EPontos SET ") + kSlots[i] + " = $1 WHERE Registro = $2");
        prepara("ultimo", "SELECT Nsr, HashAfd, Hash FROM DiarioPonto WHERE Nsr = (SELECT "
                          "MAX(Nsr) FROM DiarioPonto)");
        prepara("diario", "INSERT INTO DiarioPonto (Nsr, Momento, Data, Codigofunc, Cic, "
                          "Computador, Batida, HashAfd, Hash) VALUES ($1, $2, $3, $4, $5, $6, $7, "
                          "$8, $9)");
    }
    ~PisoPostgres() override { PQfinish(m_db); }

    bool bate(const QString &codigoTexto, const QDateTime &momento) override
    {
        const QByteArray codigo = codigoTexto.toLatin1();
        const Lancamento l = lancamento(momento);
        const QByteArray ontem = momento.date().addDays(-1).toString(Qt::ISODate).toLatin1();

        PGresult *r = executa("funcionario", {codigo});
        if (PQntuples(r) == 0) {
            PQclear(r);
            return false;
        }
        const QByteArray nome = PQgetvalue(r, 0, 0);
        const QByteArray tabela = PQgetvalue(r, 0, 1);
        const QByteArray cic = PQgetvalue(r, 0, 2);
        PQclear(r);

        PQclear(executa("inicio", {}));
        PQclear(executa("trava", {QByteArray::number(0x506F6E746F)}));
        PQclear(executa("dia", {codigo, ontem}));
        r = executa("dia", {codigo, l.data});
        QByteArrayList hoje;
        if (PQntuples(r) > 0) {
            for (int i = 0; i < 7; ++i)
                hoje << QByteArray(PQgetvalue(r, 0, i));
        }
        PQclear(r);
        int slot = 0;
        if (hoje.isEmpty()) {
            r = executa("maior", {});
            const qint64 maior = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
            PQclear(r);
            PQclear(executa("novo", {numero(maior + 1, 10), l.data, codigo, nome, tabela, l.hora}));
        } else {
            while (slot < 6 && !hoje[slot + 1].isEmpty())
                ++slot;
            if (slot == 6) {
                PQclear(executa("fim", {}));
                return false;
            }
            PQclear(executa(QByteArray("preenche") + char('0' + slot), {l.hora, hoje[0]}));
        }

        qint64 nsr = 0;
        QByteArray hashAfd, hash;
        r = executa("ultimo", {});
        if (PQntuples(r) > 0) {
            nsr = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
            hashAfd = PQgetvalue(r, 0, 1);
            hash = PQgetvalue(r, 0, 2);
        }
        PQclear(r);
        const QByteArray nsrTexto = numero(nsr + 1, 9);
        const QByteArray novoAfd = encadeia({nsrTexto, l.momento, cic}, hashAfd);
        const QByteArray novo = encadeia(
            {nsrTexto, l.momento, l.data, codigo, cic, "bancada", kSlots[slot], novoAfd}, hash);
        PQclear(executa("diario", {nsrTexto, l.momento, l.data, codigo, cic, "bancada",
                                   kSlots[slot], novoAfd, novo}));
        PQclear(executa("fim", {}));
        return true;
    }

private:
    [[noreturn]] void falha(const char *onde, PGresult *r) const
    {
        const QString texto = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_db));
        if (r)
            PQclear(r);
        throw Erro(QStringLiteral("libpq %1: %2").arg(QString::fromUtf8(onde), texto));
    }
    void prepara(const QByteArray &nome, const QByteArray &sql)
    {
        PGresult *r = PQprepare(m_db, nome.constData(), sql.constData(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            falha(sql.constData(), r);
        PQclear(r);
    }
    PGresult *executa(const QByteArray &nome, const QByteArrayList &valores)
    {
        const char *ponteiros[9];
        for (qsizetype i = 0; i < valores.size(); ++i)
            ponteiros[i] = valores[i].constData();
        PGresult *r = PQexecPrepared(m_db, nome.constData(), int(valores.size()), ponteiros,
                                     nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            falha(nome.constData(), r);
        return r;
    }

    PGconn *m_db = nullptr;
};

} // namespace

std::unique_ptr<Piso> Piso::sqlite(const QString &arquivo)
{
    return std::make_unique<PisoSqlite>(arquivo);
}

std::unique_ptr<Piso> Piso::postgres(const QString &pasta)
{
    return std::make_unique<PisoPostgres>(pasta);
}
