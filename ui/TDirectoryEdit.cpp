#include "ui/TDirectoryEdit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace {

QString procuraComDialogo(QWidget *pai, const QString &titulo, const QString &pastaInicial)
{
    return QFileDialog::getExistingDirectory(pai, titulo, pastaInicial);
}

TDirectoryEdit::Navegador &navegadorAtual()
{
    static TDirectoryEdit::Navegador navegador = procuraComDialogo;
    return navegador;
}

} // namespace

TDirectoryEdit::TDirectoryEdit(QWidget *pai) : QLineEdit(pai), m_botao(new QToolButton(this))
{
    m_botao->setObjectName(QStringLiteral("BotaoProcura"));
    m_botao->setText(QStringLiteral("..."));
    m_botao->setFocusPolicy(Qt::NoFocus);
    m_botao->setCursor(Qt::ArrowCursor);
    // Typed text must never run under the button.
    setTextMargins(0, 0, larguraBotao, 0);
    connect(m_botao, &QToolButton::clicked, this, &TDirectoryEdit::procuraPasta);
    posicionaBotao();
}

TDirectoryEdit::Navegador TDirectoryEdit::defineNavegador(Navegador navegador)
{
    Navegador anterior = std::move(navegadorAtual());
    navegadorAtual() = navegador ? std::move(navegador) : Navegador(procuraComDialogo);
    return anterior;
}

void TDirectoryEdit::procuraPasta()
{
    const QString escrita = text();
    const bool existe = !escrita.isEmpty() && QFileInfo(escrita).isDir();
    const QString escolhida =
        navegadorAtual()(this, m_tituloDialogo, existe ? escrita : QDir::rootPath());
    if (!escolhida.isEmpty())
        setText(escolhida);
}

void TDirectoryEdit::keyPressEvent(QKeyEvent *evento)
{
    if (disparaAoPressionarTecla(evento))
        return;
    Qt::KeyboardModifiers modificadores = evento->modifiers();
    modificadores.setFlag(Qt::KeypadModifier, false);
    if (evento->key() == Qt::Key_F8 && !modificadores) {
        evento->accept();
        procuraPasta();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

void TDirectoryEdit::resizeEvent(QResizeEvent *evento)
{
    QLineEdit::resizeEvent(evento);
    posicionaBotao();
}

void TDirectoryEdit::posicionaBotao()
{
    const int moldura =
        hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    m_botao->setGeometry(width() - moldura - larguraBotao, moldura, larguraBotao,
                         height() - 2 * moldura);
}
