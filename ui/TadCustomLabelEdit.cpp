#include "ui/TadCustomLabelEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QValidator>

namespace {

// QLineEdit takes the character that masks a password from its style; this style gives the
// control's own character, and shows no typed character even for a moment.
class EstiloSenha : public QProxyStyle
{
public:
    explicit EstiloSenha(QChar caractere) : m_caractere(caractere) {}

    int styleHint(StyleHint dica, const QStyleOption *opcao, const QWidget *widget,
                  QStyleHintReturn *retorno) const override
    {
        if (dica == SH_LineEdit_PasswordCharacter)
            return m_caractere.unicode();
        if (dica == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }

private:
    QChar m_caractere;
};

} // namespace

TadCustomLabelEdit::TadCustomLabelEdit(QWidget *parent)
    : QLineEdit(parent), TadLabelledControl(static_cast<QWidget &>(*this))
{}

TadCustomLabelEdit::~TadCustomLabelEdit() = default;

void TadCustomLabelEdit::setPasswordChar(QChar caractere)
{
    if (caractere == m_caractereSenha)
        return;
    m_caractereSenha = caractere;
    QStyle *anterior = m_estiloSenha;
    if (caractere.isNull()) {
        m_estiloSenha = nullptr;
        setStyle(nullptr);
        setEchoMode(Normal);
    } else {
        m_estiloSenha = new EstiloSenha(caractere);
        m_estiloSenha->setParent(this);
        setStyle(m_estiloSenha);
        setEchoMode(Password);
    }
    delete anterior;
}

void TadCustomLabelEdit::setUpperCase(bool ligado)
{
    if (ligado == m_maiusculas)
        return;
    m_maiusculas = ligado;
    const QValidator *anterior = validator();
    setValidator(ligado ? novoValidadorMaiusculas(this) : nullptr);
    delete anterior;
    if (ligado)
        setText(text());
}

void TadCustomLabelEdit::focusInEvent(QFocusEvent *evento)
{
    QLineEdit::focusInEvent(evento);
    if (entraFoco(*evento)) {
        Q_EMIT entered();
        aplicaCores(Colors().WhenEnterFocus);
    }
}

void TadCustomLabelEdit::focusOutEvent(QFocusEvent *evento)
{
    QLineEdit::focusOutEvent(evento);
    if (saiFoco(*evento)) {
        Q_EMIT exited();
        if (!hasFocus())
            aplicaCores(Colors().WhenExitFocus);
    }
}

void TadCustomLabelEdit::enterEvent(QEnterEvent *evento)
{
    QLineEdit::enterEvent(evento);
    aplicaCores(Colors().WhenEnterFocus);
}

void TadCustomLabelEdit::leaveEvent(QEvent *evento)
{
    QLineEdit::leaveEvent(evento);
    if (!focado())
        aplicaCores(Colors().WhenExitFocus);
}

void TadCustomLabelEdit::changeEvent(QEvent *evento)
{
    QLineEdit::changeEvent(evento);
    if (evento->type() != QEvent::EnabledChange)
        return;
    if (!isEnabled())
        aplicaCores(Colors().WhenDisabled);
    else
        aplicaCores(focado() ? Colors().WhenEnterFocus : Colors().WhenExitFocus);
}

void TadCustomLabelEdit::keyPressEvent(QKeyEvent *evento)
{
    if (const int passo = passoDeNavegacao(*evento)) {
        evento->accept();
        focusNextPrevChild(passo > 0);
        return;
    }
    QLineEdit::keyPressEvent(evento);
}
