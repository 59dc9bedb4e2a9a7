#pragma once

#include "app/PosicaoJanela.h"
#include "common/ArquivoConfiguracao.h"
#include "common/CodePage1252.h"
#include "common/Funcoes.h"
#include "common/Mensagens.h"
#include "common/Relogio.h"
#include "data/BancoDados.h"
#include "data/CriacaoBanco.h"
#include "data/Esquema.h"
#include "data/Sessao.h"
#include "terminal/TF_Pri.h"
#include "tests/apoio/Linhas.h"
#include "ui/TEdit.h"
#include "ui/TMaskEdit.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// A terminal on a data folder of its own: the folder and the station settings file live in a
// temporary folder that stands for the program's folder, the clock is set by the test, and
// the messages the program shows are captured instead of shown.
class FixtureTerminal
{
public:
    struct Parametros
    {
        QString usaVerificacao = QStringLiteral("N");
        QString usarCodigoBarras = QStringLiteral("N");
        QString limites = QStringLiteral("'08:00:00', '12:00:00', '13:00:00', '18:00:00', 15, 10");
    };

    FixtureTerminal()
    {
        agora = QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0));
        Relogio::define([this] { return agora; });
        m_anterior = Mensagens::defineExibidor(
            [this](Mensagens::Tipo, const QString &texto) { mensagens << texto; });
    }
    ~FixtureTerminal()
    {
        janela.reset();
        Relogio::define({});
        Mensagens::defineExibidor(m_anterior);
        Sessao::padrao().limpa();
    }

    static void executa(BancoDados &banco, const QString &sql)
    {
        QSqlQuery q(banco.conexao());
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

    QString pastaDados() const { return dir.filePath(QStringLiteral("dados")); }
    QString caminhoPrograma() const { return dir.filePath(QStringLiteral("ponto")); }
    ArquivoConfiguracao estacao() const
    {
        return ArquivoConfiguracao(ArquivoConfiguracao::caminhoDaEstacao(caminhoPrograma()));
    }

    // The data folder with a few employees and operators, and this computer's folders stored.
    void criaDados() { criaDados(Parametros()); }
    void criaDados(const Parametros &p)
    {
        criaPasta(pastaDados(), [&](BancoDados &b) {
            executa(b,
                    QStringLiteral("INSERT INTO Parametro (UsaVerificacao, UsarCodigoBarras, "
                                   "LimiteVodido1, LimiteVodido2, LimiteVodido3, LimiteVodido4, "
                                   "LimiteVodidoAntes, LimiteVodidoDepois) VALUES ('%1', '%2', %3)")
                        .arg(p.usaVerificacao, p.usarCodigoBarras, p.limites));
            executa(b, QStringLiteral(
                           "INSERT INTO Funcionar (Codigo, Nome, Senha, CodigoTabela) VALUES "
                           "('000123', 'ANA PAULA', '4321', '001'), "
                           "('000000', 'ZERO', 'z', '002'), "
                           "('AB\"1;%', 'CARTAO', 'Pw 1', '003'), "
                           "('000777', 'SEM SENHA', '', '004')"));
            // Operators: a manager (group G) and a monitor (group M), passwords enciphered
            // under the sum of the name's codes as the login expects.
            for (const auto &[nome, senha, grupo] :
                 {std::tuple{"GERENTE", "1234", "G"}, std::tuple{"MONITOR", "5678", "M"}}) {
                const QString usuario = QString::fromLatin1(nome);
                executa(b, QStringLiteral("INSERT INTO Usuarios (Usuario, Senha, Grupo, Controle) "
                                          "VALUES ('%1', '%2', '%3', 'Ativo')")
                               .arg(usuario,
                                    Criptografa(QString::fromLatin1(senha),
                                                CodePage1252::sumOfCodes(usuario)),
                                    QString::fromLatin1(grupo)));
            }
        });
        apontaPara(pastaDados());
    }

    // Runs statements on the data folder through a connection of its own, as another
    // program would.
    void executaNaPasta(const QStringList &sqls)
    {
        Sessao sessao;
        BancoDados outra(sessao);
        outra.abrePasta(pastaDados());
        for (const QString &sql : sqls)
            executa(outra, sql);
    }
    // A complete employer record: the installation becomes a legal punch register.
    void registraEmpresa()
    {
        {
            Sessao sessao;
            BancoDados outra(sessao);
            outra.abrePasta(pastaDados());
            CriacaoBanco::criaTabelaSeFaltar(outra, Esquema::empresa());
        }
        executaNaPasta({QStringLiteral(
            "INSERT INTO Empresa (TipoDocumento, Documento, RazaoSocial, RegistroInpi, "
            "TipoDocumentoDesenvolvedor, DocumentoDesenvolvedor) VALUES ('1', '11222333000181', "
            "'PADARIA', '51202300000100017', '1', '11444777000161')")});
    }

    // Stores `pasta` as this computer's data folder, as the first-start dialog does.
    void apontaPara(const QString &pasta)
    {
        ArquivoConfiguracao arquivo = estacao();
        for (const char *chave : {"DiretorioPadrao", "DiretorioUser"})
            arquivo.gravaTexto(ArquivoConfiguracao::secaoDaEstacao(), QString::fromLatin1(chave),
                               pasta);
    }

    // Builds the window, runs its start-up and shows it, as the program entry does.
    void abreJanela()
    {
        janela = std::make_unique<TF_Pri>(caminhoPrograma());
        PosicaoJanela::instalaNoTerminal(janela.get(), dir.path());
        QObject::connect(janela.get(), &TF_Pri::fimPedido, [this] { ++fimPedido; });
        janela->FormCreate();
        janela->show();
        QVERIFY(QTest::qWaitForWindowActive(janela.get()));
    }

    void digitaCodigo(const QString &codigo)
    {
        QTest::keyClicks(janela->Edit1, codigo);
        QTest::keyClick(janela->Edit1, Qt::Key_Return);
    }
    void digitaSenha(const QString &senha)
    {
        QTest::keyClicks(janela->MaskEdit1, senha);
        QTest::keyClick(janela->MaskEdit1, Qt::Key_Return);
    }

    // Rows of the day-record table: "Data|Codigofunc|slot1..slot6".
    QStringList registros()
    {
        return linhasJuntas(
            janela->Database1.conexao(),
            QStringLiteral("SELECT Data, Codigofunc, Entrada1, Saida1, Entrada2, Saida2, Entrada3, "
                           "Saida3 FROM EPontos ORDER BY Registro"));
    }

    // Makes the data folder filled by the function given: the embedded database unless a
    // test sends it to a server.
    using Preenche = std::function<void(BancoDados &)>;
    std::function<void(const QString &pasta, const Preenche &preenche)> criaPasta =
        [](const QString &pasta, const Preenche &preenche) {
            CriacaoBanco::criaPastaSqlite(pasta, preenche);
        };

    QTemporaryDir dir;
    QDateTime agora;
    QStringList mensagens;
    int fimPedido = 0;
    std::unique_ptr<TF_Pri> janela;

private:
    Mensagens::Exibidor m_anterior;
};
