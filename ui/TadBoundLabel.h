#pragma once

#include <QLabel>
#include <QPointer>

// Where a labelled control keeps its caption label.
enum TadControlPosition
{
    adNone,       // no label: it is hidden
    adAboveLeft,  // above, left edges lined up
    adAboveRight, // above, right edges lined up
    adBelowLeft,
    adBelowRight,
    adLeft,  // at the left, centred on the control's height
    adRight, // at the right, centred on the control's height
};

// How a control is docked to an edge of its parent, or fills it.
enum TadAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient,
};

// The caption label of a labelled input control (TadLabelEdit, TadLabelComboBox). The
// control creates and owns it; the label lives beside the control, in the control's parent,
// and follows it: parent, visibility, enabled state, layout direction, and its place next to
// the control whenever the control moves or is resized. Its mnemonic gives the control the
// focus. Caption, size and font are set on the label itself (the control's LabelDefs).
//
// Docking: Qt widgets are docked by layouts, not by a property of their own. The controls
// therefore carry their dock as a value (Align), and the label records the dock that follows
// from it (Align() here): above positions dock to the top, below positions to the bottom,
// adLeft to the left and adRight to the right, when the control is docked to the top or
// bottom or fills its parent (adRight only when it fills it); an undocked control gives an
// undocked label, and a control docked to the left or right leaves the label's dock as it
// was. No layout acts on these values: the label is always moved to the coordinates of its
// position, which is where a docked label would stand beside its control.
class TadBoundLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TadBoundLabel(QWidget *controle);

    QWidget *controle() const { return m_controle; }

    // The dock that follows from the control's dock and the label's position.
    TadAlign Align() const { return m_align; }

    // Stores the placing settings and places the label with them:
    // - the label is visible exactly when the position is not adNone (and the control itself
    //   is visible); with adNone nothing else is done;
    // - a control hidden by its own hide() is left alone: the label is placed when the
    //   control is shown again;
    // - the caption is right-aligned for adAboveRight, adBelowRight and adLeft, left-aligned
    //   otherwise, and always vertically centred;
    // - the label keeps its size and moves next to the control, `espacamento` pixels away;
    //   beside the control it is centred on the control's height, the half rounding toward
    //   zero.
    void posiciona(TadControlPosition posicao, int espacamento, TadAlign alinhamentoDoControle);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void posiciona();
    // Whether the control stands on screen, or will when its parent is shown.
    bool controleAparece() const;
    void acompanhaVisibilidade();

    QPointer<QWidget> m_controle;
    TadControlPosition m_posicao = adAboveLeft;
    int m_espacamento = 3;
    TadAlign m_alinhamentoDoControle = alNone;
    TadAlign m_align = alNone;
};
