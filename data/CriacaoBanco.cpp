#include "data/CriacaoBanco.h"

#include "common/Erro.h"
#include "data/BatidaServidor.h"
#include "data/ErroBanco.h"
#include "data/SenhaTabelas.h"
#include "data/Sql.h"
#include "data/Tabela.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace CriacaoBanco {

void criaTabelas(BancoDados &banco)
{
    const Dialeto &dialeto = banco.dialeto();
    const auto executa = [&banco](const QString &sql) {
        Sql::executaSemPreparar(banco.conexao(), sql);
    };
    for (const DefTabela *tabela : Esquema::tabelas() + Esquema::adicionais()) {
        executa(Dialeto::sqlCriaTabela(dialeto, *tabela));
        for (const QString &indice : Dialeto::sqlCriaIndices(*tabela))
            executa(indice);
    }
    executa(QStringLiteral("CREATE TABLE %1 (Tabela VARCHAR(64) PRIMARY KEY, "
                           "Verificador VARCHAR(64) NOT NULL)")
                .arg(Esquema::kTabelaProtecao));
    for (const DefTabela *tabela : Esquema::tabelas()) {
        Sql::insere(banco.conexao(), Esquema::kTabelaProtecao,
                    {{QStringLiteral("Tabela"), tabela->nome},
                     {QStringLiteral("Verificador"),
                      SenhaTabelas::verificador(tabela->nome, SenhaTabelas::senha())}});
    }
}

bool criaTabelaSeFaltar(BancoDados &banco, const DefTabela &tabela)
{
    if (banco.dialeto().tabelaExiste(banco.conexao(), tabela.nome))
        return false;
    for (const QString &sql : QStringList{Dialeto::sqlCriaTabela(banco.dialeto(), tabela)} +
                                  Dialeto::sqlCriaIndices(tabela))
        Sql::executaSemPreparar(banco.conexao(), sql);
    return true;
}

bool criaColunasSeFaltarem(BancoDados &banco, const DefTabela &tabela)
{
    const QList<Dialeto::Coluna> existentes = banco.dialeto().colunas(banco.conexao(), tabela.nome);
    bool criou = false;
    for (const DefCampo &campo : tabela.campos) {
        const bool existe =
            std::any_of(existentes.begin(), existentes.end(), [&](const Dialeto::Coluna &c) {
                return c.nome.compare(campo.nome, Qt::CaseInsensitive) == 0;
            });
        if (existe)
            continue;
        Sql::executaSemPreparar(banco.conexao(), QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                                     .arg(tabela.nome, campo.nome,
                                                          banco.dialeto().tipoDeclarado(campo)));
        criou = true;
    }
    return criou;
}

bool criaIndiceSeFaltar(BancoDados &banco, const DefTabela &tabela, const QString &nomeIndice)
{
    // Asked of the catalogue rather than left to CREATE INDEX IF NOT EXISTS: on PostgreSQL
    // that would lock the table against writers and print a notice even when the index is
    // there. Unquoted names are stored lower-cased there.
    const bool servidor = banco.dialeto().nomeDriverQt() == QLatin1String("QPSQL");
    QSqlQuery q =
        Sql::executa(banco.conexao(),
                     servidor ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = "
                                               "current_schema() AND indexname = lower(?)")
                              : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = "
                                               "'index' AND name = ? COLLATE NOCASE"),
                     {nomeIndice});
    if (q.next())
        return false;
    q.finish();
    DefTabela soEle = tabela;
    soEle.indices.clear();
    for (const DefIndice &indice : tabela.indices) {
        if (indice.nome.compare(nomeIndice, Qt::CaseInsensitive) == 0)
            soEle.indices << indice;
    }
    if (soEle.indices.isEmpty())
        throw Erro(
            QStringLiteral("A tabela %1 não define o índice %2").arg(tabela.nome, nomeIndice));
    for (const QString &sql : Dialeto::sqlCriaIndices(soEle)) {
        if (!q.exec(sql))
            throw erroDeBanco(q.lastError());
    }
    return true;
}

namespace {

// Creates the folder when missing; refuses one that already holds a database of either kind.
void preparaPasta(const QString &pasta)
{
    if (!QDir().mkpath(pasta))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    for (const QString &arquivo : {BancoDados::kArquivoSqlite, ConexaoServidor::kArquivo}) {
        if (QFileInfo::exists(QDir(pasta).filePath(arquivo)))
            throw Erro(QStringLiteral("Já existe um banco de dados em %1; nada foi alterado")
                           .arg(QDir::toNativeSeparators(pasta)));
    }
}

} // namespace

void criaPastaSqlite(const QString &pasta, const std::function<void(BancoDados &)> &preenche)
{
    preparaPasta(pasta);
    const QString destino = QDir(pasta).filePath(BancoDados::kArquivoSqlite);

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

// Creates the tables on the server inside the write transaction the caller holds, runs
// `preenche`, writes the connection file and commits. The file is written before the commit:
// a file that cannot be written leaves nothing on the server, and a commit that fails takes
// the file away again.
void criaNoServidor(BancoDados &banco, TransacaoEscrita &transacao, const QString &pasta,
                    const ConexaoServidor &conexao,
                    const std::function<void(BancoDados &)> &preenche)
{
    QStringList tabelas{Esquema::kTabelaProtecao};
    for (const DefTabela *tabela : Esquema::tabelas())
        tabelas << tabela->nome;
    for (const QString &tabela : std::as_const(tabelas)) {
        if (banco.dialeto().tabelaExiste(banco.conexao(), tabela))
            throw Erro(QStringLiteral("O %1 já tem a tabela %2; nada foi alterado")
                           .arg(conexao.descricao(), tabela));
    }
    criaTabelas(banco);
    // The punch runs on the server as a function of its own, installed with the tables.
    Sql::executaSemPreparar(banco.conexao(), BatidaServidor::sqlCria());
    if (preenche)
        preenche(banco);
    const QString arquivo = QDir(pasta).filePath(ConexaoServidor::kArquivo);
    conexao.gravaArquivo(arquivo);
    try {
        transacao.confirma();
    } catch (const Erro &) {
        QFile::remove(arquivo);
        throw;
    }
}

void criaPastaServidor(const QString &pasta, const ConexaoServidor &conexao,
                       const std::function<void(BancoDados &)> &preenche)
{
    preparaPasta(pasta);
    Sessao sessao;
    sessao.adicionaSenha(SenhaTabelas::senha());
    BancoDados banco(sessao);
    banco.abreServidor(conexao);
    TransacaoEscrita transacao(banco);
    criaNoServidor(banco, transacao, pasta, conexao, preenche);
}

QList<QPair<QString, int>> migraPastaParaServidor(const QString &pasta,
                                                  const ConexaoServidor &conexao)
{
    const QString arquivoSqlite = QDir(pasta).filePath(BancoDados::kArquivoSqlite);
    if (QFileInfo::exists(QDir(pasta).filePath(ConexaoServidor::kArquivo)))
        throw Erro(QStringLiteral("A pasta %1 já aponta para um servidor; nada foi alterado")
                       .arg(QDir::toNativeSeparators(pasta)));
    Sessao sessao;
    sessao.adicionaSenha(SenhaTabelas::senha());
    BancoDados origem(sessao);
    origem.abrePasta(pasta);
    // The four shared tables, and the tables added since when the folder has them (a folder
    // made before the journal existed has none of them).
    QList<const DefTabela *> copiar = Esquema::tabelas();
    for (const DefTabela *extra : Esquema::adicionais()) {
        if (origem.dialeto().tabelaExiste(origem.conexao(), extra->nome))
            copiar << extra;
    }
    // No station writes into the old file while its rows are copied. The journal and the
    // employer get the columns that came after them first, so that every row is copied whole.
    TransacaoEscrita travaOrigem(origem);
    for (const DefTabela *extra : {&Esquema::diario(), &Esquema::empresa()}) {
        if (copiar.contains(extra))
            criaColunasSeFaltarem(origem, *extra);
    }
    for (const DefTabela *tabela : std::as_const(copiar))
        Tabela::verificaEstrutura(origem, *tabela, {});

    BancoDados destino(sessao);
    destino.abreServidor(conexao);
    TransacaoEscrita transacao(destino);
    QList<QPair<QString, int>> copiadas;
    criaNoServidor(destino, transacao, pasta, conexao, [&](BancoDados &banco) {
        const Dialeto &de = origem.dialeto();
        const Dialeto &para = banco.dialeto();
        for (const DefTabela *tabela : std::as_const(copiar)) {
            QStringList colunas;
            for (const DefCampo &campo : tabela->campos)
                colunas << campo.nome;
            QSqlQuery leitura(origem.conexao());
            leitura.setForwardOnly(true);
            if (!leitura.exec(
                    QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(colunas.join(QStringLiteral(", ")), tabela->nome, tabela->chave)))
                throw erroDeBanco(leitura.lastError());
            QSqlQuery escrita =
                Sql::prepara(banco.conexao(), Sql::textoInsercao(tabela->nome, colunas));
            const int posicaoChave = int(colunas.indexOf(tabela->chave));
            int linhas = 0;
            while (leitura.next()) {
                for (int i = 0; i < tabela->campos.size(); ++i) {
                    const TipoCampo tipo = tabela->campos.at(i).tipo;
                    escrita.bindValue(i, para.paraBanco(de.doBanco(leitura.value(i), tipo), tipo));
                }
                if (!escrita.exec()) {
                    const ErroBanco erro = erroDeBanco(escrita.lastError());
                    throw Erro(QStringLiteral("Tabela %1, registro %2: %3")
                                   .arg(tabela->nome, leitura.value(posicaoChave).toString(),
                                        erro.mensagem()));
                }
                ++linhas;
            }
            para.acertaAutoNumeracao(banco.conexao(), tabela->nome, tabela->chave);
            copiadas.append({tabela->nome, linhas});
        }
    });
    // The server has everything and the file points at it; the old file gets a name no
    // station opens, while this process still holds its write lock.
    QFile::rename(arquivoSqlite, arquivoSqlite + kSufixoMigrado);
    return copiadas;
}

} // namespace CriacaoBanco
