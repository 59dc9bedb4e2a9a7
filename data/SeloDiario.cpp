#include "data/SeloDiario.h"

#include "common/ChaveInstalacao.h"
#include "common/Erro.h"
#include "data/CriacaoBanco.h"
#include "data/DiarioPonto.h"
#include "data/Esquema.h"
#include "data/Sql.h"
#include "regras/LeiauteAfd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

#include <optional>

namespace {

const QString kPrefixoLembranca = QStringLiteral("CabecaDiario-");

QString textoNsr(qint64 nsr)
{
    return LeiauteAfd::numero(nsr, 9);
}

struct Lembranca
{
    qint64 nsr = 0;
    QString hash;
    QString selo;
};

// "000000123 <hash> <seal>"; nothing for a file that does not read so.
std::optional<Lembranca> leLembranca(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList partes =
        QString::fromLatin1(f.read(512)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (partes.size() < 3)
        return std::nullopt;
    bool ok = false;
    Lembranca l{partes[0].toLongLong(&ok), partes[1], partes[2].trimmed()};
    if (!ok || l.nsr <= 0)
        return std::nullopt;
    return l;
}

} // namespace

SeloDiario::SeloDiario(BancoDados &banco) : m_banco(banco) {}

QString SeloDiario::selo(const QByteArray &chave, qint64 nsr, const QString &hash)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash((textoNsr(nsr) + QLatin1Char('|') + hash).toLatin1(),
                                         chave, QCryptographicHash::Sha256)
            .toHex());
}

QString SeloDiario::arquivoLembranca(const QString &pasta, const QString &quem)
{
    // Computer names are plain, but the name becomes part of a file name: keep it one.
    QString nome = quem;
    nome.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(pasta).filePath(kPrefixoLembranca + nome + QStringLiteral(".txt"));
}

QByteArray SeloDiario::chaveParaGravar(BancoDados &banco, bool contaCertificado)
{
    if (ChaveInstalacao::existe(banco.pasta()))
        return ChaveInstalacao::le(banco.pasta());
    const auto temLinhas = [&banco](const DefTabela &tabela) {
        if (!banco.dialeto().tabelaExiste(banco.conexao(), tabela.nome))
            return false;
        QSqlQuery q = Sql::executa(banco.conexao(),
                                   QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tabela.nome));
        return q.next();
    };
    if (temLinhas(Esquema::selos()) || (contaCertificado && temLinhas(Esquema::certificado())))
        throw Erro(QStringLiteral("A chave da instalação (%1) sumiu, e o banco guarda selos ou o "
                                  "certificado feitos com ela: restaure-a da cópia de segurança "
                                  "da pasta de dados")
                       .arg(ChaveInstalacao::caminho(banco.pasta())));
    return ChaveInstalacao::obtem(banco.pasta());
}

void SeloDiario::sela(qint64 nsr, const QString &hash, const QString &quem)
{
    const QByteArray chave = chaveParaGravar(m_banco);
    const QString valor = selo(chave, nsr, hash);
    // Outside a transaction: a table made here is there for good.
    if (!m_banco.conferido(Esquema::selos().nome)) {
        CriacaoBanco::criaTabelaSeFaltar(m_banco, Esquema::selos());
        m_banco.marcaConferido(Esquema::selos().nome);
    }
    // Two computers may seal the same last entry: the first seal stays.
    Sql::executa(m_banco.conexao(),
                 QStringLiteral("INSERT INTO SeloDiario (Nsr, Hash, Selo, Computador, Momento) "
                                "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                 {textoNsr(nsr), hash, valor, quem.left(255),
                  DiarioPonto::textoMomento(QDateTime::currentDateTime())});

    const QString arquivo = arquivoLembranca(m_banco.pasta(), quem);
    const std::optional<Lembranca> antes = leLembranca(arquivo);
    if (antes && antes->nsr >= nsr)
        return;
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
    f.write((textoNsr(nsr) + QLatin1Char(' ') + hash + QLatin1Char(' ') + valor + QLatin1Char('\n'))
                .toLatin1());
    if (!f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, f.errorString()));
}

qint64 SeloDiario::selaUltima(const QString &quem)
{
    if (!m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome))
        return 0;
    QSqlQuery q = Sql::executa(
        m_banco.conexao(),
        QStringLiteral("SELECT %1, Hash FROM DiarioPonto WHERE %1 IS NOT NULL ORDER BY %1 DESC "
                       "LIMIT 1")
            .arg(Esquema::valorNumerico(QStringLiteral("Nsr"))));
    if (!q.next())
        return 0;
    const qint64 nsr = q.value(0).toLongLong();
    const QString hash = q.value(1).toString();
    q.finish();
    sela(nsr, hash, quem);
    return nsr;
}

SeloDiario::Conferencia SeloDiario::confere() const
{
    Conferencia c;
    const QDir pasta(m_banco.pasta());
    const QStringList arquivos =
        pasta.entryList({kPrefixoLembranca + QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    const bool temSelos = m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::selos().nome);
    const bool temDiario =
        m_banco.dialeto().tabelaExiste(m_banco.conexao(), Esquema::diario().nome);

    // The journal's last number, and an entry's Hash by its number as stored.
    qint64 ultimo = 0;
    if (temDiario) {
        QSqlQuery q = Sql::executa(m_banco.conexao(),
                                   QStringLiteral("SELECT MAX(%1) FROM DiarioPonto")
                                       .arg(Esquema::valorNumerico(QStringLiteral("Nsr"))));
        if (q.next())
            ultimo = q.value(0).toLongLong();
    }
    const auto hashDoRegistro = [&](qint64 nsr) -> std::optional<QString> {
        if (!temDiario)
            return std::nullopt;
        QSqlQuery q = Sql::executa(m_banco.conexao(),
                                   QStringLiteral("SELECT Hash FROM DiarioPonto WHERE Nsr = ?"),
                                   {textoNsr(nsr)});
        if (!q.next())
            return std::nullopt;
        return q.value(0).toString();
    };

    // Each seal with its entry's Hash now (null when the entry is gone), in number order.
    struct Selado
    {
        Lembranca selo;
        QString quem;
        std::optional<QString> hashAtual;
    };
    QList<Selado> selos;
    if (temSelos) {
        QSqlQuery q = Sql::executa(
            m_banco.conexao(),
            temDiario ? QStringLiteral("SELECT s.Nsr, s.Hash, s.Selo, s.Computador, d.Hash FROM "
                                       "SeloDiario s LEFT JOIN DiarioPonto d ON d.Nsr = s.Nsr "
                                       "ORDER BY s.Nsr")
                      : QStringLiteral("SELECT Nsr, Hash, Selo, Computador, NULL FROM SeloDiario "
                                       "ORDER BY Nsr"));
        while (q.next())
            selos << Selado{
                {q.value(0).toString().toLongLong(), q.value(1).toString(), q.value(2).toString()},
                q.value(3).toString(),
                q.isNull(4) ? std::nullopt : std::optional<QString>(q.value(4).toString())};
    }
    if (selos.isEmpty() && arquivos.isEmpty()) {
        if (ultimo > 0)
            c.avisos << QStringLiteral("Nenhum registro do diário foi selado ainda.");
        return c;
    }

    QByteArray chave;
    try {
        chave = ChaveInstalacao::le(m_banco.pasta());
    } catch (const Erro &e) {
        c.falhas << e.mensagem() +
                        QStringLiteral(": sem ela os selos do diário não podem ser conferidos");
        return c;
    }

    // A sealed entry must still be there, with the Hash it had, and the seal be the key's.
    qint64 ultimoSelado = 0;
    const auto confereSelado = [&](const Lembranca &s, const QString &quem,
                                   const std::optional<QString> &hashAtual) {
        ultimoSelado = std::max(ultimoSelado, s.nsr);
        if (selo(chave, s.nsr, s.hash) != s.selo) {
            c.falhas << QStringLiteral("O selo do registro %1 gravado por %2 não confere com a "
                                       "chave da instalação (selo forjado ou chave trocada)")
                            .arg(s.nsr)
                            .arg(quem);
            return false;
        }
        if (!hashAtual) {
            c.falhas << QStringLiteral("O diário perdeu registros: %1 selou o registro %2, que "
                                       "não está mais no diário")
                            .arg(quem)
                            .arg(s.nsr);
            return false;
        }
        if (*hashAtual != s.hash) {
            c.falhas << QStringLiteral("O registro %1 ou um anterior foi alterado depois de "
                                       "selado por %2")
                            .arg(s.nsr)
                            .arg(quem);
            return false;
        }
        return true;
    };
    for (const Selado &s : std::as_const(selos)) {
        if (confereSelado(s.selo, s.quem, s.hashAtual))
            ++c.selos;
    }
    // Each remembered last entry the same way: it cannot have been removed with the seals.
    for (const QString &nome : arquivos) {
        const QString quem = nome.mid(kPrefixoLembranca.size()).chopped(4);
        const std::optional<Lembranca> l = leLembranca(pasta.filePath(nome));
        if (!l)
            c.falhas << QStringLiteral("O arquivo %1 não pode ser lido").arg(nome);
        else if (confereSelado(*l, quem, hashDoRegistro(l->nsr)))
            ++c.lembrancas;
    }

    if (ultimo > ultimoSelado)
        c.avisos << (ultimoSelado == 0
                         ? QStringLiteral("Nenhum registro do diário foi selado ainda.")
                         : QStringLiteral("Os registros %1 a %2 ainda não foram selados (uma "
                                          "estação parou entre gravar e selar; a próxima "
                                          "marcação os sela).")
                               .arg(ultimoSelado + 1)
                               .arg(ultimo));
    return c;
}
