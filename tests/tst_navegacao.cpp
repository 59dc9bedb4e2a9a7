#include "ui/TDirectoryEdit.h"
#include "ui/TEdit.h"
#include "ui/TMREnter.h"
#include "ui/TMaskEdit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// A control built on TEdit that carries a class name of its own.
class TEditDerivado : public TEdit
{
    Q_OBJECT

public:
    using TEdit::TEdit;
};

// A control that paints itself and offers the key-down event, with no handler assigned.
class TPainelDesenhado : public QFrame, public EventoTecla
{
    Q_OBJECT

public:
    TPainelDesenhado()
    {
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(20);
    }
};

namespace {

QString focado()
{
    const QWidget *foco = QApplication::focusWidget();
    return foco ? foco->objectName() : QString();
}

bool teclaModificadora(int tecla)
{
    return tecla == Qt::Key_Shift || tecla == Qt::Key_Control || tecla == Qt::Key_Alt;
}

// Delivers the keystrokes the component has synthesised and is still holding in the queue,
// so a test can tell that none was.
void entregaPendentes()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QWidget *novoCampo(const QString &tipo)
{
    if (tipo == QLatin1String("TEdit"))
        return new TEdit;
    if (tipo == QLatin1String("TMaskEdit"))
        return new TMaskEdit;
    if (tipo == QLatin1String("TDirectoryEdit"))
        return new TDirectoryEdit;
    if (tipo == QLatin1String("TEditDerivado"))
        return new TEditDerivado;
    if (tipo == QLatin1String("QLineEdit"))
        return new QLineEdit;
    if (tipo == QLatin1String("QComboBox")) {
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("tres")});
        return combo;
    }
    if (tipo == QLatin1String("TPainelDesenhado"))
        return new TPainelDesenhado;
    qFatal("tipo de campo desconhecido: %s", qPrintable(tipo));
}

// Records the focus-outs of one widget.
class SaidasDeFoco : public QObject
{
public:
    explicit SaidasDeFoco(QWidget *campo) { campo->installEventFilter(this); }

    QList<Qt::FocusReason> motivos;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::FocusOut)
            motivos.append(static_cast<QFocusEvent *>(evento)->reason());
        return false;
    }
};

// An application filter of someone else's: records the keys that reach the focused widget.
class FiltroAnterior : public QObject
{
public:
    FiltroAnterior() { qApp->installEventFilter(this); }
    ~FiltroAnterior() override { qApp->removeEventFilter(this); }

    QList<int> teclas;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress && objeto == QApplication::focusWidget())
            teclas.append(static_cast<QKeyEvent *>(evento)->key());
        return false;
    }
};

// A window with three controls in tab order: "Anterior" (TEdit), "Campo" of the kind under
// test and "Seguinte" (TEdit).
struct Formulario
{
    QWidget janela;

    explicit Formulario(const QString &tipoDoCampo = QStringLiteral("TEdit"))
    {
        auto *disposicao = new QVBoxLayout(&janela);
        const std::pair<QString, QString> campos[] = {
            {QStringLiteral("Anterior"), QStringLiteral("TEdit")},
            {QStringLiteral("Campo"), tipoDoCampo},
            {QStringLiteral("Seguinte"), QStringLiteral("TEdit")},
        };
        for (const auto &[nome, tipo] : campos) {
            QWidget *campo = novoCampo(tipo);
            campo->setObjectName(nome);
            disposicao->addWidget(campo);
        }
    }

    template <class T = QWidget> T *campo(const char *nome = "Campo")
    {
        return janela.findChild<T *>(QLatin1String(nome));
    }

    // Shows and activates the window and puts the focus in the named control.
    [[nodiscard]] bool mostra(const char *nome = "Campo")
    {
        janela.show();
        janela.activateWindow();
        if (!QTest::qWaitForWindowActive(&janela))
            return false;
        campo(nome)->setFocus();
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == campo(nome); });
    }
};

// Answers the folder-browse dialog of every folder field while it lives.
struct NavegadorDeTeste
{
    QString resposta;
    QList<QPair<QString, QString>> pedidos; // title, starting folder
    TDirectoryEdit::Navegador anterior;

    NavegadorDeTeste()
    {
        anterior = TDirectoryEdit::defineNavegador(
            [this](QWidget *, const QString &titulo, const QString &inicio) {
                pedidos.append({titulo, inicio});
                return resposta;
            });
    }
    ~NavegadorDeTeste() { TDirectoryEdit::defineNavegador(anterior); }
};

} // namespace

class TstNavegacao : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void regrasDasTeclas_data();
    void regrasDasTeclas();
    void enterChegaAoTratador_data();
    void enterChegaAoTratador();
    void tratadorEngoleTecla();
    void enterPercorreDialogo();
    void comboComListaFechada();
    void comboComListaAberta();
    void autoSkip_data();
    void autoSkip();
    void autoSkipMoveOFocoComATeclaQueEnche();
    void filtroAnteriorContinuaEDestruicaoDesliga();
    void procuraPasta_data();
    void procuraPasta();
    void limparEsqueceODigitado();

private:
    QTemporaryDir m_pasta;
};

void TstNavegacao::initTestCase()
{
    QVERIFY(m_pasta.isValid());
}

void TstNavegacao::cleanup()
{
    entregaPendentes();
}

void TstNavegacao::regrasDasTeclas_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QStringList>("classes"); // empty: the main window's list
    QTest::addColumn<bool>("ligado");
    QTest::addColumn<bool>("setas");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QList<int>>("vistas"); // the keys as the component's own event sees them

    const QString anterior = QStringLiteral("Anterior");
    const QString campo = QStringLiteral("Campo");
    const QString seguinte = QStringLiteral("Seguinte");
    const Qt::KeyboardModifiers nada = Qt::NoModifier;
    const QStringList principal;

    QTest::newRow("TEdit Enter") << "TEdit" << principal << true << true << int(Qt::Key_Return)
                                 << nada << seguinte << QList<int>{Qt::Key_Tab};
    QTest::newRow("TEdit Enter do teclado numérico")
        << "TEdit" << principal << true << true << int(Qt::Key_Enter)
        << Qt::KeyboardModifiers(Qt::KeypadModifier) << seguinte << QList<int>{Qt::Key_Tab};
    QTest::newRow("TEdit Shift+Enter volta")
        << "TEdit" << principal << true << true << int(Qt::Key_Return)
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << anterior << QList<int>{Qt::Key_Backtab};
    QTest::newRow("TEdit Baixo") << "TEdit" << principal << true << true << int(Qt::Key_Down)
                                 << nada << seguinte << QList<int>{Qt::Key_Tab};
    QTest::newRow("TEdit Cima") << "TEdit" << principal << true << true << int(Qt::Key_Up) << nada
                                << anterior << (QList<int>{Qt::Key_Clear, Qt::Key_Backtab});
    QTest::newRow("TEdit Backspace")
        << "TEdit" << principal << true << true << int(Qt::Key_Backspace) << nada << campo
        << QList<int>{Qt::Key_Backspace};
    QTest::newRow("TMaskEdit Enter")
        << "TMaskEdit" << principal << true << true << int(Qt::Key_Return) << nada << seguinte
        << QList<int>{Qt::Key_Tab};
    QTest::newRow("TMaskEdit Cima")
        << "TMaskEdit" << principal << true << true << int(Qt::Key_Up) << nada << anterior
        << (QList<int>{Qt::Key_Clear, Qt::Key_Backtab});
    QTest::newRow("TDirectoryEdit Enter")
        << "TDirectoryEdit" << principal << true << true << int(Qt::Key_Return) << nada << seguinte
        << QList<int>{Qt::Key_Tab};
    QTest::newRow("TDirectoryEdit Cima")
        << "TDirectoryEdit" << principal << true << true << int(Qt::Key_Up) << nada << anterior
        << (QList<int>{Qt::Key_Clear, Qt::Key_Backtab});

    QTest::newRow("desligado Enter") << "TEdit" << principal << false << true << int(Qt::Key_Return)
                                     << nada << campo << QList<int>{Qt::Key_Return};
    QTest::newRow("desligado Baixo") << "TEdit" << principal << false << true << int(Qt::Key_Down)
                                     << nada << campo << QList<int>{Qt::Key_Down};
    QTest::newRow("desligado Cima") << "TEdit" << principal << false << true << int(Qt::Key_Up)
                                    << nada << campo << QList<int>{Qt::Key_Up};

    QTest::newRow("sem setas Cima") << "TEdit" << principal << true << false << int(Qt::Key_Up)
                                    << nada << campo << QList<int>{Qt::Key_Up};
    QTest::newRow("sem setas Baixo") << "TEdit" << principal << true << false << int(Qt::Key_Down)
                                     << nada << campo << QList<int>{Qt::Key_Down};
    QTest::newRow("sem setas Enter ainda anda")
        << "TEdit" << principal << true << false << int(Qt::Key_Return) << nada << seguinte
        << QList<int>{Qt::Key_Tab};

    QTest::newRow("classe derivada Enter")
        << "TEditDerivado" << principal << true << true << int(Qt::Key_Return) << nada << campo
        << QList<int>{Qt::Key_Return};
    QTest::newRow("classe derivada Baixo")
        << "TEditDerivado" << principal << true << true << int(Qt::Key_Down) << nada << campo
        << QList<int>{Qt::Key_Down};
    QTest::newRow("nome da lista em outra caixa")
        << "TEdit" << QStringList{QStringLiteral("tedit")} << true << true << int(Qt::Key_Down)
        << nada << seguinte << QList<int>{Qt::Key_Tab};

    // A listed control without the key-down event keeps its Enter, but the arrows move.
    const QStringList lineEdit{QStringLiteral("QLineEdit")};
    QTest::newRow("sem evento de tecla Enter")
        << "QLineEdit" << lineEdit << true << true << int(Qt::Key_Return) << nada << campo
        << QList<int>{Qt::Key_Return};
    QTest::newRow("sem evento de tecla Baixo")
        << "QLineEdit" << lineEdit << true << true << int(Qt::Key_Down) << nada << seguinte
        << QList<int>{Qt::Key_Tab};

    const QStringList painel{QStringLiteral("TPainelDesenhado")};
    QTest::newRow("desenho próprio Enter")
        << "TPainelDesenhado" << painel << true << true << int(Qt::Key_Return) << nada << campo
        << QList<int>{Qt::Key_Return};
    QTest::newRow("desenho próprio Cima")
        << "TPainelDesenhado" << painel << true << true << int(Qt::Key_Up) << nada << campo
        << QList<int>{Qt::Key_Up};
}

void TstNavegacao::regrasDasTeclas()
{
    QFETCH(QString, tipo);
    QFETCH(QStringList, classes);
    QFETCH(bool, ligado);
    QFETCH(bool, setas);
    QFETCH(int, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(QString, destino);
    QFETCH(QList<int>, vistas);

    Formulario f(tipo);
    auto *enter = new TMREnter(&f.janela);
    enter->setClassList(classes.isEmpty() ? TMREnter::classListPrincipal() : classes);
    enter->setEnterEnabled(ligado);
    enter->setKeyBoardArrows(setas);
    QList<int> vistasPeloEvento;
    enter->OnMessage = [&](QWidget *, const QKeyEvent &evento) {
        if (!teclaModificadora(evento.key()))
            vistasPeloEvento.append(evento.key());
    };
    QVERIFY(f.mostra());
    SaidasDeFoco saidas(f.campo());

    QTest::keyClick(f.campo(), Qt::Key(tecla), modificadores);

    QTRY_COMPARE(focado(), destino);
    entregaPendentes();
    QCOMPARE(focado(), destino);
    QCOMPARE(vistasPeloEvento, vistas);
    // The control that is left loses the focus the ordinary way, so its exit handling runs.
    QList<Qt::FocusReason> motivos;
    if (destino == QLatin1String("Anterior"))
        motivos = {Qt::BacktabFocusReason};
    else if (destino == QLatin1String("Seguinte"))
        motivos = {Qt::TabFocusReason};
    QCOMPARE(saidas.motivos, motivos);
}

void TstNavegacao::enterChegaAoTratador_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("TEdit") << "TEdit";
    QTest::newRow("TMaskEdit") << "TMaskEdit";
    QTest::newRow("TDirectoryEdit") << "TDirectoryEdit";
}

// The code and password fields handle Enter themselves; the arrows still move from them.
void TstNavegacao::enterChegaAoTratador()
{
    QFETCH(QString, tipo);

    Formulario f(tipo);
    auto *enter = new TMREnter(&f.janela);
    enter->setClassList(TMREnter::classListPrincipal());
    QList<int> vistas;
    enter->OnMessage = [&](QWidget *, const QKeyEvent &evento) { vistas.append(evento.key()); };
    QList<int> doTratador;
    auto *evento = dynamic_cast<EventoTecla *>(f.campo());
    QVERIFY(evento);
    evento->aoPressionarTecla = [&](QKeyEvent *tecla, bool &) { doTratador.append(tecla->key()); };
    QVERIFY(evento->temAoPressionarTecla());
    QVERIFY(f.mostra());

    QTest::keyClick(f.campo(), Qt::Key_Return);
    entregaPendentes();
    QCOMPARE(doTratador, QList<int>{Qt::Key_Return});
    QCOMPARE(vistas, QList<int>{Qt::Key_Return});
    QCOMPARE(focado(), QStringLiteral("Campo"));

    QTest::keyClick(f.campo(), Qt::Key_Down);
    QTRY_COMPARE(focado(), QStringLiteral("Seguinte"));
    QCOMPARE(doTratador, QList<int>{Qt::Key_Return});
}

void TstNavegacao::tratadorEngoleTecla()
{
    Formulario f;
    auto *campo = f.campo<TEdit>();
    campo->aoPressionarTecla = [](QKeyEvent *tecla, bool &tratada) {
        tratada = tecla->key() == Qt::Key_A;
    };
    QVERIFY(f.mostra());

    QTest::keyClicks(campo, QStringLiteral("bab"));

    QCOMPARE(campo->text(), QStringLiteral("bb"));
}

// The location dialog: Enter goes from folder field to folder field and on to the buttons
// without pressing the default button on the way.
void TstNavegacao::enterPercorreDialogo()
{
    QDialog dialogo;
    auto *disposicao = new QVBoxLayout(&dialogo);
    auto *nomeAlias = new TEdit;
    nomeAlias->setObjectName(QStringLiteral("NomeAlias"));
    nomeAlias->setEnabled(false);
    auto *diretorioDd = new TDirectoryEdit;
    diretorioDd->setObjectName(QStringLiteral("DiretorioDd"));
    auto *diretorioUser = new TDirectoryEdit;
    diretorioUser->setObjectName(QStringLiteral("DiretorioUser"));
    auto *aceitar = new QPushButton(QStringLiteral("&Prosseguir"));
    aceitar->setObjectName(QStringLiteral("BAceitar"));
    aceitar->setDefault(true);
    connect(aceitar, &QPushButton::clicked, &dialogo, &QDialog::accept);
    for (QWidget *controle :
         {static_cast<QWidget *>(nomeAlias), static_cast<QWidget *>(diretorioDd),
          static_cast<QWidget *>(diretorioUser), static_cast<QWidget *>(aceitar)})
        disposicao->addWidget(controle);
    TMREnter enter;
    enter.setClassList(TMREnter::classListPrincipal());
    SaidasDeFoco saidasDd(diretorioDd);
    QSignalSpy terminou(&dialogo, &QDialog::finished);

    dialogo.show();
    dialogo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    diretorioDd->setFocus();
    QTRY_COMPARE(focado(), QStringLiteral("DiretorioDd"));

    QTest::keyClicks(diretorioDd, QStringLiteral("/DADOS"));
    QTest::keyClick(diretorioDd, Qt::Key_Return);
    QTRY_COMPARE(focado(), QStringLiteral("DiretorioUser"));
    QCOMPARE(saidasDd.motivos, QList<Qt::FocusReason>{Qt::TabFocusReason});
    QCOMPARE(diretorioDd->text(), QStringLiteral("/DADOS"));

    QTest::keyClick(diretorioUser, Qt::Key_Return);
    QTRY_COMPARE(focado(), QStringLiteral("BAceitar"));
    QCOMPARE(terminou.count(), 0);

    // A button is not a listed control: Enter presses it.
    QTest::keyClick(aceitar, Qt::Key_Return);
    QTRY_COMPARE(terminou.count(), 1);
    QCOMPARE(dialogo.result(), int(QDialog::Accepted));
}

void TstNavegacao::comboComListaFechada()
{
    Formulario f(QStringLiteral("QComboBox"));
    auto *enter = new TMREnter(&f.janela);
    enter->setClassList({QStringLiteral("TEdit"), QStringLiteral("QComboBox")});
    auto *combo = f.campo<QComboBox>();
    QVERIFY(f.mostra());

    // Up and Down keep their meaning in a combo box.
    QTest::keyClick(combo, Qt::Key_Down);
    entregaPendentes();
    QCOMPARE(combo->currentIndex(), 1);
    QTest::keyClick(combo, Qt::Key_Up);
    entregaPendentes();
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(focado(), QStringLiteral("Campo"));

    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_COMPARE(focado(), QStringLiteral("Seguinte"));
    QCOMPARE(combo->currentIndex(), 0);
}

void TstNavegacao::comboComListaAberta()
{
    Formulario f(QStringLiteral("QComboBox"));
    auto *enter = new TMREnter(&f.janela);
    enter->setClassList({QStringLiteral("TEdit"), QStringLiteral("QComboBox")});
    auto *combo = f.campo<QComboBox>();
    QVERIFY(f.mostra());

    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // Enter chose the item and closed the list; the focus stays with the combo box. (The
    // offscreen platform does not activate the window again when the list closes, so ask the
    // window which of its controls holds the focus.)
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentIndex(), 1);
    entregaPendentes();
    QCOMPARE(f.janela.focusWidget(), combo);
}

void TstNavegacao::autoSkip_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("inicioSelecao");
    QTest::addColumn<int>("fimSelecao"); // the caret; equal to the start: nothing selected
    QTest::addColumn<int>("maximo");
    QTest::addColumn<bool>("autoSkip");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<int>("enters"); // Enter keystrokes synthesised

    const Qt::KeyboardModifiers nada = Qt::NoModifier;
    const QString quatro = QStringLiteral("1234");
    auto linha = [&](const char *nome, int tecla, int enters,
                     Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
        QTest::newRow(nome) << quatro << 4 << 4 << 5 << true << tecla << modificadores << enters;
    };

    linha("dígito na última casa", Qt::Key_5, 1);
    QTest::newRow("dígito uma casa antes")
        << QStringLiteral("123") << 3 << 3 << 5 << true << int(Qt::Key_4) << nada << 0;
    QTest::newRow("início da seleção na última casa")
        << QStringLiteral("12345") << 4 << 5 << 5 << true << int(Qt::Key_9) << nada << 1;
    QTest::newRow("AutoSkip desligado")
        << quatro << 4 << 4 << 5 << false << int(Qt::Key_5) << nada << 0;
    // QLineEdit's default maximum length means no maximum at all.
    QTest::newRow("comprimento padrão não é máximo")
        << QString(32766, QLatin1Char('1')) << 32766 << 32766 << 32767 << true << int(Qt::Key_1)
        << nada << 0;

    linha("Backspace", Qt::Key_Backspace, 0);
    linha("Enter", Qt::Key_Return, 0);
    linha("Enter do teclado numérico", Qt::Key_Enter, 0, Qt::KeypadModifier);
    linha("Cima", Qt::Key_Up, 0);
    linha("Baixo", Qt::Key_Down, 0);
    linha("ponto", Qt::Key_Period, 0);
    linha("decimal do teclado numérico", Qt::Key_Comma, 0, Qt::KeypadModifier);
    linha("Esquerda", Qt::Key_Left, 1);
    linha("Direita", Qt::Key_Right, 1);
    linha("Delete", Qt::Key_Delete, 1);
    linha("Shift", Qt::Key_Shift, 1);
}

// The field's own key-down handler sees the Enter keystrokes, so each synthesised one shows
// up there; the arrows are off so that Up and Down stay in the field.
void TstNavegacao::autoSkip()
{
    QFETCH(QString, texto);
    QFETCH(int, inicioSelecao);
    QFETCH(int, fimSelecao);
    QFETCH(int, maximo);
    QFETCH(bool, autoSkip);
    QFETCH(int, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(int, enters);

    Formulario f;
    auto *enter = new TMREnter(&f.janela);
    enter->setClassList(TMREnter::classListPrincipal());
    enter->setKeyBoardArrows(false);
    enter->setAutoSkip(autoSkip);
    auto *campo = f.campo<TEdit>();
    campo->setMaxLength(maximo);
    campo->setText(texto);
    campo->setSelection(inicioSelecao, fimSelecao - inicioSelecao);
    int entersVistos = 0;
    campo->aoPressionarTecla = [&](QKeyEvent *evento, bool &) {
        if (evento->key() == Qt::Key_Return)
            ++entersVistos;
    };
    QVERIFY(f.mostra());
    campo->setSelection(inicioSelecao, fimSelecao - inicioSelecao);

    QTest::keyClick(campo, Qt::Key(tecla), modificadores);
    entregaPendentes();

    QCOMPARE(entersVistos - (tecla == Qt::Key_Return ? 1 : 0), enters);
    QCOMPARE(focado(), QStringLiteral("Campo"));
}

void TstNavegacao::autoSkipMoveOFocoComATeclaQueEnche()
{
    Formulario f;
    auto *enter = new TMREnter(&f.janela);
    enter->setClassList(TMREnter::classListPrincipal());
    auto *campo = f.campo<TEdit>();
    campo->setMaxLength(5);
    SaidasDeFoco saidas(campo);
    QVERIFY(f.mostra());

    QTest::keyClicks(campo, QStringLiteral("1234"));
    entregaPendentes();
    QCOMPARE(focado(), QStringLiteral("Campo"));

    QTest::keyClick(campo, Qt::Key_5);
    QTRY_COMPARE(focado(), QStringLiteral("Seguinte"));
    QCOMPARE(campo->text(), QStringLiteral("12345"));
    QCOMPARE(f.campo<TEdit>("Seguinte")->text(), QString());
    QCOMPARE(saidas.motivos, QList<Qt::FocusReason>{Qt::TabFocusReason});
}

void TstNavegacao::filtroAnteriorContinuaEDestruicaoDesliga()
{
    FiltroAnterior anterior;
    Formulario f;
    auto enter = std::make_unique<TMREnter>();
    enter->setClassList(TMREnter::classListPrincipal());
    QVERIFY(f.mostra());

    // While the component is active the earlier filter still sees every key, changed ones
    // as they were changed.
    QTest::keyClick(f.campo(), Qt::Key_X);
    QTest::keyClick(f.campo(), Qt::Key_Down);
    QTRY_COMPARE(focado(), QStringLiteral("Seguinte"));
    QCOMPARE(anterior.teclas, (QList<int>{Qt::Key_X, Qt::Key_Tab}));

    enter.reset();
    anterior.teclas.clear();
    f.campo()->setFocus();
    QTRY_COMPARE(focado(), QStringLiteral("Campo"));

    QTest::keyClick(f.campo(), Qt::Key_Down);
    QTest::keyClick(f.campo(), Qt::Key_Up);
    entregaPendentes();
    QCOMPARE(focado(), QStringLiteral("Campo"));
    QCOMPARE(anterior.teclas, (QList<int>{Qt::Key_Down, Qt::Key_Up}));
}

void TstNavegacao::procuraPasta_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("pelaTecla"); // F8 in the field; otherwise the button
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("textoFinal");

    const QString existente = m_pasta.path();
    const QString escolhida = QStringLiteral("/escolhida");
    const QString raiz = QStringLiteral("/");
    const QString arquivo = m_pasta.filePath(QStringLiteral("arquivo.txt"));

    QTest::newRow("F8 em pasta existente")
        << existente << true << escolhida << existente << escolhida;
    QTest::newRow("botão em pasta existente")
        << existente << false << escolhida << existente << escolhida;
    QTest::newRow("pasta inexistente começa na raiz")
        << QStringLiteral("/nao/existe/esta") << true << escolhida << raiz << escolhida;
    QTest::newRow("campo vazio começa na raiz")
        << QString() << true << escolhida << raiz << escolhida;
    QTest::newRow("arquivo começa na raiz") << arquivo << false << escolhida << raiz << escolhida;
    QTest::newRow("cancelar mantém o texto")
        << existente << true << QString() << existente << existente;
}

void TstNavegacao::procuraPasta()
{
    QFETCH(QString, texto);
    QFETCH(bool, pelaTecla);
    QFETCH(QString, resposta);
    QFETCH(QString, inicio);
    QFETCH(QString, textoFinal);

    QFile arquivo(m_pasta.filePath(QStringLiteral("arquivo.txt")));
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();

    NavegadorDeTeste navegador;
    navegador.resposta = resposta;
    Formulario f(QStringLiteral("TDirectoryEdit"));
    auto *campo = f.campo<TDirectoryEdit>();
    campo->defineTituloDialogo(QStringLiteral("Diretório dos Dados"));
    campo->setText(texto);
    QVERIFY(f.mostra());

    if (pelaTecla) {
        QTest::keyClick(campo, Qt::Key_F8);
    } else {
        QCOMPARE(campo->botao()->width(), TDirectoryEdit::larguraBotao);
        QVERIFY(campo->botao()->geometry().right() < campo->width());
        QVERIFY(campo->botao()->x() > campo->width() / 2);
        QTest::mouseClick(campo->botao(), Qt::LeftButton);
    }

    using Pedido = QPair<QString, QString>;
    QCOMPARE(navegador.pedidos, (QList<Pedido>{{QStringLiteral("Diretório dos Dados"), inicio}}));
    QCOMPARE(campo->text(), textoFinal);
    QCOMPARE(focado(), QStringLiteral("Campo"));
}

// The terminal types into its two fields and empties them at every punch, all day: emptying
// must leave nothing behind to undo, or the fields grow without end and keep every code and
// password typed.
void TstNavegacao::limparEsqueceODigitado()
{
    auto confere = [](QLineEdit &campo, auto limpa) {
        QTest::keyClicks(&campo, QStringLiteral("4321"));
        QCOMPARE(campo.text(), QStringLiteral("4321"));
        limpa();
        QCOMPARE(campo.text(), QString());
        QVERIFY(!campo.isUndoAvailable());
        campo.undo();
        QCOMPARE(campo.text(), QString());
    };
    TEdit codigo;
    confere(codigo, [&] { codigo.clear(); });
    TMaskEdit senha;
    confere(senha, [&] { senha.clear(); });
}

QTEST_MAIN(TstNavegacao)
#include "tst_navegacao.moc"
