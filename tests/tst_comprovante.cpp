#include "comprovante/ComprovanteEstacao.h"
#include "comprovante/ComprovantesPonto.h"
#include "comprovante/EmissaoComprovante.h"
#include "comprovante/PaginaComprovante.h"
#include "data/CertificadoInstalacao.h"
#include "data/DiarioPonto.h"
#include "data/RegistroPonto.h"
#include "tests/apoio/AutoridadeTeste.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/ExecutaAdmin.h"
#include "tests/apoio/FixtureTerminal.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

namespace {

// What a poppler tool prints for a file; the test fails when the tool cannot run.
QString poppler(const QString &ferramenta, const QStringList &argumentos)
{
    QProcess p;
    p.start(ferramenta, argumentos);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not run: %s", qPrintable(ferramenta), qPrintable(p.errorString()));
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QString grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(caminho));
    return caminho;
}

// The text of a PDF, every run of white space one blank.
QString textoDoPdf(const QString &arquivo)
{
    return poppler(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")}).simplified();
}

ConteudoComprovante exemplo()
{
    ConteudoComprovante c;
    c.nsr = 123;
    c.razaoSocial = QStringLiteral("PADARIA PÃO QUENTE LTDA");
    c.tipoEmpregador = QStringLiteral("1");
    c.documento = QStringLiteral("11222333000181");
    c.cno = QStringLiteral("123456789012");
    c.nome = QStringLiteral("ANA PAULA DA CONCEIÇÃO");
    c.cpf = QStringLiteral("52998224725");
    c.momento = QDateTime(QDate(2026, 12, 14), QTime(8, 3, 27));
    c.registroInpi = QStringLiteral("51202300000100017");
    c.hash = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0");
    return c;
}

// Every field a receipt must show, as the text of its PDF holds it.
void confereCampos(const QString &texto, const ConteudoComprovante &c)
{
    const QStringList esperados = {
        PaginaComprovante::kTitulo,
        QStringLiteral("NSR: %1").arg(c.nsr, 9, 10, QLatin1Char('0')),
        c.razaoSocial,
        QStringLiteral("CNPJ: 11.222.333/0001-81"),
        QStringLiteral("CNO/CAEPF: ") + (c.cno.isEmpty() ? QStringLiteral("não informado") : c.cno),
        QStringLiteral("Local de trabalho:"),
        c.nome,
        QStringLiteral("CPF: 529.982.247-25"),
        c.momento.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
        QStringLiteral("Registro INPI: ") + c.registroInpi,
    };
    for (const QString &campo : esperados)
        QVERIFY2(texto.contains(campo), qPrintable(campo + QStringLiteral(" in: ") + texto));
    // The hash runs over several lines.
    QVERIFY2(QString(texto).remove(QLatin1Char(' ')).contains(c.hash), qPrintable(texto));
}

const QString kCpfAna = QStringLiteral("52998224725");

} // namespace

class TstComprovante : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AutoridadeTeste> m_autoridade;
    AutoridadeTeste::A1 m_a1;
    std::unique_ptr<FixtureTerminal> f;
    std::unique_ptr<BancoTeste> m_banco;

    // A legal register's data folder on the backend given: ANA (000123) has a CPF.
    bool criaRegistroLegal(const QString &backend)
    {
        if (!BancoTeste::exige(backend))
            return false;
        m_banco = std::make_unique<BancoTeste>(backend);
        f->criaPasta = [this](const QString &pasta, const FixtureTerminal::Preenche &preenche) {
            m_banco->criaPasta(pasta, preenche);
        };
        f->criaDados();
        f->executaNaPasta({QStringLiteral("UPDATE Funcionar SET Cic = '%1' WHERE Codigo IN "
                                          "('000123', '000000')")
                               .arg(kCpfAna)});
        f->registraEmpresa();
        return true;
    }
    // Gives the installation its A1 certificate, as `ponto-admin certificado` does.
    void instalaCertificado()
    {
        Sessao sessao;
        BancoDados banco(sessao);
        banco.abrePasta(f->pastaDados());
        CertificadoInstalacao::guarda(banco, m_a1.p12, m_a1.senha, QDateTime::currentDateTime());
    }
    void bate(const QString &codigo, const QString &senha, const QDateTime &quando)
    {
        f->agora = quando;
        f->digitaCodigo(codigo);
        f->digitaSenha(senha);
    }
    BancoDados &bancoDaJanela() { return f->janela->Database1; }
    // The numbers of the journal's punches, in order (a legal terminal journals its start
    // and end among them).
    QList<qint64> marcacoes(BancoDados &banco)
    {
        QList<qint64> nsrs;
        for (const EntradaDiario &e : DiarioPonto(banco).entradas())
            if (e.marcacao())
                nsrs << e.nsr;
        return nsrs;
    }
    QList<qint64> pendentes(BancoDados &banco)
    {
        QList<qint64> nsrs;
        for (const EntradaDiario &e :
             ComprovantesPonto::pendentes(banco, EmissaoComprovante::inicioRegistro(banco)))
            nsrs << e.nsr;
        return nsrs;
    }
    // The stored receipt of a punch, written to a file: signed, and showing its fields.
    void confereGuardado(BancoDados &banco, qint64 nsr, const QString &hora)
    {
        const std::optional<ComprovantesPonto::Guardado> g = ComprovantesPonto::le(banco, nsr);
        QVERIFY(g);
        const QString arquivo =
            grava(m_dir.filePath(QStringLiteral("guardado-%1.pdf").arg(nsr)), g->pdf);
        const AutoridadeTeste::Verificacao v = AutoridadeTeste::verificaPdf(arquivo);
        QVERIFY2(v.valida, qPrintable(v.texto));
        const std::optional<EntradaDiario> e = ComprovantesPonto::entrada(banco, nsr);
        QVERIFY(e);
        ConteudoComprovante c = exemplo();
        c.nsr = nsr;
        c.razaoSocial = QStringLiteral("PADARIA");
        c.cno.clear();
        c.nome = QStringLiteral("ANA PAULA");
        c.momento = QDateTime::fromString(hora, QStringLiteral("yyyy-MM-dd hh:mm"));
        c.hash = e->hashAfd;
        confereCampos(textoDoPdf(arquivo), c);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_autoridade = std::make_unique<AutoridadeTeste>();
        QVERIFY2(m_autoridade->valida(), qPrintable(m_autoridade->erro()));
        m_a1 = m_autoridade->valido();
        QVERIFY(!m_a1.p12.isEmpty());
    }
    void init() { f = std::make_unique<FixtureTerminal>(); }
    void cleanup()
    {
        f.reset();
        m_banco.reset();
    }

    // The page as Qt's PDF writer draws it: every field, readable as text.
    void paginaPdf()
    {
        const ConteudoComprovante c = exemplo();
        confereCampos(
            textoDoPdf(grava(m_dir.filePath(QStringLiteral("p.pdf")), PaginaComprovante::pdf(c))),
            c);
        // A long employer name is wrapped, never cut.
        ConteudoComprovante longo = c;
        longo.razaoSocial = QString(140, QLatin1Char('X')) + QStringLiteral(" FIM");
        const QString texto = textoDoPdf(
            grava(m_dir.filePath(QStringLiteral("l.pdf")), PaginaComprovante::pdf(longo)));
        QVERIFY(QString(texto)
                    .remove(QLatin1Char(' '))
                    .contains(QString(140, QLatin1Char('X')) + QStringLiteral("FIM")));
    }

    // The letters of the PDF and of a printed receipt, whatever the printer's resolution and
    // paper: capitals at least 3 mm high, at most 8 characters per cm, and a line that fits
    // the paper.
    void tamanhoDasLetras_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<double>("larguraMm");
        QTest::newRow("pdf") << 0 << 72.0;
        QTest::newRow("bobina 80 mm, 203 dpi") << 203 << 72.0;
        QTest::newRow("bobina 58 mm, 180 dpi") << 180 << 48.0;
        QTest::newRow("A4, 600 dpi") << 600 << 190.0;
    }
    void tamanhoDasLetras()
    {
        QFETCH(int, dpi);
        QFETCH(double, larguraMm);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setResolution(dpi);
        QPaintDevice &dispositivo =
            dpi == 0 ? static_cast<QPaintDevice &>(pdf) : static_cast<QPaintDevice &>(impressora);
        const PaginaComprovante::Medidas m = PaginaComprovante::medidas(dispositivo, larguraMm);
        QVERIFY2(m.alturaMaiusculaMm >= 3.0, qPrintable(QString::number(m.alturaMaiusculaMm)));
        QVERIFY2(m.alturaMaiusculaMm < 3.6, qPrintable(QString::number(m.alturaMaiusculaMm)));
        QVERIFY2(m.caracteresPorCm <= 8.0, qPrintable(QString::number(m.caracteresPorCm)));
        QVERIFY(m.colunas >= 10);
        QVERIFY(m.colunas * 10.0 / m.caracteresPorCm <= larguraMm);
        const QList<PaginaComprovante::Linha> linhas =
            PaginaComprovante::linhas(exemplo(), m.colunas);
        for (const PaginaComprovante::Linha &l : linhas)
            QVERIFY2(l.texto.size() <= m.colunas, qPrintable(l.texto));
    }

    // Printed through Qt's print support on a receipt printer's paper (here a printer that
    // writes a PDF file): the same fields; a receipt longer than the paper goes on to another
    // page. A printer the system does not know is refused with its name.
    void impressao_data()
    {
        QTest::addColumn<double>("alturaPapelMm");
        QTest::addColumn<int>("paginas");
        QTest::newRow("bobina") << 297.0 << 1;
        QTest::newRow("papel curto") << 60.0 << 3;
    }
    void impressao()
    {
        QFETCH(double, alturaPapelMm);
        QFETCH(int, paginas);
        const QString arquivo = m_dir.filePath(QStringLiteral("impresso.pdf"));
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(arquivo);
        impressora.setResolution(203);
        impressora.setPageSize(QPageSize(QSizeF(80, alturaPapelMm), QPageSize::Millimeter,
                                         QString(), QPageSize::ExactMatch));
        impressora.setPageMargins(QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
        PaginaComprovante::imprime(exemplo(), impressora);
        confereCampos(textoDoPdf(arquivo), exemplo());
        QVERIFY(poppler(QStringLiteral("pdfinfo"), {arquivo})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(paginas))));

        QVERIFY_THROWS_EXCEPTION(
            Erro, ComprovanteEstacao::imprime(exemplo(), QStringLiteral("nao-existe-impressora")));
    }

    // A punch of a legal register gets its receipt right after it is recorded: signed inside
    // the PDF (pdfsig, which did not sign it, finds the signature valid), with every field,
    // stored where every station reads it. The panel says what it always said. A receipt
    // changed afterwards fails the check.
    void marcacaoLegal_data() { BancoTeste::linhasDeBackend(); }
    void marcacaoLegal()
    {
        QFETCH(QString, backend);
        if (!criaRegistroLegal(backend))
            return;
        instalaCertificado();
        f->abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321"),
             QDateTime(QDate(2026, 12, 14), QTime(8, 3, 27)));
        QCOMPARE(f->janela->linhasDoPainel(),
                 QStringList({QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."),
                              QStringLiteral("BOM TRABALHO ..."),
                              QStringLiteral("HORÁRIO DA ENTRADA: 08:03")}));
        const qint64 nsr = marcacoes(bancoDaJanela()).value(0);
        QTRY_VERIFY(ComprovantesPonto::le(bancoDaJanela(), nsr));
        confereGuardado(bancoDaJanela(), nsr, QStringLiteral("2026-12-14 08:03"));
        QCOMPARE(f->mensagens, QStringList());

        // Another connection (another station, the back office) reads the same receipt.
        Sessao sessao;
        BancoDados outra(sessao);
        outra.abrePasta(f->pastaDados());
        const QByteArray pdf = ComprovantesPonto::le(outra, nsr)->pdf;
        QCOMPARE(pdf, ComprovantesPonto::le(bancoDaJanela(), nsr)->pdf);

        // One byte changed inside the signed part.
        QByteArray alterado = pdf;
        const qsizetype onde = pdf.indexOf("stream") + 20;
        alterado[onde] = char(alterado.at(onde) ^ 0x01);
        const AutoridadeTeste::Verificacao v = AutoridadeTeste::verificaPdf(
            grava(m_dir.filePath(QStringLiteral("alterado.pdf")), alterado));
        QVERIFY2(!v.valida, qPrintable(v.texto));
    }

    // A punch after the day's slots are filled is a legal punch like any other: it gets its
    // receipt too. A punch of an installation without an employer record gets none. A
    // station whose receipt printer is missing punches and signs as any other, silently.
    void excedidaESemRegistro()
    {
        QVERIFY(criaRegistroLegal(BancoTeste::kSqlite));
        instalaCertificado();
        f->estacao().gravaTexto(ArquivoConfiguracao::secaoDaEstacao(),
                                ComprovanteEstacao::kChaveImpressora,
                                QStringLiteral("impressora-que-nao-existe"));
        QCOMPARE(ComprovanteEstacao::impressoraDaEstacao(f->estacao()),
                 QStringLiteral("impressora-que-nao-existe"));
        f->abreJanela();
        for (int i = 0; i < 7; ++i)
            bate(QStringLiteral("123"), QStringLiteral("4321"),
                 QDateTime(QDate(2026, 12, 14), QTime(8 + i, 0)));
        QCOMPARE(f->janela->linhasDoPainel().value(0), QStringLiteral("MARCAÇÃO REGISTRADA ..."));
        QTRY_VERIFY(ComprovantesPonto::le(bancoDaJanela(), marcacoes(bancoDaJanela()).value(6)));
        QCOMPARE(pendentes(bancoDaJanela()), QList<qint64>());
        QCOMPARE(f->registros().size(), 1);
        QCOMPARE(f->mensagens, QStringList());

        f->executaNaPasta({QStringLiteral("DELETE FROM Empresa")});
        bate(QStringLiteral("123"), QStringLiteral("4321"),
             QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
        QTest::qWait(300);
        QCOMPARE(marcacoes(bancoDaJanela()).size(), 8);
        QVERIFY(!ComprovantesPonto::le(bancoDaJanela(), marcacoes(bancoDaJanela()).value(7)));
        QCOMPARE(pendentes(bancoDaJanela()), QList<qint64>());
    }

    // Without a certificate the punch is recorded all the same and the panel says nothing
    // of the receipt; the receipt waits, `verificar` counts it and `comprovante` says why.
    // Once the certificate is given the next punch makes it too, and so does the start of a
    // terminal for a receipt its station never made (stopped between punch and receipt).
    void semCertificado_data() { BancoTeste::linhasDeBackend(); }
    void semCertificado()
    {
        QFETCH(QString, backend);
        if (!criaRegistroLegal(backend))
            return;
        f->abreJanela();
        bate(QStringLiteral("123"), QStringLiteral("4321"),
             QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        QCOMPARE(f->janela->linhasDoPainel().value(0),
                 QStringLiteral("ENTRADA DO PRIMEIRO TURNO ..."));
        QTest::qWait(300);
        QCOMPARE(f->mensagens, QStringList());
        QCOMPARE(f->registros(), QStringList{QStringLiteral("2026-12-14|000123|08:00|||||")});
        const qint64 primeira = marcacoes(bancoDaJanela()).value(0);
        QCOMPARE(pendentes(bancoDaJanela()), QList<qint64>{primeira});

        ResultadoAdmin r = admin({QStringLiteral("verificar"), f->pastaDados()});
        QCOMPARE(r.codigo, 0);
        QVERIFY2(r.saida.contains(QStringLiteral("1 comprovante(s) de marcação aguardando")),
                 qPrintable(r.saida));
        r = admin({QStringLiteral("comprovante"), f->pastaDados(), QStringLiteral("--nsr"),
                   QString::number(primeira), QStringLiteral("--saida"), m_dir.filePath("saida")});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("1 comprovante(s) ainda pendente(s): ")),
                 qPrintable(r.erros));

        instalaCertificado();
        bate(QStringLiteral("123"), QStringLiteral("4321"),
             QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        QTRY_COMPARE(pendentes(bancoDaJanela()), QList<qint64>());
        confereGuardado(bancoDaJanela(), primeira, QStringLiteral("2026-12-14 08:00"));
        confereGuardado(bancoDaJanela(), marcacoes(bancoDaJanela()).value(1),
                        QStringLiteral("2026-12-14 12:00"));
        r = admin({QStringLiteral("verificar"), f->pastaDados()});
        QVERIFY2(!r.saida.contains(QStringLiteral("aguardando")), qPrintable(r.saida));

        // The window goes before its receipt is made; the next start makes it.
        bate(QStringLiteral("123"), QStringLiteral("4321"),
             QDateTime(QDate(2026, 12, 14), QTime(13, 0)));
        const qint64 terceira = marcacoes(bancoDaJanela()).value(2);
        f->janela.reset();
        {
            Sessao sessao;
            BancoDados outra(sessao);
            outra.abrePasta(f->pastaDados());
            QCOMPARE(pendentes(outra), QList<qint64>{terceira});
        }
        f->abreJanela();
        QTRY_VERIFY(ComprovantesPonto::le(bancoDaJanela(), terceira));
    }

    // `comprovante` hands out stored receipts, one file per punch named by number and code:
    // by number, or by employee and period. It says so when there is nothing to hand out.
    void comando()
    {
        QVERIFY(criaRegistroLegal(BancoTeste::kSqlite));
        instalaCertificado();
        {
            Sessao sessao;
            BancoDados banco(sessao);
            banco.abrePasta(f->pastaDados());
            RegistroPonto pontos(banco);
            ComprovanteEstacao estacao(banco, QString());
            const FuncionarioPonto ana{QStringLiteral("000123"), QStringLiteral("ANA PAULA"),
                                       QStringLiteral("001"), kCpfAna};
            const FuncionarioPonto zero{QStringLiteral("000000"), QStringLiteral("ZERO"),
                                        QStringLiteral("002"), kCpfAna};
            for (const auto &[funcionario, dia, hora] :
                 {std::tuple{ana, 14, 8}, std::tuple{zero, 14, 9}, std::tuple{ana, 14, 12},
                  std::tuple{ana, 15, 8}}) {
                const QDateTime quando(QDate(2026, 12, dia), QTime(hora, 0));
                pontos.registra(funcionario, quando);
                estacao.aposMarcacao(*pontos.ultimaEntrada(), quando);
            }
            QCOMPARE(pendentes(banco), QList<qint64>());
            // A second station that made the same receipt meanwhile changes nothing.
            const QByteArray primeiro = ComprovantesPonto::le(banco, 1)->pdf;
            QVERIFY(!ComprovantesPonto::grava(banco, *ComprovantesPonto::entrada(banco, 1),
                                              QByteArrayLiteral("%PDF outro")));
            QCOMPARE(ComprovantesPonto::le(banco, 1)->pdf, primeiro);
        }
        const auto arquivos = [](const QString &pasta) {
            return QDir(pasta).entryList(QDir::Files, QDir::Name);
        };

        const QString porNsr = m_dir.filePath(QStringLiteral("por-nsr"));
        ResultadoAdmin r =
            admin({QStringLiteral("comprovante"), f->pastaDados(), QStringLiteral("--nsr"),
                   QStringLiteral("2"), QStringLiteral("--saida"), porNsr});
        QCOMPARE(r.codigo, 0);
        QCOMPARE(arquivos(porNsr), QStringList{QStringLiteral("comprovante-000000002-000000.pdf")});
        QVERIFY(
            AutoridadeTeste::verificaPdf(QDir(porNsr).filePath(arquivos(porNsr).first())).valida);

        const QString porCodigo = m_dir.filePath(QStringLiteral("por-codigo"));
        r = admin({QStringLiteral("comprovante"), f->pastaDados(), QStringLiteral("--codigo"),
                   QStringLiteral("123"), QStringLiteral("--de"), QStringLiteral("2026-12-14"),
                   QStringLiteral("--ate"), QStringLiteral("2026-12-14"), QStringLiteral("--saida"),
                   porCodigo});
        QCOMPARE(r.codigo, 0);
        QCOMPARE(arquivos(porCodigo),
                 QStringList({QStringLiteral("comprovante-000000001-000123.pdf"),
                              QStringLiteral("comprovante-000000003-000123.pdf")}));
        QVERIFY(r.saida.contains(QStringLiteral("2 comprovante(s) gravado(s)")));

        // Nothing to hand out, and command lines that ask for nothing sensible.
        r = admin({QStringLiteral("comprovante"), f->pastaDados(), QStringLiteral("--codigo"),
                   QStringLiteral("123"), QStringLiteral("--de"), QStringLiteral("2026-12-16"),
                   QStringLiteral("--ate"), QStringLiteral("2026-12-31")});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("nenhuma marcação do funcionário 000123")),
                 qPrintable(r.erros));
        r = admin({QStringLiteral("comprovante"), f->pastaDados(), QStringLiteral("--nsr"),
                   QStringLiteral("99")});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.erros.contains(QStringLiteral("o registro 99 não existe")), qPrintable(r.erros));
        for (const QStringList &errada :
             {QStringList{QStringLiteral("--nsr"), QStringLiteral("1"), QStringLiteral("--codigo"),
                          QStringLiteral("123")},
              QStringList{QStringLiteral("--codigo"), QStringLiteral("123"), QStringLiteral("--de"),
                          QStringLiteral("2026-12-14")},
              QStringList{QStringLiteral("--nsr"), QStringLiteral("abc")}, QStringList{}}) {
            r = admin(QStringList{QStringLiteral("comprovante"), f->pastaDados()} + errada);
            QVERIFY2(r.codigo == 2, qPrintable(errada.join(u' ')));
        }
    }

    // A station leaves a receipt another station has just journaled to that station for a
    // minute, then makes it itself (that station may have stopped before making it).
    void pendenteDeOutraEstacao()
    {
        QVERIFY(criaRegistroLegal(BancoTeste::kSqlite));
        instalaCertificado();
        Sessao sessao;
        BancoDados banco(sessao);
        banco.abrePasta(f->pastaDados());
        const QDateTime quando(QDate(2026, 12, 14), QTime(8, 0));
        banco.executaEscrita([&] {
            DiarioPonto(banco).acrescenta(quando, QStringLiteral("000123"), kCpfAna,
                                          QStringLiteral("OUTRA-ESTACAO"), Batida::Entrada1);
        });
        ComprovanteEstacao estacao(banco, QString());
        estacao.emitePendentes(quando.addSecs(10));
        QCOMPARE(pendentes(banco), QList<qint64>{1});
        estacao.emitePendentes(quando.addSecs(90));
        QCOMPARE(pendentes(banco), QList<qint64>());
    }

    // A folder moved to the server keeps its receipts, byte for byte, still signed.
    void migracao()
    {
        PONTO_EXIGE_BACKEND(BancoTeste::kPostgres);
        QVERIFY(criaRegistroLegal(BancoTeste::kSqlite));
        instalaCertificado();
        QByteArray pdf;
        {
            Sessao sessao;
            BancoDados banco(sessao);
            banco.abrePasta(f->pastaDados());
            RegistroPonto pontos(banco);
            ComprovanteEstacao estacao(banco, QString());
            const QDateTime quando(QDate(2026, 12, 14), QTime(8, 0));
            pontos.registra({QStringLiteral("000123"), QStringLiteral("ANA PAULA"),
                             QStringLiteral("001"), kCpfAna},
                            quando);
            estacao.aposMarcacao(*pontos.ultimaEntrada(), quando);
            pdf = ComprovantesPonto::le(banco, 1)->pdf;
        }
        QVERIFY(!pdf.isEmpty());
        BancoTeste servidor(BancoTeste::kPostgres);
        const ConexaoServidor c = servidor.conexao();
        const ResultadoAdmin r =
            admin({QStringLiteral("migrar"), f->pastaDados(), QStringLiteral("--postgresql"),
                   QStringLiteral("dbname=%1 host=%2 port=%3 user=%4")
                       .arg(c.banco, c.servidor)
                       .arg(c.porta)
                       .arg(c.usuario)});
        QVERIFY2(r.codigo == 0, qPrintable(r.erros));
        QVERIFY2(r.saida.contains(QStringLiteral("ComprovantePonto: 1 registro")),
                 qPrintable(r.saida));
        Sessao sessao;
        BancoDados banco(sessao);
        banco.abrePasta(f->pastaDados());
        QCOMPARE(banco.dialeto().nomeDriverQt(), QStringLiteral("QPSQL"));
        QCOMPARE(ComprovantesPonto::le(banco, 1)->pdf, pdf);
        confereGuardado(banco, 1, QStringLiteral("2026-12-14 08:00"));
    }

    void nomeDoArquivo()
    {
        QCOMPARE(ComprovantesPonto::nomeArquivo(123, QStringLiteral("000045")),
                 QStringLiteral("comprovante-000000123-000045.pdf"));
        QCOMPARE(ComprovantesPonto::nomeArquivo(7, QStringLiteral("AB/1;%")),
                 QStringLiteral("comprovante-000000007-AB_1__.pdf"));
    }
};

QTEST_MAIN(TstComprovante)
#include "tst_comprovante.moc"
