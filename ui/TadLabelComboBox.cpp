#include "ui/TadLabelComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

TadLabelComboBox::TadLabelComboBox(QWidget *parent)
    : QComboBox(parent), TadLabelledControl(static_cast<QWidget &>(*this))
{
    setEditable(true);
    setInsertPolicy(NoInsert);
}

TadLabelComboBox::~TadLabelComboBox() = default;

void TadLabelComboBox::setUpperCase(bool ligado)
{
    if (ligado == m_maiusculas)
        return;
    m_maiusculas = ligado;
    const QValidator *anterior = validator();
    setValidator(ligado ? novoValidadorMaiusculas(this) : nullptr);
    delete anterior;
    if (ligado && lineEdit())
        lineEdit()->setText(lineEdit()->text());
}

void TadLabelComboBox::showPopup()
{
    QComboBox::showPopup();
    // Qt drops no list down when it is empty.
    if (!view()->isVisible())
        return;
    m_listaAberta = true;
    aplicaCores(Colors().WhenExitFocus);
}

void TadLabelComboBox::hidePopup()
{
    // Qt also calls this when no list is down (on disabling, for one); only a list that
    // closes runs the enter handling.
    const bool estavaAberta = m_listaAberta;
    m_listaAberta = false;
    QComboBox::hidePopup();
    if (estavaAberta) {
        Q_EMIT entered();
        aplicaCores(Colors().WhenEnterFocus);
    }
}

void TadLabelComboBox::focusInEvent(QFocusEvent *evento)
{
    QComboBox::focusInEvent(evento);
    if (entraFoco(*evento)) {
        Q_EMIT entered();
        aplicaCores(Colors().WhenEnterFocus);
    }
}

void TadLabelComboBox::focusOutEvent(QFocusEvent *evento)
{
    QComboBox::focusOutEvent(evento);
    // Qt hands the keyboard to the dropped-down list, a window of the combo box's own; the
    // control keeps its place as the window's focused control meanwhile, so that is no exit.
    for (const QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == this)
            return;
    }
    if (saiFoco(*evento)) {
        Q_EMIT exited();
        if (!hasFocus())
            aplicaCores(Colors().WhenExitFocus);
    }
}

void TadLabelComboBox::enterEvent(QEnterEvent *evento)
{
    QComboBox::enterEvent(evento);
    if (!m_listaAberta)
        aplicaCores(Colors().WhenEnterFocus);
}

void TadLabelComboBox::leaveEvent(QEvent *evento)
{
    QComboBox::leaveEvent(evento);
    if (!focado())
        aplicaCores(Colors().WhenExitFocus);
}

void TadLabelComboBox::keyPressEvent(QKeyEvent *evento)
{
    if (const int passo = passoDeNavegacao(*evento)) {
        evento->accept();
        focusNextPrevChild(passo > 0);
        return;
    }
    QComboBox::keyPressEvent(evento);
}
