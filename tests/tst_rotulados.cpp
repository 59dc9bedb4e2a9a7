#include "ui/TadLabelComboBox.h"
#include "ui/TadLabelEdit.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(TadControlPosition)
Q_DECLARE_METATYPE(TadAlign)

namespace {

// Colours no default ever has, so that each state is told apart.
const TadColors::ColorPair kEntra{QColor(200, 0, 0), QColor(255, 255, 0)};
const TadColors::ColorPair kSai{QColor(0, 120, 0), QColor(0, 0, 90)};
const TadColors::ColorPair kDesabilitado{QColor(90, 90, 90), QColor(250, 200, 200)};
const TadColors::ColorPair kProprias{QColor(10, 20, 30), QColor(40, 50, 60)};

TadColors::ColorPair coresDe(const QWidget &w)
{
    return {w.palette().color(QPalette::Base), w.palette().color(QPalette::Text)};
}

QString descreve(const TadColors::ColorPair &p)
{
    return p.BackColor.name() + QLatin1Char('/') + p.TextColor.name();
}

#define COMPARA_CORES(w, esperadas) QCOMPARE(descreve(coresDe(w)), descreve(esperadas))

// A window with a labelled control between two plain edits, in tab order.
struct Janela
{
    QWidget janela;
    QLineEdit *antes;
    QWidget *controle;
    TadLabelledControl *rotulado;
    QLineEdit *depois;

    explicit Janela(bool combo)
    {
        janela.resize(400, 200);
        antes = new QLineEdit(&janela);
        antes->setObjectName(QStringLiteral("antes"));
        antes->setGeometry(10, 10, 100, 21);
        if (combo) {
            auto *c = new TadLabelComboBox(&janela);
            c->addItems({QStringLiteral("UM"), QStringLiteral("DOIS")});
            controle = c;
            rotulado = c;
        } else {
            auto *e = new TadLabelEdit(&janela);
            controle = e;
            rotulado = e;
        }
        controle->setObjectName(QStringLiteral("controle"));
        controle->setGeometry(50, 60, 120, 21);
        rotulado->LabelDefs()->setText(QStringLiteral("Rótulo:"));
        rotulado->LabelDefs()->resize(40, 14);
        depois = new QLineEdit(&janela);
        depois->setObjectName(QStringLiteral("depois"));
        depois->setGeometry(10, 150, 100, 21);
    }

    void usaCoresDeTeste()
    {
        TadColors &c = rotulado->Colors();
        c.WhenEnterFocus = kEntra;
        c.WhenExitFocus = kSai;
        c.WhenDisabled = kDesabilitado;
    }

    bool ativa()
    {
        janela.show();
        return QTest::qWaitForWindowActive(&janela);
    }

    TadBoundLabel *rotulo() const { return rotulado->LabelDefs(); }
};

// Types text character by character, accented letters included.
void digita(QWidget *w, const QString &texto)
{
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void passaMouse(QWidget *w)
{
    QTest::mouseMove(w, QPoint(5, 5));
}

void tiraMouse(Janela &j)
{
    QTest::mouseMove(&j.janela, QPoint(390, 190));
}

} // namespace

class TstRotulados : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void padroes();
    void posicoes_data();
    void posicoes();
    void semRotuloEDeVolta();
    void rotuloAcompanhaControle();
    void rotuloDestruidoAntes();
    void encaixe_data();
    void encaixe();
    void coresDeFoco_data();
    void coresDeFoco();
    void coresInativas_data();
    void coresInativas();
    void desabilitado();
    void mouse_data();
    void mouse();
    void listaAbertaEFechada();
    void enterComoTab_data();
    void enterComoTab();
    void senhaEMaiusculas();
};

void TstRotulados::padroes()
{
    QWidget janela;
    auto *edit = new TadLabelEdit(&janela);
    auto *combo = new TadLabelComboBox(&janela);
    const QList<QPair<QWidget *, TadLabelledControl *>> controles = {{edit, edit}, {combo, combo}};
    for (const auto &[widget, c] : controles) {
        QCOMPARE(c->LabelPosition(), adAboveLeft);
        QCOMPARE(c->LabelSpacing(), 3);
        QVERIFY(c->EnterAsTab());
        QVERIFY(c->Colors().Active);
        QCOMPARE(c->Colors().WhenEnterFocus.BackColor, QColor(166, 202, 240));
        QVERIFY(c->LabelDefs()->text().isEmpty());
        QCOMPARE(c->LabelDefs()->parentWidget(), &janela);
        QCOMPARE(c->LabelDefs()->buddy(), widget);
    }
    QCOMPARE(edit->width(), 145);
    QCOMPARE(combo->width(), 145);
    QVERIFY(combo->isEditable());
}

void TstRotulados::posicoes_data()
{
    QTest::addColumn<bool>("combo");
    QTest::addColumn<TadControlPosition>("posicao");
    QTest::addColumn<QSize>("tamanhoRotulo");
    QTest::addColumn<QPoint>("esperado");
    QTest::addColumn<bool>("aDireita");

    // Control at 50,60, 120 x 21; spacing 4.
    const QSize r(40, 14);
    QTest::newRow("acima à esquerda") << false << adAboveLeft << r << QPoint(50, 42) << false;
    QTest::newRow("acima à direita") << false << adAboveRight << r << QPoint(130, 42) << true;
    QTest::newRow("abaixo à esquerda") << false << adBelowLeft << r << QPoint(50, 85) << false;
    QTest::newRow("abaixo à direita") << false << adBelowRight << r << QPoint(130, 85) << true;
    QTest::newRow("à esquerda") << false << adLeft << r << QPoint(6, 63) << true;
    QTest::newRow("à direita") << false << adRight << r << QPoint(174, 63) << false;
    // (21 - 30) / 2 is -4 toward zero, not -5.
    QTest::newRow("à esquerda, rótulo mais alto que o controle")
        << false << adLeft << QSize(40, 30) << QPoint(6, 56) << true;
    QTest::newRow("combo à esquerda") << true << adLeft << r << QPoint(6, 63) << true;
    QTest::newRow("combo abaixo à direita") << true << adBelowRight << r << QPoint(130, 85) << true;
}

void TstRotulados::posicoes()
{
    QFETCH(bool, combo);
    QFETCH(TadControlPosition, posicao);
    QFETCH(QSize, tamanhoRotulo);
    QFETCH(QPoint, esperado);
    QFETCH(bool, aDireita);

    Janela j(combo);
    j.rotulo()->resize(tamanhoRotulo);
    j.rotulado->setLabelSpacing(4);
    j.rotulado->setLabelPosition(posicao);
    QVERIFY(j.ativa());
    QCOMPARE(j.rotulo()->pos(), esperado);
    QCOMPARE(j.rotulo()->size(), tamanhoRotulo);
    QVERIFY(j.rotulo()->isVisible());
    QCOMPARE(j.rotulo()->alignment(),
             (aDireita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TstRotulados::semRotuloEDeVolta()
{
    Janela j(false);
    QVERIFY(j.ativa());
    j.rotulado->setLabelPosition(adNone);
    QVERIFY(!j.rotulo()->isVisible());
    j.controle->move(80, 100); // a label without a position does not follow
    j.rotulado->setLabelPosition(adRight);
    QVERIFY(j.rotulo()->isVisible());
    QCOMPARE(j.rotulo()->pos(), QPoint(80 + 120 + 3, 100 + 3));
    j.rotulado->setLabelSpacing(10);
    QCOMPARE(j.rotulo()->pos(), QPoint(80 + 120 + 10, 100 + 3));
}

void TstRotulados::rotuloAcompanhaControle()
{
    Janela j(false);
    j.rotulado->setLabelPosition(adBelowRight);
    QVERIFY(j.ativa());
    TadBoundLabel *rotulo = j.rotulo();

    j.controle->move(70, 20);
    QCOMPARE(rotulo->pos(), QPoint(70 + 120 - 40, 20 + 21 + 3));
    j.controle->resize(200, 30);
    QCOMPARE(rotulo->pos(), QPoint(70 + 200 - 40, 20 + 30 + 3));

    j.controle->hide();
    QVERIFY(!rotulo->isVisible());
    j.controle->move(10, 10); // moved while hidden: placed when shown again
    j.controle->show();
    QVERIFY(rotulo->isVisible());
    QCOMPARE(rotulo->pos(), QPoint(10 + 200 - 40, 10 + 30 + 3));

    j.controle->setEnabled(false);
    QVERIFY(!rotulo->isEnabled());
    j.controle->setEnabled(true);
    QVERIFY(rotulo->isEnabled());

    j.controle->setLayoutDirection(Qt::RightToLeft);
    QCOMPARE(rotulo->layoutDirection(), Qt::RightToLeft);

    QWidget outro(&j.janela);
    outro.setGeometry(0, 0, 400, 200);
    outro.show();
    j.controle->setParent(&outro);
    QCOMPARE(rotulo->parentWidget(), &outro);
    QVERIFY(!rotulo->isVisible()); // the reparented control is hidden until shown
    j.controle->show();
    QVERIFY(rotulo->isVisible());

    // The control frees its label.
    QPointer<TadBoundLabel> vigia = rotulo;
    delete j.controle;
    QVERIFY(vigia.isNull());
}

void TstRotulados::rotuloDestruidoAntes()
{
    Janela j(true);
    QVERIFY(j.ativa());
    delete j.rotulo();
    QVERIFY(!j.rotulado->LabelDefs());
    // The control goes on without a label.
    j.rotulado->setLabelPosition(adLeft);
    j.controle->move(30, 30);
    j.controle->setEnabled(false);
    j.controle->setEnabled(true);
    QCOMPARE(j.rotulado->LabelPosition(), adLeft);
}

void TstRotulados::encaixe_data()
{
    QTest::addColumn<TadAlign>("controle");
    QTest::addColumn<TadControlPosition>("posicao");
    QTest::addColumn<TadAlign>("rotulo");

    QTest::newRow("topo, acima") << alTop << adAboveRight << alTop;
    QTest::newRow("base, abaixo") << alBottom << adBelowLeft << alBottom;
    QTest::newRow("topo, à esquerda") << alTop << adLeft << alLeft;
    QTest::newRow("topo, à direita: solto") << alTop << adRight << alNone;
    QTest::newRow("preenchendo, à direita") << alClient << adRight << alRight;
    QTest::newRow("solto") << alNone << adAboveLeft << alNone;
    // Docked to a side: the label keeps the dock it had (top, from the first placing).
    QTest::newRow("à esquerda mantém") << alLeft << adBelowLeft << alTop;
}

void TstRotulados::encaixe()
{
    QFETCH(TadAlign, controle);
    QFETCH(TadControlPosition, posicao);
    QFETCH(TadAlign, rotulo);

    Janela j(false);
    j.rotulado->setAlign(alTop);
    j.rotulado->setLabelPosition(adAboveLeft);
    j.rotulado->setAlign(controle);
    j.rotulado->setLabelPosition(posicao);
    QCOMPARE(j.rotulo()->Align(), rotulo);
}

void TstRotulados::coresDeFoco_data()
{
    QTest::addColumn<bool>("combo");
    QTest::newRow("edit") << false;
    QTest::newRow("combo") << true;
}

void TstRotulados::coresDeFoco()
{
    QFETCH(bool, combo);
    Janela j(combo);
    j.usaCoresDeTeste();
    QVERIFY(j.ativa());
    QSignalSpy entradas(j.controle, SIGNAL(entered()));

    j.controle->setFocus(Qt::TabFocusReason);
    COMPARA_CORES(*j.controle, kEntra);
    QCOMPARE(entradas.count(), 1);

    j.depois->setFocus(Qt::TabFocusReason);
    COMPARA_CORES(*j.controle, kSai);

    // The window losing activation is no exit: the control keeps its focus colours, and
    // coming back is no new enter.
    j.controle->setFocus(Qt::TabFocusReason);
    QWidget outra;
    outra.show();
    QVERIFY(QTest::qWaitForWindowActive(&outra));
    COMPARA_CORES(*j.controle, kEntra);
    j.janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&j.janela));
    QCOMPARE(QApplication::focusWidget(), j.controle);
    QCOMPARE(entradas.count(), 2);
}

void TstRotulados::coresInativas_data()
{
    coresDeFoco_data();
}

void TstRotulados::coresInativas()
{
    QFETCH(bool, combo);
    Janela j(combo);
    j.usaCoresDeTeste();
    j.rotulado->Colors().Active = false;
    QPalette p = j.controle->palette();
    p.setColor(QPalette::Base, kProprias.BackColor);
    p.setColor(QPalette::Text, kProprias.TextColor);
    j.controle->setPalette(p);
    QVERIFY(j.ativa());

    j.controle->setFocus(Qt::TabFocusReason);
    passaMouse(j.controle);
    tiraMouse(j);
    j.depois->setFocus(Qt::TabFocusReason);
    j.controle->setEnabled(false);
    j.controle->setEnabled(true);
    COMPARA_CORES(*j.controle, kProprias);
}

void TstRotulados::desabilitado()
{
    // The edit shows its disabled colours, also when it had the focus; enabled again
    // without the focus, its exit colours.
    Janela e(false);
    e.usaCoresDeTeste();
    QVERIFY(e.ativa());
    e.controle->setFocus(Qt::TabFocusReason);
    e.controle->setEnabled(false);
    COMPARA_CORES(*e.controle, kDesabilitado);
    QVERIFY(!e.rotulo()->isEnabled());
    e.controle->setEnabled(true);
    COMPARA_CORES(*e.controle, kSai);
    e.controle->setFocus(Qt::TabFocusReason);
    e.controle->setEnabled(false);
    e.controle->setEnabled(true);
    e.controle->setFocus(Qt::TabFocusReason);
    COMPARA_CORES(*e.controle, kEntra);

    // The combo box keeps whatever colours it had; only its label follows.
    Janela c(true);
    c.usaCoresDeTeste();
    QVERIFY(c.ativa());
    c.controle->setFocus(Qt::TabFocusReason);
    c.controle->setEnabled(false);
    // Losing the focus to the next control gave it the exit colours; disabling adds none.
    COMPARA_CORES(*c.controle, kSai);
    QVERIFY(!c.rotulo()->isEnabled());
    c.controle->setEnabled(true);
    COMPARA_CORES(*c.controle, kSai);
    QVERIFY(c.rotulo()->isEnabled());
}

void TstRotulados::mouse_data()
{
    coresDeFoco_data();
}

void TstRotulados::mouse()
{
    QFETCH(bool, combo);
    Janela j(combo);
    j.usaCoresDeTeste();
    QVERIFY(j.ativa());

    // Unfocused: hovering shows the focus colours, leaving restores the exit ones.
    passaMouse(j.controle);
    COMPARA_CORES(*j.controle, kEntra);
    tiraMouse(j);
    COMPARA_CORES(*j.controle, kSai);

    // Focused: hovering and leaving keep the focus colours.
    j.controle->setFocus(Qt::TabFocusReason);
    passaMouse(j.controle);
    tiraMouse(j);
    COMPARA_CORES(*j.controle, kEntra);
}

void TstRotulados::listaAbertaEFechada()
{
    Janela j(true);
    j.usaCoresDeTeste();
    auto *combo = static_cast<TadLabelComboBox *>(j.controle);
    QVERIFY(j.ativa());
    combo->setFocus(Qt::TabFocusReason);
    QSignalSpy entradas(combo, &TadLabelComboBox::entered);
    QSignalSpy saidas(combo, &TadLabelComboBox::exited);

    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    COMPARA_CORES(*combo, kSai);
    // The mouse over the control while the list is down does not colour it.
    QEnterEvent sobre(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(combo, &sobre);
    COMPARA_CORES(*combo, kSai);

    combo->hidePopup();
    QTRY_VERIFY(!combo->view()->isVisible());
    COMPARA_CORES(*combo, kEntra);
    QCOMPARE(entradas.count(), 1); // closing the list runs the enter handling again
    QCOMPARE(saidas.count(), 0);   // the popup taking the keyboard is no exit
    QCOMPARE(QApplication::focusWidget(), combo);

    // An empty list does not drop down, and nothing changes.
    combo->clear();
    combo->showPopup();
    COMPARA_CORES(*combo, kEntra);
}

void TstRotulados::enterComoTab_data()
{
    QTest::addColumn<bool>("combo");
    QTest::addColumn<bool>("enterAsTab");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<QString>("foco");

    for (bool combo : {false, true}) {
        const QByteArray tipo = combo ? "combo: " : "edit: ";
        QTest::newRow(tipo + "Enter vai ao próximo")
            << combo << true << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "depois";
        QTest::newRow(tipo + "Enter do teclado numérico")
            << combo << true << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
            << "depois";
        QTest::newRow(tipo + "Ctrl+B volta ao anterior")
            << combo << true << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << "antes";
        QTest::newRow(tipo + "Ctrl+Enter fica")
            << combo << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << "controle";
        QTest::newRow(tipo + "sem EnterAsTab, Enter fica")
            << combo << false << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "controle";
        QTest::newRow(tipo + "sem EnterAsTab, Ctrl+B fica")
            << combo << false << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << "controle";
    }
}

void TstRotulados::enterComoTab()
{
    QFETCH(bool, combo);
    QFETCH(bool, enterAsTab);
    QFETCH(int, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(QString, foco);

    Janela j(combo);
    j.rotulado->setEnterAsTab(enterAsTab);
    QVERIFY(j.ativa());
    j.controle->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(j.controle, QStringLiteral("ab"));
    // Keys that move the focus are swallowed: the window never sees them.
    bool janelaViu = false;
    struct Vigia : QObject
    {
        bool *viu;
        explicit Vigia(bool *v) : viu(v) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent *>(e)->key();
                *viu = *viu || (k != Qt::Key_Control && k != Qt::Key_Shift);
            }
            return false;
        }
    } vigia(&janelaViu);
    j.janela.installEventFilter(&vigia);

    QTest::keyClick(j.controle, Qt::Key(tecla), modificadores);
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
    if (foco != QStringLiteral("controle"))
        QVERIFY(!janelaViu);
    const QString texto = combo ? static_cast<QComboBox *>(j.controle)->currentText()
                                : static_cast<QLineEdit *>(j.controle)->text();
    QCOMPARE(texto, QStringLiteral("ab"));
    if (combo)
        QCOMPARE(static_cast<QComboBox *>(j.controle)->count(), 2); // never added to the list
}

void TstRotulados::senhaEMaiusculas()
{
    QWidget janela;
    auto *senha = new TadLabelEdit(&janela);
    senha->setUpperCase(true);
    senha->setPasswordChar(QLatin1Char('#'));
    auto *nome = new TadLabelComboBox(&janela);
    nome->setUpperCase(true);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));

    digita(senha, QStringLiteral("abç1"));
    QCOMPARE(senha->text(), QStringLiteral("ABÇ1"));
    QCOMPARE(senha->displayText(), QStringLiteral("####"));
    senha->setPasswordChar(QChar());
    QCOMPARE(senha->displayText(), QStringLiteral("ABÇ1"));

    digita(nome, QStringLiteral("joão"));
    QCOMPARE(nome->currentText(), QStringLiteral("JOÃO"));
}

QTEST_MAIN(TstRotulados)
#include "tst_rotulados.moc"
