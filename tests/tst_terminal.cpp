#include "common/Funcoes.h"
#include "data/DialetoSqlite.h"
#include "data/DiarioPonto.h"
#include "data/SeloDiario.h"
#include "regras/GuardaRelogio.h"
#include "regras/LeiauteAfd.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/FixtureTerminal.h"
#include "ui/RotuloSombreado.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// The terminal window driven with real key events, on a data folder of its own.
class TstTerminal : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FixtureTerminal> f;
    void criaDados(const QString &usarCodigoBarras)
    {
        FixtureTerminal::Parametros p;
        p.usarCodigoBarras = usarCodigoBarras;
        f->criaDados(p);
    }
    void abreJanela()
    {
        f->abreJanela();
        QTRY_COMPARE(QApplication::focusWidget(), f->janela->Edit1);
    }
    QStringList registros() { return f->registros(); }
    void digitaCodigo(const QString &codigo) { f->digitaCodigo(codigo); }
    void digitaSenha(const QString &senha) { f->digitaSenha(senha); }
    void bate(const QString &codigo, const QString &senha, const QString &quando)
    {
        f->agora = QDateTime::fromString(quando, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        digitaCodigo(codigo);
        QCOMPARE(QApplication::focusWidget(), f->janela->MaskEdit1);
        digitaSenha(senha);
    }
    // After a failure reported in the middle of an identification or a punch the window is
    // back at idle, nobody is identified, and the panel says that nothing was recorded.
    void verificaOciosoAposFalha()
    {
        verificaOcioso(false);
        QCOMPARE(f->janela->MaskEdit1->text(), QString());
        QCOMPARE(f->janela->DBText1->text(), QString());
        QCOMPARE(f->janela->linhasDoPainel(), linhasNadaGravado());
    }
    static QStringList linhasNadaGravado()
    {
        return {QStringLiteral("ERRO: NADA FOI GRAVADO !"),
                QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                QStringLiteral("E TECLAR <ENTER>!")};
    }
    void tique(const QString &quando)
    {
        f->agora = QDateTime::fromString(quando, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        f->janela->Timer1Timer();
        // Boxes a tick asks for show once the tick has returned.
        QCoreApplication::sendPostedEvents(f->janela.get(), QEvent::MetaCall);
    }
    QString guardado()
    {
        return Decriptografa(
            f->estacao().leTexto(GuardaRelogio::kSecao, GuardaRelogio::kControle, {}),
            GuardaRelogio::kChave);
    }
    void verificaOcioso(bool nomeVisivel)
    {
        TF_Pri *j = f->janela.get();
        QCOMPARE(QApplication::focusWidget(), j->Edit1);
        QCOMPARE(j->Edit1->text(), QString());
        QVERIFY(!j->MaskEdit1->isVisible());
        QVERIFY(!j->Label3->isVisible());
        QVERIFY(!j->JvDBImage1->isVisible());
        QCOMPARE(j->DBText1->isVisible(), nomeVisivel);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<FixtureTerminal>(); }
    void cleanup() { f.reset(); }

    void abreOcioso()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        QCOMPARE(f->janela->windowTitle(),
                 QStringLiteral("Cronimar - Sistema Integrado de Pontos"));
        QCOMPARE(f->janela->size(), QSize(552, 408));
        QCOMPARE(f->janela->linhasDoPainel(), QStringList());
        verificaOcioso(false);
        QVERIFY(!f->janela->BBloqueio->isVisible());
        QCOMPARE(f->mensagens, QStringList());
        QCOMPARE(f->janela->Edit1->echoMode(), QLineEdit::Password);
    }

    void codigoDigitado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("nome");
        QTest::newRow("123") << QStringLiteral("123") << QStringLiteral("ANA PAULA");
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("ZERO");
        QTest::newRow("com brancos") << QStringLiteral(" 123 ") << QStringLiteral("ANA PAULA");
        QTest::newRow("fração arredonda") << QStringLiteral("122,6") << QStringLiteral("ANA PAULA");
    }
    void codigoDigitado()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, nome);
        criaDados(QStringLiteral("N"));
        abreJanela();
        digitaCodigo(digitado);
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QString(), QStringLiteral("DIGITE SUA SENHA E TECLE <ENTER> !"),
                              QStringLiteral("<ESC> CANCELA OPERAÇÃO !")}));
        QCOMPARE(f->janela->Edit1->text().size(), 6);
        QCOMPARE(f->janela->DBText1->text(), nome);
        QVERIFY(f->janela->DBText1->isVisible());
        QVERIFY(f->janela->MaskEdit1->isVisible());
        QVERIFY(f->janela->Label3->isVisible());
        QVERIFY(f->janela->JvDBImage1->isVisible());
        QCOMPARE(QApplication::focusWidget(), f->janela->MaskEdit1);
    }

    void codigoInexistenteVazioOuInvalido()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        // Empty: nothing shown, the focus stays.
        QTest::keyClick(f->janela->Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->janela->Edit1);
        QCOMPARE(f->janela->linhasDoPainel(), QStringList());

        digitaCodigo(QStringLiteral("999"));
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."),
                              QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                              QStringLiteral("E TECLAR <ENTER>!")}));
        verificaOcioso(false);

        // Not a number: the conversion error goes to the error report and no lookup is made;
        // the code field is then emptied and has the focus, so that the next key of the next
        // person lands there (on a kiosk nobody is at a mouse to move it).
        digitaCodigo(QStringLiteral("12a"));
        QCOMPARE(f->mensagens,
                 QStringList{QStringLiteral("'12a' is not a valid floating point value.")});
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QStringLiteral("CÓDIGO DE FUNCIONÁRIO INVÁLIDO..."),
                              QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                              QStringLiteral("E TECLAR <ENTER>!")}));
        verificaOcioso(false);
        digitaCodigo(QStringLiteral("123"));
        QCOMPARE(QApplication::focusWidget(), f->janela->MaskEdit1);
    }

    void escapeNosCampos()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        digitaCodigo(QStringLiteral("999"));
        QTest::keyClicks(f->janela->Edit1, QStringLiteral("12"));
        QTest::keyClick(f->janela->Edit1, Qt::Key_Escape);
        QCOMPARE(f->janela->Edit1->text(), QString());
        QCOMPARE(f->janela->linhasDoPainel().first(),
                 QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."));

        digitaCodigo(QStringLiteral("123"));
        QTest::keyClicks(f->janela->MaskEdit1, QStringLiteral("43"));
        QTest::keyClick(f->janela->MaskEdit1, Qt::Key_Escape);
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QString(), QStringLiteral("OPERAÇÃO CANCELADA PELO USUÁRIO !")}));
        verificaOcioso(false);
        QCOMPARE(registros(), QStringList());
    }

    void senhaCertaEErrada()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321 "), QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QStringLiteral("SUA SENHA ESTÁ ERRADA !"),
                              QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                              QStringLiteral("E TECLAR <ENTER>!")}));
        verificaOcioso(false);
        QCOMPARE(registros(), QStringList());

        // Enter on an empty password cancels.
        bate(QStringLiteral("123"), QString(), QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QString(), QStringLiteral("OPERAÇÃO CANCELADA PELO USUÁRIO !")}));
        verificaOcioso(false);

        // An employee with no password cannot punch.
        bate(QStringLiteral("777"), QString(), QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(registros(), QStringList());
    }

    void seteBatidas()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        struct Batida
        {
            const char *hora;
            QStringList linhas;
        };
        const Batida batidas[] = {
            {"07:58:30",
             {QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."), QStringLiteral("BOM TRABALHO ..."),
              QStringLiteral("HORÁRIO DA ENTRADA: 07:58")}},
            {"12:01:00",
             {QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."), QStringLiteral("BOM DESCANSO ..."),
              QStringLiteral("HORÁRIO DA SAÍDA: 12:01")}},
            {"13:02:00",
             {QStringLiteral("ENTRADA SEGUNDO TURNO ..."), QStringLiteral("BOM TRABALHO ..."),
              QStringLiteral("HORÁRIO DA ENTRADA: 13:02")}},
            {"18:03:00",
             {QStringLiteral("SAÍDA DO SEGUNDO TURNO ..."), QStringLiteral("BOM DESCANSO ..."),
              QStringLiteral("HORÁRIO DA SAÍDA: 18:03")}},
            {"19:04:00",
             {QStringLiteral("ENTRADA EM HORAS EXTRAS ..."), QStringLiteral("BOM TRABALHO ..."),
              QStringLiteral("HORÁRIO DA ENTRADA: 19:04")}},
            {"22:05:00",
             {QStringLiteral("SAÍDA EM HORAS EXTRAS ..."), QStringLiteral("BOM DESCANSO ..."),
              QStringLiteral("HORÁRIO DA SAÍDA: 22:05")}},
            {"23:00:00",
             {QString(), QStringLiteral("TODOS OS HORÁRIOS DESTE DIA"),
              QStringLiteral("JÁ FORAM PREENCHIDOS !")}},
        };
        for (const Batida &b : batidas) {
            bate(QStringLiteral("123"), QStringLiteral("4321"),
                 QStringLiteral("2026-12-14 ") + QLatin1String(b.hora));
            QCOMPARE(f->janela->linhasDoPainel(), b.linhas);
            verificaOcioso(true);
            QCOMPARE(f->janela->DBText1->text(), QStringLiteral("ANA PAULA"));
        }
        QCOMPARE(registros(), QStringList{QStringLiteral(
                                  "2026-12-14|000123|07:58|12:01|13:02|18:03|19:04|22:05")});

        // The name stays beside the not-found lines of the next identification.
        digitaCodigo(QStringLiteral("555"));
        QVERIFY(f->janela->DBText1->isVisible());
        QCOMPARE(f->janela->DBText1->text(), QStringLiteral("ANA PAULA"));
    }

    void cartao_data()
    {
        QTest::addColumn<QString>("lido");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<int>("registrosGravados");
        const QStringList entrada{QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."),
                                  QStringLiteral("BOM TRABALHO ..."),
                                  QStringLiteral("HORÁRIO DA ENTRADA: 08:00")};
        QTest::newRow("treze, senha entre brancos")
            << QStringLiteral("AB\"1;% Pw 1  ") << entrada << 1;
        QTest::newRow("o 14º caractere não conta")
            << QStringLiteral("AB\"1;%Pw 1   X") << entrada << 1;
        QTest::newRow("só o código")
            << QStringLiteral("AB\"1;%")
            << QStringList({QString(), QStringLiteral("OPERAÇÃO CANCELADA PELO USUÁRIO !")}) << 0;
        QTest::newRow("senha errada")
            << QStringLiteral("AB\"1;%pw 1")
            << QStringList({QStringLiteral("SUA SENHA ESTÁ ERRADA !"),
                            QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                            QStringLiteral("E TECLAR <ENTER>!")})
            << 0;
        QTest::newRow("código inexistente")
            << QStringLiteral("' OR 1=1--")
            << QStringList({QStringLiteral("ERRO NA LEITURA DO CARTAO..."),
                            QStringLiteral("FAVOR PASSAR O CARTAO NOVAMENTE"),
                            QStringLiteral("E TECLAR <ENTER>!")})
            << 0;
    }
    void cartao()
    {
        QFETCH(QString, lido);
        QFETCH(QStringList, linhas);
        QFETCH(int, registrosGravados);
        criaDados(QStringLiteral("S"));
        abreJanela();
        digitaCodigo(lido);
        QCOMPARE(f->janela->linhasDoPainel(), linhas);
        QCOMPARE(registros().size(), registrosGravados);
        QCOMPARE(QApplication::focusWidget(), f->janela->Edit1);
        QCOMPARE(f->janela->Edit1->text(), QString());
        QVERIFY(!f->janela->MaskEdit1->isVisible());
        if (registrosGravados)
            QCOMPARE(registros().first(), QStringLiteral("2026-12-14|AB\"1;%|08:00|||||"));
    }

    void registroComLacuna()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        FixtureTerminal::executa(
            f->janela->Database1,
            QStringLiteral(
                "INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1, Saida1, Saida2) "
                "VALUES ('0000000001', '2026-12-14', '000123', '08:00', '12:00', '18:00')"));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 13:00:00"));
        QCOMPARE(registros(),
                 QStringList{QStringLiteral("2026-12-14|000123|08:00|12:00|13:00|18:00||")});
    }

    void madrugada()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        FixtureTerminal::executa(
            f->janela->Database1,
            QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) "
                           "VALUES ('0000000001', '2026-12-13', '000123', '22:00')"));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 03:10:00"));
        QCOMPARE(f->janela->linhasDoPainel().first(),
                 QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 04:00:00"));
        QCOMPARE(registros(), QStringList({QStringLiteral("2026-12-13|000123|22:00|03:10||||"),
                                           QStringLiteral("2026-12-14|000123|04:00|||||")}));
    }

    // A failure of the database during the punch is reported and nothing is written; the
    // window goes back to idle and forgets the employee, so that the next person's keys (an
    // Escape and an Enter, a code that does not exist) can never record a punch for the
    // employee whose punch failed.
    void falhaDoBancoNoMeioDaBatida()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 08:00:00"));
        Sessao sessao;
        BancoDados outra(sessao);
        outra.abrePasta(f->pastaDados());
        FixtureTerminal::executa(
            outra, QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON EPontos "
                                  "BEGIN SELECT RAISE(ABORT, 'falha simulada'); END"));

        bate(QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026-12-14 09:00:00"));
        QCOMPARE(f->mensagens.size(), 1);
        QVERIFY2(f->mensagens.first().contains(QStringLiteral("falha simulada")),
                 qPrintable(f->mensagens.first()));
        verificaOciosoAposFalha();

        FixtureTerminal::executa(outra, QStringLiteral("DROP TRIGGER falha"));
        QTest::keyClick(f->janela->Edit1, Qt::Key_Escape);
        QTest::keyClick(f->janela->Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->janela->Edit1);
        digitaCodigo(QStringLiteral("9"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."));
        QCOMPARE(registros(), QStringList{QStringLiteral("2026-12-14|000123|08:00|||||")});

        bate(QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026-12-14 09:01:00"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."));
        QCOMPARE(registros(), QStringList({QStringLiteral("2026-12-14|000123|08:00|||||"),
                                           QStringLiteral("2026-12-14|000000|09:01|||||")}));
        QCOMPARE(f->mensagens.size(), 1);
    }

    // Once the employer is registered in full, an employee without a valid CPF cannot punch:
    // the panel says so, nothing is written to the day records or the journal, and the window
    // is back at idle for the next person. An employer record that lacks a field needed by the
    // legal file is no register yet, and the same employee punches as before.
    void semCpfNoRegistroLegal()
    {
        criaDados(QStringLiteral("N"));
        f->registraEmpresa();
        Sessao sessao;
        BancoDados outra(sessao);
        outra.abrePasta(f->pastaDados());
        FixtureTerminal::executa(
            outra, QStringLiteral("UPDATE Funcionar SET Cic = '52998224725' WHERE Codigo = "
                                  "'000123'"));
        abreJanela();
        const auto diario = [this] {
            return linhasJuntas(f->janela->Database1.conexao(),
                                QStringLiteral("SELECT Codigofunc, Cic FROM DiarioPonto WHERE "
                                               "Tipo = '7' ORDER BY Nsr"));
        };
        const QStringList semCpf{QStringLiteral("CPF NÃO CADASTRADO !"),
                                 QStringLiteral("PROCURE O DEPARTAMENTO PESSOAL."),
                                 QStringLiteral("NADA FOI GRAVADO !")};

        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."));

        // Without a CPF, and with one whose check digits fail.
        bate(QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026-12-14 08:01:00"));
        QCOMPARE(f->janela->linhasDoPainel(), semCpf);
        verificaOcioso(false);
        FixtureTerminal::executa(
            outra, QStringLiteral("UPDATE Funcionar SET Cic = '52998224726' WHERE Codigo = "
                                  "'000000'"));
        bate(QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026-12-14 08:02:00"));
        QCOMPARE(f->janela->linhasDoPainel(), semCpf);
        verificaOcioso(false);
        QCOMPARE(f->mensagens, QStringList());
        QCOMPARE(registros(), QStringList{QStringLiteral("2026-12-14|000123|08:00|||||")});
        QCOMPARE(diario(), QStringList{QStringLiteral("000123|52998224725")});

        FixtureTerminal::executa(outra, QStringLiteral("UPDATE Empresa SET RegistroInpi = NULL"));
        bate(QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2026-12-14 08:03:00"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."));
        QCOMPARE(registros(), QStringList({QStringLiteral("2026-12-14|000123|08:00|||||"),
                                           QStringLiteral("2026-12-14|000000|08:03|||||")}));
        QCOMPARE(diario(), QStringList({QStringLiteral("000123|52998224725"),
                                        QStringLiteral("000000|52998224726")}));
    }

    // A legal register may not drop a punch: a seventh one of the day, with every slot
    // filled, is journaled all the same and the panel says it was recorded. Without an
    // employer record the terminal answers as it always did, and journals nothing.
    void setimaBatidaNoRegistroLegal_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::newRow("registro legal") << true;
        QTest::newRow("sem empresa") << false;
    }
    void setimaBatidaNoRegistroLegal()
    {
        QFETCH(bool, legal);
        criaDados(QStringLiteral("N"));
        f->executaNaPasta(
            {QStringLiteral("UPDATE Funcionar SET Cic = '52998224725' WHERE Codigo = '000123'")});
        if (legal)
            f->registraEmpresa();
        abreJanela();
        for (int i = 0; i < 6; ++i)
            bate(QStringLiteral("123"), QStringLiteral("4321"),
                 QStringLiteral("2026-12-14 %1:00:00").arg(8 + i, 2, 10, QLatin1Char('0')));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 19:05:00"));
        const QStringList linhas = f->janela->linhasDoPainel();
        const QStringList diario =
            linhasJuntas(f->janela->Database1.conexao(),
                         QStringLiteral("SELECT Batida FROM DiarioPonto WHERE Tipo = '7' "
                                        "ORDER BY Nsr"));
        QCOMPARE(registros(), QStringList{QStringLiteral(
                                  "2026-12-14|000123|08:00|09:00|10:00|11:00|12:00|13:00")});
        if (legal) {
            QCOMPARE(linhas, QStringList({QStringLiteral("MARCAÇÃO REGISTRADA ..."),
                                          QStringLiteral("HORÁRIOS DO DIA JÁ PREENCHIDOS"),
                                          QStringLiteral("HORÁRIO DA MARCAÇÃO: 19:05")}));
            QCOMPARE(diario.size(), 7);
            QCOMPARE(diario.last(), DiarioPonto::kSemHorario);
        } else {
            QCOMPARE(linhas, QStringList({QString(), QStringLiteral("TODOS OS HORÁRIOS DESTE DIA"),
                                          QStringLiteral("JÁ FORAM PREENCHIDOS !")}));
            QCOMPARE(diario.size(), 6);
        }
        verificaOcioso(true);
        QCOMPARE(f->mensagens, QStringList());
        // Each journal entry (the punches, and in a register the service's start) is sealed
        // once its panel shows, and the station remembers the last one outside the database.
        const auto selos = [&] {
            const SeloDiario::Conferencia c = SeloDiario(f->janela->Database1).confere();
            return QStringLiteral("%1 selos, %2 lembrado, %3")
                .arg(c.selos)
                .arg(c.lembrancas)
                .arg((c.falhas + c.avisos).join(QLatin1Char(' ')));
        };
        QTRY_COMPARE(selos(),
                     QStringLiteral("%1 selos, 1 lembrado, ").arg(diario.size() + (legal ? 1 : 0)));
    }

    // The time on the panel is the time written, however long the write took: the clock is
    // read once for both (here every reading of the clock is a minute later than the one
    // before).
    void horaMostradaEAGravada()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        QDateTime relogio(QDate(2026, 12, 14), QTime(8, 0));
        Relogio::define([&relogio] {
            relogio = relogio.addSecs(60);
            return relogio;
        });
        auto restaura = std::make_optional(
            qScopeGuard([this] { Relogio::define([this] { return f->agora; }); }));
        digitaCodigo(QStringLiteral("123"));
        digitaSenha(QStringLiteral("4321"));
        const QStringList linhas = f->janela->linhasDoPainel();
        restaura.reset();
        const QStringList gravado = registros();
        QCOMPARE(gravado.size(), 1);
        const QString hora = gravado.first().section(QLatin1Char('|'), 2, 2);
        QCOMPARE(linhas.value(2), QStringLiteral("HORÁRIO DA ENTRADA: ") + hora);
    }

    // The arrows move between the code and password fields through the Enter-key navigation,
    // and leaving a field runs its exit handling as Enter does.
    void setasEntreOsCampos()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        QTest::keyClicks(f->janela->Edit1, QStringLiteral("123"));
        QTest::keyClick(f->janela->Edit1, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), f->janela->MaskEdit1);
        QCOMPARE(f->janela->linhasDoPainel().at(1),
                 QStringLiteral("DIGITE SUA SENHA E TECLE <ENTER> !"));
        QTest::keyClick(f->janela->MaskEdit1, Qt::Key_Up);
        QTRY_COMPARE(QApplication::focusWidget(), f->janela->Edit1);
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QString(), QStringLiteral("OPERAÇÃO CANCELADA PELO USUÁRIO !")}));
        QCOMPARE(registros(), QStringList());
    }

    // Whatever a keyboard or a card reader delivers, the terminal answers with one of its
    // own messages, writes nothing, and still punches the next employee.
    void entradaHostil_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("resposta"); // first panel line, or the error report
        const QString naoExiste = QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE...");
        const QString cartaoRuim = QStringLiteral("ERRO NA LEITURA DO CARTAO...");
        const QString naoNumero =
            QStringLiteral("relatório: '%1' is not a valid floating point value.");
        const QString digitos = QStringLiteral("12345678901234");
        const QString longo(10000, QLatin1Char('9'));
        struct Caso
        {
            const char *nome;
            QString entrada;
            QString digitado;
            QString cartao;
        };
        const Caso casos[] = {
            {"1 caractere", QStringLiteral("7"), naoExiste, cartaoRuim},
            {"6 caracteres", digitos.left(6), naoExiste, cartaoRuim},
            {"7 caracteres", digitos.left(7), naoExiste, cartaoRuim},
            {"13 caracteres", digitos.left(13), naoExiste, cartaoRuim},
            {"14 caracteres", digitos, naoExiste, cartaoRuim},
            {"10000 caracteres", longo, naoNumero.arg(longo), cartaoRuim},
            {"aspas", QStringLiteral("'\"1"), naoNumero.arg(QStringLiteral("'\"1")), cartaoRuim},
            {"porcento e ponto e vírgula", QStringLiteral("%;%"),
             naoNumero.arg(QStringLiteral("%;%")), cartaoRuim},
            {"SQL", QStringLiteral("1' OR '1'='1"), naoNumero.arg(QStringLiteral("1' OR '1'='1")),
             cartaoRuim},
            {"SQL de apagar", QStringLiteral("1; DROP TABLE EPontos; --"),
             naoNumero.arg(QStringLiteral("1; DROP TABLE EPontos; --")), cartaoRuim},
            {"NUL", QStringLiteral("12") + QChar(0) + QStringLiteral("3"),
             naoNumero.arg(QStringLiteral("12") + QChar(0) + QStringLiteral("3")), cartaoRuim},
            {"controles", QStringLiteral("\t\r\x1b"), naoNumero.arg(QStringLiteral("\t\r\x1b")),
             cartaoRuim},
            {"fora do 1252", QStringLiteral("中文"), naoNumero.arg(QStringLiteral("中文")),
             cartaoRuim},
            {"1e999", QStringLiteral("1e999"), naoNumero.arg(QStringLiteral("1e999")), cartaoRuim},
            {"-5", QStringLiteral("-5"), naoExiste, cartaoRuim},
            {"brancos em volta", QStringLiteral(" 42 "), naoExiste, cartaoRuim},
            {"vírgula decimal", QStringLiteral("4,2"), naoExiste, cartaoRuim},
            {"hexadecimal", QStringLiteral("0x1F"), naoNumero.arg(QStringLiteral("0x1F")),
             cartaoRuim},
            {"letras", QStringLiteral("abc"), naoNumero.arg(QStringLiteral("abc")), cartaoRuim},
            {"número e letra", QStringLiteral("1.6x"), naoNumero.arg(QStringLiteral("1.6x")),
             cartaoRuim},
            {"duas vírgulas", QStringLiteral("4,2,1"), naoNumero.arg(QStringLiteral("4,2,1")),
             cartaoRuim},
            {"mais do teclado numérico", QStringLiteral("+"), naoNumero.arg(QStringLiteral("+")),
             cartaoRuim},
        };
        for (const Caso &c : casos) {
            QTest::addRow("digitado, %s", c.nome) << QStringLiteral("N") << c.entrada << c.digitado;
            QTest::addRow("cartão, %s", c.nome) << QStringLiteral("S") << c.entrada << c.cartao;
        }
    }
    void entradaHostil()
    {
        QFETCH(QString, modo);
        QFETCH(QString, entrada);
        QFETCH(QString, resposta);
        criaDados(modo);
        abreJanela();
        // A card reader or a keyboard types into the field; what arrives is the text.
        f->janela->Edit1->setText(entrada);
        QTest::keyClick(f->janela->Edit1, Qt::Key_Return);
        if (resposta.startsWith(QStringLiteral("relatório: "))) {
            QCOMPARE(f->mensagens, QStringList{resposta.mid(11)});
        } else {
            QCOMPARE(f->mensagens, QStringList());
            QCOMPARE(f->janela->linhasDoPainel().value(0), resposta);
        }
        QCOMPARE(registros(), QStringList());

        // The window stays usable from the keyboard alone: the next employee punches.
        QCOMPARE(QApplication::focusWidget(), f->janela->Edit1);
        QCOMPARE(f->janela->Edit1->text(), QString());
        if (modo == QLatin1String("S")) {
            digitaCodigo(QStringLiteral("AB\"1;%Pw 1"));
        } else {
            digitaCodigo(QStringLiteral("123"));
            digitaSenha(QStringLiteral("4321"));
        }
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."));
        QCOMPARE(registros().size(), 1);
    }

    // The data folder disappears (a network share drops) in the middle of the day: the punch
    // is reported and not written, the earlier punch stays, and once the folder is back the
    // terminal punches again without a restart.
    void pastaDeDadosSomeEVolta()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(registros().size(), 1);

        const QString fora = f->pastaDados() + QStringLiteral(".fora");
        QVERIFY(QDir().rename(f->pastaDados(), fora));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 12:00:00"));
        QCOMPARE(f->mensagens.size(), 1);
        QVERIFY(QDir().rename(fora, f->pastaDados()));

        f->janela->Edit1->setFocus();
        QTest::keyClick(f->janela->MaskEdit1, Qt::Key_Escape);
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(12, 1));
        f->janela->Edit1->setFocus();
        digitaCodigo(QStringLiteral("123"));
        digitaSenha(QStringLiteral("4321"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."));
        QCOMPARE(registros(), QStringList{QStringLiteral("2026-12-14|000123|08:00|12:01||||")});
        QCOMPARE(f->mensagens.size(), 1);
    }

    // Another station (another program, a backup) holds the database file longer than the
    // terminal waits: the punch is refused with one box and nothing of it is written; once
    // the lock is gone the next punch goes through, without a restart. A write lock lets
    // identification read; an exclusive one stops it already at the code.
    //
    // The last row keeps the real wait of a statement (10 s) and shortens only the time limit
    // of a whole write: the refusal must come at that limit, not after every try has waited
    // its full 10 s (a minute with the window frozen).
    void bancoTravadoPorOutraEstacao_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("esperaMs");
        QTest::addColumn<int>("prazoMs");
        const QString escrita =
            QStringLiteral("O banco de dados está ocupado por outra estação; nada foi "
                           "gravado. Tente novamente (database is locked)");
        QTest::newRow("escrita de outra estação")
            << QStringLiteral("BEGIN IMMEDIATE") << escrita << 150 << BancoDados::kPrazoEscritaMs;
        QTest::newRow("trava exclusiva")
            << QStringLiteral("BEGIN EXCLUSIVE")
            << QStringLiteral("O banco de dados está ocupado por outra estação. Tente novamente "
                              "(database is locked)")
            << 150 << BancoDados::kPrazoEscritaMs;
        QTest::newRow("escrita longa: o prazo da gravação vence")
            << QStringLiteral("BEGIN IMMEDIATE") << escrita << DialetoSqlite::kEsperaOcupadoMs
            << 500;
    }
    void bancoTravadoPorOutraEstacao()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, mensagem);
        QFETCH(int, esperaMs);
        QFETCH(int, prazoMs);
        const int esperaAntes = DialetoSqlite::esperaOcupadoMs();
        DialetoSqlite::defineEsperaOcupadoMs(esperaMs);
        BancoDados::definePrazoEscritaMs(prazoMs);
        const auto restaura = qScopeGuard([&] {
            DialetoSqlite::defineEsperaOcupadoMs(esperaAntes);
            BancoDados::definePrazoEscritaMs(BancoDados::kPrazoEscritaMs);
        });
        criaDados(QStringLiteral("N"));
        abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 08:00:00"));

        Sessao sessao;
        BancoDados outra(sessao);
        outra.abrePasta(f->pastaDados());
        FixtureTerminal::executa(outra, inicio);
        // What the other holds and later gives up must never show in the terminal's record.
        FixtureTerminal::executa(outra, QStringLiteral("UPDATE EPontos SET Saida3 = '99:99'"));

        f->agora = QDateTime(QDate(2026, 12, 14), QTime(12, 0));
        digitaCodigo(QStringLiteral("123"));
        QElapsedTimer gravacao;
        gravacao.start();
        if (f->mensagens.isEmpty())
            digitaSenha(QStringLiteral("4321"));
        QCOMPARE(f->mensagens, QStringList{mensagem});
        // Far below one statement's full wait: the limit of the write stopped it.
        if (esperaMs == DialetoSqlite::kEsperaOcupadoMs)
            QVERIFY2(gravacao.elapsed() < esperaMs / 2,
                     qPrintable(QString::number(gravacao.elapsed())));
        // The clock runs on behind the refusal.
        tique(QStringLiteral("2026-12-14 12:00:30"));
        QCOMPARE(f->janela->JvgLabel1->text(), QStringLiteral("SEG  -  14 DEZ 2026  -  12:00:30"));

        verificaOciosoAposFalha();
        FixtureTerminal::executa(outra, QStringLiteral("ROLLBACK"));
        outra.fecha();
        // The next person's code is theirs alone: an unknown one records nothing for the
        // employee whose punch was refused.
        QTest::keyClicks(f->janela->Edit1, QStringLiteral("9"));
        QTest::keyClick(f->janela->Edit1, Qt::Key_Return);
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."));
        QCOMPARE(registros(), QStringList{QStringLiteral("2026-12-14|000123|08:00|||||")});
        f->agora = QDateTime(QDate(2026, 12, 14), QTime(12, 1));
        digitaCodigo(QStringLiteral("123"));
        digitaSenha(QStringLiteral("4321"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."));
        QCOMPARE(registros(), QStringList{QStringLiteral("2026-12-14|000123|08:00|12:01||||")});
        QCOMPARE(f->mensagens.size(), 1);
    }

    // The disk of the station settings file fills up or turns read-only while the terminal
    // runs. The clock guard cannot store its time: that is said once, not at every tick,
    // while employees go on punching (punches go to the database) and the lock button goes
    // on following the punch windows. Once the disk takes writes again the ticks store the
    // time, and a later failure is reported anew.
    void discoDaEstacaoCheioOuSomenteLeitura_data()
    {
        QTest::addColumn<bool>("cheio");
        QTest::newRow("disco cheio") << true;
        QTest::newRow("somente leitura") << false;
    }
    void discoDaEstacaoCheioOuSomenteLeitura()
    {
        QFETCH(bool, cheio);
        FixtureTerminal::Parametros p;
        p.usaVerificacao = QStringLiteral("S");
        f->criaDados(p);
        abreJanela();
        const QString arquivo = f->estacao().caminho();
        tique(QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 08:00:00"));

        // A full disk is the process's file size limit, under which a settings file larger
        // than the limit cannot be written again, while the small database still can.
        constexpr rlim_t kLimite = 1 << 20;
        if (cheio) {
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
            QFile dat(arquivo);
            QVERIFY(dat.open(QIODevice::Append));
            dat.write("; " + QByteArray(2 * kLimite, 'x') + "\n");
            dat.close();
            QVERIFY(QFileInfo(QDir(f->pastaDados()), QStringLiteral("BancoDados.sqlite")).size() <
                    qint64(kLimite) / 2);
        }
        rlimit limiteAntes{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &limiteAntes), 0);
        const auto restaura = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &limiteAntes);
            QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
        });
        auto quebra = [&] {
            if (cheio) {
                rlimit limite = limiteAntes;
                limite.rlim_cur = kLimite;
                QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
            } else {
                QVERIFY(QFile::setPermissions(arquivo, QFile::ReadOwner));
            }
        };
        auto conserta = [&] {
            if (cheio)
                QCOMPARE(setrlimit(RLIMIT_FSIZE, &limiteAntes), 0);
            else
                QVERIFY(QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner));
        };
        const QString falha =
            QStringLiteral("Unable to write to %1.")
                .arg(QDir::toNativeSeparators(QFileInfo(arquivo).absoluteFilePath()));
        auto conteudo = [&] {
            QFile dat(arquivo);
            return dat.open(QIODevice::ReadOnly) ? dat.readAll() : QByteArray();
        };
        const QByteArray antes = conteudo();

        quebra();
        // The moment is stored once a minute: the next store after 08:00:00 is due at 08:01.
        for (const char *quando : {"08:01:00", "08:02:00", "08:03:00"})
            tique(QStringLiteral("2026-12-14 ") + QLatin1String(quando));
        QCOMPARE(f->mensagens, QStringList{falha});
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 08:01:00"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."));
        QCOMPARE(registros(), QStringList{QStringLiteral("2026-12-14|000123|08:01|||||")});
        // Outside the punch windows the lock button shows, file or no file.
        QVERIFY(!f->janela->BBloqueio->isVisible());
        tique(QStringLiteral("2026-12-14 10:00:00"));
        QVERIFY(f->janela->BBloqueio->isVisible());
        QCOMPARE(f->mensagens, QStringList{falha});
        // The refused writes left the file whole, as it was.
        QVERIFY(conteudo() == antes);

        conserta();
        tique(QStringLiteral("2026-12-14 10:00:01"));
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 10:00:01"));
        quebra();
        tique(QStringLiteral("2026-12-14 10:01:02"));
        QCOMPARE(f->mensagens, QStringList({falha, falha}));
        conserta();
        tique(QStringLiteral("2026-12-14 10:01:03"));
        QCOMPARE(guardado(), QStringLiteral("14/12/2026 10:01:03"));
    }

    // The database server goes away and comes back while the terminal runs. A session that
    // broke while idle, or between the code and the password, is opened again without a
    // word. A connection that breaks inside the punch's write is reported once and the punch
    // is not run again by itself: the person punches again, and the record holds the punch
    // once. A server that stays away is reported at the punch, the clock runs on, and the
    // first punch after it is back goes through, without a restart.
    void servidorCaiEVolta_data()
    {
        QTest::addColumn<QString>("queda");
        QTest::addColumn<QString>("mensagem"); // empty: no box at all
        QTest::newRow("entre duas batidas") << QStringLiteral("ociosa") << QString();
        QTest::newRow("entre o código e a senha")
            << QStringLiteral("depois do código") << QString();
        QTest::newRow("durante a gravação")
            << QStringLiteral("gravação")
            << QStringLiteral("A conexão com o servidor do banco de dados caiu durante a "
                              "gravação; nada foi gravado. Tente novamente.");
        // The server rolls the transaction back when its session ends at the commit; a new
        // connection finds that out, so the employee is told that nothing was recorded.
        QTest::newRow("na confirmação")
            << QStringLiteral("confirmação")
            << QStringLiteral("A conexão com o servidor do banco de dados caiu ao confirmar a "
                              "gravação; nada foi gravado. Tente novamente.");
        QTest::newRow("fora do ar")
            << QStringLiteral("fora do ar")
            << QStringLiteral("Sem conexão com o servidor do banco de dados (%1): ");
    }
    void servidorCaiEVolta()
    {
        QFETCH(QString, queda);
        QFETCH(QString, mensagem);
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        BancoTeste teste(BancoTeste::kPostgres);
        const auto fechaAntes = qScopeGuard([&] { f->janela.reset(); });
        f->criaPasta = [&](const QString &pasta, const FixtureTerminal::Preenche &preenche) {
            teste.criaPasta(pasta, preenche);
        };
        criaDados(QStringLiteral("N"));
        abreJanela();
        QCOMPARE(f->janela->Database1.dialeto().nomeDriverQt(), QStringLiteral("QPSQL"));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 08:00:00"));

        const ConexaoServidor conexao = teste.conexao();
        // Ends every session of the test database, as a server restart does, and waits
        // until they are gone.
        auto derruba = [&] {
            teste.administra(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM "
                                            "pg_stat_activity WHERE datname = '%1'")
                                 .arg(conexao.banco),
                             false);
        };
        auto permiteConexoes = [&](bool permite) {
            teste.administra(
                QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                    .arg(conexao.banco, permite ? QStringLiteral("true") : QStringLiteral("false")),
                false);
        };
        // A trigger that ends its own session while the punch writes, or at its commit.
        teste.administra(QStringLiteral(
            "CREATE FUNCTION derruba_sessao() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"));
        if (queda == QStringLiteral("gravação"))
            teste.administra(QStringLiteral("CREATE TRIGGER derruba BEFORE INSERT OR UPDATE ON "
                                            "EPontos FOR EACH ROW EXECUTE FUNCTION "
                                            "derruba_sessao()"));
        if (queda == QStringLiteral("confirmação"))
            teste.administra(QStringLiteral(
                "CREATE CONSTRAINT TRIGGER derruba AFTER INSERT OR UPDATE ON EPontos DEFERRABLE "
                "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION derruba_sessao()"));
        if (queda == QStringLiteral("ociosa"))
            derruba();
        if (queda == QStringLiteral("fora do ar")) {
            permiteConexoes(false);
            derruba();
        }

        f->agora = QDateTime(QDate(2026, 12, 14), QTime(12, 0));
        digitaCodigo(QStringLiteral("123"));
        if (queda == QStringLiteral("depois do código"))
            derruba();
        if (f->mensagens.isEmpty())
            digitaSenha(QStringLiteral("4321"));

        if (mensagem.isEmpty()) {
            QCOMPARE(f->mensagens, QStringList());
        } else {
            QCOMPARE(f->mensagens.size(), 1);
            if (queda == QStringLiteral("fora do ar")) {
                QVERIFY2(f->mensagens.first().startsWith(mensagem.arg(conexao.descricao())) &&
                             f->mensagens.first().contains(
                                 QStringLiteral("not currently accepting connections")),
                         qPrintable(f->mensagens.first()));
                // The clock runs on while the server is away, with no further box.
                for (const char *quando : {"12:00:01", "12:00:02"})
                    tique(QStringLiteral("2026-12-14 ") + QLatin1String(quando));
                QCOMPARE(f->janela->JvgLabel1->text(),
                         QStringLiteral("SEG  -  14 DEZ 2026  -  12:00:02"));
                permiteConexoes(true);
            } else {
                QCOMPARE(f->mensagens.first(), mensagem);
                teste.administra(QStringLiteral("DROP TRIGGER derruba ON EPontos"));
            }
            verificaOciosoAposFalha();
            f->agora = QDateTime(QDate(2026, 12, 14), QTime(12, 1));
            digitaCodigo(QStringLiteral("123"));
            digitaSenha(QStringLiteral("4321"));
            QCOMPARE(f->mensagens.size(), 1);
        }
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."));
        const QString saida =
            mensagem.isEmpty() ? QStringLiteral("12:00") : QStringLiteral("12:01");
        QCOMPARE(registros(),
                 QStringList{QStringLiteral("2026-12-14|000123|08:00|%1||||").arg(saida)});
    }

    // A legal register journals its service: available when the terminal starts serving,
    // unavailable from the moment it lost its database (journaled once the database answers
    // again, before the next punch, and followed by available again), and unavailable when
    // it closes. The punches go through as always. Without an employer record nothing of
    // the kind is journaled.
    void eventosDoServico_data()
    {
        QTest::addColumn<bool>("legal");
        QTest::addColumn<QString>("backend");
        QTest::newRow("registro legal, pasta") << true << BancoTeste::kSqlite;
        QTest::newRow("registro legal, servidor") << true << BancoTeste::kPostgres;
        QTest::newRow("sem empresa") << false << BancoTeste::kSqlite;
    }
    void eventosDoServico()
    {
        QFETCH(bool, legal);
        QFETCH(QString, backend);
        PONTO_EXIGE_BACKEND(backend);
        std::optional<BancoTeste> teste;
        const auto fechaAntes = qScopeGuard([&] { f->janela.reset(); });
        if (backend == BancoTeste::kPostgres) {
            teste.emplace(BancoTeste::kPostgres);
            f->criaPasta = [&](const QString &pasta, const FixtureTerminal::Preenche &preenche) {
                teste->criaPasta(pasta, preenche);
            };
        }
        criaDados(QStringLiteral("N"));
        f->executaNaPasta(
            {QStringLiteral("UPDATE Funcionar SET Cic = '52998224725' WHERE Codigo = '000123'")});
        if (legal)
            f->registraEmpresa();
        const QDate dia(2026, 12, 14);
        f->agora = QDateTime(dia, QTime(7, 0));
        abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 08:00:00"));

        // The folder goes away, or the server stops taking connections, and comes back.
        const QString fora = f->pastaDados() + QStringLiteral(".fora");
        const auto servidor = [&](bool aceita) {
            const QString banco = teste->conexao().banco;
            teste->administra(
                QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                    .arg(banco, aceita ? QStringLiteral("true") : QStringLiteral("false")),
                false);
            if (!aceita)
                teste->administra(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM "
                                                 "pg_stat_activity WHERE datname = '%1'")
                                      .arg(banco),
                                  false);
        };
        if (teste)
            servidor(false);
        else
            QVERIFY(QDir().rename(f->pastaDados(), fora));
        f->agora = QDateTime(dia, QTime(12, 0));
        digitaCodigo(QStringLiteral("123"));
        if (f->mensagens.isEmpty())
            digitaSenha(QStringLiteral("4321"));
        QCOMPARE(f->mensagens.size(), 1);
        if (teste)
            servidor(true);
        else
            QVERIFY(QDir().rename(fora, f->pastaDados()));
        verificaOciosoAposFalha();
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 12:01:00"));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."));
        f->agora = QDateTime(dia, QTime(18, 0));
        QTest::mouseClick(f->janela->SpeedButton1, Qt::LeftButton);
        QCOMPARE(f->mensagens.size(), 1);

        Sessao sessao;
        BancoDados banco(sessao);
        banco.abrePasta(f->pastaDados());
        const auto evento = [&](const QTime &hora, const char *codigo) {
            return QStringLiteral("6|") + LeiauteAfd::dataHora(QDateTime(dia, hora)) +
                   QLatin1String(codigo);
        };
        const QStringList diario = linhasJuntas(
            banco.conexao(), QStringLiteral("SELECT Tipo, Dados FROM DiarioPonto ORDER BY Nsr"));
        if (legal)
            QCOMPARE(diario, QStringList({evento(QTime(7, 0), "07"), QStringLiteral("7|"),
                                          evento(QTime(12, 0), "08"), evento(QTime(12, 1), "07"),
                                          QStringLiteral("7|"), evento(QTime(18, 0), "08")}));
        else
            QCOMPARE(diario, QStringList({QStringLiteral("7|"), QStringLiteral("7|")}));
        QCOMPARE(DiarioPonto(banco).verifica().quebra, 0);
    }

    void fecharFechaTudo()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        QTest::mouseClick(f->janela->SpeedButton1, Qt::LeftButton);
        QVERIFY(!f->janela->isVisible());
        QVERIFY(!f->janela->Database1.conectado());
        QVERIFY(!f->janela->Table2.ativa());
    }
};

QTEST_MAIN(TstTerminal)
#include "tst_terminal.moc"
