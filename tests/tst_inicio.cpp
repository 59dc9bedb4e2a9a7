#include "app/Programa.h"
#include "common/Funcoes.h"
#include "config/TF_Alias.h"
#include "regras/GuardaRelogio.h"
#include "tests/apoio/FixtureTerminal.h"
#include "ui/PainelGradiente.h"
#include "ui/RotuloSombreado.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

// Run as "tst_inicio --programa <program path> <action>", this executable is the program
// itself: it runs the program's whole start (Programa::executa, as main() does), with the
// real message boxes, and plays the user. It prints one line "CAIXA <text>" for every
// message box shown and closes it a moment later with its button; the location dialog is
// cancelled with Escape (action "cancela") or accepted with Enter on "Prosseguir"
// ("prossegue"); with action "relogio" the clock goes back an hour once the window is up.
// Its exit code is the program's.
const QString kPrograma = QStringLiteral("--programa");

class Usuario : public QObject
{
public:
    explicit Usuario(QString acao) : m_acao(std::move(acao))
    {
        qApp->installEventFilter(this);
        m_vigia.setInterval(20);
        connect(&m_vigia, &QTimer::timeout, this, &Usuario::age);
        m_vigia.start();
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show) {
            if (auto *caixa = qobject_cast<QMessageBox *>(objeto)) {
                const QByteArray linha = ("CAIXA " + caixa->text() + u'\n').toUtf8();
                std::fwrite(linha.constData(), 1, size_t(linha.size()), stdout);
                std::fflush(stdout);
            }
        }
        return false;
    }

private:
    void age()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialogo = qobject_cast<TF_Alias *>(modal); dialogo && dialogo != m_dialogo) {
            m_dialogo = dialogo;
            if (m_acao == QLatin1String("cancela")) {
                QTest::keyClick(dialogo, Qt::Key_Escape);
            } else {
                dialogo->BAceitar->setFocus();
                QTest::keyClick(dialogo->BAceitar, Qt::Key_Return);
            }
        } else if (auto *caixa = qobject_cast<QMessageBox *>(modal); caixa && caixa != m_caixa) {
            m_caixa = caixa;
            QTimer::singleShot(100, caixa, [caixa] { caixa->buttons().constFirst()->click(); });
        }
    }

    QString m_acao;
    QTimer m_vigia;
    QPointer<TF_Alias> m_dialogo;
    QPointer<QMessageBox> m_caixa;
};

int programa(const QStringList &args)
{
    const QString acao = args.at(3);
    Usuario usuario(acao);
    QDateTime atraso;
    Relogio::define(
        [&atraso] { return QDateTime::currentDateTime().addSecs(atraso.isValid() ? -3600 : 0); });
    return Programa::executa(args.at(2), [&](TF_Pri &) {
        if (acao == QLatin1String("relogio"))
            QTimer::singleShot(300, [&atraso] { atraso = QDateTime::currentDateTime(); });
    });
}

QDateTime momento(const char *texto)
{
    return QDateTime::fromString(QString::fromLatin1(texto),
                                 QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

// Start-up of the terminal window and its clock: the date line, the guard against a clock
// set back, and start-up failures.
class TstInicio : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FixtureTerminal> f;

    void guarda(const QString &cifra)
    {
        f->estacao().gravaTexto(GuardaRelogio::kSecao, GuardaRelogio::kControle, cifra);
    }
    QString guardado()
    {
        return Decriptografa(
            f->estacao().leTexto(GuardaRelogio::kSecao, GuardaRelogio::kControle, {}),
            GuardaRelogio::kChave);
    }
    void tique(const char *quando)
    {
        f->agora = momento(quando);
        f->janela->Timer1Timer();
        // Boxes a tick asks for show once the tick has returned.
        QCoreApplication::sendPostedEvents(f->janela.get(), QEvent::MetaCall);
    }
    // The window as start-up leaves it when a step failed: no clock, tables after the failure
    // closed, the title band with its designed text.
    void verificaInicioInterrompido()
    {
        TF_Pri *j = f->janela.get();
        QVERIFY(j->isVisible());
        QVERIFY(!j->Timer1->isActive());
        QCOMPARE(j->GradientLabel1->text(), QStringLiteral("Nome da Empresa"));
        QVERIFY(!j->Table3.ativa());
        QVERIFY(!j->TUsuarios.ativa());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<FixtureTerminal>();
        f->criaDados();
    }
    void cleanup() { f.reset(); }

    void primeiroInicio()
    {
        f->agora = momento("2026-12-14 08:00:00.600");
        f->abreJanela();
        TF_Pri *j = f->janela.get();
        QCOMPARE(f->mensagens, QStringList());
        QCOMPARE(j->JvgLabel1->text(), QStringLiteral("SEG  -  14 DEZ 2026  -  08:00:00"));
        QVERIFY(j->Timer1->isActive());
        QCOMPARE(j->Timer1->interval(), 250);
        QCOMPARE(j->travamento(), 1);
        QVERIFY(j->Table2.ativa() && j->Table3.ativa() && j->TUsuarios.ativa());
        QCOMPARE(j->guarda().referencia(), momento("2026-12-14 08:00:00.000"));
        // The first tick passes and creates the key.
        tique("2026-12-14 08:00:00.850");
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 08:00:00"));
        // The clock line follows every tick; the moment is stored again a minute later.
        tique("2026-12-14 08:00:01.100");
        QCOMPARE(j->JvgLabel1->text(), QStringLiteral("SEG  -  14 DEZ 2026  -  08:00:01"));
        tique("2026-12-14 08:00:59.900");
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 08:00:00"));
        QCOMPARE(f->fimPedido, 0);
        // The real timer drives the same tick.
        f->agora = momento("2026-12-14 08:01:00.000");
        QTRY_COMPARE(guardado(), QStringLiteral("14/12/2026 08:01:00"));
    }

    void referenciaGuardadaPorOutraInstalacao_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("no passado") << QStringLiteral("13/12/2026 23:59:59") << true;
        QTest::newRow("igual a agora") << QStringLiteral("14/12/2026 08:00:00") << true;
        QTest::newRow("no futuro") << QStringLiteral("14/12/2026 08:00:01") << false;
        QTest::newRow("só a data, no futuro") << QStringLiteral("15/12/2026") << false;
    }
    void referenciaGuardadaPorOutraInstalacao()
    {
        QFETCH(QString, texto);
        QFETCH(bool, aceita);
        guarda(Criptografa(texto, 9731));
        f->agora = momento("2026-12-14 08:00:00.000");
        f->abreJanela();
        QCOMPARE(f->mensagens, QStringList());
        for (int i = 0; i < 3; ++i)
            tique("2026-12-14 08:00:00.000");
        if (aceita) {
            QCOMPARE(f->fimPedido, 0);
            QCOMPARE(guardado(), QStringLiteral("14/12/2026 08:00:00"));
        } else {
            // One message whatever the number of ticks, nothing written, and the end asked.
            QCOMPARE(f->mensagens, QStringList{QStringLiteral(
                                       "Data e Hora do microcomputador é inválida, corrija !!!")});
            QCOMPARE(f->fimPedido, 1);
            QCOMPARE(guardado(), texto);
            // The date line goes on running behind the message.
            QCOMPARE(f->janela->JvgLabel1->text(),
                     QStringLiteral("SEG  -  14 DEZ 2026  -  08:00:00"));
        }
    }

    void relogioAtrasadoDuranteAExecucao()
    {
        f->agora = momento("2026-12-14 08:00:00.000");
        f->abreJanela();
        tique("2026-12-14 09:00:00.000");
        // Back, but still after the start-up reference: no message, the stored time follows.
        tique("2026-12-14 08:30:00.000");
        QCOMPARE(f->mensagens, QStringList());
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 08:30:00"));
        // Behind the reference: the message and the end.
        tique("2026-12-14 07:59:59.999");
        QCOMPARE(f->mensagens, QStringList{QStringLiteral(
                                   "Data e Hora do microcomputador é inválida, corrija !!!")});
        QCOMPARE(f->fimPedido, 1);
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 08:30:00"));
    }

    // A restart inside an hour that the clock repeats (end of daylight-saving time): the
    // clock reads behind the moment stored before the restart, and the program stops.
    void reinicioNaHoraRepetida()
    {
        f->agora = momento("2026-02-22 00:50:00.000");
        f->abreJanela();
        tique("2026-02-22 00:59:59.000");
        f->janela.reset();
        f->agora = momento("2026-02-22 00:10:00.000");
        f->abreJanela();
        tique("2026-02-22 00:10:00.250");
        QCOMPARE(f->fimPedido, 1);
    }

    void primeiroSegundoDepoisDaMeiaNoite()
    {
        f->agora = momento("2026-12-14 23:59:59.000");
        f->abreJanela();
        tique("2026-12-15 00:00:00.300");
        QCOMPARE(guardado(), QStringLiteral("15/12/2026"));
        QCOMPARE(f->janela->JvgLabel1->text(), QStringLiteral("TER  -  15 DEZ 2026  -  00:00:00"));
    }

    void arquivoQueNaoGravaMostraUmaCaixaSo()
    {
        f->abreJanela();
        QFile::setPermissions(f->estacao().caminho(), QFile::ReadOwner);
        // While the first box is open further ticks run (the box keeps the event loop
        // turning); they must not open boxes of their own.
        Mensagens::Exibidor anterior =
            Mensagens::defineExibidor([&](Mensagens::Tipo, const QString &texto) {
                f->mensagens << texto;
                f->janela->Timer1Timer();
                f->janela->Timer1Timer();
            });
        tique("2026-12-14 08:00:01.000");
        Mensagens::defineExibidor(anterior);
        QCOMPARE(f->mensagens,
                 QStringList{QStringLiteral("Unable to write to %1.")
                                 .arg(QDir::toNativeSeparators(f->estacao().caminho()))});
        // Once the file is writable again the next tick stores the time.
        QFile::setPermissions(f->estacao().caminho(), QFile::ReadOwner | QFile::WriteOwner);
        tique("2026-12-14 08:00:02.000");
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 08:00:02"));
    }

    void falhasDoInicio_data()
    {
        QTest::addColumn<QString>("controle");
        QTest::addColumn<bool>("estragaTabela");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("linhaDeData");
        QTest::newRow("cifra inválida")
            << QStringLiteral("ZZ") << false
            << QStringLiteral("Erro decriptografando, texto com problemas.") << QString();
        QTest::newRow("valor vazio")
            << QString() << false << QStringLiteral("'' is not a valid date and time.")
            << QString();
        QTest::newRow("tabela que não abre")
            << QStringLiteral("-") << true
            << QStringLiteral("A tabela Funcionar não tem o campo CodigoTabela.")
            << QStringLiteral("SEG  -  14 DEZ 2026  -  08:00:00");
    }
    void falhasDoInicio()
    {
        QFETCH(QString, controle);
        QFETCH(bool, estragaTabela);
        QFETCH(QString, mensagem);
        QFETCH(QString, linhaDeData);
        if (controle != QLatin1String("-"))
            guarda(controle);
        if (estragaTabela) {
            Sessao sessao;
            BancoDados banco(sessao);
            banco.abrePasta(f->pastaDados());
            FixtureTerminal::executa(
                banco, QStringLiteral("ALTER TABLE Funcionar DROP COLUMN CodigoTabela"));
        }
        f->abreJanela();
        QCOMPARE(f->mensagens, QStringList{mensagem});
        verificaInicioInterrompido();
        QCOMPARE(f->janela->JvgLabel1->text(), linhaDeData);
        QCOMPARE(f->fimPedido, 0);
    }

    // The window's place is kept in CronimarVodido.ini beside the program between runs.
    void posicaoEntreExecucoes()
    {
        f->abreJanela();
        f->janela->move(40, 30);
        const QPoint lugar = f->janela->pos();
        f->janela->close();
        f->janela.reset();
        ArquivoConfiguracao ini(f->dir.filePath(QStringLiteral("CronimarVodido.ini")));
        QVERIFY(
            !ini.leTexto(QStringLiteral("VodidoPonto"), QStringLiteral("NormPos"), {}).isEmpty());
        f->abreJanela();
        QCOMPARE(f->janela->pos(), lugar);
    }

    // A set-up that fails, or the clock guard, ends the program whatever boxes are open:
    // exit code 1, and no box after the one that says why.
    void fimDoPrograma_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("somenteLeitura");
        QTest::addColumn<QString>("caixa");
        QTest::newRow("diálogo de local cancelado")
            << QStringLiteral("cancela") << false
            << QStringLiteral("Erro criando sessão de trabalho, sistema não pode prosseguir sem "
                              "esta configuração");
        QTest::newRow("arquivo da estação somente leitura")
            << QStringLiteral("prossegue") << true
            << QStringLiteral("Erro criando sessão de trabalho, Unable to write to %1");
        QTest::newRow("relógio atrasado durante a execução")
            << QStringLiteral("relogio") << false
            << QStringLiteral("Data e Hora do microcomputador é inválida, corrija !!!");
    }
    void fimDoPrograma()
    {
        QFETCH(QString, acao);
        QFETCH(bool, somenteLeitura);
        QFETCH(QString, caixa);
        if (acao != QLatin1String("relogio")) {
            // The first start of this computer: no folders stored, so the dialog opens.
            QFile::remove(f->estacao().caminho());
        }
        if (somenteLeitura) {
            f->estacao().gravaTexto(QStringLiteral("Outra"), QStringLiteral("x"),
                                    QStringLiteral("1"));
            QFile::setPermissions(f->estacao().caminho(), QFile::ReadOwner | QFile::ReadGroup);
        }
        QTemporaryDir execucao; // the runtime folder of this run's single-copy lock
        QVERIFY(execucao.isValid());
        QProcess programa;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), execucao.path());
        programa.setProcessEnvironment(ambiente);
        programa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programa.start(QCoreApplication::applicationFilePath(),
                       {kPrograma, f->caminhoPrograma(), acao});
        const bool terminou = programa.waitForFinished(20000);
        if (!terminou) {
            programa.kill();
            programa.waitForFinished();
        }
        const QString saida = QString::fromUtf8(programa.readAllStandardOutput());
        QVERIFY2(terminou, qPrintable(QStringLiteral("still running; it showed:\n") + saida));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 1);
        QCOMPARE(saida.split(u'\n', Qt::SkipEmptyParts),
                 QStringList{QStringLiteral("CAIXA ") +
                             caixa.arg(QDir::toNativeSeparators(f->estacao().caminho()))});
    }

    void textosDaVersaoDoPrograma()
    {
        // The program file's own version record fills the title band and the rights line.
        QVERIFY(QFile::copy(QStringLiteral(PONTO_EXECUTAVEL), f->caminhoPrograma()));
        f->abreJanela();
        QCOMPARE(f->janela->GradientLabel1->text(),
                 QStringLiteral("Cronimar - Sistema Integrado de Pontos"));
        QVERIFY(f->janela->Direitos->text().startsWith(QStringLiteral("©")));
        f->janela.reset();
        QFile::remove(f->caminhoPrograma());
        // A program file without a record leaves both empty.
        f->abreJanela();
        QCOMPARE(f->janela->GradientLabel1->text(), QString());
        QCOMPARE(f->janela->Direitos->text(), QString());
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 3 && args.at(1) == kPrograma)
        return programa(args);
    TstInicio teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_inicio.moc"
