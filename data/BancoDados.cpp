#include "data/BancoDados.h"

#include "common/Erro.h"
#include "data/DialetoSqlite.h"
#include "data/ErroBanco.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

QString novoNomeConexao()
{
    static QAtomicInteger<quint64> contador;
    return QStringLiteral("BancoDados-%1").arg(contador.fetchAndAddRelaxed(1));
}

// How long a station waits for another station's write to finish before it reports the
// database as busy.
constexpr int kEsperaOcupadoMs = 10000;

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
    const QString arquivo = QDir(pasta).filePath(kArquivoSqlite);
    if (!QFileInfo(arquivo).isFile())
        throw Erro(QStringLiteral("A pasta %1 não contém um banco de dados (falta o arquivo %2)")
                       .arg(QDir::toNativeSeparators(pasta), kArquivoSqlite));

    auto dialeto = std::make_unique<DialetoSqlite>();
    const QString nome = novoNomeConexao();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialeto->nomeDriverQt(), nome);
        db.setDatabaseName(arquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kEsperaOcupadoMs));
        if (!db.open()) {
            const Erro erro = erroDeBanco(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            throw erro;
        }
        // Rollback journal and full sync: safe on a folder shared by several computers and
        // against a power cut in the middle of a punch. The first statement also proves that
        // the file is a database at all.
        QSqlQuery q(db);
        for (const char *pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"}) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                const Erro erro = erroDeBanco(q.lastError());
                q = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(nome);
                throw erro;
            }
        }
    }
    m_nomeConexao = nome;
    m_pasta = pasta;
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
