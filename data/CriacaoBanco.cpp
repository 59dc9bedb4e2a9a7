#include "data/CriacaoBanco.h"

#include "common/Erro.h"
#include "data/ErroBanco.h"
#include "data/SenhaTabelas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace CriacaoBanco {

void criaTabelas(BancoDados &banco)
{
    const Dialeto &dialeto = banco.dialeto();
    QSqlQuery q(banco.conexao());
    auto executa = [&q](const QString &sql) {
        if (!q.exec(sql))
            throw erroDeBanco(q.lastError());
    };
    for (const DefTabela *tabela : Esquema::tabelas()) {
        executa(Dialeto::sqlCriaTabela(dialeto, *tabela));
        for (const QString &indice : Dialeto::sqlCriaIndices(*tabela))
            executa(indice);
    }
    executa(QStringLiteral("CREATE TABLE %1 (Tabela VARCHAR(64) PRIMARY KEY, "
                           "Verificador VARCHAR(64) NOT NULL)")
                .arg(Esquema::kTabelaProtecao));
    for (const DefTabela *tabela : Esquema::tabelas()) {
        q.prepare(QStringLiteral("INSERT INTO %1 (Tabela, Verificador) VALUES (?, ?)")
                      .arg(Esquema::kTabelaProtecao));
        q.addBindValue(tabela->nome);
        q.addBindValue(SenhaTabelas::verificador(tabela->nome, SenhaTabelas::senha()));
        if (!q.exec())
            throw erroDeBanco(q.lastError());
    }
}

void criaPastaSqlite(const QString &pasta, const std::function<void(BancoDados &)> &preenche)
{
    if (!QDir().mkpath(pasta))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    const QString destino = QDir(pasta).filePath(BancoDados::kArquivoSqlite);
    if (QFileInfo::exists(destino))
        throw Erro(QStringLiteral("Já existe um banco de dados em %1; nada foi alterado")
                       .arg(QDir::toNativeSeparators(pasta)));

    // The scratch folder lies inside the target folder so that the final move stays on one
    // file system and is a plain rename.
    QTemporaryDir rascunho(QDir(pasta).filePath(QStringLiteral(".criando-XXXXXX")));
    if (!rascunho.isValid())
        throw Erro(QStringLiteral("Não foi possível criar arquivos em %1").arg(pasta));
    const QString arquivo = QDir(rascunho.path()).filePath(BancoDados::kArquivoSqlite);
    {
        QFile vazio(arquivo);
        if (!vazio.open(QIODevice::WriteOnly))
            throw Erro(QStringLiteral("Não foi possível criar o arquivo %1").arg(arquivo));
    }
    Sessao sessao;
    sessao.adicionaSenha(SenhaTabelas::senha());
    {
        BancoDados banco(sessao);
        banco.abrePasta(rascunho.path());
        TransacaoEscrita transacao(banco);
        criaTabelas(banco);
        if (preenche)
            preenche(banco);
        transacao.confirma();
        banco.fecha();
    }
    if (!QFile::rename(arquivo, destino))
        throw Erro(QStringLiteral("Não foi possível gravar o banco de dados em %1")
                       .arg(QDir::toNativeSeparators(pasta)));
}

} // namespace CriacaoBanco
