#include "ui/TMREnter.h"

#include "ui/EventoTecla.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <utility>

namespace {

// QLineEdit's default maximum length: a field left at it has no maximum of its own.
constexpr int semMaximo = 32767;

// A keystroke to be delivered on a later turn of the event loop.
class TeclaSintetizada : public QEvent
{
public:
    static QEvent::Type tipo()
    {
        static const auto registrado = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registrado;
    }

    TeclaSintetizada(int tecla, Qt::KeyboardModifiers modificadores)
        : QEvent(tipo()), tecla(tecla), modificadores(modificadores)
    {}

    const int tecla;
    const Qt::KeyboardModifiers modificadores;
};

QString textoDe(int tecla)
{
    switch (tecla) {
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    default:
        return {};
    }
}

// A control that paints itself rather than being one of the toolkit's standard edit, combo,
// button, list, slider or tab controls.
bool desenhoProprio(const QWidget *controle)
{
    return !(qobject_cast<const QLineEdit *>(controle) ||
             qobject_cast<const QAbstractSpinBox *>(controle) ||
             qobject_cast<const QComboBox *>(controle) ||
             qobject_cast<const QAbstractButton *>(controle) ||
             qobject_cast<const QAbstractScrollArea *>(controle) ||
             qobject_cast<const QAbstractSlider *>(controle) ||
             qobject_cast<const QTabBar *>(controle) || qobject_cast<const QTabWidget *>(controle));
}

bool listaAberta(const QComboBox *combo)
{
    return combo->view() && combo->view()->isVisible();
}

// The keypad's decimal key and the full stop: kept out of the auto-skip rule.
bool teclaDecimal(const QKeyEvent &tecla)
{
    return tecla.key() == Qt::Key_Period ||
           (tecla.key() == Qt::Key_Comma && tecla.modifiers().testFlag(Qt::KeypadModifier));
}

// The edit part of a control, where it has one.
const QLineEdit *edicaoDe(const QWidget *controle)
{
    if (const auto *campo = qobject_cast<const QLineEdit *>(controle))
        return campo;
    if (const auto *combo = qobject_cast<const QComboBox *>(controle); combo && combo->isEditable())
        return combo->lineEdit();
    return nullptr;
}

} // namespace

// What the filter does with one key press: the key it goes on as (0: unchanged) and the
// keystroke to synthesise after it (0: none).
struct TMREnter::Decisao
{
    int tecla = 0;
    Qt::KeyboardModifiers modificadores;
    int sintetizada = 0;
    Qt::KeyboardModifiers modificadoresSintetizada;
};

TMREnter::TMREnter(QObject *dono)
    : QObject(dono), m_hintColor(QApplication::palette().color(QPalette::ToolTipBase)),
      m_classList(classListPadrao())
{
    if (auto *aplicacao = QCoreApplication::instance())
        aplicacao->installEventFilter(this);
}

TMREnter::~TMREnter()
{
    // Only this filter goes; those installed before it stay as they are.
    if (auto *aplicacao = QCoreApplication::instance())
        aplicacao->removeEventFilter(this);
}

QStringList TMREnter::classListPadrao()
{
    return {QStringLiteral("TEdit"), QStringLiteral("TMaskEdit"), QStringLiteral("TDirectoryEdit")};
}

QStringList TMREnter::classListPrincipal()
{
    return {
        QStringLiteral("TMaskEdit"),         QStringLiteral("TEdit"),
        QStringLiteral("TComboBox"),         QStringLiteral("TDBEdit"),
        QStringLiteral("TDBComboBox"),       QStringLiteral("TDBCheckBox"),
        QStringLiteral("TTabbedNoteBook"),   QStringLiteral("TDBDateEdit"),
        QStringLiteral("TRxDBLookupList"),   QStringLiteral("TRxDBLookupCombo"),
        QStringLiteral("TRxDBCalcEdit"),     QStringLiteral("TRxDBComboBox"),
        QStringLiteral("TRxDBComboEdit"),    QStringLiteral("TRxComboEdit"),
        QStringLiteral("TRxCalcEdit"),       QStringLiteral("TCurrencyEdit"),
        QStringLiteral("TRxLookupEdit"),     QStringLiteral("TDBRadioGroup"),
        QStringLiteral("TComboEdit"),        QStringLiteral("TDBComboEdit"),
        QStringLiteral("TDateEdit"),         QStringLiteral("TCheckBox"),
        QStringLiteral("TFileNameEdit"),     QStringLiteral("TDirectoryEdit"),
        QStringLiteral("TSpinEdit"),         QStringLiteral("TFlatEdit"),
        QStringLiteral("TFlatComboBox"),     QStringLiteral("TFlatRadioButton"),
        QStringLiteral("TFlatCheckBox"),     QStringLiteral("TFlatTabControl"),
        QStringLiteral("TTabControl"),       QStringLiteral("TRadioGroup"),
        QStringLiteral("TPageControl"),      QStringLiteral("TDBLookupListBox"),
        QStringLiteral("TDBLookupComboBox"), QStringLiteral("TDBLookupList"),
        QStringLiteral("TDBLookupCombo"),    QStringLiteral("TDBCheckBox"),
        QStringLiteral("TColorComboBox"),    QStringLiteral("TFontComboBox"),
    };
}

TMREnter::Decisao TMREnter::decide(QWidget *foco, const QKeyEvent &tecla) const
{
    // Only the focused widget's own class counts, not the classes it derives from.
    if (!m_classList.contains(QLatin1String(foco->metaObject()->className()), Qt::CaseInsensitive))
        return {};

    const auto *combo = qobject_cast<const QComboBox *>(foco);
    const bool desenhado = desenhoProprio(foco);
    Qt::KeyboardModifiers modificadores = tecla.modifiers();
    modificadores.setFlag(Qt::KeypadModifier, false);
    // Tab with Shift held moves back; Qt names that key Backtab.
    const Decisao tab{modificadores.testFlag(Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab,
                      modificadores,
                      0,
                      {}};

    switch (tecla.key()) {
    case Qt::Key_Backspace:
        return {};
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (desenhado)
            return {};
        if (combo)
            return listaAberta(combo) ? Decisao{} : tab;
        // A control whose own key-down handler is assigned deals with Enter itself.
        const auto *evento = dynamic_cast<const EventoTecla *>(foco);
        return evento && !evento->temAoPressionarTecla() ? tab : Decisao{};
    }
    case Qt::Key_Up:
        if (m_keyBoardArrows && !combo && !desenhado)
            // The control gets the Clear key, which it ignores; the focus moves back when the
            // synthesised Shift+Tab arrives.
            return {Qt::Key_Clear, tecla.modifiers(), Qt::Key_Backtab, Qt::ShiftModifier};
        return {};
    case Qt::Key_Down:
        if (m_keyBoardArrows && !combo && !desenhado)
            return tab;
        return {};
    default:
        break;
    }

    // The decimal keys would become the comma in decimal-number fields; the program has none,
    // so with PontoVirg on or off they pass unchanged and never auto-skip.
    if (teclaDecimal(tecla))
        return {};

    // The test is made before the key's character goes in, so the key that fills the last
    // place is the one that moves the field on.
    if (m_autoSkip) {
        if (const QLineEdit *campo = edicaoDe(foco)) {
            const int maximo = campo->maxLength();
            const int posicao =
                campo->hasSelectedText() ? campo->selectionStart() : campo->cursorPosition();
            if (maximo > 0 && maximo != semMaximo && posicao + 1 == maximo)
                return {0, {}, Qt::Key_Return, Qt::NoModifier};
        }
    }
    return {};
}

bool TMREnter::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress || evento == m_repassada)
        return false;
    // A key press goes to the focused widget and, while ignored, on to its parents; only the
    // first delivery is a new key press. Without a focused widget it goes to the window.
    QWidget *foco = QApplication::focusWidget();
    if (foco ? objeto != foco
             : !(objeto->isWidgetType() && static_cast<QWidget *>(objeto)->isWindow()))
        return false;

    auto *destino = static_cast<QWidget *>(objeto);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    const Decisao decisao = m_enterEnabled && foco ? decide(foco, *tecla) : Decisao{};

    if (decisao.sintetizada != 0)
        sintetiza(decisao.sintetizada, decisao.modificadoresSintetizada);

    if (decisao.tecla == 0) {
        if (OnMessage)
            OnMessage(destino, *tecla);
        return false;
    }

    QKeyEvent trocada(QEvent::KeyPress, decisao.tecla, decisao.modificadores,
                      textoDe(decisao.tecla), tecla->isAutoRepeat(), tecla->count());
    if (OnMessage)
        OnMessage(destino, trocada);
    tecla->accept();
    // Focus moves and exit handlers run inside this call, and they may open dialogs that
    // send further keys through here, or even delete this component.
    const QPointer<TMREnter> vivo(this);
    const QEvent *anterior = std::exchange(m_repassada, &trocada);
    QCoreApplication::sendEvent(destino, &trocada);
    if (vivo)
        m_repassada = anterior;
    return true;
}

void TMREnter::sintetiza(int tecla, Qt::KeyboardModifiers modificadores)
{
    QCoreApplication::postEvent(this, new TeclaSintetizada(tecla, modificadores));
}

void TMREnter::customEvent(QEvent *evento)
{
    if (evento->type() != TeclaSintetizada::tipo())
        return;
    const auto *sintetizada = static_cast<const TeclaSintetizada *>(evento);
    // Like a key typed at the keyboard, it goes to whatever has the focus when it arrives.
    if (QWidget *foco = QApplication::focusWidget()) {
        QKeyEvent tecla(QEvent::KeyPress, sintetizada->tecla, sintetizada->modificadores,
                        textoDe(sintetizada->tecla));
        QCoreApplication::sendEvent(foco, &tecla);
    }
}
