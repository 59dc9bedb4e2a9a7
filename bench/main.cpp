// ponto-bench: what a punch, the start-up, a clock tick and a day of punching cost, each as a
// ratio to a floor measured in the same run (see bench/README.md).

#include "app/Programa.h"
#include "bench/DadosBancada.h"
#include "bench/Distancia.h"
#include "bench/Piso.h"
#include "common/Erro.h"
#include "common/Mensagens.h"
#include "common/Relogio.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/Sessao.h"
#include "terminal/TF_Pri.h"
#include "ui/TEdit.h"
#include "ui/TMaskEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace DadosBancada;

namespace {

const QList<qint64> kTamanhos = {1000, 100000, 1000000, 5000000};

void escreve(const QString &linha)
{
    std::printf("%s\n", qPrintable(linha));
    std::fflush(stdout);
}

double mediana(QList<double> valores)
{
    std::sort(valores.begin(), valores.end());
    const qsizetype n = valores.size();
    return n == 0 ? 0 : n % 2 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2;
}

double segundosDeCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A field of /proc/self/status, in kB.
qint64 statusKb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray chave = QByteArray(campo) + ':';
    for (const QByteArray &linha : f.readAll().split('\n')) {
        if (linha.startsWith(chave))
            return linha.mid(chave.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The real terminal window on a program path, driven with key events into its fields, as an
// employee drives it; the clock is the benchmark's and a message box is a failure.
class Terminal
{
public:
    explicit Terminal(const QString &caminhoPrograma)
    {
        Relogio::define([this] { return agora; });
        Mensagens::defineExibidor([](Mensagens::Tipo, const QString &texto) {
            throw Erro(QStringLiteral("o terminal mostrou: ") + texto);
        });
        janela = std::make_unique<TF_Pri>(caminhoPrograma);
        janela->FormCreate();
        janela->show();
        if (!QTest::qWaitForWindowExposed(janela.get()))
            throw Erro(QStringLiteral("a janela do terminal não apareceu"));
    }
    ~Terminal()
    {
        janela.reset();
        Relogio::define({});
        Mensagens::defineExibidor({});
        Sessao::padrao().limpa();
    }

    // Identification, password and record; the window repaints after each Enter. Fails
    // unless the panel names the slot recorded. Returns the nanoseconds the person waits:
    // from each Enter to the window painted, leaving out the typing of the characters.
    qint64 bate(const Sequencia::Batida &b)
    {
        agora = b.momento;
        QElapsedTimer espera;
        QTest::keyClicks(janela->Edit1, b.codigo);
        espera.start();
        QTest::keyClick(janela->Edit1, Qt::Key_Return);
        QCoreApplication::processEvents();
        qint64 ns = espera.nsecsElapsed();
        QTest::keyClicks(janela->MaskEdit1, kSenha);
        espera.start();
        QTest::keyClick(janela->MaskEdit1, Qt::Key_Return);
        QCoreApplication::processEvents();
        ns += espera.nsecsElapsed();
        const QString linha = janela->linhasDoPainel().value(0);
        if (!linha.contains(QStringLiteral("TURNO")) && !linha.contains(QStringLiteral("EXTRAS")))
            throw Erro(QStringLiteral("a batida de %1 em %2 não foi registrada: %3")
                           .arg(b.codigo, b.momento.toString(Qt::ISODate),
                                janela->linhasDoPainel().join(u'/')));
        return ns;
    }

    QDateTime agora = QDateTime(kPrimeiroDia, QTime(7, 0));
    std::unique_ptr<TF_Pri> janela;
};

// ---- Punch cost --------------------------------------------------------------------------

struct Medida
{
    QString backend;
    qint64 linhas = 0;
    double batida = 0; // ms per punch, median of the blocks
    double espera = 0; // of it, from the Enters to the window painted
    double motor = 0;  // the engine's part alone: the employee look-up and the record
    double piso = 0;
    double registro = 0; // of the engine's part, the record alone (Pontos.registra)
};

Medida medeBatidas(const QString &raiz, const QString &backend, qint64 linhas, int batidas)
{
    constexpr int kBloco = 25;
    constexpr int kAquecimento = 12;
    // Groups of employees, so that the terminal, the engine alone and the floor never punch
    // for the same person and each finds only its own records of the benchmark days.
    constexpr int kGrupo = 50;
    const QString pasta = preparaPasta(raiz, backend, linhas);
    const QString programa =
        preparaPrograma(raiz, QStringLiteral("programa-%1-%2").arg(backend).arg(linhas), pasta);

    Terminal terminal(programa);
    Sequencia doTerminal(1, kGrupo);
    Sequencia doPiso(kEmpregados / 2 + 1, kGrupo);
    Sequencia doMotor(kEmpregados / 4 + 1, kGrupo);
    // The terminal first: its first punch makes the journal table the floor writes to.
    for (int i = 0; i < kAquecimento; ++i)
        terminal.bate(doTerminal.proxima());
    std::unique_ptr<Piso> piso =
        backend == kSqlite ? Piso::sqlite(QDir(pasta).filePath(BancoDados::kArquivoSqlite))
                           : Piso::postgres(pasta);
    auto batePiso = [&] {
        const Sequencia::Batida b = doPiso.proxima();
        if (!piso->bate(b.codigo, b.momento))
            throw Erro(QStringLiteral("o piso não registrou a batida de %1").arg(b.codigo));
    };
    for (int i = 0; i < kAquecimento; ++i)
        batePiso();
    // The window's own look-up and record, without the window: what the engine adds to the
    // floor.
    qint64 nsRegistro = 0;
    auto bateMotor = [&] {
        const Sequencia::Batida b = doMotor.proxima();
        TF_Pri &j = *terminal.janela;
        terminal.agora = b.momento;
        if (!j.Table2.localizaChave(b.codigo))
            throw Erro(QStringLiteral("o motor não achou %1").arg(b.codigo));
        const FuncionarioPonto funcionario{
            b.codigo, j.Table2.campo(QStringLiteral("Nome")).asString(),
            j.Table2.campo(QStringLiteral("CodigoTabela")).asString(),
            j.Table2.campo(QStringLiteral("Cic")).asString()};
        QElapsedTimer registro;
        registro.start();
        if (!j.Pontos.registra(funcionario, b.momento))
            throw Erro(QStringLiteral("o motor não registrou a batida de %1").arg(b.codigo));
        nsRegistro += registro.nsecsElapsed();
    };
    for (int i = 0; i < kAquecimento; ++i)
        bateMotor();

    // Blocks of each in turn, so that both see the same moments of a shared, noisy machine.
    QList<double> blocosTerminal, blocosEspera, blocosMotor, blocosPiso, blocosRegistro;
    QElapsedTimer relogio;
    for (int feitas = 0; feitas < batidas; feitas += kBloco) {
        relogio.start();
        qint64 espera = 0;
        for (int i = 0; i < kBloco; ++i)
            espera += terminal.bate(doTerminal.proxima());
        blocosTerminal << double(relogio.nsecsElapsed()) / 1e6 / kBloco;
        blocosEspera << double(espera) / 1e6 / kBloco;
        relogio.start();
        nsRegistro = 0;
        for (int i = 0; i < kBloco; ++i)
            bateMotor();
        blocosMotor << double(relogio.nsecsElapsed()) / 1e6 / kBloco;
        blocosRegistro << double(nsRegistro) / 1e6 / kBloco;
        relogio.start();
        for (int i = 0; i < kBloco; ++i)
            batePiso();
        blocosPiso << double(relogio.nsecsElapsed()) / 1e6 / kBloco;
    }
    return {backend,
            linhas,
            mediana(blocosTerminal),
            mediana(blocosEspera),
            mediana(blocosMotor),
            mediana(blocosPiso),
            mediana(blocosRegistro)};
}

void relataBatidas(const QString &raiz, const QStringList &backends, const QList<qint64> &tamanhos,
                   int batidas)
{
    escreve(QStringLiteral("\n== Batida: terminal (identificação + senha + registro) contra o "
                           "piso (sqlite3 / libpq direto), %1 batidas de cada por tamanho ==")
                .arg(batidas));
    for (const QString &backend : backends) {
        QList<Medida> medidas;
        for (qint64 linhas : tamanhos) {
            medidas << medeBatidas(raiz, backend, linhas, batidas);
            const Medida &m = medidas.last();
            const Medida &base = medidas.first();
            escreve(QStringLiteral("%1 %2 registros: batida %3 ms (espera %4), motor %5 ms, piso "
                                   "%6 ms | batida/piso %7, espera/piso %8, motor/piso %9")
                        .arg(backend, -10)
                        .arg(linhas, 8)
                        .arg(m.batida, 0, 'f', 3)
                        .arg(m.espera, 0, 'f', 3)
                        .arg(m.motor, 0, 'f', 3)
                        .arg(m.piso, 0, 'f', 3)
                        .arg(m.batida / m.piso, 0, 'f', 2)
                        .arg(m.espera / m.piso, 0, 'f', 2)
                        .arg(m.motor / m.piso, 0, 'f', 2));
            escreve(QStringLiteral("%1 %2 registros: do motor, o registro %3 ms e o funcionário "
                                   "pelo código %4 ms")
                        .arg(backend, -10)
                        .arg(linhas, 8)
                        .arg(m.registro, 0, 'f', 3)
                        .arg(m.motor - m.registro, 0, 'f', 3));
            escreve(QStringLiteral("%1 %2 registros: custo/custo(%3) batida %4, motor %5, piso %6")
                        .arg(backend, -10)
                        .arg(linhas, 8)
                        .arg(base.linhas)
                        .arg(m.batida / base.batida, 0, 'f', 2)
                        .arg(m.motor / base.motor, 0, 'f', 2)
                        .arg(m.piso / base.piso, 0, 'f', 2));
        }
    }
}

// ---- Start-up ----------------------------------------------------------------------------

// In a child process: prints "pintado" once the window has been painted the first time, and
// ends.
class PrimeiraPintura : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && !m_feita) {
            m_feita = true;
            // After this paint event has been handled.
            QTimer::singleShot(0, [] {
                escreve(QStringLiteral("pintado"));
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_feita = false;
};

// The start of the real program (Programa::executa, as app/main.cpp runs it) up to its first
// painted window, or a bare window of the same size, empty ("nua") or with one line of text
// ("rotulo"), which also pays for the font system's first use.
int filhoInicio(const QString &tipo, const QString &caminhoPrograma)
{
    PrimeiraPintura pintura;
    if (tipo == QLatin1String("nua") || tipo == QLatin1String("rotulo")) {
        QWidget janela;
        janela.setFixedSize(552, 408);
        if (tipo == QLatin1String("rotulo"))
            (new QLabel(QStringLiteral("Ponto"), &janela))->move(8, 8);
        janela.installEventFilter(&pintura);
        janela.show();
        return QApplication::exec();
    }
    return Programa::executa(caminhoPrograma,
                             [&pintura](TF_Pri &janela) { janela.installEventFilter(&pintura); });
}

void relataInicio(const QString &raiz, int repeticoes)
{
    escreve(QStringLiteral("\n== Início até a primeira pintura: terminal contra janela nua do "
                           "mesmo tamanho, %1 vezes cada, alternadas ==")
                .arg(repeticoes));
    const QString pasta = preparaPasta(raiz, kSqlite, 1000);
    const QString programa = preparaPrograma(raiz, QStringLiteral("programa-inicio"), pasta);
    auto mede = [&](const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), args);
        while (!p.canReadLine()) {
            if (!p.waitForReadyRead(30000))
                throw Erro(QStringLiteral("o processo filho não pintou: ") + args.join(u' '));
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        p.waitForFinished(30000);
        return ms;
    };
    QList<double> terminal, nua, rotulo;
    for (int i = 0; i < repeticoes; ++i) {
        terminal << mede({QStringLiteral("filho-inicio"), QStringLiteral("terminal"), programa});
        nua << mede({QStringLiteral("filho-inicio"), QStringLiteral("nua")});
        rotulo << mede({QStringLiteral("filho-inicio"), QStringLiteral("rotulo")});
    }
    escreve(QStringLiteral("terminal %1 ms, janela nua %2 ms, janela com um rótulo %3 ms "
                           "(medianas) | terminal/nua %4, terminal/rótulo %5")
                .arg(mediana(terminal), 0, 'f', 1)
                .arg(mediana(nua), 0, 'f', 1)
                .arg(mediana(rotulo), 0, 'f', 1)
                .arg(mediana(terminal) / mediana(nua), 0, 'f', 2)
                .arg(mediana(terminal) / mediana(rotulo), 0, 'f', 2));
}

// ---- Clock tick --------------------------------------------------------------------------

void relataRelogio(const QString &raiz, int ticks)
{
    escreve(QStringLiteral("\n== Tique do relógio (rótulo, guarda, gravação cifrada do ponto.dat), "
                           "%1 tiques de 250 ms simulados ==")
                .arg(ticks));
    // A folder of its own with the punch-hours check on, so that every tick also decides
    // the lock button.
    const QString pasta = QDir(raiz).filePath(QStringLiteral("relogio"));
    QDir(pasta).removeRecursively();
    CriacaoBanco::criaPastaSqlite(pasta, [](BancoDados &b) {
        QSqlQuery q(b.conexao());
        q.exec(QStringLiteral("INSERT INTO Parametro (UsaVerificacao, UsarCodigoBarras, "
                              "LimiteVodido1, LimiteVodido2, LimiteVodido3, LimiteVodido4, "
                              "LimiteVodidoAntes, LimiteVodidoDepois) VALUES ('S', 'N', "
                              "'08:00:00', '12:00:00', '13:00:00', '18:00:00', 15, 10)"));
    });
    Terminal terminal(preparaPrograma(raiz, QStringLiteral("programa-relogio"), pasta));
    terminal.janela->Timer1->stop();
    terminal.agora = QDateTime(kPrimeiroDia, QTime(7, 50));
    auto tique = [&] {
        terminal.agora = terminal.agora.addMSecs(250);
        terminal.janela->Timer1Timer();
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 40; ++i)
        tique();
    QElapsedTimer parede;
    parede.start();
    const double cpu0 = segundosDeCpu();
    for (int i = 0; i < ticks; ++i)
        tique();
    const double cpu = (segundosDeCpu() - cpu0) / ticks * 1000;
    const double ms = double(parede.nsecsElapsed()) / 1e6 / ticks;
    escreve(QStringLiteral("CPU por tique %1 ms (%2 % do período), tempo de parede por tique "
                           "%3 ms")
                .arg(cpu, 0, 'f', 3)
                .arg(cpu / 250 * 100, 0, 'f', 3)
                .arg(ms, 0, 'f', 3));
}

// ---- Memory ------------------------------------------------------------------------------

int filhoMemoria(const QString &caminhoPrograma, int primeiras, int todas)
{
    Terminal terminal(caminhoPrograma);
    Sequencia sequencia(1, kEmpregados);
    // Also at every tenth of the way, to tell a cache that fills up from steady growth.
    const int passo = std::max(1, todas / 10);
    for (int i = 0; i < todas; ++i) {
        terminal.bate(sequencia.proxima());
        if (i + 1 == primeiras || (i + 1) % passo == 0 || i + 1 == todas)
            escreve(QStringLiteral("%1 %2 %3")
                        .arg(i + 1)
                        .arg(statusKb("VmHWM"))
                        .arg(statusKb("VmRSS")));
    }
    return 0;
}

void relataMemoria(const QString &raiz, const QString &backend, int primeiras, int todas)
{
    escreve(QStringLiteral("\n== Memória: pico residente (VmHWM) após %1 e após %2 batidas, um "
                           "processo, %3 ==")
                .arg(primeiras)
                .arg(todas)
                .arg(backend));
    const QString pasta = preparaPasta(raiz, backend, 1000);
    const QString programa = preparaPrograma(raiz, QStringLiteral("programa-memoria"), pasta);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("filho-memoria"), programa, QString::number(primeiras),
             QString::number(todas)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw Erro(QStringLiteral("o processo das batidas falhou"));
    const QList<QByteArray> linhas = p.readAllStandardOutput().trimmed().split('\n');
    if (linhas.size() < 2)
        throw Erro(QStringLiteral("saída inesperada do processo das batidas"));
    QStringList serie;
    for (const QByteArray &linha : linhas)
        serie << QString::fromLatin1(linha.split(' ').value(0) + ": " + linha.split(' ').value(1));
    escreve(QStringLiteral("VmHWM em kB após N batidas: ") + serie.join(QStringLiteral(", ")));
    const QList<QByteArray> antes = linhas.first().split(' '), depois = linhas.last().split(' ');
    escreve(QStringLiteral("VmHWM %1 kB após %2, %3 kB após %4: razão %5 (VmRSS %6 → %7 kB)")
                .arg(antes[1], antes[0].constData(), depois[1], depois[0].constData())
                .arg(depois[1].toDouble() / antes[1].toDouble(), 0, 'f', 3)
                .arg(antes[2], depois[2]));
}

QString opcao(const QStringList &args, const QString &nome, const QString &padrao)
{
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : padrao;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString modo = args.value(0, QStringLiteral("tudo"));
    try {
        if (modo == QLatin1String("filho-inicio"))
            return filhoInicio(args.value(1), args.value(2));
        if (modo == QLatin1String("filho-memoria"))
            return filhoMemoria(args.value(1), args.value(2).toInt(), args.value(3).toInt());

        const QString raiz = opcao(
            args, QStringLiteral("--pasta"),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bancada-dados")));
        QDir().mkpath(raiz);
        QList<qint64> tamanhos;
        for (const QString &t :
             opcao(args, QStringLiteral("--tamanhos"), QString()).split(u',', Qt::SkipEmptyParts))
            tamanhos << t.toLongLong();
        if (tamanhos.isEmpty())
            tamanhos = kTamanhos;
        const int batidas = opcao(args, QStringLiteral("--batidas"), QStringLiteral("300")).toInt();
        QStringList backends{kSqlite};
        if (!qEnvironmentVariableIsEmpty("PONTO_TESTE_PG"))
            backends << kPostgres;
        else
            escreve(QStringLiteral("PONTO_TESTE_PG não definida: só SQLite"));
        backends = opcao(args, QStringLiteral("--backends"), backends.join(u','))
                       .split(u',', Qt::SkipEmptyParts);

        if (modo == QLatin1String("distancia")) {
            QList<int> atrasos;
            QList<int> estacoes;
            for (const QString &t :
                 opcao(args, QStringLiteral("--atrasos"), QStringLiteral("0,5,20"))
                     .split(u',', Qt::SkipEmptyParts))
                atrasos << t.toInt();
            for (const QString &t :
                 opcao(args, QStringLiteral("--estacoes"), QStringLiteral("1,4,10"))
                     .split(u',', Qt::SkipEmptyParts))
                estacoes << t.toInt();
            relataDistancia(
                raiz, atrasos, estacoes,
                opcao(args, QStringLiteral("--segundos"), QStringLiteral("6")).toDouble(),
                opcao(args, QStringLiteral("--caminhos"), QStringLiteral("funcao,passos"))
                    .split(u',', Qt::SkipEmptyParts));
            return 0;
        }
        const bool tudo = modo == QLatin1String("tudo");
        if (tudo || modo == QLatin1String("batidas"))
            relataBatidas(raiz, backends, tamanhos, batidas);
        if (tudo || modo == QLatin1String("inicio"))
            relataInicio(raiz,
                         opcao(args, QStringLiteral("--repeticoes"), QStringLiteral("15")).toInt());
        if (tudo || modo == QLatin1String("relogio"))
            relataRelogio(raiz,
                          opcao(args, QStringLiteral("--tiques"), QStringLiteral("4000")).toInt());
        if (tudo || modo == QLatin1String("memoria"))
            relataMemoria(
                raiz, opcao(args, QStringLiteral("--backend-memoria"), backends.last()), 10,
                opcao(args, QStringLiteral("--batidas-memoria"), QStringLiteral("10000")).toInt());
        return 0;
    } catch (const Erro &e) {
        std::fprintf(stderr, "ponto-bench: %s\n", qPrintable(e.mensagem()));
        return 1;
    }
}
