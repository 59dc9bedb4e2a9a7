#include "data/BancoDados.h"

#include "common/Erro.h"
#include "data/DialetoPostgres.h"
#include "data/DialetoSqlite.h"
#include "data/ErroBanco.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace {

Q_LOGGING_CATEGORY(lcBanco, "ponto.banco", QtWarningMsg)

QString novoNomeConexao()
{
    static QAtomicInteger<quint64> contador;
    return QStringLiteral("BancoDados-%1").arg(contador.fetchAndAddRelaxed(1));
}

// Pause before running a write again: doubling from 25 ms, with a random spread so that
// stations that collided do not collide again in step.
int pausaAntesDe(int tentativa)
{
    const int base = std::min(25 << tentativa, 800);
    return base + int(QRandomGenerator::global()->bounded(base));
}

// Options every server connection takes before the connection file's own, which can
// override them: a server that does not answer is reported after a few seconds.
const QString kOpcoesServidor = QStringLiteral("connect_timeout=10 application_name=ponto");

// Where a write transaction stood when it failed.
enum class Etapa
{
    Inicio,     // its first statement: nothing of it reached the database
    Bloco,      // its statements: the commit was never asked for
    Confirmacao // the commit: asked for, its answer lost
};

// A failure that only says another station held the database past the wait, in words a
// person at the terminal can act on; the database's own text is kept at the end.
ErroBanco ocupado(const ErroBanco &e, bool escrita)
{
    const QString texto =
        escrita ? QStringLiteral("O banco de dados está ocupado por outra estação; nada foi "
                                 "gravado. Tente novamente (%1)")
                : QStringLiteral("O banco de dados está ocupado por outra estação. Tente "
                                 "novamente (%1)");
    return ErroBanco::explicado(texto.arg(e.mensagem().simplified()), e.codigoNativo());
}

// Any other failure of a read or a write, in the same manner: what happened, that nothing was
// recorded, and what to do. The engine's own text stays at the end for the staff.
ErroBanco explica(const ErroBanco &e, Dialeto::TipoFalha tipo)
{
    if (e.explicado())
        return e;
    QString texto;
    switch (tipo) {
    case Dialeto::TipoFalha::DiscoCheio:
        texto = QStringLiteral("O disco do banco de dados está cheio; nada foi gravado. Avise o "
                               "responsável para liberar espaço e tente novamente");
        break;
    case Dialeto::TipoFalha::Disco:
        texto = QStringLiteral("Falha de leitura ou gravação no disco do banco de dados; nada "
                               "foi gravado. Tente novamente e, se a falha continuar, avise o "
                               "responsável");
        break;
    case Dialeto::TipoFalha::Dados:
        texto = QStringLiteral("O banco de dados leu dados que não reconhece; nada foi gravado. "
                               "Tente novamente e, se a falha continuar, avise o responsável");
        break;
    case Dialeto::TipoFalha::SemGravacao:
        texto = QStringLiteral("O banco de dados não aceita gravações (somente leitura ou sem "
                               "permissão); nada foi gravado. Avise o responsável");
        break;
    case Dialeto::TipoFalha::Inacessivel:
        texto = QStringLiteral("Não foi possível abrir o arquivo do banco de dados; nada foi "
                               "gravado. Confira se a pasta de dados está acessível e tente "
                               "novamente");
        break;
    case Dialeto::TipoFalha::Conexao:
        texto = QStringLiteral("A conexão com o servidor do banco de dados caiu; nada foi "
                               "gravado. Tente novamente");
        break;
    case Dialeto::TipoFalha::Recusa:
        texto = QStringLiteral("O banco de dados recusou a gravação; nada foi gravado. Avise o "
                               "responsável");
        break;
    case Dialeto::TipoFalha::Outra:
        texto = QStringLiteral("Falha no banco de dados; nada foi gravado. Tente novamente e, se "
                               "a falha continuar, avise o responsável");
        break;
    }
    return ErroBanco::explicado(QStringLiteral("%1 (%2)").arg(texto, e.mensagem().simplified()),
                                e.codigoNativo());
}

// A read that failed for any other reason than a busy database runs again this many times, on
// a connection opened again, before the failure is shown: one bad read of a healthy disk or
// network must not send anyone to restore a backup.
constexpr int kRepeticoesLeitura = 2;
constexpr int kPausaLeituraMs = 100;

} // namespace

BancoDados::BancoDados(Sessao &sessao) : m_sessao(sessao) {}

BancoDados::~BancoDados()
{
    fecha();
}

void BancoDados::abre()
{
    abrePasta(m_sessao.pastaDoAlias(m_alias));
}

void BancoDados::abrePasta(const QString &pasta)
{
    fecha();
    const QFileInfo infoPasta(pasta);
    if (pasta.isEmpty() || !infoPasta.isDir())
        throw Erro(QStringLiteral("A pasta de dados não existe: %1").arg(pasta));
    const QString conexao = QDir(pasta).filePath(ConexaoServidor::kArquivo);
    if (QFileInfo(conexao).isFile()) {
        abreServidor(ConexaoServidor::leArquivo(conexao));
        m_pasta = pasta;
        return;
    }
    const QString arquivo = QDir(pasta).filePath(kArquivoSqlite);
    if (!QFileInfo(arquivo).isFile())
        throw Erro(QStringLiteral("A pasta %1 não contém um banco de dados (falta o arquivo %2)")
                       .arg(QDir::toNativeSeparators(pasta), kArquivoSqlite));
    conecta(std::make_unique<DialetoSqlite>(), [&](QSqlDatabase &db) {
        db.setDatabaseName(arquivo);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DialetoSqlite::esperaOcupadoMs()));
    });
    m_pasta = pasta;
}

void BancoDados::abreServidor(const ConexaoServidor &conexao)
{
    fecha();
    try {
        conecta(std::make_unique<DialetoPostgres>(),
                [&](QSqlDatabase &db) { conexao.configura(db, kOpcoesServidor); });
    } catch (const Erro &e) {
        throw Erro(QStringLiteral("Não foi possível abrir o %1: %2")
                       .arg(conexao.descricao(), e.mensagem()));
    }
    m_pasta.clear();
    m_descricaoServidor = conexao.descricao();
}

void BancoDados::conecta(std::unique_ptr<Dialeto> dialeto,
                         const std::function<void(QSqlDatabase &db)> &configura)
{
    if (!QSqlDatabase::isDriverAvailable(dialeto->nomeDriverQt()))
        throw Erro(QStringLiteral("O driver %1 do Qt SQL não está instalado")
                       .arg(dialeto->nomeDriverQt()));
    const QString nome = novoNomeConexao();
    auto desfazConexao = [&nome](QSqlDatabase &db) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialeto->nomeDriverQt(), nome);
        configura(db);
        if (!db.open()) {
            const Erro erro = erroDeBanco(db.lastError());
            desfazConexao(db);
            throw erro;
        }
        try {
            dialeto->preparaConexao(db);
        } catch (const Erro &) {
            desfazConexao(db);
            throw;
        }
    }
    m_nomeConexao = nome;
    m_dialeto = std::move(dialeto);
    m_conferidos.clear();
}

void BancoDados::fecha()
{
    if (m_nomeConexao.isEmpty())
        return;
    if (m_emTransacao)
        desfaz();
    m_preparadas.clear();
    m_conferidos.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_nomeConexao);
    m_nomeConexao.clear();
    m_descricaoServidor.clear();
    m_dialeto.reset();
}

bool BancoDados::conectado() const
{
    return !m_nomeConexao.isEmpty() && QSqlDatabase::database(m_nomeConexao, false).isOpen();
}

bool BancoDados::conexaoPerdida() const
{
    // The server driver closes its connection when it finds it broken.
    return !m_nomeConexao.isEmpty() && !QSqlDatabase::database(m_nomeConexao, false).isOpen();
}

bool BancoDados::perdeuConexao(const ErroBanco &e)
{
    if (conexaoPerdida())
        return true;
    if (m_descricaoServidor.isEmpty() || !m_dialeto)
        return false;
    // The driver does not always close a connection that broke: after a server that stopped
    // at once, it reports "server closed the connection unexpectedly", a failure of the
    // client's own with no code from the server, and still shows the connection open. Such a
    // failure, or a code that says the session is gone, is checked with a statement of
    // its own, and a connection that fails it is closed here.
    if (!e.codigoNativo().isEmpty() &&
        m_dialeto->tipoDeFalha(e.codigoNativo()) != Dialeto::TipoFalha::Conexao)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
    {
        // A server that answers, even with a failure of its own (a transaction that has
        // failed refuses every statement), is still there.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 1")) || !q.lastError().nativeErrorCode().isEmpty())
            return false;
    }
    m_preparadas.clear();
    db.close();
    return true;
}

void BancoDados::reconecta()
{
    // The named connection keeps its settings: closing and opening it again reaches the same
    // database, and the dialect prepares the new session as it did the first.
    m_preparadas.clear(); // prepared in the session that is gone
    QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
    db.close();
    const QString onde =
        m_descricaoServidor.isEmpty()
            ? QStringLiteral("banco de dados")
            : QStringLiteral("servidor do banco de dados (%1)").arg(m_descricaoServidor);
    // Opening an embedded database reads its file: a disk that fails there is told as the
    // disk failure it is, not as a missing connection.
    auto semConexao = [&](const ErroBanco &erro) {
        const Dialeto::TipoFalha tipo = m_dialeto->tipoDeFalha(erro.codigoNativo());
        if (m_descricaoServidor.isEmpty() && tipo != Dialeto::TipoFalha::Conexao &&
            tipo != Dialeto::TipoFalha::Outra)
            return explica(erro, tipo);
        return ErroBanco::explicado(QStringLiteral("Sem conexão com o %1: nada foi gravado. Tente "
                                                   "novamente em instantes (%2)")
                                        .arg(onde, erro.mensagem().simplified()),
                                    erro.codigoNativo());
    };
    if (!db.open()) {
        const ErroBanco erro = erroDeBanco(db.lastError());
        db.close();
        throw semConexao(erro);
    }
    try {
        m_dialeto->preparaConexao(db);
    } catch (const ErroBanco &e) {
        db.close();
        throw semConexao(e);
    }
    qCInfo(lcBanco) << "connection to" << onde << "opened again";
}

QSqlDatabase BancoDados::conexao() const
{
    if (m_nomeConexao.isEmpty())
        throw Erro(QStringLiteral("O banco de dados %1 não está aberto").arg(kNome));
    return QSqlDatabase::database(m_nomeConexao, false);
}

std::shared_ptr<QSqlQuery> BancoDados::preparada(const QString &sql)
{
    if (const auto it = m_preparadas.constFind(sql); it != m_preparadas.cend()) {
        (*it)->finish();
        return *it;
    }
    // The terminal runs a handful of texts; a program that builds many starts over.
    constexpr qsizetype kMaxPreparadas = 64;
    if (m_preparadas.size() >= kMaxPreparadas)
        m_preparadas.clear();
    auto q = std::make_shared<QSqlQuery>(conexao());
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw erroDeBanco(q->lastError());
    m_preparadas.insert(sql, q);
    return q;
}

void BancoDados::executa(const std::shared_ptr<QSqlQuery> &q)
{
    if (q->exec())
        return;
    const ErroBanco erro = erroDeBanco(q->lastError());
    m_preparadas.removeIf([&q](const auto &item) { return item.value() == q; });
    throw erro;
}

std::shared_ptr<QSqlQuery> BancoDados::executaGuardada(const QString &sql,
                                                       const QVariantList &valores)
{
    const std::shared_ptr<QSqlQuery> q = preparada(sql);
    for (const QVariant &v : valores)
        q->addBindValue(v);
    executa(q);
    return q;
}

const Dialeto &BancoDados::dialeto() const
{
    if (!m_dialeto)
        throw Erro(QStringLiteral("O banco de dados %1 não está aberto").arg(kNome));
    return *m_dialeto;
}

void BancoDados::iniciaEscrita()
{
    if (m_emTransacao)
        throw Erro(QStringLiteral("Já há uma transação em andamento"));
    m_idTransacao = dialeto().iniciaEscrita(conexao());
    m_emTransacao = true;
}

void BancoDados::confirma()
{
    QSqlQuery q(conexao());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        ErroBanco erro = erroDeBanco(q.lastError());
        // SQLite's driver gives the primary code; where the commit failed is in the extended.
        if (m_descricaoServidor.isEmpty())
            if (const QString estendido = DialetoSqlite::codigoEstendido(conexao());
                !estendido.isEmpty() && estendido != QLatin1String("0"))
                erro = ErroBanco(erro.mensagem(), estendido);
        throw erro;
    }
    m_emTransacao = false;
}

void BancoDados::desfaz()
{
    m_emTransacao = false;
    // Nothing to do when the database already rolled back, or when the connection broke:
    // the server ends the transaction of a session that is gone.
    if (conexaoPerdida())
        return;
    QSqlQuery q(conexao());
    q.exec(QStringLiteral("ROLLBACK"));
}

namespace {
std::atomic<int> g_prazoEscritaMs = BancoDados::kPrazoEscritaMs;
} // namespace

int BancoDados::prazoEscritaMs()
{
    return g_prazoEscritaMs.load(std::memory_order_relaxed);
}

void BancoDados::definePrazoEscritaMs(int milissegundos)
{
    g_prazoEscritaMs.store(milissegundos, std::memory_order_relaxed);
}

void BancoDados::executaEscrita(const std::function<void()> &bloco)
{
    escreve(bloco, false, {});
}

QStringList BancoDados::executaEscritaUnica(
    const QString &chamada, const QStringList &valores,
    const std::function<std::optional<QStringList>(qint64 idTransacao)> &recupera)
{
    QStringList resultado;
    escreve(
        [&] {
            resultado = DialetoPostgres::chamaEConfirma(
                conexao(), DialetoPostgres::comLiterais(conexao(), chamada, valores),
                m_respostaRecebida);
            // The COMMIT went with the call.
            m_emTransacao = false;
        },
        true,
        [&] {
            const std::optional<QStringList> lido = recupera(m_idTransacao.toLongLong());
            if (lido)
                resultado = *lido;
            return lido.has_value();
        });
    return resultado;
}

void BancoDados::escreve(const std::function<void()> &bloco, bool unica,
                         const std::function<bool()> &recupera)
{
    const auto *servidor = dynamic_cast<const DialetoPostgres *>(m_dialeto.get());
    if (unica && !servidor)
        throw Erro(QStringLiteral("Esta gravação só existe num servidor PostgreSQL"));
    const QDeadlineTimer prazo(prazoEscritaMs());
    if (m_dialeto)
        m_dialeto->limitaEsperas(prazo);
    const auto semLimite = qScopeGuard([this] {
        if (m_dialeto)
            m_dialeto->limitaEsperas(QDeadlineTimer(QDeadlineTimer::Forever));
    });
    bool reaberta = false;
    for (int tentativa = 1;; ++tentativa) {
        // Nothing is written yet: a connection known to be broken is simply opened again.
        if (conexaoPerdida()) {
            reconecta();
            reaberta = true;
        }
        Etapa etapa = Etapa::Inicio;
        m_respostaRecebida = false;
        try {
            if (unica) {
                if (m_emTransacao)
                    throw Erro(QStringLiteral("Já há uma transação em andamento"));
                m_idTransacao = servidor->iniciaEscritaSemTrava(conexao());
                m_emTransacao = true;
            } else {
                iniciaEscrita();
            }
            const auto desfazAberta = qScopeGuard([this] {
                if (m_emTransacao)
                    desfaz();
            });
            etapa = Etapa::Bloco;
            bloco();
            if (m_emTransacao) {
                etapa = Etapa::Confirmacao;
                confirma();
            }
            return;
        } catch (const ErroBanco &e) {
            if (e.explicado())
                throw;
            // The call's row came back: what failed was the COMMIT sent with it.
            if (unica && m_respostaRecebida)
                etapa = Etapa::Confirmacao;
            if (perdeuConexao(e)) {
                m_emTransacao = false;
                qCInfo(lcBanco) << "connection lost at write step" << int(etapa) << ":"
                                << e.mensagem();
                // A connection that broke while idle is found by the transaction's first
                // statement: nothing reached the database, so it starts over on a new one.
                if (etapa == Etapa::Inicio && !reaberta) {
                    reconecta();
                    reaberta = true;
                    continue;
                }
                // Past that point a second run could repeat a write that did reach the
                // database; the person is told what is known and tries again. A commit whose
                // answer was lost is looked up on a new connection: one that went through is
                // a success like any other, so that nobody punches twice for it.
                if (etapa == Etapa::Confirmacao) {
                    const std::optional<bool> confirmada = desfechoDaConfirmacao();
                    if (confirmada == true) {
                        qCInfo(lcBanco) << "the commit went through before the connection broke";
                        return;
                    }
                    if (confirmada == false)
                        throw ErroBanco::explicado(
                            QStringLiteral("A conexão com o servidor do banco de dados caiu ao "
                                           "confirmar a gravação; nada foi gravado. Tente "
                                           "novamente"),
                            e.codigoNativo());
                    throw ErroBanco::explicado(
                        QStringLiteral("A conexão com o servidor do banco de dados caiu ao "
                                       "confirmar a gravação; não se sabe se ela foi gravada. "
                                       "Confira antes de tentar novamente"),
                        e.codigoNativo(), true);
                }
                // A call sent with its COMMIT may have been committed even though nothing
                // came back (the server sends the answers only at the end): asked, as a
                // commit is.
                if (unica && etapa == Etapa::Bloco) {
                    std::optional<bool> confirmada = desfechoDaConfirmacao();
                    if (confirmada == true) {
                        // What it wrote is read on the new connection; a transaction that
                        // wrote nothing counts as nothing written.
                        try {
                            if (recupera()) {
                                qCInfo(lcBanco)
                                    << "the write went through before the connection broke";
                                return;
                            }
                        } catch (const Erro &falha) {
                            qCInfo(lcBanco)
                                << "could not read what the write did:" << falha.mensagem();
                            confirmada.reset();
                        }
                    }
                    if (!confirmada)
                        throw ErroBanco::explicado(
                            QStringLiteral("A conexão com o servidor do banco de dados caiu "
                                           "durante a gravação; não se sabe se ela foi gravada. "
                                           "Confira antes de tentar novamente"),
                            e.codigoNativo(), true);
                }
                throw ErroBanco::explicado(
                    QStringLiteral("A conexão com o servidor do banco de dados caiu durante a "
                                   "gravação; nada foi gravado. Tente novamente"),
                    e.codigoNativo());
            }
            if (etapa == Etapa::Confirmacao &&
                dialeto().confirmacaoPodeTerPassado(e.codigoNativo()))
                throw ErroBanco::explicado(
                    QStringLiteral("O banco de dados falhou ao confirmar a gravação; não se sabe "
                                   "se ela foi gravada. Confira antes de tentar novamente (%1)")
                        .arg(e.mensagem().simplified()),
                    e.codigoNativo(), true);
            if (!dialeto().falhaPassageira(e.codigoNativo()))
                throw explica(e, dialeto().tipoDeFalha(e.codigoNativo()));
            const int pausa = pausaAntesDe(tentativa - 1);
            if (tentativa >= kTentativasEscrita || prazo.remainingTime() <= pausa)
                throw ocupado(e, true);
            qCInfo(lcBanco) << "write" << tentativa << "of" << kTentativasEscrita << "met"
                            << e.codigoNativo() << e.mensagem() << "- again in" << pausa << "ms";
            QThread::msleep(pausa);
        }
    }
}

std::optional<bool> BancoDados::desfechoDaConfirmacao()
{
    // The server may take a moment to notice that the session is gone and to end its
    // transaction; until then it says "in progress".
    constexpr int kConsultas = 10;
    constexpr int kPausaMs = 200;
    if (!m_idTransacao.isValid())
        return std::nullopt; // the database gave no id to ask about
    for (int i = 0; i < kConsultas; ++i) {
        try {
            if (conexaoPerdida())
                reconecta();
        } catch (const ErroBanco &e) {
            qCInfo(lcBanco) << "could not ask what became of the commit:" << e.mensagem();
            return std::nullopt;
        }
        if (const std::optional<bool> desfecho =
                dialeto().transacaoConfirmada(conexao(), m_idTransacao))
            return desfecho;
        QThread::msleep(kPausaMs);
    }
    return std::nullopt;
}

void BancoDados::executaLeitura(const std::function<void()> &leitura)
{
    if (m_emTransacao) {
        leitura();
        return;
    }
    for (int vez = 0;; ++vez) {
        if (conexaoPerdida())
            reconecta();
        try {
            leitura();
            return;
        } catch (const ErroBanco &e) {
            if (e.explicado())
                throw;
            // A connection that broke is opened again, and the read runs again on it.
            if (perdeuConexao(e)) {
                qCInfo(lcBanco) << "connection lost while reading:" << e.mensagem();
                if (vez < kRepeticoesLeitura)
                    continue;
                throw explica(e, Dialeto::TipoFalha::Conexao);
            }
            if (m_nomeConexao.isEmpty())
                throw;
            if (dialeto().falhaPassageira(e.codigoNativo()))
                throw ocupado(e, false);
            // Any other failure may be one bad read (a disk or a network that failed once):
            // reads change nothing, so it runs again on a connection opened again, which
            // also drops whatever the failed read left in the connection's page cache.
            if (vez >= kRepeticoesLeitura)
                throw explica(e, dialeto().tipoDeFalha(e.codigoNativo()));
            qCInfo(lcBanco) << "read failed," << e.codigoNativo() << e.mensagem()
                            << "- reading again";
            QThread::msleep(kPausaLeituraMs * (vez + 1));
            reconecta();
        }
    }
}

TransacaoEscrita::~TransacaoEscrita()
{
    if (!m_feita && m_banco.emTransacao())
        m_banco.desfaz();
}

void TransacaoEscrita::confirma()
{
    m_banco.confirma();
    m_feita = true;
}
