#include "bench/Distancia.h"

#include "bench/DadosBancada.h"
#include "common/Erro.h"
#include "data/BancoDados.h"
#include "data/RegistroPonto.h"
#include "data/Sessao.h"
#include "tests/apoio/ProxyAtraso.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace DadosBancada;

namespace {

void escreve(const QString &linha)
{
    std::printf("%s\n", qPrintable(linha));
    std::fflush(stdout);
}

double quantil(QList<double> valores, double q)
{
    if (valores.isEmpty())
        return 0;
    std::sort(valores.begin(), valores.end());
    return valores[qsizetype(q * double(valores.size() - 1) + 0.5)];
}

struct Estacao
{
    QList<double> esperasMs; // each registra, from the call to its return
    qint64 fimNs = 0;        // when its last punch returned, from the common start
    QString erro;
};

// Each station punches its own 100 employees (station s: employees 100 s + 1 ...), on a
// connection of its own through the proxy, back to back until `segundos` have passed.
struct Rodada
{
    int batidas = 0;
    double segundos = 0;
    QList<double> esperasMs;
    QString erro;
};

Rodada roda(const ConexaoServidor &conexao, int estacoes, double segundos, bool funcao)
{
    QList<Estacao> resultado(estacoes);
    std::atomic<int> prontas = 0;
    std::atomic<bool> largada = false;
    QElapsedTimer relogio;
    std::vector<std::thread> threads;
    for (int s = 0; s < estacoes; ++s) {
        threads.emplace_back([&, s] {
            Estacao &e = resultado[s];
            try {
                Sessao sessao;
                BancoDados banco(sessao);
                banco.abreServidor(conexao);
                RegistroPonto registro(banco);
                registro.defineFuncaoDoServidor(funcao);
                Sequencia sequencia(1 + 100 * s, 100);
                const auto bate = [&] {
                    const Sequencia::Batida b = sequencia.proxima();
                    if (!registro.registra({b.codigo, QStringLiteral("EMPREGADO"),
                                            QStringLiteral("001"), QStringLiteral("52998224725")},
                                           b.momento))
                        throw Erro(QStringLiteral("o dia de %1 estava cheio").arg(b.codigo));
                };
                for (int i = 0; i < 3; ++i) // warm-up: connection, function checked
                    bate();
                ++prontas;
                while (!largada)
                    std::this_thread::yield();
                const qint64 limite = qint64(segundos * 1e9);
                while (relogio.nsecsElapsed() < limite) {
                    QElapsedTimer t;
                    t.start();
                    bate();
                    e.esperasMs << double(t.nsecsElapsed()) / 1e6;
                }
                e.fimNs = relogio.nsecsElapsed();
            } catch (const Erro &erro) {
                e.erro = erro.mensagem();
                ++prontas;
            }
        });
    }
    while (prontas < estacoes)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    relogio.start();
    largada = true;
    for (std::thread &t : threads)
        t.join();
    Rodada r;
    qint64 fim = 0;
    for (const Estacao &e : std::as_const(resultado)) {
        if (!e.erro.isEmpty())
            r.erro = e.erro;
        r.batidas += int(e.esperasMs.size());
        r.esperasMs += e.esperasMs;
        fim = std::max(fim, e.fimNs);
    }
    r.segundos = double(fim) / 1e9;
    return r;
}

} // namespace

void relataDistancia(const QString &raiz, const QList<int> &atrasosMs, const QList<int> &estacoes,
                     double segundos, const QStringList &caminhos)
{
    if (qEnvironmentVariableIsEmpty("PONTO_TESTE_PG"))
        throw Erro(QStringLiteral("distancia: PONTO_TESTE_PG não definida"));
    const QString pasta = preparaPasta(raiz, kPostgres, 1000);
    const ConexaoServidor direta = conexaoDaPasta(pasta);
    const QString socket =
        QDir(direta.servidor)
            .filePath(QStringLiteral(".s.PGSQL.%1").arg(direta.porta ? direta.porta : 5432));
    escreve(QStringLiteral("| Caminho | Atraso (cada sentido) | Estações | Batidas/s juntas | "
                           "Espera mediana | Idas e voltas | p90 | Batidas |"));
    escreve(QStringLiteral("|---|---:|---:|---:|---:|---:|---:|---:|"));
    for (const QString &caminho : caminhos) {
        for (const int atraso : atrasosMs) {
            ProxyAtraso proxy(socket, atraso);
            ConexaoServidor conexao = direta;
            conexao.servidor = QStringLiteral("127.0.0.1");
            conexao.porta = proxy.porta();
            for (const int n : estacoes) {
                preparaPasta(raiz, kPostgres, 1000); // what earlier rounds punched goes
                const Rodada r = roda(conexao, n, segundos, caminho == QLatin1String("funcao"));
                if (!r.erro.isEmpty())
                    throw Erro(QStringLiteral("distancia: %1").arg(r.erro));
                const double mediana = quantil(r.esperasMs, 0.5);
                escreve(QStringLiteral("| %1 | %2 ms | %3 | %4 | %5 ms | %6 | %7 ms | %8 |")
                            .arg(caminho)
                            .arg(atraso)
                            .arg(n)
                            .arg(double(r.batidas) / r.segundos, 0, 'f', 1)
                            .arg(mediana, 0, 'f', 1)
                            .arg(atraso > 0 ? QString::number(mediana / (2.0 * atraso), 'f', 2)
                                            : QStringLiteral("-"))
                            .arg(quantil(r.esperasMs, 0.9), 0, 'f', 1)
                            .arg(r.batidas));
            }
        }
    }
}
