#include "bench/DadosBancada.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/Sessao.h"
#include "tests/apoio/BancoTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace DadosBancada {

namespace {

const QString kMarca = QStringLiteral("bancada.pronta");

void executa(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw Erro(sql.left(200) + QStringLiteral(": ") + q.lastError().text());
}

// The employees, the parameters of the demo (no punch-hours check, typed codes) and the
// day records: record i is employee i mod kEmpregados on the i / kEmpregados-th day before
// the first benchmark day, so the records of one day are neighbours, as they are in a table
// that grew a day at a time.
QString sqlEmpregados()
{
    return QStringLiteral("INSERT INTO Funcionar (Codigo, Nome, Senha, CodigoTabela, Cic) ");
}

void preenche(BancoDados &banco, const QString &backend, qint64 linhas)
{
    const QSqlDatabase db = banco.conexao();
    executa(db, QStringLiteral("INSERT INTO Parametro (UsaVerificacao, UsarCodigoBarras, "
                               "LimiteVodido1, LimiteVodido2, LimiteVodido3, LimiteVodido4, "
                               "LimiteVodidoAntes, LimiteVodidoDepois) VALUES ('N', 'N', "
                               "'08:00:00', '12:00:00', '13:00:00', '18:00:00', 15, 10)"));
    // printf-style formats and the modulo operator would clash with QString::arg's markers.
    auto sql = [&](QString texto) {
        return texto.replace(QStringLiteral("{ULTIMA}"), QString::number(linhas - 1))
            .replace(QStringLiteral("{DIA}"), kPrimeiroDia.addDays(-1).toString(Qt::ISODate))
            .replace(QStringLiteral("{EMPREGADOS}"), QString::number(kEmpregados))
            .replace(QStringLiteral("{SENHA}"), kSenha);
    };
    const QString colunas = QStringLiteral(
        "INSERT INTO EPontos (Numero, Data, Codigofunc, Nomefunc, CodigoTabela, Entrada1, "
        "Saida1, Entrada2, Saida2, Tipoentrada, Horasnormais, Total50, Total100, "
        "Totaladicional, TotalHoras, SaldoIndenizado, SaldoCompensado) ");
    if (backend == kSqlite) {
        // A large page cache while the indexes grow; the terminal's own connection keeps
        // SQLite's default.
        executa(db, QStringLiteral("PRAGMA cache_size=-262144"));
        executa(db, sql(sqlEmpregados() +
                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < {EMPREGADOS}) SELECT printf('%06d', i), "
                                       "'FUNCIONARIO ' || i, '{SENHA}', '001', '12345678909' "
                                       "FROM n")));
        executa(db, sql(colunas +
                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < {ULTIMA}) SELECT printf('%010d', i + 1), "
                                       "date('{DIA}', '-' || (i / {EMPREGADOS}) || ' days'), "
                                       "printf('%06d', 1 + i % {EMPREGADOS}), 'FUNCIONARIO ' || "
                                       "(1 + i % {EMPREGADOS}), '001', '08:00', '12:00', '13:00', "
                                       "'18:00', 'N', 8, 0, 0, 0, 8, 0, 0 FROM n")));
    } else {
        executa(db, sql(sqlEmpregados() +
                        QStringLiteral("SELECT lpad(i::text, 6, '0'), 'FUNCIONARIO ' || i, "
                                       "'{SENHA}', '001', '12345678909' FROM "
                                       "generate_series(1, {EMPREGADOS}) i")));
        executa(db, sql(colunas +
                        QStringLiteral("SELECT lpad((i + 1)::text, 10, '0'), DATE '{DIA}' - (i / "
                                       "{EMPREGADOS})::int, lpad((1 + i % {EMPREGADOS})::text, 6, "
                                       "'0'), 'FUNCIONARIO ' || (1 + i % {EMPREGADOS}), '001', "
                                       "'08:00', '12:00', '13:00', '18:00', 'N', 8, 0, 0, 0, 8, 0, "
                                       "0 FROM generate_series(0, {ULTIMA}) i")));
    }
}

QString lePrimeiraLinha(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

void gravaArquivo(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        throw Erro(QStringLiteral("não foi possível gravar %1").arg(caminho));
}

// Runs statements on the server as the administrator of PONTO_TESTE_PG; tells whether
// `consulta`, when given, returned a row.
bool administra(const QStringList &comandos, const QString &consulta = {})
{
    return BancoTeste::executaComo(BancoTeste::conexaoAdministrador(), comandos, consulta);
}

// Removes what earlier runs punched: the records from the first benchmark day on, and the
// whole punch journal (the generated records have none).
void limpaBatidas(const QString &pasta)
{
    BancoDados banco(Sessao::padrao());
    banco.abrePasta(pasta);
    const QSqlDatabase db = banco.conexao();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM EPontos WHERE Data >= ?"));
    q.addBindValue(banco.dialeto().paraBanco(kPrimeiroDia, TipoCampo::Data));
    if (!q.exec())
        throw Erro(q.lastError().text());
    if (banco.dialeto().tabelaExiste(db, QStringLiteral("DiarioPonto")))
        executa(db, QStringLiteral("DELETE FROM DiarioPonto"));
}

} // namespace

QString codigo(int empregado)
{
    return QStringLiteral("%1").arg(empregado, 6, 10, QLatin1Char('0'));
}

QString preparaPasta(const QString &raiz, const QString &backend, qint64 linhas)
{
    const QString pasta = QDir(raiz).filePath(QStringLiteral("%1-%2").arg(backend).arg(linhas));
    const QString marca = QDir(pasta).filePath(kMarca);
    const QString banco = QStringLiteral("ponto_bancada_%1").arg(linhas);
    const QString servidor = qEnvironmentVariable("PONTO_TESTE_PG");
    // On the server the folder is good only while the database it names is still there
    // (the test server lives in a temporary folder).
    const QString esperado = backend == kSqlite ? QString::number(linhas)
                                                : QStringLiteral("%1 %2").arg(linhas).arg(servidor);
    bool pronta = lePrimeiraLinha(marca) == esperado;
    if (pronta && backend == kPostgres)
        pronta = administra(
            {}, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(banco));
    if (!pronta) {
        std::printf("  gerando %s (%lld registros)...\n", qPrintable(pasta), linhas);
        std::fflush(stdout);
        QElapsedTimer tempo;
        tempo.start();
        QDir(pasta).removeRecursively();
        if (backend == kSqlite) {
            CriacaoBanco::criaPastaSqlite(pasta,
                                          [&](BancoDados &b) { preenche(b, backend, linhas); });
        } else {
            administra({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(banco),
                        QStringLiteral("CREATE DATABASE %1").arg(banco)});
            ConexaoServidor c = BancoTeste::conexaoAdministrador();
            c.banco = banco;
            QDir().mkpath(pasta);
            CriacaoBanco::criaPastaServidor(pasta, c,
                                            [&](BancoDados &b) { preenche(b, backend, linhas); });
            // A table that grew over years has its statistics; one filled in a minute gets
            // them now, as the server's autovacuum would give them soon after.
            BancoDados b(Sessao::padrao());
            b.abrePasta(pasta);
            executa(b.conexao(), QStringLiteral("ANALYZE"));
        }
        gravaArquivo(marca, esperado.toUtf8() + '\n');
        std::printf("  gerado em %.1f s\n", double(tempo.elapsed()) / 1000.0);
        std::fflush(stdout);
    }
    limpaBatidas(pasta);
    return pasta;
}

ConexaoServidor conexaoDaPasta(const QString &pasta)
{
    return ConexaoServidor::leArquivo(QDir(pasta).filePath(ConexaoServidor::kArquivo));
}

QString preparaPrograma(const QString &raiz, const QString &nome, const QString &pasta)
{
    const QString programa = QDir(raiz).filePath(nome);
    QDir(programa).removeRecursively();
    QDir().mkpath(programa);
    const QString caminho = QDir(programa).filePath(QStringLiteral("ponto"));
    ArquivoConfiguracao arquivo(ArquivoConfiguracao::caminhoDaEstacao(caminho));
    arquivo.gravaTexto(ArquivoConfiguracao::secaoDaEstacao(), QStringLiteral("DiretorioPadrao"),
                       pasta);
    arquivo.gravaTexto(ArquivoConfiguracao::secaoDaEstacao(), QStringLiteral("DiretorioUser"),
                       pasta);
    return caminho;
}

Sequencia::Batida Sequencia::proxima()
{
    static const QTime horas[6] = {QTime(8, 0),  QTime(12, 0), QTime(13, 0),
                                   QTime(18, 0), QTime(19, 0), QTime(20, 0)};
    const qint64 rodada = m_indice / m_empregados;
    const int empregado = m_primeiro + int(m_indice % m_empregados);
    ++m_indice;
    return {codigo(empregado),
            QDateTime(kPrimeiroDia.addDays(rodada / 6), horas[rodada % 6].addSecs(empregado % 60))};
}

} // namespace DadosBancada
