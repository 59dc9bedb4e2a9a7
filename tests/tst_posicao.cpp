/*
 * Tests how window placement is saved to and restored from a file, both for the terminal's windows
 * and for the login dialog. `init` gives each case a fresh temporary directory. A case then writes
 * a placement file by hand with `escreve`, or lets a window save one, opens a window through
 * `PosicaoJanela` with `abre`, and checks the geometry, the window state or the stored keys. `le`
 * reads keys with a sentinel default, and `confereNaTela` checks how a place saved off the screen
 * was brought back. The data-driven cases cover the parsers in `FormatoPosicao`, matching of the
 * screen density, per-screen keys, state codes, and when a save happens.
 */
#include "app/PosicaoJanela.h"
#include "common/ArquivoConfiguracao.h"
#include "common/RegistroPosicao.h"
#include "config/TF_LoginSistema.h"
#include "ui/TadLabelComboBox.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A top-level window with a designed size and place; it can refuse to close.
class Janela : public QWidget
{
public:
    // Designed place 40,50 and size 300x200. Cases that write no usable placement expect the
    // window to stay exactly here.
    static constexpr QRect kProjeto{40, 50, 300, 200};

    // With `tamanhoFixo` the size is fixed, so a restored size cannot change it and only the saved
    // position shows (see `salvaERestauraEmOutraJanela`).
    explicit Janela(bool tamanhoFixo = true)
    {
        setGeometry(kProjeto);
        if (tamanhoFixo)
            setFixedSize(kProjeto.size());
    }
    // Set by `salvaSoAoFecharPermitidoOuNaDestruicao` to make `close()` return false.
    bool recusaFechar = false;

protected:
    // Rejecting the event makes `close()` fail and leaves the window open.
    void closeEvent(QCloseEvent *evento) override { evento->setAccepted(!recusaFechar); }
};

QScreen *tela()
{
    return QGuiApplication::primaryScreen();
}
// The primary screen's logical density rounded to an integer, which is the value the cases write
// as, and expect in, `PixelsPerInch`.
int ppp()
{
    return qRound(tela()->logicalDotsPerInch());
}
// The key name for the current screen's size, the entry preferred over the plain `chave` when both
// are present.
QString daTela(const QString &chave)
{
    return FormatoPosicao::chaveDaTela(chave, tela()->size());
}

} // namespace

// QtTest needs the type registered as a metatype before `lerInteiro_data` can use it as a column
// and `lerInteiro` can fetch it.
Q_DECLARE_METATYPE(std::optional<int>)

class TstPosicao : public QObject
{
    Q_OBJECT

private:
    // Recreated by `init` and deleted by `cleanup`, so no case sees a file left by another.
    std::unique_ptr<QTemporaryDir> dir;

    QString caminho() const { return dir->filePath(PosicaoJanela::kArquivoTerminal); }
    // The `<nada>` default lets a comparison tell an absent key apart from one stored empty.
    QString le(const QString &chave, const QString &secao = PosicaoJanela::kSecaoTerminal) const
    {
        return ArquivoConfiguracao(caminho()).leTexto(secao, chave, QStringLiteral("<nada>"));
    }
    // A placement file written by hand, in the terminal's section.
    void escreve(const QStringList &linhas, const QString &arquivo = QString())
    {
        // WriteOnly truncates the file, so only the given lines end up in it, after the section
        // header.
        QFile f(arquivo.isEmpty() ? caminho() : arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((QStringList{QStringLiteral("[VodidoPonto]")} + linhas).join(u'\n').toUtf8());
    }
    static QByteArray conteudo(const QString &arquivo)
    {
        QFile f(arquivo);
        // An unreadable or missing file gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A window of the terminal's placement, shown: it restores on showing.
    std::unique_ptr<Janela> abre(bool tamanhoFixo = true)
    {
        auto janela = std::make_unique<Janela>(tamanhoFixo);
        // Installed before `show()`, because the restore happens when the window is shown.
        PosicaoJanela::instalaNoTerminal(janela.get(), dir->path());
        janela->show();
        return janela;
    }

    // The window restored from `salvo` kept its size; moved (when `encostada` names edges),
    // its whole frame is on the screen against those edges, its other coordinates as saved.
    static void confereNaTela(const QWidget &janela, const QRect &salvo, Qt::Edges encostada)
    {
        // Size is checked first in every case: correcting the position must never resize the
        // window.
        QCOMPARE(janela.geometry().size(), salvo.size());
        if (!encostada) {
            QCOMPARE(janela.geometry(), salvo);
            return;
        }
        // The frame is used, not the client geometry, so the title bar and borders must also be
        // inside the available area.
        const QRect t = tela()->availableGeometry();
        const QRect quadro = janela.frameGeometry();
        QVERIFY(t.contains(quadro));
        // On an axis with no named edge, the saved coordinate must be unchanged. Only the axes
        // that were off the screen are corrected.
        if (encostada & (Qt::LeftEdge | Qt::RightEdge))
            QCOMPARE(encostada & Qt::LeftEdge ? quadro.left() : quadro.right(),
                     encostada & Qt::LeftEdge ? t.left() : t.right());
        else
            QCOMPARE(janela.geometry().x(), salvo.x());
        if (encostada & (Qt::TopEdge | Qt::BottomEdge))
            QCOMPARE(encostada & Qt::TopEdge ? quadro.top() : quadro.bottom(),
                     encostada & Qt::TopEdge ? t.top() : t.bottom());
        else
            QCOMPARE(janela.geometry().y(), salvo.y());
    }

private Q_SLOTS:
    void init()
    {
        // A fresh directory per case: with no placement file, every window starts at its designed
        // place.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // The login installation made by the dialog cases points into `dir`; it is replaced here
        // before `dir` is deleted.
        PosicaoJanela::instalaNoLogin({});
        dir.reset();
    }

    void telaDaPlataforma()
    {
        // The cases below write their files for the screen the tests run on; 120 pixels per
        // inch must be a different density from it.
        QVERIFY(tela());
        QVERIFY(!tela()->size().isEmpty());
        // Cases such as `densidadeDaTela` write 120 as a density that does not match, so they only
        // prove anything when the real density differs.
        QVERIFY(ppp() != 120);
    }

    void semArquivoCriaNoPrimeiroSalvamento()
    {
        auto janela = abre();
        // With no file the designed geometry stays, and showing alone does not create the file
        // (checked two lines down).
        QCOMPARE(janela->geometry(), Janela::kProjeto);
        QCOMPARE(janela->windowState(), Qt::WindowNoState);
        QVERIFY(!QFile::exists(caminho()));

        janela->move(janela->pos() + QPoint(30, 40));
        const QRect g = janela->geometry();
        QVERIFY(janela->close());

        // The stored right and bottom are left plus width and top plus height. For example, g at
        // 70,90 gives "70,90,370,290".
        const QString normal = QStringLiteral("%1,%2,%3,%4")
                                   .arg(g.left())
                                   .arg(g.top())
                                   .arg(g.left() + 300)
                                   .arg(g.top() + 200);
        QCOMPARE(le(QStringLiteral("FormVersion")), QStringLiteral("0"));
        QCOMPARE(le(QStringLiteral("ShowCmd")), QStringLiteral("1"));
        QCOMPARE(le(QStringLiteral("Flags")), QStringLiteral("0"));
        QCOMPARE(le(QStringLiteral("PixelsPerInch")), QString::number(ppp()));
        // The first save writes both the per-screen and the plain key for each of `MinMaxPos` and
        // `NormPos`.
        QCOMPARE(le(daTela(QStringLiteral("MinMaxPos"))), QStringLiteral("-1,-1,-1,-1"));
        QCOMPARE(le(QStringLiteral("MinMaxPos")), QStringLiteral("-1,-1,-1,-1"));
        QCOMPARE(le(daTela(QStringLiteral("NormPos"))), normal);
        QCOMPARE(le(QStringLiteral("NormPos")), normal);
    }

    void salvaERestauraEmOutraJanela_data()
    {
        QTest::addColumn<bool>("tamanhoFixo");
        QTest::addColumn<QSize>("tamanhoRestaurado");
        // The saved position applies, but the fixed size keeps 300x200.
        QTest::newRow("tamanho fixo fica no projetado") << true << Janela::kProjeto.size();
        QTest::newRow("redimensionável toma o salvo") << false << QSize(350, 260);
    }
    void salvaERestauraEmOutraJanela()
    {
        QFETCH(bool, tamanhoFixo);
        QFETCH(QSize, tamanhoRestaurado);
        // The first window is resizable, so its 350x260 geometry is what gets saved.
        auto primeira = abre(false);
        primeira->setGeometry(110, 120, 350, 260);
        QVERIFY(primeira->close());
        // Destroyed before the second window opens, so the second reads the file written by the
        // close.
        primeira.reset();

        auto segunda = abre(tamanhoFixo);
        QCOMPARE(segunda->geometry(), QRect(QPoint(110, 120), tamanhoRestaurado));
        QCOMPARE(segunda->windowState(), Qt::WindowNoState);
    }

    void densidadeDaTela_data()
    {
        QTest::addColumn<QString>("densidade");
        QTest::addColumn<bool>("aplica");
        QTest::newRow("a da tela atual") << QString::number(ppp()) << true;
        QTest::newRow("120 noutra tela") << QStringLiteral("120") << false;
        QTest::newRow("ausente") << QString() << false;
    }
    void densidadeDaTela()
    {
        QFETCH(QString, densidade);
        QFETCH(bool, aplica);
        // Describes a 300x200 rectangle at 150,160. It is applied only when the written density
        // equals the screen's.
        QStringList linhas{QStringLiteral("NormPos=150,160,450,360")};
        if (!densidade.isEmpty())
            linhas << QStringLiteral("PixelsPerInch=") + densidade;
        escreve(linhas);
        auto janela = abre();
        // A missing density counts as a mismatch: the window stays at its design.
        QCOMPARE(janela->geometry().topLeft(),
                 aplica ? QPoint(150, 160) : Janela::kProjeto.topLeft());
    }

    void entradaDaTelaPreferida_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QPoint>("lugar");
        const QString daTelaAtual = daTela(QStringLiteral("NormPos"));
        // A per-screen key for the current screen wins over the plain key even when both are
        // valid.
        QTest::newRow("a da tela atual antes da simples")
            << QStringList{daTelaAtual + QStringLiteral("=150,160,450,360"),
                           QStringLiteral("NormPos=10,20,310,220")}
            << QPoint(150, 160);
        // An entry keyed for a different screen size is ignored, and the plain one is used.
        QTest::newRow("simples quando só há a de outra tela")
            << QStringList{QStringLiteral("NormPos(1x1)=150,160,450,360"),
                           QStringLiteral("NormPos=10,20,310,220")}
            << QPoint(10, 20);
        // A malformed per-screen entry blocks the fallback: neither entry is used, and the design
        // place stays.
        QTest::newRow("a da tela atual malformada não cai na simples")
            << QStringList{daTelaAtual + QStringLiteral("=150,160"),
                           QStringLiteral("NormPos=10,20,310,220")}
            << Janela::kProjeto.topLeft();
        // Key lookup ignores case, so a lowercased per-screen key still matches.
        QTest::newRow("nomes sem diferença de caixa")
            << QStringList{daTelaAtual.toLower() + QStringLiteral("=150,160,450,360")}
            << QPoint(150, 160);
    }
    void entradaDaTelaPreferida()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QPoint, lugar);
        // The matching density is appended so that only the choice of entry decides the place.
        escreve(linhas << QStringLiteral("PixelsPerInch=%1").arg(ppp()));
        QCOMPARE(abre()->geometry().topLeft(), lugar);
    }

    void estadoRestaurado_data()
    {
        QTest::addColumn<QString>("showCmd");
        QTest::addColumn<int>("flags");
        QTest::addColumn<Qt::WindowStates>("estado");
        const Qt::WindowStates normal = Qt::WindowNoState;
        const Qt::WindowStates minimizada = Qt::WindowMinimized;
        const Qt::WindowStates maximizada = Qt::WindowMaximized;
        // The rows expect 2, 6 and 7 to minimize and 3 to maximize. 1, 5, 9, 0, 4 and a missing
        // ShowCmd all leave the state normal. No NormPos or density is written, so the state is
        // restored on its own.
        QTest::newRow("1") << "1" << 0 << normal;
        QTest::newRow("2") << "2" << 0 << minimizada;
        QTest::newRow("3") << "3" << 0 << maximizada;
        QTest::newRow("5") << "5" << 0 << normal;
        QTest::newRow("6") << "6" << 0 << minimizada;
        QTest::newRow("7") << "7" << 0 << minimizada;
        QTest::newRow("9") << "9" << 0 << normal;
        QTest::newRow("0") << "0" << 0 << normal;
        QTest::newRow("4") << "4" << 0 << normal;
        QTest::newRow("ausente") << QString() << 0 << normal;
        // Flags 2 with ShowCmd 2 restores a window that is minimized and also maximized under its
        // minimization.
        QTest::newRow("2 volta maximizada") << "2" << 2 << (minimizada | maximizada);
        // With ShowCmd 3 the flag adds nothing: the window is just maximized.
        QTest::newRow("3 ignora o sinalizador") << "3" << 2 << maximizada;
    }
    void estadoRestaurado()
    {
        QFETCH(QString, showCmd);
        QFETCH(int, flags);
        QFETCH(Qt::WindowStates, estado);
        QStringList linhas{QStringLiteral("Flags=%1").arg(flags)};
        if (!showCmd.isNull())
            linhas << QStringLiteral("ShowCmd=") + showCmd;
        escreve(linhas);
        QCOMPARE(abre()->windowState(), estado);
    }

    void estadoSalvo_data()
    {
        QTest::addColumn<Qt::WindowStates>("estado");
        QTest::addColumn<int>("showCmd");
        QTest::addColumn<int>("flags");
        // Saving maps each state the other way: normal 1, minimized 2, maximized 3, and a
        // minimized maximized window to 2 with Flags 2.
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << 1 << 0;
        QTest::newRow("minimizada") << Qt::WindowStates(Qt::WindowMinimized) << 2 << 0;
        QTest::newRow("maximizada") << Qt::WindowStates(Qt::WindowMaximized) << 3 << 0;
        QTest::newRow("minimizada de maximizada")
            << (Qt::WindowMinimized | Qt::WindowMaximized) << 2 << 2;
    }
    void estadoSalvo()
    {
        QFETCH(Qt::WindowStates, estado);
        QFETCH(int, showCmd);
        QFETCH(int, flags);
        auto janela = abre();
        janela->setWindowState(estado);
        QVERIFY(janela->close());
        QCOMPARE(le(QStringLiteral("ShowCmd")), QString::number(showCmd));
        QCOMPARE(le(QStringLiteral("Flags")), QString::number(flags));
        // NormPos stays the normal geometry, 40,50,300,200 written as "40,50,340,250", whatever
        // the window's state.
        QCOMPARE(le(QStringLiteral("NormPos")), QStringLiteral("40,50,340,250"));
    }

    void versaoNegativaNaoRestaura()
    {
        // A negative FormVersion turns off the whole restore, so neither the state nor the
        // otherwise valid place is applied.
        escreve({QStringLiteral("FormVersion=-1"), QStringLiteral("ShowCmd=2"),
                 QStringLiteral("PixelsPerInch=%1").arg(ppp()),
                 QStringLiteral("NormPos=150,160,450,360")});
        auto janela = abre();
        QCOMPARE(janela->geometry(), Janela::kProjeto);
        QCOMPARE(janela->windowState(), Qt::WindowNoState);
    }

    void valoresMalformadosContamComoAusentes_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QPoint>("lugar");
        const QPoint projeto = Janela::kProjeto.topLeft();
        const QString densidade = QStringLiteral("PixelsPerInch=%1").arg(ppp());
        // Pairs a matching density with a NormPos value, so only that value can decide the place.
        const auto comNormal = [&](const QString &valor) {
            return QStringList{densidade, QStringLiteral("NormPos=") + valor};
        };
        QTest::newRow("três números") << comNormal(QStringLiteral("150,160,450")) << projeto;
        QTest::newRow("cinco números") << comNormal(QStringLiteral("1,2,3,4,5")) << projeto;
        QTest::newRow("texto") << comNormal(QStringLiteral("a,b,c,d")) << projeto;
        // A number too large for int is rejected just like text.
        QTest::newRow("enorme") << comNormal(QStringLiteral("99999999999999999999,0,1,1"))
                                << projeto;
        QTest::newRow("vazio") << comNormal(QString()) << projeto;
        QTest::newRow("densidade não numérica")
            << QStringList{QStringLiteral("PixelsPerInch=9x6"),
                           QStringLiteral("NormPos=150,160,450,360")}
            << projeto;
        QTest::newRow("ShowCmd e Flags não numéricos")
            << QStringList{QStringLiteral("ShowCmd=dois"), QStringLiteral("Flags=?")} << projeto;
        // A FormVersion that is not a number reads as 0: the placement still applies.
        QTest::newRow("versão não numérica")
            << (comNormal(QStringLiteral("150,160,450,360")) << QStringLiteral("FormVersion=x"))
            << QPoint(150, 160);
    }
    void valoresMalformadosContamComoAusentes()
    {
        QFETCH(QStringList, linhas);
        QFETCH(QPoint, lugar);
        escreve(linhas);
        auto janela = abre();
        QCOMPARE(janela->geometry().topLeft(), lugar);
        QCOMPARE(janela->windowState(), Qt::WindowNoState);
    }

    void lerRetangulo_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QRect>("esperado"); // a null QRect: nothing read
        QTest::newRow("comum") << "10,20,310,220" << QRect(10, 20, 300, 200);
        // Whitespace around items and an explicit + are accepted. Width and height come from the
        // differences: 7-(-5)=12 and 8-6=2.
        QTest::newRow("brancos e sinais") << " -5 , +6 ,7, 8 " << QRect(-5, 6, 12, 2);
        QTest::newRow("vazio") << "" << QRect();
        QTest::newRow("três") << "1,2,3" << QRect();
        QTest::newRow("cinco") << "1,2,3,4,5" << QRect();
        QTest::newRow("vírgula no fim") << "1,2,3,4," << QRect();
        QTest::newRow("item vazio") << "1,,3,4" << QRect();
        // Only optionally signed decimal integers are accepted: no fractions, no hex prefix, no
        // bare sign, and no non-ASCII digits.
        QTest::newRow("fração") << "1.5,2,3,4" << QRect();
        QTest::newRow("hexadecimal") << "0x10,2,3,4" << QRect();
        QTest::newRow("só o sinal") << "-,2,3,4" << QRect();
        QTest::newRow("algarismos de largura plena") << "１,2,3,4" << QRect();
        QTest::newRow("além do int") << "2147483648,0,1,1" << QRect();
        // 16777216 is one past the largest accepted coordinate, 16777215 (see "extremos aceitos").
        QTest::newRow("além das coordenadas") << "0,0,16777216,10" << QRect();
        // Right before left, or bottom above top, is rejected rather than normalized.
        QTest::newRow("direita antes da esquerda") << "10,0,5,10" << QRect();
        QTest::newRow("base acima do topo") << "0,10,10,5" << QRect();
        QTest::newRow("extremos aceitos")
            << "-16777215,-16777215,16777215,16777215"
            << QRect(QPoint(-16777215, -16777215), QSize(33554430, 33554430));
    }
    void lerRetangulo()
    {
        QFETCH(QString, texto);
        QFETCH(QRect, esperado);
        const std::optional<QRect> lido = FormatoPosicao::lerRetangulo(texto);
        QCOMPARE(lido.value_or(QRect()), esperado);
        // Whatever is read must write back as text that reads to the same rectangle.
        if (lido)
            QCOMPARE(FormatoPosicao::lerRetangulo(FormatoPosicao::textoRetangulo(*lido)), lido);
    }

    void lerInteiro_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<std::optional<int>>("esperado");
        QTest::newRow("zero") << "0" << std::optional<int>(0);
        QTest::newRow("negativo") << "-1" << std::optional<int>(-1);
        QTest::newRow("brancos") << " 96 " << std::optional<int>(96);
        QTest::newRow("maior int") << "2147483647" << std::optional<int>(2147483647);
        // Written as -2147483647 - 1 because 2147483648 alone does not fit in an int, so the
        // literal cannot be negated.
        QTest::newRow("menor int") << "-2147483648" << std::optional<int>(-2147483647 - 1);
        QTest::newRow("além do maior") << "2147483648" << std::optional<int>();
        QTest::newRow("além do menor") << "-2147483649" << std::optional<int>();
        // 400 nines checks that a long digit run is rejected and does not wrap around.
        QTest::newRow("muitos algarismos") << QString(400, u'9') << std::optional<int>();
        QTest::newRow("vazio") << "" << std::optional<int>();
        // Whitespace is trimmed only at the ends; inside a number it makes the text invalid.
        QTest::newRow("branco no meio") << "1 2" << std::optional<int>();
        QTest::newRow("expoente") << "1e3" << std::optional<int>();
    }
    void lerInteiro()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<int>, esperado);
        QCOMPARE(FormatoPosicao::lerInteiro(texto), esperado);
    }

    void arquivoSomenteLeituraFicaComoEsta()
    {
        escreve({QStringLiteral("ShowCmd=1")});
        const QByteArray antes = conteudo(caminho());
        // Made read-only for owner and group, so saving on close cannot write the file.
        QVERIFY(QFile::setPermissions(caminho(), QFile::ReadOwner | QFile::ReadGroup));
        auto janela = abre();
        janela->move(janela->pos() + QPoint(7, 7));
        // Closing still succeeds when the save cannot be written.
        QVERIFY(janela->close());
        janela.reset();
        // Byte-for-byte equal: the failed save neither rewrote nor truncated the file.
        QCOMPARE(conteudo(caminho()), antes);
    }

    void salvaSoAoFecharPermitidoOuNaDestruicao()
    {
        auto janela = abre();
        janela->recusaFechar = true;
        // A refused close saves nothing, and not even an empty file is created.
        QVERIFY(!janela->close());
        QVERIFY(!QFile::exists(caminho()));

        // Destroyed without being closed: it saves then.
        janela->setGeometry(QRect(QPoint(70, 80), janela->size()));
        janela.reset();
        QCOMPARE(le(QStringLiteral("NormPos")), QStringLiteral("70,80,370,280"));

        // Closed, then moved and destroyed: the close saved, the destruction does not.
        janela = abre();
        // The next window restores the place saved on destruction.
        QCOMPARE(janela->geometry().topLeft(), QPoint(70, 80));
        janela->setGeometry(QRect(QPoint(90, 100), janela->size()));
        QVERIFY(janela->close());
        // After the close, this move is neither saved by the destruction nor recorded in any other
        // way.
        janela->setGeometry(QRect(QPoint(5, 5), janela->size()));
        janela.reset();
        QCOMPARE(le(QStringLiteral("NormPos")), QStringLiteral("90,100,390,300"));
    }

    // A place saved on a wider screen, or on one since removed, is brought back onto the
    // screen with the window's size kept; a window mostly on the screen stays where it was.
    void foraDaTela_data()
    {
        QTest::addColumn<QRect>("salvo");
        QTest::addColumn<bool>("tamanhoFixo");
        QTest::addColumn<int>("encostada"); // Qt::Edges the frame must then touch; 0: not moved
        // Each row puts the saved place relative to the available area of the primary screen, so
        // the cases hold on any screen size.
        const QRect t = tela()->availableGeometry();
        const QSize s = Janela::kProjeto.size();
        // 21 pixels past the right edge, so nothing of the window is visible.
        QTest::newRow("à direita, numa tela mais larga")
            << QRect(QPoint(t.right() + 21, 100), s) << true << int(Qt::RightEdge);
        // 200 of the 300 pixels are visible: enough to leave the place as saved.
        QTest::newRow("dois terços visíveis fica")
            << QRect(QPoint(t.right() + 1 - 200, 100), s) << true << 0;
        // Only 100 of 300 pixels are visible, so the window is pulled back against the right edge.
        QTest::newRow("um terço visível volta")
            << QRect(QPoint(t.right() + 1 - 100, 100), s) << true << int(Qt::RightEdge);
        QTest::newRow("acima e à esquerda") << QRect(QPoint(t.left() - 250, t.top() - 150), s)
                                            << true << int(Qt::LeftEdge | Qt::TopEdge);
        QTest::newRow("bem abaixo")
            << QRect(QPoint(100, t.bottom() + 5000), s) << true << int(Qt::BottomEdge);
        // A resizable window keeps its saved 350x260 while it is moved back.
        QTest::newRow("redimensionável mantém o tamanho salvo")
            << QRect(t.right() + 10, 40, 350, 260) << false << int(Qt::RightEdge);
    }
    void foraDaTela()
    {
        QFETCH(QRect, salvo);
        QFETCH(bool, tamanhoFixo);
        QFETCH(int, encostada);
        // The matching density is written so that the place is read and only the off-screen
        // correction decides the result.
        escreve({QStringLiteral("NormPos=") + FormatoPosicao::textoRetangulo(salvo),
                 QStringLiteral("PixelsPerInch=%1").arg(ppp())});
        const auto janela = abre(tamanhoFixo);
        confereNaTela(*janela, salvo, Qt::Edges(encostada));
    }

    void dialogoDeLoginForaDaTela()
    {
        // Installed before the dialog is created, so each new dialog uses the login file in `dir`.
        PosicaoJanela::instalaNoLogin(dir->path());
        const QRect t = tela()->availableGeometry();
        auto dialogo = std::make_unique<TF_LoginSistema>();
        // Saved 100 pixels beyond the bottom-right corner, so both the right and the bottom edge
        // must be corrected.
        const QRect salvo(t.bottomRight() + QPoint(100, 100), dialogo->size());
        // This line opens a second section after the one `escreve` always writes, so the following
        // keys land in it.
        escreve({QStringLiteral("[TelaAcesso]"),
                 QStringLiteral("NormPos=") + FormatoPosicao::textoRetangulo(salvo),
                 QStringLiteral("PixelsPerInch=%1").arg(ppp())},
                dir->filePath(PosicaoJanela::kArquivoLogin));
        dialogo->show();
        confereNaTela(*dialogo, salvo, Qt::RightEdge | Qt::BottomEdge);
    }

    void dialogoDeLogin()
    {
        PosicaoJanela::instalaNoLogin(dir->path());
        const QString arquivo = dir->filePath(PosicaoJanela::kArquivoLogin);
        const QString secao = PosicaoJanela::kSecaoLogin;
        const auto chave = [&](const QString &nome) {
            return ArquivoConfiguracao(arquivo).leTexto(secao, nome, QStringLiteral("<nada>"));
        };

        // First login: no file; closing with the close box saves once, with the list's index.
        auto dialogo = std::make_unique<TF_LoginSistema>();
        dialogo->show();
        const QRect lugar(QPoint(60, 70), dialogo->size());
        dialogo->setGeometry(lugar);
        QVERIFY(dialogo->close());
        // The list is empty on the first login, so the index saved is -1.
        QCOMPARE(chave(PosicaoJanela::kChaveIndiceUsuario), QStringLiteral("-1"));
        QCOMPARE(chave(QStringLiteral("NormPos")), FormatoPosicao::textoRetangulo(lugar));
        QCOMPARE(chave(QStringLiteral("PixelsPerInch")), QString::number(ppp()));
        auto *posicao = dialogo->findChild<PosicaoJanela *>();
        QVERIFY(posicao);
        // Exactly one save, although the dialog was shown, moved and closed.
        QCOMPARE(posicao->salvamentos(), 1);
        dialogo.reset();

        // Next login: a new dialog restores the place and the list's index.
        ArquivoConfiguracao(arquivo).gravaTexto(secao, PosicaoJanela::kChaveIndiceUsuario,
                                                QStringLiteral("2"));
        dialogo = std::make_unique<TF_LoginSistema>();
        // The items are added before `show()`, so index 2 exists when showing restores it.
        dialogo->NomeUsuario->addItems(
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        dialogo->show();
        QCOMPARE(dialogo->geometry(), lugar);
        QCOMPARE(dialogo->NomeUsuario->currentIndex(), 2);

        // A second showing of the same dialog does not restore again; Cancel saves.
        dialogo->reject();
        dialogo->setGeometry(QRect(QPoint(20, 30), dialogo->size()));
        dialogo->show();
        QCOMPARE(dialogo->geometry().topLeft(), QPoint(20, 30));
        // Cancel saves the current place and the index already in the list.
        dialogo->reject();
        QCOMPARE(chave(QStringLiteral("NormPos")),
                 FormatoPosicao::textoRetangulo(QRect(QPoint(20, 30), lugar.size())));
        QCOMPARE(chave(PosicaoJanela::kChaveIndiceUsuario), QStringLiteral("2"));

        // A dialog destroyed while shown (the program ending during a login) saves then, with
        // the index its list had before the list went with the dialog.
        dialogo = std::make_unique<TF_LoginSistema>();
        dialogo->NomeUsuario->addItems({QStringLiteral("A"), QStringLiteral("B")});
        dialogo->show();
        dialogo->NomeUsuario->setCurrentIndex(1);
        dialogo->setGeometry(QRect(QPoint(25, 35), dialogo->size()));
        dialogo.reset();
        QCOMPARE(chave(QStringLiteral("NormPos")),
                 FormatoPosicao::textoRetangulo(QRect(QPoint(25, 35), lugar.size())));
        QCOMPARE(chave(PosicaoJanela::kChaveIndiceUsuario), QStringLiteral("1"));
    }
};

// Creates the application object that the windows and screen queries need, then runs every private
// slot as a test.
QTEST_MAIN(TstPosicao)
#include "tst_posicao.moc"
