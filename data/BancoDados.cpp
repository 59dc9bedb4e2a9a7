#include "data/BancoDados.h"

#include "common/Erro.h"
#include "data/DialetoPostgres.h"
#include "data/DialetoSqlite.h"
#include "data/ErroBanco.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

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
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DialetoSqlite::kEsperaOcupadoMs));
    });
    m_pasta = pasta;
}

void BancoDados::abreServidor(const ConexaoServidor &conexao)
{
    fecha();
    try {
        conecta(std::make_unique<DialetoPostgres>(), [&](QSqlDatabase &db) {
            db.setHostName(conexao.servidor);
            if (conexao.porta > 0)
                db.setPort(conexao.porta);
            db.setDatabaseName(conexao.banco);
            db.setUserName(conexao.usuario);
            db.setPassword(conexao.senha);
            db.setConnectOptions(kOpcoesServidor + u' ' + conexao.opcoesLibpq());
        });
    } catch (const Erro &e) {
        throw Erro(QStringLiteral("Não foi possível abrir o %1: %2")
                       .arg(conexao.descricao(), e.mensagem()));
    }
    m_pasta.clear();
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
}

void BancoDados::fecha()
{
    if (m_nomeConexao.isEmpty())
        return;
    if (m_emTransacao)
        desfaz();
    {
        QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_nomeConexao);
    m_nomeConexao.clear();
    m_dialeto.reset();
}

bool BancoDados::conectado() const
{
    return !m_nomeConexao.isEmpty() && QSqlDatabase::database(m_nomeConexao, false).isOpen();
}

QSqlDatabase BancoDados::conexao() const
{
    if (m_nomeConexao.isEmpty())
        throw Erro(QStringLiteral("O banco de dados %1 não está aberto").arg(kNome));
    return QSqlDatabase::database(m_nomeConexao, false);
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
    dialeto().iniciaEscrita(conexao());
    m_emTransacao = true;
}

void BancoDados::confirma()
{
    QSqlQuery q(conexao());
    if (!q.exec(QStringLiteral("COMMIT")))
        throw erroDeBanco(q.lastError());
    m_emTransacao = false;
}

void BancoDados::desfaz()
{
    m_emTransacao = false;
    QSqlQuery q(conexao());
    q.exec(QStringLiteral("ROLLBACK")); // nothing to do when the database already rolled back
}

void BancoDados::executaEscrita(const std::function<void()> &bloco)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            TransacaoEscrita transacao(*this);
            bloco();
            transacao.confirma();
            return;
        } catch (const ErroBanco &e) {
            if (tentativa >= kTentativasEscrita || !dialeto().falhaPassageira(e.codigoNativo()))
                throw;
            const int pausa = pausaAntesDe(tentativa - 1);
            qCInfo(lcBanco) << "write" << tentativa << "of" << kTentativasEscrita << "met"
                            << e.codigoNativo() << e.mensagem() << "- again in" << pausa << "ms";
            QThread::msleep(pausa);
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
