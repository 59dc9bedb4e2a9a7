#pragma once

#include "ui/TadLabelledControl.h"

#include <QLineEdit>

// A one-line text edit with its own caption label that colours itself by state:
// - gaining the focus (after the `entered` signal) or the mouse coming over it: the
//   WhenEnterFocus colours;
// - losing the focus (after the `exited` signal), unless it still has it, or the mouse
//   leaving it while it does not have the focus: WhenExitFocus;
// - disabled: WhenDisabled; enabled again: the focus colours it then deserves;
// all only while Colors().Active. With EnterAsTab, Enter and Ctrl+B move the focus to the
// next or previous control and are swallowed.
//
// TadLabelEdit is the control that windows place; this is its base for edits of their own.
class TadCustomLabelEdit : public QLineEdit, public TadLabelledControl
{
    Q_OBJECT

public:
    explicit TadCustomLabelEdit(QWidget *parent = nullptr);
    ~TadCustomLabelEdit() override;

    // The character shown in place of each typed character; a null character shows the
    // text itself. text() always gives the real text.
    QChar PasswordChar() const { return m_caractereSenha; }
    void setPasswordChar(QChar caractere);

    // Typed and assigned text is turned to upper case.
    bool UpperCase() const { return m_maiusculas; }
    void setUpperCase(bool ligado);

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
    void changeEvent(QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    QChar m_caractereSenha;
    QStyle *m_estiloSenha = nullptr; // owned as a child; replaces the style while masking
    bool m_maiusculas = false;
};
