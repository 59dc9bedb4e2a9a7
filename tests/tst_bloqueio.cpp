#include "common/SincroniaRelogio.h"
#include "common/Sistema.h"
#include "config/TF_LoginSistema.h"
#include "tests/apoio/FixtureTerminal.h"
#include "ui/RotuloSombreado.h"
#include "ui/TadLabelComboBox.h"
#include "ui/TadLabelEdit.h"

#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// Answers the login dialog, whenever it shows, with a name and a password typed as keys.
class Operador : public QObject
{
public:
    Operador(QString nome, QString senha) : m_nome(std::move(nome)), m_senha(std::move(senha))
    {
        qApp->installEventFilter(this);
    }
    int exibicoes = 0;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *dialogo = qobject_cast<TF_LoginSistema *>(objeto);
        if (dialogo && evento->type() == QEvent::Show) {
            ++exibicoes;
            QTimer::singleShot(0, dialogo, [this, dialogo] {
                if (!QTest::qWaitForWindowActive(dialogo)) {
                    dialogo->reject();
                    return;
                }
                QWidget *nome = dialogo->NomeUsuario;
                QTest::keyClicks(nome, m_nome);
                QTest::keyClick(nome, Qt::Key_Return);
                QTest::keyClicks(dialogo->Senha, m_senha);
                QTest::keyClick(dialogo->Senha, Qt::Key_Return);
                if (dialogo->isVisible())
                    dialogo->reject(); // a script that went wrong must not hang the test
            });
        }
        return false;
    }

private:
    QString m_nome;
    QString m_senha;
};

const QStringList kLinhasBloqueio{QStringLiteral("!!! ATENÇÃO !!!"),
                                  QStringLiteral("SISTEMA BLOQUEADO, SOMENTE"),
                                  QStringLiteral("COM SENHA GERENCIAL !")};

} // namespace

// The punch-hours check and the terminal lock, through the window, the lock button and the
// operator login. Punch window of the tests: 08:00 with 15 minutes before and 10 after.
class TstBloqueio : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FixtureTerminal> f;

    void abre(const QString &usaVerificacao, const QDateTime &quando)
    {
        FixtureTerminal::Parametros p;
        p.usaVerificacao = usaVerificacao;
        p.limites = QStringLiteral("'08:00:00', NULL, NULL, NULL, 15, 10");
        f->criaDados(p);
        f->agora = quando;
        f->abreJanela();
        QTRY_COMPARE(QApplication::focusWidget(), f->janela->Edit1);
    }
    // A tick, and the box it asked for (boxes are shown once the tick has returned).
    void tique()
    {
        f->janela->Timer1Timer();
        QCoreApplication::sendPostedEvents(f->janela.get(), QEvent::MetaCall);
    }
    bool identificacaoAceita()
    {
        // After the login dialog the window must be active again for focus to move.
        f->janela->activateWindow();
        if (!QTest::qWaitForWindowActive(f->janela.get()))
            return false;
        f->digitaCodigo(QStringLiteral("123"));
        const bool aceita = f->janela->MaskEdit1->isVisible();
        if (aceita)
            QTest::keyClick(f->janela->MaskEdit1, Qt::Key_Escape);
        return aceita;
    }
    void clicaBloqueio() { QTest::mouseClick(f->janela->BBloqueio, Qt::LeftButton); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<FixtureTerminal>();
        Sistema() = TSistema();
    }
    void cleanup() { f.reset(); }

    void foraDoHorarioBloqueia()
    {
        abre(QStringLiteral("S"), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        TF_Pri *j = f->janela.get();
        QVERIFY(j->BBloqueio->isVisible());
        tique();
        QCOMPARE(j->BBloqueio->text(), QStringLiteral("!!! Bloqueado !!!"));
        f->digitaCodigo(QStringLiteral("123"));
        QCOMPARE(j->linhasDoPainel(), kLinhasBloqueio);
        QCOMPARE(j->Edit1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), j->Edit1);
        QVERIFY(!j->JvDBImage1->isVisible());
        QVERIFY(!j->MaskEdit1->isVisible());

        // Inside the window the button hides on the next tick and identification goes on;
        // leaving the window shows it again, still locked.
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(7, 45, 1));
        tique();
        QVERIFY(!j->BBloqueio->isVisible());
        QVERIFY(identificacaoAceita());
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(8, 10, 0));
        tique();
        QVERIFY(j->BBloqueio->isVisible());
        QVERIFY(!identificacaoAceita());
    }

    void gerenteDesbloqueiaECliqueBloqueia()
    {
        abre(QStringLiteral("S"), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        TF_Pri *j = f->janela.get();
        {
            Operador gerente(QStringLiteral("gerente"), QStringLiteral("1234"));
            clicaBloqueio();
            QCOMPARE(gerente.exibicoes, 1);
        }
        QCOMPARE(f->mensagens, QStringList());
        QCOMPARE(Sistema().UsuarioLogado, QStringLiteral("GERENTE"));
        QCOMPARE(j->travamento(), 0);
        tique();
        QCOMPARE(j->BBloqueio->text(), QStringLiteral("Desbloqueado"));
        QVERIFY(identificacaoAceita());

        // A click on "Desbloqueado" locks at once, with no login.
        Operador ninguem(QStringLiteral("x"), QStringLiteral("x"));
        clicaBloqueio();
        QCOMPARE(ninguem.exibicoes, 0);
        tique();
        QCOMPARE(j->BBloqueio->text(), QStringLiteral("!!! Bloqueado !!!"));
        QVERIFY(!identificacaoAceita());
    }

    void operadorDeOutroNivelNaoDesbloqueia()
    {
        abre(QStringLiteral("S"), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        Operador monitor(QStringLiteral("MONITOR"), QStringLiteral("5678"));
        clicaBloqueio();
        QCOMPARE(f->mensagens, QStringList{QStringLiteral("Nível de Usuário não permitido !!!")});
        QCOMPARE(f->janela->travamento(), 1);
        QCOMPARE(Sistema().NivelUsuario, 2);
        QVERIFY(!identificacaoAceita());
    }

    void minimizarBloqueiaDeNovo()
    {
        abre(QStringLiteral("S"), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        {
            Operador gerente(QStringLiteral("GERENTE"), QStringLiteral("1234"));
            clicaBloqueio();
        }
        QCOMPARE(f->janela->travamento(), 0);
        f->janela->Minimizar1Click();
        QCOMPARE(f->janela->travamento(), 1);
        f->janela->Restaurar1Click();
        QCOMPARE(f->janela->travamento(), 1);
    }

    void verificacaoDesligada_data()
    {
        QTest::addColumn<QString>("usaVerificacao");
        QTest::newRow("s minúsculo") << QStringLiteral("s");
        QTest::newRow("vazio") << QString();
        QTest::newRow("N") << QStringLiteral("N");
    }
    void verificacaoDesligada()
    {
        QFETCH(QString, usaVerificacao);
        abre(usaVerificacao, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        tique();
        QVERIFY(!f->janela->BBloqueio->isVisible());
        QVERIFY(identificacaoAceita());
        f->janela->Minimizar1Click();
        f->janela->Restaurar1Click();
        QCOMPARE(f->janela->travamento(), 1);
        QVERIFY(identificacaoAceita());
    }

    // A punch-window value that another program stored and that is not a time (or a margin
    // that is not a number) is reported once, not at every tick; its window is left out and
    // the terminal keeps serving. Punch windows here: 08:00 and 12:00, 15 minutes before and
    // 10 after.
    void valorDoHorarioInvalido_data()
    {
        QTest::addColumn<QString>("limites");
        QTest::addColumn<QString>("defeito");
        QTest::addColumn<bool>("aceitaAs12");
        QTest::newRow("hora sem zero")
            << QStringLiteral("'8:00:00', '12:00:00', NULL, NULL, 15, 10")
            << QStringLiteral("'8:00:00'") << true;
        QTest::newRow("hora fora do dia")
            << QStringLiteral("'25:99:00', '12:00:00', NULL, NULL, 15, 10")
            << QStringLiteral("'25:99:00'") << true;
        QTest::newRow("margem em texto")
            << QStringLiteral("'08:00:00', '12:00:00', NULL, NULL, 'quinze', 10")
            << QStringLiteral("'quinze'") << false;
    }
    void valorDoHorarioInvalido()
    {
        QFETCH(QString, limites);
        QFETCH(QString, defeito);
        QFETCH(bool, aceitaAs12);
        FixtureTerminal::Parametros p;
        p.usaVerificacao = QStringLiteral("S");
        p.limites = limites;
        f->criaDados(p);
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(8, 0));
        f->abreJanela();
        for (int i = 0; i < 8; ++i)
            tique();
        QCOMPARE(f->mensagens.size(), 1);
        QVERIFY2(f->mensagens.first().contains(defeito), qPrintable(f->mensagens.first()));
        // The broken window does not open at 08:00, the lock shows, and the terminal answers.
        QVERIFY(f->janela->BBloqueio->isVisible());
        QVERIFY(!identificacaoAceita());
        QCOMPARE(f->janela->linhasDoPainel(), kLinhasBloqueio);
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(12, 0));
        tique();
        QCOMPARE(identificacaoAceita(), aceitaAs12);
        QCOMPARE(f->mensagens.size(), 1);
    }

    // A box that a tick opens (here the report of a punch-window value that is not a time)
    // does not stop the clock line: behind the open box the ticks go on.
    void relogioAndaAtrasDaCaixaDoTique()
    {
        FixtureTerminal::Parametros p;
        p.usaVerificacao = QStringLiteral("S");
        p.limites = QStringLiteral("'8:00:00', NULL, NULL, NULL, 15, 10");
        f->criaDados(p);
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
        f->abreJanela();
        QString linhaAtrasDaCaixa;
        // A box keeps the event loop turning until it is closed, as a real one does.
        const Mensagens::Exibidor anterior =
            Mensagens::defineExibidor([&](Mensagens::Tipo, const QString &texto) {
                f->mensagens << texto;
                f->agora = QDateTime(QDate(2026, 12, 14), QTime(9, 0, 30));
                QTest::qWait(800);
                linhaAtrasDaCaixa = f->janela->JvgLabel1->text();
            });
        QTRY_COMPARE(f->mensagens.size(), 1);
        Mensagens::defineExibidor(anterior);
        QCOMPARE(linhaAtrasDaCaixa, QStringLiteral("SEG  -  14 DEZ 2026  -  09:00:30"));
    }

    // A legal register may not restrict punching to hours: with a complete employer record
    // a punch-hours check another program turned on does not lock the terminal.
    void registroLegalNaoBloqueia()
    {
        FixtureTerminal::Parametros p;
        p.usaVerificacao = QStringLiteral("S");
        p.limites = QStringLiteral("'08:00:00', NULL, NULL, NULL, 15, 10");
        f->criaDados(p);
        f->registraEmpresa();
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        f->abreJanela();
        QTRY_COMPARE(QApplication::focusWidget(), f->janela->Edit1);
        tique();
        QVERIFY(!f->janela->BBloqueio->isVisible());
        QVERIFY(identificacaoAceita());
    }

    // A legal register whose computer clock follows no time source says so, quietly, in
    // the window; a synchronised clock, or an installation that is no legal register, shows
    // nothing.
    void relogioSemSincronia_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("registro legal, sem sincronia")
            << true << int(SincroniaRelogio::Estado::NaoSincronizado) << true;
        QTest::newRow("registro legal, sincronizado")
            << true << int(SincroniaRelogio::Estado::Sincronizado) << false;
        QTest::newRow("registro legal, não se sabe")
            << true << int(SincroniaRelogio::Estado::Desconhecido) << false;
        QTest::newRow("sem empresa, sem sincronia")
            << false << int(SincroniaRelogio::Estado::NaoSincronizado) << false;
    }
    void relogioSemSincronia()
    {
        QFETCH(bool, legal);
        QFETCH(int, estado);
        QFETCH(bool, aviso);
        SincroniaRelogio::define([estado] { return SincroniaRelogio::Estado(estado); });
        const auto restaura = qScopeGuard([] { SincroniaRelogio::define({}); });
        f->criaDados();
        if (legal)
            f->registraEmpresa();
        f->abreJanela();
        tique();
        QCOMPARE(f->janela->Sincronia->isVisible(), aviso);
        QCOMPARE(f->janela->Sincronia->text(),
                 QStringLiteral("Relógio do computador não sincronizado"));
    }
};

QTEST_MAIN(TstBloqueio)
#include "tst_bloqueio.moc"
