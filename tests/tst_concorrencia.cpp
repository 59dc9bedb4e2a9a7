#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "common/Mensagens.h"
#include "common/Relogio.h"
#include "data/BancoDados.h"
#include "data/DiarioPonto.h"
#include "data/RegistroPonto.h"
#include "data/SenhaTabelas.h"
#include "terminal/TF_Pri.h"
#include "tests/apoio/FixtureBackend.h"
#include "ui/TEdit.h"
#include "ui/TMaskEdit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <cstdio>

// Several stations on one set of tables, each a process of its own that drives the real
// terminal window with real key events. Besides running the tests, this executable is such a
// station when started as
//
//   --estacao <program path> <station number> <days> <employees> <start file>
//
// The station opens the terminal on the data folder its settings file names, waits for the
// start file and then punches, day after day, every employee once in an order of its own
// (so every employee is punched by every station on every day). Its clock is set per punch:
// the first day is 2026-03-02 and punch i of station s on a day happens at
// 06:00 + s * employees + i minutes, so every value a station writes is its own. It prints
// one line per punch and flushes it at once:
//
//   OK <code> <yyyy-MM-dd> <slot 0-5> <hh:mm>   the panel told which slot got which time
//   CHEIO <code> <yyyy-MM-dd>                   the panel said all slots were filled
//   ERRO <code> <yyyy-MM-dd> <panel lines>      anything else
//   MSG <text>                                  a message box the program showed
//
// It prints PRONTA when the window is up and FIM when it is done. A station given 0 days
// goes on until it is killed.

namespace {

const QString kEstacao = QStringLiteral("--estacao");
const QDate kPrimeiroDia(2026, 3, 2);

QString codigoDe(int i)
{
    return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
}
QString senhaDe(int i)
{
    return QStringLiteral("s%1").arg(i + 1);
}

// The panel's first line for each slot, in slot order.
const QStringList kAberturas = {
    QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."), QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."),
    QStringLiteral("ENTRADA SEGUNDO TURNO ..."),     QStringLiteral("SAÍDA DO SEGUNDO TURNO ..."),
    QStringLiteral("ENTRADA EM HORAS EXTRAS ..."),   QStringLiteral("SAÍDA EM HORAS EXTRAS ...")};

void imprime(const QString &linha)
{
    const QByteArray bytes = (linha + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int estacao(const QStringList &args)
{
    const QString programa = args.at(2);
    const int numero = args.at(3).toInt();
    const int dias = args.at(4).toInt();
    const int funcionarios = args.at(5).toInt();
    const QString inicio = args.at(6);

    QDateTime agora(kPrimeiroDia, QTime(5, 0));
    Relogio::define([&agora] { return agora; });
    Mensagens::defineExibidor(
        [](Mensagens::Tipo, const QString &texto) { imprime(QStringLiteral("MSG ") + texto); });

    TF_Pri janela(programa);
    janela.FormCreate();
    janela.show();
    if (!QTest::qWaitForWindowActive(&janela)) {
        imprime(QStringLiteral("MSG the window did not become active"));
        return 2;
    }
    imprime(QStringLiteral("PRONTA"));
    QDeadlineTimer prazo(120000);
    while (!QFile::exists(inicio) && !prazo.hasExpired())
        QTest::qWait(2);

    QList<int> ordem(funcionarios);
    std::iota(ordem.begin(), ordem.end(), 0);
    QRandomGenerator sorteio(quint32(numero) * 7919u + 17u);
    for (int dia = 0; dias == 0 || dia < dias; ++dia) {
        std::shuffle(ordem.begin(), ordem.end(), sorteio);
        const QDate data = kPrimeiroDia.addDays(dia);
        for (int i = 0; i < funcionarios; ++i) {
            const int f = ordem.at(i);
            agora = QDateTime(data, QTime(6, 0).addSecs(60 * (numero * funcionarios + i)));
            const QString hora = agora.time().toString(u"hh:mm");
            const QString onde = codigoDe(f) + u' ' + data.toString(Qt::ISODate);
            QTest::keyClicks(janela.Edit1, QString::number(f + 1));
            QTest::keyClick(janela.Edit1, Qt::Key_Return);
            if (QApplication::focusWidget() != janela.MaskEdit1) {
                imprime(QStringLiteral("ERRO %1 %2").arg(onde, janela.linhasDoPainel().join(u'|')));
                continue;
            }
            QTest::keyClicks(janela.MaskEdit1, senhaDe(f));
            QTest::keyClick(janela.MaskEdit1, Qt::Key_Return);
            const QStringList linhas = janela.linhasDoPainel();
            const int batida = linhas.isEmpty() ? -1 : int(kAberturas.indexOf(linhas.first()));
            if (batida >= 0 && linhas.size() == 3 && linhas.at(2).endsWith(u' ' + hora))
                imprime(QStringLiteral("OK %1 %2 %3").arg(onde).arg(batida).arg(hora));
            else if (linhas.size() == 3 && linhas.at(1) == u"TODOS OS HORÁRIOS DESTE DIA")
                imprime(QStringLiteral("CHEIO ") + onde);
            else
                imprime(QStringLiteral("ERRO %1 %2").arg(onde, linhas.join(u'|')));
            if (QApplication::focusWidget() != janela.Edit1) {
                // The window did not return to idle: put the focus back for the next one.
                janela.Edit1->setText(QString());
                janela.Edit1->setFocus();
            }
        }
    }
    imprime(QStringLiteral("FIM"));
    return 0;
}

// One station process and what it printed.
struct Filho
{
    QProcess *processo = nullptr;
    QByteArray saida;

    QStringList linhas() const { return QString::fromUtf8(saida).split(u'\n', Qt::SkipEmptyParts); }
    void le() { saida += processo->readAllStandardOutput(); }
};

void executa(BancoDados &banco, const QString &sql)
{
    QSqlQuery q(banco.conexao());
    if (!q.exec(sql))
        throw Erro(sql + QStringLiteral(": ") + q.lastError().text());
}

// A punch recorded in the table: "<code> <date> <slot> <hh:mm>", as the stations print it.
QString batidaDe(const QString &codigo, const QDate &data, int slot, const QString &hora)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(codigo, data.toString(Qt::ISODate))
        .arg(slot)
        .arg(hora);
}

} // namespace

class TstConcorrencia : public QObject
{
    Q_OBJECT

private:
    FixtureBackend m_base;
    QList<Filho> m_filhos;
    int m_funcionarios = 0;

    QString pastaDados() const { return m_base.pastaDados(); }

    // Environment overrides for longer runs; the defaults keep the test to seconds.
    static int parametro(const char *nome, int padrao)
    {
        bool ok = false;
        const int valor = qEnvironmentVariableIntValue(nome, &ok);
        return ok && valor > 0 ? valor : padrao;
    }

    void criaDados(int funcionarios)
    {
        m_funcionarios = funcionarios;
        m_base.teste().criaPasta(pastaDados(), [funcionarios](BancoDados &b) {
            executa(b, QStringLiteral("INSERT INTO Parametro (UsaVerificacao, UsarCodigoBarras) "
                                      "VALUES ('N', 'N')"));
            for (int i = 0; i < funcionarios; ++i)
                executa(b, QStringLiteral("INSERT INTO Funcionar (Codigo, Nome, Senha, "
                                          "CodigoTabela) VALUES ('%1', 'FUNCIONARIO %2', '%3', "
                                          "'001')")
                               .arg(codigoDe(i))
                               .arg(i + 1)
                               .arg(senhaDe(i)));
        });
    }

    // Starts a station in a program folder of its own whose settings name the data folder.
    Filho &iniciaEstacao(int numero, int dias, const QString &inicio)
    {
        const QString pasta = m_base.caminho(QStringLiteral("estacao%1").arg(numero));
        QDir().mkpath(pasta);
        const QString programa = pasta + QStringLiteral("/ponto");
        ArquivoConfiguracao estacao(ArquivoConfiguracao::caminhoDaEstacao(programa));
        estacao.gravaTexto(ArquivoConfiguracao::secaoDaEstacao(), QStringLiteral("DiretorioPadrao"),
                           pastaDados());
        estacao.gravaTexto(ArquivoConfiguracao::secaoDaEstacao(), QStringLiteral("DiretorioUser"),
                           pastaDados());
        Filho filho;
        filho.processo = new QProcess(this);
        filho.processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filho.processo->start(QCoreApplication::applicationFilePath(),
                              {kEstacao, programa, QString::number(numero), QString::number(dias),
                               QString::number(m_funcionarios), inicio});
        m_filhos.append(filho);
        return m_filhos.last();
    }

    // Reads the stations' output until each has printed `marca` at least `vezes` times or
    // has ended. False when the deadline passed first.
    bool esperaTodas(const QString &marca, int vezes, int prazoMs)
    {
        QDeadlineTimer prazo(prazoMs);
        for (;;) {
            bool todas = true;
            for (Filho &f : m_filhos) {
                f.le();
                const bool terminou = f.processo->state() == QProcess::NotRunning;
                if (!terminou && f.linhas().filter(QRegularExpression(u'^' + marca)).size() < vezes)
                    todas = false;
            }
            if (todas)
                return true;
            if (prazo.hasExpired())
                return false;
            QTest::qWait(20); // the processes' output arrives through the event loop
        }
    }

    void esperaFim(int prazoMs)
    {
        QDeadlineTimer prazo(prazoMs);
        for (Filho &f : m_filhos) {
            while (f.processo->state() != QProcess::NotRunning && !prazo.hasExpired())
                QTest::qWait(50);
            for (Filho &outro : m_filhos)
                outro.le();
        }
    }

    BancoDados &abreBanco(Sessao &sessao, BancoDados &banco)
    {
        sessao.adicionaSenha(SenhaTabelas::senha());
        banco.abrePasta(pastaDados());
        return banco;
    }

    // The day records as the stations print punches, after checking that every row is whole:
    // the columns a new record gets, the totals at 0, and slots filled without gaps (each row
    // that is not is named in `defeitos`).
    QSet<QString> batidasGravadas(BancoDados &banco, int &linhas, QStringList &defeitos)
    {
        QSqlQuery q(banco.conexao());
        if (!q.exec(QStringLiteral(
                "SELECT Numero, Data, Codigofunc, Nomefunc, CodigoTabela, Tipoentrada, "
                "Horasnormais, Total50, Total100, Totaladicional, TotalHoras, SaldoIndenizado, "
                "SaldoCompensado, Entrada1, Saida1, Entrada2, Saida2, Entrada3, Saida3 "
                "FROM EPontos")))
            qFatal("%s", qPrintable(q.lastError().text()));
        QSet<QString> batidas;
        linhas = 0;
        while (q.next()) {
            ++linhas;
            const QString codigo = q.value(2).toString();
            const QDate data = Campo(QStringLiteral("Data"), q.value(1)).asDate();
            const QString onde = codigo + u' ' + data.toString(Qt::ISODate);
            if (q.value(0).toString().size() != 10 || !data.isValid() ||
                q.value(3).toString().isEmpty() || q.value(4).toString() != u"001" ||
                q.value(5).toString() != u"N")
                defeitos << QStringLiteral("incomplete record ") + onde;
            for (int t = 6; t < 13; ++t) {
                if (q.isNull(t) || q.value(t).toDouble() != 0.0)
                    defeitos << QStringLiteral("record %1: total %2 is not 0").arg(onde).arg(t);
            }
            bool vazio = false;
            for (int slot = 0; slot < 6; ++slot) {
                const QString hora = q.value(13 + slot).toString();
                if (hora.isEmpty()) {
                    vazio = true;
                    continue;
                }
                if (vazio)
                    defeitos << QStringLiteral("record %1: slot %2 filled after an empty one")
                                    .arg(onde)
                                    .arg(slot);
                batidas.insert(batidaDe(codigo, data, slot, hora));
            }
        }
        return batidas;
    }

    // The punches the journal holds, in the form the stations print them (a punch journaled
    // twice makes the set smaller than the journal).
    static QSet<QString> batidasDoDiario(const DiarioPonto &diario)
    {
        QSet<QString> batidas;
        for (const EntradaDiario &e : diario.entradas()) {
            int slot = 0;
            while (slot < kBatidas && nomeDaBatida(Batida(slot)) != e.batida)
                ++slot;
            batidas.insert(batidaDe(e.codigo, e.momento.date(), slot,
                                    e.momento.toString(QStringLiteral("hh:mm"))));
        }
        return batidas;
    }

    static int contaValor(BancoDados &banco, const QString &sql)
    {
        QSqlQuery q(banco.conexao());
        if (!q.exec(sql) || !q.next())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.value(0).toInt();
    }

    // The database's own check of its files (SQLite) or of the day-record indexes against the
    // table (PostgreSQL, with amcheck).
    void verificaIntegridade(BancoDados &banco)
    {
        if (m_base.teste().servidor()) {
            m_base.teste().administra(QStringLiteral("CREATE EXTENSION IF NOT EXISTS amcheck"));
            for (const char *indice : {"epontosnumero", "epontosfuncdata", "epontos_pkey"})
                m_base.teste().administra(
                    QStringLiteral("SELECT bt_index_check('%1', true)").arg(QLatin1String(indice)));
            return;
        }
        QSqlQuery q(banco.conexao());
        QVERIFY2(q.exec(QStringLiteral("PRAGMA integrity_check")),
                 qPrintable(q.lastError().text()));
        QStringList resultado;
        while (q.next())
            resultado << q.value(0).toString();
        QCOMPARE(resultado, QStringList{QStringLiteral("ok")});
    }

private Q_SLOTS:
    void initTestCase_data() { FixtureBackend::linhas(); }

    void init() { m_base.inicia(); }

    void cleanup()
    {
        for (Filho &f : m_filhos) {
            if (f.processo->state() != QProcess::NotRunning) {
                f.processo->kill();
                f.processo->waitForFinished(5000);
            }
            delete f.processo;
        }
        m_filhos.clear();
        m_base.encerra();
    }

    // Seven stations punch the same employees on the same days at once. With six slots a
    // day, each employee-day must end with exactly six punches accepted, in one record, and
    // one "all filled" answer; every accepted punch must be in the table exactly once with
    // the value its station wrote, and no station may have shown an error. A folder made
    // before the indexes on the numbers' value existed gets them while the stations race.
    void estacoesSimultaneas_data()
    {
        QTest::addColumn<bool>("pastaAntiga");
        QTest::newRow("pasta atual") << false;
        QTest::newRow("pasta sem os índices do valor") << true;
    }
    void estacoesSimultaneas()
    {
        QFETCH(bool, pastaAntiga);
        const int estacoes = parametro("PONTO_CONCORRENCIA_ESTACOES", 7);
        const int dias = parametro("PONTO_CONCORRENCIA_DIAS", 4);
        const int funcionarios = parametro("PONTO_CONCORRENCIA_FUNCIONARIOS", 15);
        QVERIFY(estacoes >= 6);
        QVERIFY(estacoes * funcionarios <= 1000); // the minutes of one day from 06:00
        criaDados(funcionarios);
        if (pastaAntiga) {
            Sessao sessao;
            BancoDados banco(sessao);
            abreBanco(sessao, banco);
            executa(banco, QStringLiteral("DROP INDEX EPontosNumeroValor"));
            executa(banco, QStringLiteral("DROP INDEX DiarioPontoNsrValor"));
        }
        const QString inicio = m_base.caminho(QStringLiteral("inicio"));
        for (int s = 0; s < estacoes; ++s)
            iniciaEstacao(s, dias, inicio);
        QVERIFY2(esperaTodas(QStringLiteral("PRONTA"), 1, 120000), "stations did not start");
        QElapsedTimer relogio;
        relogio.start();
        QFile(inicio).open(QIODevice::WriteOnly);
        esperaFim(600000);
        const double segundos = relogio.elapsed() / 1000.0;

        QSet<QString> aceitas;
        QHash<QString, int> aceitasPorDia;
        QHash<QString, int> cheiasPorDia;
        QStringList problemas;
        for (const Filho &f : std::as_const(m_filhos)) {
            if (f.processo->exitStatus() != QProcess::NormalExit || f.processo->exitCode() != 0)
                problemas
                    << QStringLiteral("a station ended with code %1").arg(f.processo->exitCode());
            for (const QString &linha : f.linhas()) {
                const QStringList partes = linha.split(u' ');
                if (partes.first() == u"OK") {
                    const QString batida = partes.mid(1).join(u' ');
                    if (aceitas.contains(batida))
                        problemas << QStringLiteral("accepted twice: ") + batida;
                    aceitas.insert(batida);
                    ++aceitasPorDia[partes.at(1) + u' ' + partes.at(2)];
                } else if (partes.first() == u"CHEIO") {
                    ++cheiasPorDia[partes.at(1) + u' ' + partes.at(2)];
                } else if (partes.first() != u"PRONTA" && partes.first() != u"FIM") {
                    problemas << linha;
                }
            }
        }
        QCOMPARE(problemas, QStringList());
        QCOMPARE(aceitasPorDia.size(), funcionarios * dias);
        for (auto it = aceitasPorDia.cbegin(); it != aceitasPorDia.cend(); ++it) {
            QVERIFY2(it.value() == 6, qPrintable(it.key()));
            QVERIFY2(cheiasPorDia.value(it.key()) == estacoes - 6, qPrintable(it.key()));
        }

        Sessao sessao;
        BancoDados banco(sessao);
        abreBanco(sessao, banco);
        int linhas = 0;
        QStringList defeitos;
        const QSet<QString> gravadas = batidasGravadas(banco, linhas, defeitos);
        QCOMPARE(defeitos, QStringList());
        QCOMPARE(linhas, funcionarios * dias);
        // Every accepted punch is in the table, and nothing else: no slot holds a value other
        // than the one its station wrote and reported.
        QCOMPARE(gravadas.size(), aceitas.size());
        QVERIFY(gravadas == aceitas);
        QCOMPARE(contaValor(banco, QStringLiteral("SELECT COUNT(DISTINCT Numero) FROM EPontos")),
                 linhas);
        QCOMPARE(contaValor(banco, QStringLiteral("SELECT COUNT(*) FROM (SELECT Codigofunc, Data "
                                                  "FROM EPontos GROUP BY Codigofunc, Data) d")),
                 linhas);
        verificaIntegridade(banco);
        // The journal holds every accepted punch once, numbered 1, 2, 3 ... across all the
        // stations, and both its chains hold.
        const DiarioPonto diario(banco);
        const DiarioPonto::Verificacao verificacao = diario.verifica();
        QVERIFY2(verificacao.integro(), qPrintable(verificacao.motivo));
        QCOMPARE(verificacao.conferidos, qint64(aceitas.size()));
        QVERIFY(batidasDoDiario(diario) == aceitas);
        QCOMPARE(contaValor(banco, m_base.teste().servidor()
                                       ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE "
                                                        "indexname LIKE '%numerovalor' OR "
                                                        "indexname LIKE '%nsrvalor'")
                                       : QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                                        "WHERE name LIKE '%Valor'")),
                 2);

        const int tentativas = estacoes * dias * funcionarios;
        qInfo("contention [%s]: %d stations, %d punches (%d accepted, %d all-filled) in %.1f s, "
              "%.1f punches/s",
              qPrintable(m_base.teste().backend()), estacoes, tentativas, int(aceitas.size()),
              tentativas - int(aceitas.size()), segundos, tentativas / segundos);
    }

    // Stations killed at random moments while punching. Every punch a station reported
    // before it died is in the table, the table holds only whole records, the database passes
    // its own integrity check, and a station punches normally afterwards.
    void estacaoMortaNoMeioDaBatida()
    {
        const int rodadas = parametro("PONTO_QUEDA_RODADAS", 5);
        const int estacoes = 3;
        criaDados(20);
        const QString diario = pastaDados() + QStringLiteral("/BancoDados.sqlite-journal");
        int mortes = 0;
        int rodadasComDiario = 0;
        QSet<QString> relatadas;
        QElapsedTimer relogio;
        relogio.start();
        for (int rodada = 0; rodada < rodadas; ++rodada) {
            const int primeira = int(m_filhos.size());
            // Each round's stations take new station numbers, so their times never repeat,
            // and start punching together once all are up.
            const QString inicio = m_base.caminho(QStringLiteral("inicio%1").arg(rodada));
            for (int s = 0; s < estacoes; ++s)
                iniciaEstacao(rodada * estacoes + s, 0, inicio);
            QVERIFY2(esperaTodas(QStringLiteral("PRONTA"), 1, 120000), "stations did not start");
            QFile(inicio).open(QIODevice::WriteOnly);
            QVERIFY2(esperaTodas(QStringLiteral("OK"), 3, 120000), "stations did not punch");
            // All of the round's stations die together, so that a journal found afterwards
            // can only be one of theirs: a transaction that a kill broke off.
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 80)));
            for (int s = primeira; s < m_filhos.size(); ++s)
                m_filhos[s].processo->kill();
            for (int s = primeira; s < m_filhos.size(); ++s)
                m_filhos[s].processo->waitForFinished(10000);
            mortes += estacoes;
            if (!m_base.teste().servidor() && QFile::exists(diario))
                ++rodadasComDiario;
            QCoreApplication::processEvents();
            for (int s = primeira; s < m_filhos.size(); ++s) {
                m_filhos[s].le();
                for (const QString &linha : m_filhos[s].linhas()) {
                    QVERIFY2(!linha.startsWith(u"MSG") && !linha.startsWith(u"ERRO"),
                             qPrintable(linha));
                    if (linha.startsWith(u"OK "))
                        relatadas.insert(linha.mid(3));
                }
            }
        }

        Sessao sessao;
        BancoDados banco(sessao);
        abreBanco(sessao, banco);
        verificaIntegridade(banco);
        int linhas = 0;
        QStringList defeitos;
        const QSet<QString> gravadas = batidasGravadas(banco, linhas, defeitos);
        QCOMPARE(defeitos, QStringList());
        QSet<QString> perdidas = relatadas;
        perdidas.subtract(gravadas);
        QCOMPARE(perdidas.values(), QStringList());
        QCOMPARE(contaValor(banco, QStringLiteral("SELECT COUNT(DISTINCT Numero) FROM EPontos")),
                 linhas);
        // A killed station left its slot and its journal entry both or neither.
        const DiarioPonto diarioPonto(banco);
        const DiarioPonto::Verificacao verificacao = diarioPonto.verifica();
        QVERIFY2(verificacao.integro(), qPrintable(verificacao.motivo));
        QCOMPARE(verificacao.conferidos, qint64(gravadas.size()));
        QVERIFY(batidasDoDiario(diarioPonto) == gravadas);
        // No write lock or journal is left behind: the next punch goes through.
        RegistroPonto registro(banco);
        const auto batida =
            registro.registra({codigoDe(0), QStringLiteral("FUNCIONARIO 1"), QStringLiteral("001")},
                              QDateTime(QDate(2027, 1, 4), QTime(8, 0)));
        QCOMPARE(batida, std::optional<Batida>(Batida::Entrada1));
        QVERIFY(!QFile::exists(diario));

        qInfo(
            "crash [%s]: %d stations killed in %d rounds (%s), %d punches reported, "
            "%d records, %.1f s",
            qPrintable(m_base.teste().backend()), mortes, rodadas,
            m_base.teste().servidor()
                ? "server rolls back"
                : qPrintable(QStringLiteral("%1 rounds left a hot journal").arg(rodadasComDiario)),
            int(relatadas.size()), linhas, relogio.elapsed() / 1000.0);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == kEstacao)
        return estacao(args);
    TstConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_concorrencia.moc"
