#pragma once

#include "ui/TadLabelledControl.h"

#include <QComboBox>

// An editable drop-down list with its own caption label that colours itself by state, as
// the labelled edit does, with these differences:
// - the mouse coming over it does not colour it while its list is dropped down;
// - dropping the list down gives the WhenExitFocus colours, and closing it runs the enter
//   handling again (the `entered` signal, then WhenEnterFocus);
// - enabling or disabling it changes no colours (only the label follows).
// Typed text is never added to the list.
class TadLabelComboBox : public QComboBox, public TadLabelledControl
{
    Q_OBJECT

public:
    explicit TadLabelComboBox(QWidget *parent = nullptr);
    ~TadLabelComboBox() override;

    // Typed and assigned text is turned to upper case.
    bool UpperCase() const { return m_maiusculas; }
    void setUpperCase(bool ligado);

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    // The control's enter and exit events: the focus arrived from, or went to, another
    // control of the window.
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;
    void enterEvent(QEnterEvent *evento) override;
    void leaveEvent(QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    bool m_maiusculas = false;
    bool m_listaAberta = false;
};
