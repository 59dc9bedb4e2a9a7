/*
 * Back-office setup commands: create a data folder (embedded or on a PostgreSQL server, optionally
 * with demo data), move a folder's database to a server, import the older program's Paradox data,
 * and import employees from a CSV file. Each reads its command line with leArgumentos, hands the
 * work to CriacaoBanco, ImportaParadox or ImportaFuncionarios, and turns the returned counts and
 * problems into lines on `saida` or `erros`. `criar` passes the demo filler as a callback, so the
 * demo rows are written by the creation routine into the database it has just made.
 */
#include "tools/ComandosInstalacao.h"

#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/TabelaLinhaUnica.h"
#include "tools/ComandosCadastro.h"
#include "tools/DiarioCadastro.h"
#include "tools/FotosDemo.h"
#include "tools/ImportaFuncionarios.h"
#include "tools/ImportaParadox.h"
#include "tools/LinhaDeComando.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

namespace ComandosInstalacao {
namespace {

// Writes the single parameter row for the demo. The four LimiteVodido hours (8, 12, 13 and 18
// o'clock) are converted through the database's own dialect as TipoCampo::Hora, so they are stored
// in whatever form that backend uses for times.
void preencheParametrosDemo(BancoDados &banco)
{
    const Dialeto &d = banco.dialeto();
    const auto hora = [&d](int h) { return d.paraBanco(QTime(h, 0), TipoCampo::Hora); };
    TabelaLinhaUnica(banco, Esquema::parametro())
        .grava({{QStringLiteral("UsaVerificacao"), QStringLiteral("N")},
                {QStringLiteral("UsarCodigoBarras"), QStringLiteral("N")},
                {QStringLiteral("LimiteVodido1"), hora(8)},
                {QStringLiteral("LimiteVodido2"), hora(12)},
                {QStringLiteral("LimiteVodido3"), hora(13)},
                {QStringLiteral("LimiteVodido4"), hora(18)},
                {QStringLiteral("LimiteVodidoAntes"), 15.0},
                {QStringLiteral("LimiteVodidoDepois"), 10.0}});
}

// Demo content: the parameters, four employees (codes 000001 to 000004, each with a four-digit
// password, "001" in the fourth field and a photo drawn from its initials and colour), and two
// active operators.
void preencheDemo(BancoDados &banco)
{
    preencheParametrosDemo(banco);
    struct Pessoa
    {
        const char *codigo;
        const char *nome;
        const char *senha;
        const char *iniciais;
        QColor cor;
    };
    const Pessoa pessoas[] = {
        {"000001", "ANA PAULA SOUZA", "1111", "AS", QColor(70, 130, 180)},
        {"000002", "BRUNO COSTA LIMA", "2222", "BL", QColor(60, 150, 90)},
        {"000003", "CARLA MENDES ROCHA", "3333", "CR", QColor(170, 90, 140)},
        {"000004", "DIEGO FERREIRA ALVES", "4444", "DA", QColor(200, 130, 50)},
    };
    for (const Pessoa &p : pessoas) {
        ComandosCadastro::gravaFuncionario(
            banco, {QString::fromLatin1(p.codigo), QString::fromLatin1(p.nome),
                    QString::fromLatin1(p.senha), QStringLiteral("001"),
                    desenhaFotoDemo(QString::fromLatin1(p.iniciais), p.cor)});
    }
    ComandosCadastro::gravaOperador(banco, {QStringLiteral("GERENTE"), QStringLiteral("1234"),
                                            QStringLiteral("G"), QStringLiteral("Ativo")});
    ComandosCadastro::gravaOperador(banco, {QStringLiteral("MONITOR"), QStringLiteral("5678"),
                                            QStringLiteral("M"), QStringLiteral("Ativo")});
}

// When the import finished, its problems are rows that were left out and go to `saida`. When it
// did not, they are values that could not be converted and go to `erros`, and every "gravados"
// count shows 0, because nothing was written.
void relataImportacaoParadox(const ImportaParadox::Relatorio &r, QTextStream &saida,
                             QTextStream &erros)
{
    for (const QString &aviso : r.avisos)
        saida << "Aviso: " << aviso << '\n';
    for (const ImportaParadox::Problema &p : r.problemas)
        (r.concluida ? saida : erros)
            << (r.concluida ? "Deixado de fora: " : "Não convertido: ") << p.texto() << '\n';
    for (const ImportaParadox::Contagem &c : r.tabelas) {
        saida << c.tabela << ": " << c.lidos
              << (c.lidos == 1 ? " registro lido, " : " registros lidos, ")
              << (r.concluida ? c.gravados : 0) << " gravados";
        if (c.recusados > 0)
            saida << ", " << c.recusados << " com problemas";
        saida << '\n';
    }
}

} // namespace

int criar(const QStringList &args, QTextStream &saida, QTextStream &)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA")}, {QStringLiteral("--postgresql")},
                     {QStringLiteral("--demo")}, false);
    const bool demo = a.tem(QStringLiteral("--demo"));
    // The conditional turns the plain function into a std::function; without --demo an empty
    // std::function is passed.
    const auto preenche = demo ? preencheDemo : std::function<void(BancoDados &)>();
    const QString sufixo = demo ? QStringLiteral(" com os dados de demonstração") : QString();
    // The server form returns here; without --postgresql the folder gets an embedded SQLite
    // database.
    if (a.tem(QStringLiteral("--postgresql"))) {
        const ConexaoServidor conexao =
            ConexaoServidor::deTexto(a.opcao(QStringLiteral("--postgresql")));
        CriacaoBanco::criaPastaServidor(a.pasta(), conexao, preenche);
        saida << "Tabelas criadas no " << conexao.descricao() << sufixo << "; a pasta " << a.pasta()
              << " aponta para o servidor (" << ConexaoServidor::kArquivo << ").\n";
        return 0;
    }
    CriacaoBanco::criaPastaSqlite(a.pasta(), preenche);
    saida << "Banco de dados criado em " << a.pasta() << sufixo << ".\n";
    return 0;
}

int migrar(const QStringList &args, QTextStream &saida, QTextStream &)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA")}, {QStringLiteral("--postgresql")}, {}, false);
    const ConexaoServidor conexao =
        ConexaoServidor::deTexto(a.exige(QStringLiteral("--postgresql")));
    // Each returned pair is a table name and the number of its rows copied to the server.
    const auto copiadas = CriacaoBanco::migraPastaParaServidor(a.pasta(), conexao);
    for (const auto &[tabela, linhas] : copiadas)
        saida << tabela << ": " << linhas
              << (linhas == 1 ? " registro copiado\n" : " registros copiados\n");
    saida << "A pasta " << a.pasta() << " agora aponta para o " << conexao.descricao() << ".\n";
    // After a migration the old SQLite file should be gone from its original name. If it is still
    // there, the rename did not happen, and the user is told to move it by hand.
    const QString antigo = QDir(a.pasta()).filePath(BancoDados::kArquivoSqlite);
    if (QFileInfo::exists(antigo))
        saida << "Atenção: o arquivo " << antigo << " não pôde ser renomeado; as estações já "
              << "usam o servidor, mas remova-o ou renomeie-o à mão.\n";
    else
        saida << "O banco anterior ficou em " << antigo << CriacaoBanco::kSufixoMigrado << ".\n";
    return 0;
}

int importarParadox(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a = leArgumentos(args, {QStringLiteral("ORIGEM"), QStringLiteral("PASTA")},
                                      {QStringLiteral("--senha"), QStringLiteral("--postgresql"),
                                       QStringLiteral("--responsavel")},
                                      {QStringLiteral("--ignorar-erros")});
    // The import makes a new folder, which has no employer yet and so journals nothing; the
    // person responsible is taken, and checked, as by every command that writes employees.
    DiarioCadastro::responsavel(a);
    ImportaParadox::Opcoes opcoes;
    opcoes.senha = a.opcao(QStringLiteral("--senha"));
    opcoes.ignorarErros = a.tem(QStringLiteral("--ignorar-erros"));
    if (a.tem(QStringLiteral("--postgresql")))
        opcoes.servidor = ConexaoServidor::deTexto(a.opcao(QStringLiteral("--postgresql")));
    // The first free argument is the Paradox source and the second is the target data folder, in
    // the order given to leArgumentos.
    const ImportaParadox::Relatorio r =
        ImportaParadox::importa(a.livres.at(0), a.livres.at(1), opcoes);
    relataImportacaoParadox(r, saida, erros);
    // An import that did not finish wrote nothing, so the command fails with exit code 1.
    if (!r.concluida) {
        erros << "ponto-admin: " << r.problemas.size()
              << " valor(es) não puderam ser convertidos; nada foi gravado (use --ignorar-erros "
                 "para deixar esses registros de fora)\n";
        return 1;
    }
    saida << "Importação concluída em " << a.livres.at(1) << ".\n";
    return 0;
}

int importarFuncionarios(const QStringList &args, QTextStream &saida, QTextStream &erros)
{
    const Argumentos a =
        leArgumentos(args, {QStringLiteral("PASTA"), QStringLiteral("ARQUIVO.csv")},
                     {QStringLiteral("--fotos"), QStringLiteral("--responsavel")}, {});
    // The responsible person is taken before the folder is opened, so a missing or refused value
    // stops the command before any data is read.
    const QString responsavel = DiarioCadastro::responsavel(a);
    Pasta pasta(a.livres.at(0));
    ImportaFuncionarios importacao(a.livres.at(1), a.opcao(QStringLiteral("--fotos")));
    const ImportaFuncionarios::Resultado r = importacao.importa(pasta.banco, responsavel);
    // One refused line is enough for the whole file to be rejected; every refusal is listed, with
    // its line number, before the summary.
    if (!r.recusas.isEmpty()) {
        for (const ImportaFuncionarios::Recusa &recusa : r.recusas)
            erros << "Linha " << recusa.linha << ": " << recusa.motivo << '\n';
        erros << "ponto-admin: " << r.recusas.size()
              << " linha(s) recusada(s); nenhum funcionário foi gravado\n";
        return 1;
    }
    saida << r.incluidos << " funcionário(s) incluído(s), " << r.alterados << " alterado(s).\n";
    // A failure to seal the journal is only shown as a warning and does not change the exit code.
    if (const QString aviso = pasta.selaDiario(); !aviso.isEmpty())
        saida << aviso << '\n';
    return 0;
}

} // namespace ComandosInstalacao
