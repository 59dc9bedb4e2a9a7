/*
 * Tests the start-up step that chooses the database folders and stores them in the station's
 * settings file. A polling timer acts on the modal location dialog from inside ConfiguraBanco's
 * blocking call, and the test then checks the settings file, the global Sistema() record, the
 * BancoDados alias and the Sessao state. init swaps the message display for one that collects
 * texts into m_mensagens and resets Sistema(); cleanup restores the display and clears the
 * session. The later tests build the dialog directly to check Enter-key navigation and the
 * replaceable network-connection hook.
 */
#include "common/ArquivoConfiguracao.h"
#include "common/Mensagens.h"
#include "common/Sistema.h"
#include "config/ConfiguraBanco.h"
#include "config/TF_Alias.h"
#include "data/BancoDados.h"
#include "data/SenhaTabelas.h"
#include "ui/TDirectoryEdit.h"
#include "ui/TEdit.h"
#include "ui/TMREnter.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs `acao` on the location dialog as soon as it is shown modally, while the returned
// watch lives.
std::unique_ptr<QTimer> quandoDialogo(std::function<void(TF_Alias *)> acao)
{
    // The 10 ms ticks fire inside the dialog's own event loop, which is the only way to reach the
    // dialog while ConfiguraBanco is still blocked in it.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), acao] {
        if (auto *dialogo = qobject_cast<TF_Alias *>(QApplication::activeModalWidget())) {
            // Stopping before acting makes the action run once, not again at the next tick while
            // the dialog is still the active modal widget.
            t->stop();
            acao(dialogo);
        }
    });
    timer->start();
    // The caller owns the timer and must keep it alive across the call that opens the dialog;
    // destroying it ends the watch.
    return timer;
}

} // namespace

class TstConfiguraBanco : public QObject
{
    Q_OBJECT

private:
    // A fresh folder for each test, so the settings file starts absent and nothing leaks between
    // tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_mensagens;
    // The display that was active before init, put back in cleanup.
    Mensagens::Exibidor m_anterior;

    // The station file's path is derived from this program path by caminhoDaEstacao, so each
    // test's file lands inside m_dir.
    QString programa() const { return m_dir->filePath(QStringLiteral("ponto")); }
    // The folder the dialog is expected to offer in both fields when nothing usable is stored.
    QString padrao() const { return m_dir->filePath(QStringLiteral("BDados")); }
    ArquivoConfiguracao estacao() const
    {
        return ArquivoConfiguracao(ArquivoConfiguracao::caminhoDaEstacao(programa()));
    }
    QString guardado(const QString &chave) const
    {
        // The "<nada>" default tells an absent key apart from one stored with an empty value,
        // which is checked as an empty string elsewhere.
        return estacao().leTexto(ArquivoConfiguracao::secaoDaEstacao(), chave,
                                 QStringLiteral("<nada>"));
    }
    // Runs ConfiguraBanco once; with a pointer given, it rejects any dialog that opens and reports
    // whether one did, so a test can tell a silent start from a prompted one.
    bool configura(bool *dialogoAberto = nullptr)
    {
        // Clearing the session first keeps aliases and passwords from an earlier call out of this
        // one.
        Sessao::padrao().limpa();
        BancoDados banco;
        bool abriu = false;
        std::unique_ptr<QTimer> vigia;
        if (dialogoAberto)
            vigia = quandoDialogo([&abriu](TF_Alias *d) {
                abriu = true;
                d->reject();
            });
        const bool ok = ConfiguraBanco(banco, programa(), nullptr);
        if (dialogoAberto)
            *dialogoAberto = abriu;
        return ok;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_mensagens.clear();
        m_anterior = Mensagens::defineExibidor(
            [this](Mensagens::Tipo, const QString &texto) { m_mensagens << texto; });
        // Resetting the global record means that values from an earlier test cannot satisfy this
        // test's comparisons.
        Sistema() = TSistema();
    }
    void cleanup()
    {
        Mensagens::defineExibidor(m_anterior);
        Sessao::padrao().limpa();
        m_dir.reset();
    }

    void primeiroInicio()
    {
        const QString escolhida = m_dir->filePath(QStringLiteral("Dados Da Empresa"));
        const auto vigia = quandoDialogo([&](TF_Alias *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Configuração do Banco de Dados"));
            QCOMPARE(d->NomeAlias->text(), QStringLiteral("BANCO_DE_DADOS"));
            QVERIFY(!d->NomeAlias->isEnabled());
            QCOMPARE(d->DiretorioDd->text(), padrao());
            QCOMPARE(d->DiretorioUser->text(), padrao());
            // Focus settles only once the window is active, so this wait must come before the
            // focus check.
            QVERIFY(QTest::qWaitForWindowActive(d));
            QCOMPARE(QApplication::focusWidget(), d->DiretorioDd);
            // The folder keeps its letter case: paths are case-sensitive here.
            d->DiretorioDd->clear();
            QTest::keyClicks(d->DiretorioDd, escolhida);
            QTest::mouseClick(d->BAceitar, Qt::LeftButton);
        });
        BancoDados banco;
        QVERIFY(ConfiguraBanco(banco, programa(), nullptr));
        QCOMPARE(m_mensagens, QStringList());
        QCOMPARE(guardado(QStringLiteral("DiretorioPadrao")), escolhida);
        QCOMPARE(guardado(QStringLiteral("DiretorioUser")), padrao());
        QCOMPARE(Sistema().AliasBanco, QStringLiteral("BANCO_DE_DADOS"));
        QCOMPARE(Sistema().DiretorioPadrao, escolhida);
        QCOMPARE(Sistema().DiretorioUser, padrao());
        QCOMPARE(banco.alias(), QStringLiteral("BANCO_DE_DADOS"));
        QCOMPARE(Sessao::padrao().pastaDoAlias(QStringLiteral("BANCO_DE_DADOS")), escolhida);
        QCOMPARE(Sessao::padrao().pastaControleRede(), escolhida);
        // Configuring the session also registers the table password, not only the alias and its
        // folder.
        QVERIFY(Sessao::padrao().senhas().contains(SenhaTabelas::senha()));

        // The next start finds both folders and shows no dialog.
        bool abriu = true;
        QVERIFY(configura(&abriu));
        QVERIFY(!abriu);
        QCOMPARE(Sistema().DiretorioPadrao, escolhida);
    }

    // Only one of the two folders is stored, and the dialog then offers the defaults for both, not
    // the stored "/guardada".
    void umaPastaFaltandoAbreComOsPadroes()
    {
        estacao().gravaTexto(ArquivoConfiguracao::secaoDaEstacao(),
                             QStringLiteral("DiretorioPadrao"), QStringLiteral("/guardada"));
        const auto vigia = quandoDialogo([&](TF_Alias *d) {
            QCOMPARE(d->DiretorioDd->text(), padrao());
            QCOMPARE(d->DiretorioUser->text(), padrao());
            d->DiretorioDd->clear(); // accepted empty: stored, and asked again next time
            QTest::mouseClick(d->BAceitar, Qt::LeftButton);
        });
        BancoDados banco;
        QVERIFY(ConfiguraBanco(banco, programa(), nullptr));
        QCOMPARE(guardado(QStringLiteral("DiretorioPadrao")), QString());
        bool abriu = false;
        // The empty folder stored above counts as missing, so the next start prompts again, and
        // rejecting the prompt makes ConfiguraBanco return false.
        QVERIFY(!configura(&abriu));
        QVERIFY(abriu);
    }

    void cancelarEncerra()
    {
        bool abriu = false;
        QVERIFY(!configura(&abriu));
        QVERIFY(abriu);
        QCOMPARE(m_mensagens,
                 QStringList{QStringLiteral("Erro criando sessão de trabalho, sistema não pode "
                                            "prosseguir sem esta configuração")});
        // Cancelling stores nothing; the settings file is not even created.
        QVERIFY(!QFile::exists(estacao().caminho()));
    }

    void arquivoSomenteLeitura()
    {
        // An unrelated section makes the file exist, so that it can be made read-only before the
        // write is tried.
        estacao().gravaTexto(QStringLiteral("Outra"), QStringLiteral("x"), QStringLiteral("1"));
        QFile::setPermissions(estacao().caminho(),
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const auto vigia =
            quandoDialogo([](TF_Alias *d) { QTest::mouseClick(d->BAceitar, Qt::LeftButton); });
        BancoDados banco;
        // Accepting does not rescue a failed write: the call returns false and the message names
        // the file by its native path.
        QVERIFY(!ConfiguraBanco(banco, programa(), nullptr));
        QCOMPARE(
            m_mensagens,
            QStringList{QStringLiteral("Erro criando sessão de trabalho, Unable to write to %1")
                            .arg(QDir::toNativeSeparators(estacao().caminho()))});
    }

    // With the terminal's Enter-key navigation active, Enter moves through the folder fields
    // and on to the buttons without closing the dialog.
    void enterPassaPelosCampos()
    {
        TMREnter navegacao;
        navegacao.setClassList(TMREnter::classListPrincipal());
        TF_Alias dialogo(QStringLiteral("BANCO_DE_DADOS"), m_dir->path());
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        // QTRY_ is used because focus moves through queued events, not at once.
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.DiretorioDd);
        QTest::keyClick(dialogo.DiretorioDd, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.DiretorioUser);
        QTest::keyClick(dialogo.DiretorioUser, Qt::Key_Up);
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.DiretorioDd);
        QTest::keyClick(dialogo.DiretorioDd, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.DiretorioUser);
        QTest::keyClick(dialogo.DiretorioUser, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.BRede);
        QVERIFY(dialogo.isVisible());
        // A result of 0 means the dialog was neither accepted nor rejected by the Enter presses.
        QCOMPARE(dialogo.result(), 0);
    }

    // Enter on a focused button presses it (the keypad's Enter too), with the terminal's
    // Enter-key navigation active as it is at start-up.
    void enterNosBotoes_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("resultado"); // -1: the dialog stays open
        QTest::addColumn<int>("conexoes");
        // With zero tabs the focus stays on the network button: Enter calls the hook once and
        // leaves the dialog open.
        QTest::newRow("Rede...") << 0 << int(Qt::Key_Return) << -1 << 1;
        QTest::newRow("Prosseguir") << 1 << int(Qt::Key_Return) << int(QDialog::Accepted) << 0;
        QTest::newRow("Cancelar") << 2 << int(Qt::Key_Return) << int(QDialog::Rejected) << 0;
        QTest::newRow("Prosseguir, Enter do teclado numérico")
            << 1 << int(Qt::Key_Enter) << int(QDialog::Accepted) << 0;
    }
    void enterNosBotoes()
    {
        QFETCH(int, tabs);
        QFETCH(int, tecla);
        QFETCH(int, resultado);
        QFETCH(int, conexoes);
        int conectadas = 0;
        // The hook is replaced by a counter that reports success; the previous hook is returned so
        // it can be restored at the end.
        const auto anterior = TF_Alias::defineConexaoRede([&conectadas](QWidget *) {
            ++conectadas;
            return true;
        });
        TMREnter navegacao;
        navegacao.setClassList(TMREnter::classListPrincipal());
        TF_Alias dialogo(QStringLiteral("BANCO_DE_DADOS"), m_dir->path());
        int fechou = -1;
        connect(&dialogo, &QDialog::finished, [&fechou](int r) { fechou = r; });
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialogo));
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.DiretorioDd);
        QTest::keyClick(dialogo.DiretorioDd, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.DiretorioUser);
        QTest::keyClick(dialogo.DiretorioUser, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), dialogo.BRede);
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QPushButton *botoes[] = {dialogo.BRede, dialogo.BAceitar, dialogo.BCancelar};
        QCOMPARE(QApplication::focusWidget(), botoes[tabs]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla),
                        tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // fechou stays -1 unless finished was emitted, which matches the -1 rows that expect the
        // dialog to stay open.
        QCOMPARE(fechou, resultado);
        QCOMPARE(dialogo.isVisible(), resultado == -1);
        QCOMPARE(conectadas, conexoes);
        TF_Alias::defineConexaoRede(anterior);
    }

    void redeQueFalha()
    {
        // A hook that fails must show one message and keep the dialog open.
        const auto anterior = TF_Alias::defineConexaoRede([](QWidget *) { return false; });
        TF_Alias dialogo(QStringLiteral("BANCO_DE_DADOS"), m_dir->path());
        dialogo.show();
        QTest::mouseClick(dialogo.BRede, Qt::LeftButton);
        QCOMPARE(m_mensagens, QStringList{QStringLiteral("Falha na conexão da rede")});
        QVERIFY(dialogo.isVisible());
        TF_Alias::defineConexaoRede([](QWidget *) { return true; });
        QTest::mouseClick(dialogo.BRede, Qt::LeftButton);
        // After the hook succeeds, no new message is added, so the count is still the one from the
        // failure.
        QCOMPARE(m_mensagens.size(), 1);
        TF_Alias::defineConexaoRede(anterior);
    }
};

// QTEST_MAIN creates the application object that the dialogs and timers need, then runs every
// slot.
QTEST_MAIN(TstConfiguraBanco)
#include "tst_configurabanco.moc"
