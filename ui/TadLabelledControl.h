#pragma once

#include "ui/TadBoundLabel.h"
#include "ui/TadColors.h"

#include <QPointer>

class QFocusEvent;
class QKeyEvent;
class QValidator;

// What the labelled input controls (TadCustomLabelEdit, TadLabelComboBox) share: the bound
// caption label with its placing settings, the colour sets, Enter acting as Tab, and the
// bookkeeping of the focus that the colouring and the enter/exit handling rest on. The
// control derives from its Qt widget first and from this second, and calls the protected
// helpers from its event handlers.
class TadLabelledControl
{
public:
    TadLabelledControl(const TadLabelledControl &) = delete;
    TadLabelledControl &operator=(const TadLabelledControl &) = delete;

    // The caption label: its text, size and font are set on it directly. Null once the label
    // has been destroyed: the control then goes on without one.
    TadBoundLabel *LabelDefs() const { return m_rotulo; }

    TadControlPosition LabelPosition() const { return m_posicao; }
    void setLabelPosition(TadControlPosition posicao);
    int LabelSpacing() const { return m_espacamento; }
    void setLabelSpacing(int espacamento);
    // The control's dock; see TadBoundLabel for what it means on Qt.
    TadAlign Align() const { return m_alinhamento; }
    void setAlign(TadAlign alinhamento);

    TadColors &Colors() { return m_cores; }
    const TadColors &Colors() const { return m_cores; }

    // Enter moves the focus to the next control of the window, Ctrl+B to the previous one.
    bool EnterAsTab() const { return m_enterAsTab; }
    void setEnterAsTab(bool ligado) { m_enterAsTab = ligado; }

protected:
    // A new control is 145 pixels wide; its label is created with it.
    explicit TadLabelledControl(QWidget &controle);
    ~TadLabelledControl();

    // Qt reports focus changes that do not move the focus within the window: the window
    // losing or regaining activation and a popup opening or closing over it. The control
    // keeps its place as the window's focused control through those, so they run neither
    // the enter nor the exit handling. These return whether the event is a real enter or
    // exit, and keep track of the focus.
    bool entraFoco(const QFocusEvent &evento);
    bool saiFoco(const QFocusEvent &evento);
    // Whether the control is the focused control of its window.
    bool focado() const { return m_focado; }

    // For a typed character, with EnterAsTab: +1 for Enter (move to the next control), -1
    // for Ctrl+B (move to the previous one), 0 for anything else, which passes unchanged.
    int passoDeNavegacao(const QKeyEvent &evento) const;

    void aplicaCores(const TadColors::ColorPair &cores) { m_cores.aplica(m_controle, cores); }

    // A validator that turns every typed character to upper case, owned by `dono`.
    static QValidator *novoValidadorMaiusculas(QObject *dono);

private:
    void reposiciona();

    QWidget &m_controle;
    QPointer<TadBoundLabel> m_rotulo;
    TadControlPosition m_posicao = adAboveLeft;
    int m_espacamento = 3;
    TadAlign m_alinhamento = alNone;
    TadColors m_cores;
    bool m_enterAsTab = true;
    bool m_focado = false;
};
