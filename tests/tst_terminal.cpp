#include "common/Mensagens.h"
#include "common/Relogio.h"
#include "config/ArquivoConfiguracao.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/SenhaTabelas.h"
#include "terminal/TF_Pri.h"
#include "ui/TEdit.h"
#include "ui/TMaskEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

void executa(BancoDados &banco, const QString &sql)
{
    QSqlQuery q(banco.conexao());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

} // namespace

// The terminal window driven with real key events, on a data folder of its own.
class TstTerminal : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TF_Pri> m_janela;
    QDateTime m_agora;
    QStringList m_mensagens;
    Mensagens::Exibidor m_exibidorAnterior;

    QString pastaDados() const { return m_dir->filePath(QStringLiteral("dados")); }

    void criaDados(const QString &usarCodigoBarras)
    {
        CriacaoBanco::criaPastaSqlite(pastaDados(), [&](BancoDados &b) {
            executa(b, QStringLiteral("INSERT INTO Parametro (UsaVerificacao, UsarCodigoBarras) "
                                      "VALUES ('N', '%1')")
                           .arg(usarCodigoBarras));
            executa(b, QStringLiteral(
                           "INSERT INTO Funcionar (Codigo, Nome, Senha, CodigoTabela) VALUES "
                           "('000123', 'ANA PAULA', '4321', '001'), "
                           "('000000', 'ZERO', 'z', '002'), "
                           "('AB\"1;%', 'CARTAO', 'Pw 1', '003'), "
                           "('000777', 'SEM SENHA', '', '004')"));
        });
        ArquivoConfiguracao estacao(ArquivoConfiguracao::caminhoDaEstacao(caminhoPrograma()));
        estacao.gravaTexto(ArquivoConfiguracao::secaoDaEstacao(), QStringLiteral("DiretorioPadrao"),
                           pastaDados());
        estacao.gravaTexto(ArquivoConfiguracao::secaoDaEstacao(), QStringLiteral("DiretorioUser"),
                           pastaDados());
    }
    QString caminhoPrograma() const { return m_dir->filePath(QStringLiteral("ponto")); }

    void abreJanela()
    {
        m_janela = std::make_unique<TF_Pri>(caminhoPrograma());
        m_janela->FormCreate();
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        QTRY_COMPARE(QApplication::focusWidget(), m_janela->Edit1);
    }

    // Rows of the day-record table: "Data|Codigofunc|slot1..slot6".
    QStringList registros()
    {
        QSqlQuery q(m_janela->Database1.conexao());
        q.exec(
            QStringLiteral("SELECT Data, Codigofunc, Entrada1, Saida1, Entrada2, Saida2, Entrada3, "
                           "Saida3 FROM EPontos ORDER BY Registro"));
        QStringList linhas;
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < 8; ++i)
                c << q.value(i).toString();
            linhas << c.join(QLatin1Char('|'));
        }
        return linhas;
    }

    void digitaCodigo(const QString &codigo)
    {
        QTest::keyClicks(m_janela->Edit1, codigo);
        QTest::keyClick(m_janela->Edit1, Qt::Key_Return);
    }
    void digitaSenha(const QString &senha)
    {
        QTest::keyClicks(m_janela->MaskEdit1, senha);
        QTest::keyClick(m_janela->MaskEdit1, Qt::Key_Return);
    }
    void bate(const QString &codigo, const QString &senha, const QString &quando)
    {
        m_agora = QDateTime::fromString(quando, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        digitaCodigo(codigo);
        QCOMPARE(QApplication::focusWidget(), m_janela->MaskEdit1);
        digitaSenha(senha);
    }
    void verificaOcioso(bool nomeVisivel)
    {
        QCOMPARE(QApplication::focusWidget(), m_janela->Edit1);
        QCOMPARE(m_janela->Edit1->text(), QString());
        QVERIFY(!m_janela->MaskEdit1->isVisible());
        QVERIFY(!m_janela->Label3->isVisible());
        QVERIFY(!m_janela->JvDBImage1->isVisible());
        QCOMPARE(m_janela->DBText1->isVisible(), nomeVisivel);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_agora = QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0));
        Relogio::define([this] { return m_agora; });
        m_mensagens.clear();
        m_exibidorAnterior = Mensagens::defineExibidor(
            [this](Mensagens::Tipo, const QString &texto) { m_mensagens << texto; });
    }
    void cleanup()
    {
        m_janela.reset();
        Relogio::define({});
        Mensagens::defineExibidor(m_exibidorAnterior);
        Sessao::padrao().limpa();
        m_dir.reset();
    }

    void abreOcioso()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        QCOMPARE(m_janela->windowTitle(), QStringLiteral("Cronimar - Sistema Integrado de Pontos"));
        QCOMPARE(m_janela->size(), QSize(552, 408));
        QCOMPARE(m_janela->linhasDoPainel(), QStringList());
        verificaOcioso(false);
        QVERIFY(!m_janela->BBloqueio->isVisible());
        QCOMPARE(m_mensagens, QStringList());
        QCOMPARE(m_janela->Edit1->echoMode(), QLineEdit::Password);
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
        QCOMPARE(m_janela->linhasDoPainel(),
                 QStringList({QString(), QStringLiteral("DIGITE SUA SENHA E TECLE <ENTER> !"),
                              QStringLiteral("<ESC> CANCELA OPERAÇÃO !")}));
        QCOMPARE(m_janela->Edit1->text().size(), 6);
        QCOMPARE(m_janela->DBText1->text(), nome);
        QVERIFY(m_janela->DBText1->isVisible());
        QVERIFY(m_janela->MaskEdit1->isVisible());
        QVERIFY(m_janela->Label3->isVisible());
        QVERIFY(m_janela->JvDBImage1->isVisible());
        QCOMPARE(QApplication::focusWidget(), m_janela->MaskEdit1);
    }

    void codigoInexistenteVazioOuInvalido()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        // Empty: nothing shown, the focus stays.
        QTest::keyClick(m_janela->Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_janela->Edit1);
        QCOMPARE(m_janela->linhasDoPainel(), QStringList());

        digitaCodigo(QStringLiteral("999"));
        QCOMPARE(m_janela->linhasDoPainel(),
                 QStringList({QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."),
                              QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                              QStringLiteral("E TECLAR <ENTER>!")}));
        verificaOcioso(false);

        // Not a number: the conversion error goes to the error report, no lookup is made,
        // the field keeps its text and the focus has moved on.
        digitaCodigo(QStringLiteral("12a"));
        QCOMPARE(m_mensagens,
                 QStringList{QStringLiteral("'12a' is not a valid floating point value.")});
        QCOMPARE(m_janela->Edit1->text(), QStringLiteral("12a"));
        QCOMPARE(QApplication::focusWidget(), m_janela->Memo1);
        QCOMPARE(m_janela->linhasDoPainel().first(),
                 QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."));
    }

    void escapeNosCampos()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        digitaCodigo(QStringLiteral("999"));
        QTest::keyClicks(m_janela->Edit1, QStringLiteral("12"));
        QTest::keyClick(m_janela->Edit1, Qt::Key_Escape);
        QCOMPARE(m_janela->Edit1->text(), QString());
        QCOMPARE(m_janela->linhasDoPainel().first(),
                 QStringLiteral("CÓDIGO DE FUNCIONÁRIO NÃO EXISTE..."));

        digitaCodigo(QStringLiteral("123"));
        QTest::keyClicks(m_janela->MaskEdit1, QStringLiteral("43"));
        QTest::keyClick(m_janela->MaskEdit1, Qt::Key_Escape);
        QCOMPARE(m_janela->linhasDoPainel(),
                 QStringList({QString(), QStringLiteral("OPERAÇÃO CANCELADA PELO USUÁRIO !")}));
        verificaOcioso(false);
        QCOMPARE(registros(), QStringList());
    }

    void senhaCertaEErrada()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321 "), QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(m_janela->linhasDoPainel(),
                 QStringList({QStringLiteral("SUA SENHA ESTÁ ERRADA !"),
                              QStringLiteral("FAVOR DIGITAR O CÓDIGO NOVAMENTE"),
                              QStringLiteral("E TECLAR <ENTER>!")}));
        verificaOcioso(false);
        QCOMPARE(registros(), QStringList());

        // Enter on an empty password cancels.
        bate(QStringLiteral("123"), QString(), QStringLiteral("2026-12-14 08:00:00"));
        QCOMPARE(m_janela->linhasDoPainel(),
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
            QCOMPARE(m_janela->linhasDoPainel(), b.linhas);
            verificaOcioso(true);
            QCOMPARE(m_janela->DBText1->text(), QStringLiteral("ANA PAULA"));
        }
        QCOMPARE(registros(), QStringList{QStringLiteral(
                                  "2026-12-14|000123|07:58|12:01|13:02|18:03|19:04|22:05")});

        // The name stays beside the not-found lines of the next identification.
        digitaCodigo(QStringLiteral("555"));
        QVERIFY(m_janela->DBText1->isVisible());
        QCOMPARE(m_janela->DBText1->text(), QStringLiteral("ANA PAULA"));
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
        QCOMPARE(m_janela->linhasDoPainel(), linhas);
        QCOMPARE(registros().size(), registrosGravados);
        QCOMPARE(QApplication::focusWidget(), m_janela->Edit1);
        QCOMPARE(m_janela->Edit1->text(), QString());
        QVERIFY(!m_janela->MaskEdit1->isVisible());
        if (registrosGravados)
            QCOMPARE(registros().first(), QStringLiteral("2026-12-14|AB\"1;%|08:00|||||"));
    }

    void registroComLacuna()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        executa(m_janela->Database1,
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
        executa(m_janela->Database1,
                QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc, Entrada1) "
                               "VALUES ('0000000001', '2026-12-13', '000123', '22:00')"));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 03:10:00"));
        QCOMPARE(m_janela->linhasDoPainel().first(), QStringLiteral("SAÍDA DO PRIMEIRO TURNO ..."));
        bate(QStringLiteral("123"), QStringLiteral("4321"), QStringLiteral("2026-12-14 04:00:00"));
        QCOMPARE(registros(), QStringList({QStringLiteral("2026-12-13|000123|22:00|03:10||||"),
                                           QStringLiteral("2026-12-14|000123|04:00|||||")}));
    }

    // A failure of the database during the punch is reported, nothing is written, and the
    // window is left as it was: password field shown, code kept, panel unchanged.
    void falhaDoBancoNoMeioDaBatida()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        digitaCodigo(QStringLiteral("123"));
        const QStringList antes = m_janela->linhasDoPainel();
        {
            BancoDados outro;
            Sessao sessao;
            BancoDados b(sessao);
            b.abrePasta(pastaDados());
            executa(b, QStringLiteral("INSERT INTO EPontos (Numero, Data, Codigofunc) VALUES ('X', "
                                      "'2020-01-01', '1')"));
        }
        digitaSenha(QStringLiteral("4321"));
        QCOMPARE(m_mensagens, QStringList{QStringLiteral("'X' is not a valid integer value.")});
        QCOMPARE(m_janela->linhasDoPainel(), antes);
        QVERIFY(m_janela->MaskEdit1->isVisible());
        QVERIFY(m_janela->JvDBImage1->isVisible());
        QCOMPARE(m_janela->Edit1->text(), QStringLiteral("000123"));
        QCOMPARE(registros().size(), 1);
    }

    void fecharFechaTudo()
    {
        criaDados(QStringLiteral("N"));
        abreJanela();
        QTest::mouseClick(m_janela->SpeedButton1, Qt::LeftButton);
        QVERIFY(!m_janela->isVisible());
        QVERIFY(!m_janela->Database1.conectado());
        QVERIFY(!m_janela->Table2.ativa());
    }
};

QTEST_MAIN(TstTerminal)
#include "tst_terminal.moc"
