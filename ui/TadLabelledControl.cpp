#include "ui/TadLabelledControl.h"

#include "common/Funcoes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {

class ValidadorMaiusculas : public QValidator
{
public:
    using QValidator::QValidator;

    // One character for one, so that the cursor stays where it was ("ß" is kept), by the
    // same rule as the back office stores names and passwords.
    State validate(QString &texto, int &) const override
    {
        texto = Maiusculas(texto);
        return Acceptable;
    }
};

bool foraDaJanela(Qt::FocusReason motivo)
{
    return motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason;
}

} // namespace

TadLabelledControl::TadLabelledControl(QWidget &controle)
    : m_controle(controle), m_rotulo(new TadBoundLabel(&controle))
{
    m_controle.resize(145, 21);
    reposiciona();
}

TadLabelledControl::~TadLabelledControl()
{
    delete m_rotulo.data();
}

void TadLabelledControl::reposiciona()
{
    if (m_rotulo)
        m_rotulo->posiciona(m_posicao, m_espacamento, m_alinhamento);
}

void TadLabelledControl::setLabelPosition(TadControlPosition posicao)
{
    m_posicao = posicao;
    reposiciona();
}

void TadLabelledControl::setLabelSpacing(int espacamento)
{
    m_espacamento = espacamento;
    reposiciona();
}

void TadLabelledControl::setAlign(TadAlign alinhamento)
{
    m_alinhamento = alinhamento;
    reposiciona();
}

bool TadLabelledControl::entraFoco(const QFocusEvent &evento)
{
    if (m_focado && foraDaJanela(evento.reason()))
        return false;
    m_focado = true;
    return true;
}

bool TadLabelledControl::saiFoco(const QFocusEvent &evento)
{
    if (foraDaJanela(evento.reason()))
        return false;
    m_focado = false;
    return true;
}

int TadLabelledControl::passoDeNavegacao(const QKeyEvent &evento) const
{
    if (!m_enterAsTab)
        return 0;
    const Qt::KeyboardModifiers modificadores = evento.modifiers();
    const bool comAltOuMeta = modificadores & (Qt::AltModifier | Qt::MetaModifier);
    // Enter types character 13 alone or with Shift; with Ctrl it types a line feed instead,
    // and with Alt no character at all.
    if ((evento.key() == Qt::Key_Return || evento.key() == Qt::Key_Enter) && !comAltOuMeta &&
        !(modificadores & Qt::ControlModifier))
        return 1;
    // Ctrl+B types character 2. Keyboards report it either as that character or as the
    // letter with the Ctrl modifier.
    if (evento.text() == QStringLiteral("\x02") ||
        (evento.key() == Qt::Key_B && (modificadores & Qt::ControlModifier) && !comAltOuMeta))
        return -1;
    return 0;
}

QValidator *TadLabelledControl::novoValidadorMaiusculas(QObject *dono)
{
    return new ValidadorMaiusculas(dono);
}
