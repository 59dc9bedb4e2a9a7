#include "ui/TadBoundLabel.h"

#include <QEvent>

TadBoundLabel::TadBoundLabel(QWidget *controle)
    : QLabel(controle->parentWidget()), m_controle(controle)
{
    setBuddy(controle);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    adjustSize();
    setEnabled(controle->isEnabled());
    setLayoutDirection(controle->layoutDirection());
    controle->installEventFilter(this);
    posiciona();
}

bool TadBoundLabel::controleAparece() const
{
    const QWidget *c = m_controle;
    if (!c || !c->parentWidget())
        return false; // a label without a parent would stand alone as a window
    if (!c->isHidden())
        return true;
    // A hidden control was either hidden by its own hide(), or simply not shown yet: the
    // latter appears together with a parent that is not on screen yet.
    return !c->testAttribute(Qt::WA_WState_ExplicitShowHide) && !c->parentWidget()->isVisible();
}

void TadBoundLabel::acompanhaVisibilidade()
{
    setVisible(m_posicao != adNone && controleAparece());
}

void TadBoundLabel::posiciona(TadControlPosition posicao, int espacamento,
                              TadAlign alinhamentoDoControle)
{
    m_posicao = posicao;
    m_espacamento = espacamento;
    m_alinhamentoDoControle = alinhamentoDoControle;
    posiciona();
}

void TadBoundLabel::posiciona()
{
    acompanhaVisibilidade();
    if (m_posicao == adNone || !controleAparece())
        return;

    const bool aDireita =
        m_posicao == adAboveRight || m_posicao == adBelowRight || m_posicao == adLeft;
    setAlignment((aDireita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);

    switch (m_alinhamentoDoControle) {
    case alTop:
    case alBottom:
    case alClient:
        switch (m_posicao) {
        case adAboveLeft:
        case adAboveRight:
            m_align = alTop;
            break;
        case adBelowLeft:
        case adBelowRight:
            m_align = alBottom;
            break;
        case adLeft:
            m_align = alLeft;
            break;
        case adRight:
            m_align = m_alinhamentoDoControle == alClient ? alRight : alNone;
            break;
        case adNone:
            break;
        }
        break;
    case alNone:
        m_align = alNone;
        break;
    case alLeft:
    case alRight:
        break;
    }

    const QRect c = m_controle->geometry();
    const int l = c.x();
    const int t = c.y();
    const int w = c.width();
    const int h = c.height();
    const int lw = width();
    const int lh = height();
    const int s = m_espacamento;
    // Integer division in C++ rounds toward zero, also for a label taller than its control.
    switch (m_posicao) {
    case adAboveLeft:
        move(l, t - lh - s);
        break;
    case adAboveRight:
        move(l + w - lw, t - lh - s);
        break;
    case adBelowLeft:
        move(l, t + h + s);
        break;
    case adBelowRight:
        move(l + w - lw, t + h + s);
        break;
    case adLeft:
        move(l - lw - s, t + (h - lh) / 2);
        break;
    case adRight:
        move(l + w + s, t + (h - lh) / 2);
        break;
    case adNone:
        break;
    }
}

bool TadBoundLabel::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto != m_controle)
        return false;
    switch (evento->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
        posiciona();
        break;
    case QEvent::HideToParent:
        hide();
        break;
    case QEvent::ParentChange:
        setParent(m_controle->parentWidget());
        posiciona();
        break;
    case QEvent::EnabledChange:
        setEnabled(m_controle->isEnabled());
        break;
    case QEvent::LayoutDirectionChange:
        setLayoutDirection(m_controle->layoutDirection());
        break;
    default:
        break;
    }
    return false;
}
