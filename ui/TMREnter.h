#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QWidget;

// Keyboard-driven data entry for the whole program. While it exists, in the kinds of input
// control named in ClassList, Enter and the Down arrow move the focus to the next control,
// Up moves it back, and a field whose next key fills its maximum length moves on by itself.
//
// It works as an event filter on the application, so one instance, owned by the main window,
// acts on every window, the modal dialogs included. Every key press is seen once, on its way
// to the focused widget (its later trips to parent widgets are not new key presses).
// "Changing a key" means the original event is swallowed and an event with the new key is
// sent to the same widget in its place; application filters installed earlier see that event.
// A synthesised keystroke is a key press delivered, on a later turn of the event loop, to
// whichever widget has the focus by then; it passes through this filter like a typed key.
class TMREnter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool EnterEnabled READ EnterEnabled WRITE setEnterEnabled)
    Q_PROPERTY(bool AutoSkip READ AutoSkip WRITE setAutoSkip)
    Q_PROPERTY(bool KeyBoardArrows READ KeyBoardArrows WRITE setKeyBoardArrows)
    Q_PROPERTY(bool PontoVirg READ PontoVirg WRITE setPontoVirg)
    Q_PROPERTY(QStringList ClassList READ ClassList WRITE setClassList)
    Q_PROPERTY(QColor HintColor READ HintColor WRITE setHintColor)
    Q_PROPERTY(bool HintEnabled READ HintEnabled WRITE setHintEnabled)

public:
    // Called for every key press after the filter has decided, with the widget it goes to and
    // the key as it goes on (changed or not), before the widget handles it.
    using Mensagem = std::function<void(QWidget *destino, const QKeyEvent &evento)>;

    explicit TMREnter(QObject *dono = nullptr);
    ~TMREnter() override;

    // Master switch: when false no key is changed and no keystroke is synthesised.
    bool EnterEnabled() const { return m_enterEnabled; }
    void setEnterEnabled(bool ligado) { m_enterEnabled = ligado; }

    // A field whose next key fills its maximum length moves the focus on.
    bool AutoSkip() const { return m_autoSkip; }
    void setAutoSkip(bool ligado) { m_autoSkip = ligado; }

    // Up and Down move the focus.
    bool KeyBoardArrows() const { return m_keyBoardArrows; }
    void setKeyBoardArrows(bool ligado) { m_keyBoardArrows = ligado; }

    // Decimal keys become the comma in decimal-number fields. The program has no such
    // fields, so the decimal keys always pass unchanged; the setting is kept.
    bool PontoVirg() const { return m_pontoVirg; }
    void setPontoVirg(bool ligado) { m_pontoVirg = ligado; }

    // Class names (QMetaObject::className) of the controls acted on, in any letter case.
    QStringList ClassList() const { return m_classList; }
    void setClassList(const QStringList &classes) { m_classList = classes; }

    // Stored only.
    QColor HintColor() const { return m_hintColor; }
    void setHintColor(const QColor &cor) { m_hintColor = cor; }
    bool HintEnabled() const { return m_hintEnabled; }
    void setHintEnabled(bool ligado) { m_hintEnabled = ligado; }

    Mensagem OnMessage;

    // The list a new component starts with: the program's own input controls.
    static QStringList classListPadrao();
    // The list of the main window: forty names, "TDBCheckBox" twice.
    static QStringList classListPrincipal();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void customEvent(QEvent *evento) override;

private:
    struct Decisao;

    Decisao decide(QWidget *foco, const QKeyEvent &tecla) const;
    void sintetiza(int tecla, Qt::KeyboardModifiers modificadores);

    bool m_enterEnabled = true;
    bool m_autoSkip = true;
    bool m_keyBoardArrows = true;
    bool m_pontoVirg = true;
    bool m_hintEnabled = true;
    QColor m_hintColor;
    QStringList m_classList;
    // The event sent in place of a changed key, already filtered and reported.
    const QEvent *m_repassada = nullptr;
};
