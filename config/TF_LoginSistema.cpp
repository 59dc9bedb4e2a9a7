#include "config/TF_LoginSistema.h"

#include "ui/TadLabelComboBox.h"
#include "ui/TadLabelEdit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QtMath>

namespace {

constexpr int kAlturaCabecalho = 74;

// Tahoma where it is installed; Liberation Sans stands in for it elsewhere.
QFont fonteTahoma(int pixels, bool negrito)
{
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

QLabel *rotuloDoCabecalho(QWidget *pai, const QString &nome, const QString &texto,
                          const QColor &cor, int pixels)
{
    auto *label = new QLabel(texto, pai);
    label->setObjectName(nome);
    label->setFont(fonteTahoma(pixels, true));
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::WindowText, cor);
    label->setPalette(paleta);
    return label;
}

// The header band: a stretched background, a pattern at the right and a logo (a clock face)
// at the left, all drawn here.
void desenhaCabecalho(QPainter &p, int largura)
{
    const QRect faixa(0, 0, largura, kAlturaCabecalho);
    QLinearGradient fundo(faixa.topLeft(), faixa.bottomLeft());
    fundo.setColorAt(0.0, QColor(18, 42, 110));
    fundo.setColorAt(0.55, QColor(36, 78, 170));
    fundo.setColorAt(1.0, QColor(70, 110, 205));
    p.fillRect(faixa, fundo);

    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.setClipRect(faixa);
    QRadialGradient brilho(QPointF(largura - 20, 10), 90);
    brilho.setColorAt(0.0, QColor(255, 255, 255, 70));
    brilho.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(brilho);
    p.drawEllipse(QPointF(largura - 20, 10), 90, 90);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 40 - 8 * i), 2));
        p.drawEllipse(QPointF(largura - 10, kAlturaCabecalho + 10), 40 + 18 * i, 40 + 18 * i);
    }
    p.restore();

    const QPointF centro(36, kAlturaCabecalho / 2.0);
    const qreal raio = 25;
    QRadialGradient mostrador(centro - QPointF(8, 8), raio * 1.6);
    mostrador.setColorAt(0.0, Qt::white);
    mostrador.setColorAt(1.0, QColor(200, 210, 235));
    p.setPen(QPen(QColor(250, 210, 40), 3));
    p.setBrush(mostrador);
    p.drawEllipse(centro, raio, raio);
    p.setPen(QPen(QColor(30, 40, 80), 1.5));
    for (int h = 0; h < 12; ++h) {
        const qreal a = qDegreesToRadians(h * 30.0);
        const QPointF direcao(qSin(a), -qCos(a));
        p.drawLine(centro + direcao * (raio - 6), centro + direcao * (raio - 2));
    }
    p.setPen(QPen(QColor(30, 40, 80), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centro, centro + QPointF(0, -raio + 9));
    p.setPen(QPen(QColor(30, 40, 80), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centro, centro + QPointF(raio - 10, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(centro, 2.5, 2.5);
}

} // namespace

TF_LoginSistema::TF_LoginSistema(QWidget *pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                       Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TF_LoginSistema"));
    setWindowTitle(QStringLiteral("Acesso"));
    setFixedSize(360, 139);
    setWindowOpacity(240.0 / 255.0);

    Label1 = rotuloDoCabecalho(this, QStringLiteral("Label1"), QStringLiteral("Acesso ao Sistema"),
                               Qt::yellow, 18);
    Label1->setGeometry(72, 6, 280, 24);
    Label2 = rotuloDoCabecalho(
        this, QStringLiteral("Label2"),
        QStringLiteral("Digite seu nome de usuário e senha\npara acesso ao sistema"), Qt::white,
        11);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(72, 34, 280, 32);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, kAlturaCabecalho, 360, 65);
    Panel1->setAutoFillBackground(true);
    QPalette fundo = Panel1->palette();
    fundo.setColor(QPalette::Window, QColor(185, 185, 255));
    Panel1->setPalette(fundo);

    const QFont fonteRotulos = fonteTahoma(12, true);

    NomeUsuario = new TadLabelComboBox(Panel1);
    NomeUsuario->setObjectName(QStringLiteral("NomeUsuario"));
    NomeUsuario->setGeometry(64, 8, 169, 22);
    NomeUsuario->setUpperCase(true);
    NomeUsuario->LabelDefs()->setFont(fonteRotulos);
    NomeUsuario->LabelDefs()->setText(QStringLiteral("Usuário:"));
    NomeUsuario->LabelDefs()->resize(49, 14);
    NomeUsuario->setLabelSpacing(3);
    NomeUsuario->setLabelPosition(adLeft);

    Senha = new TadLabelEdit(Panel1);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setGeometry(64, 36, 137, 21);
    Senha->setUpperCase(true);
    Senha->setPasswordChar(QLatin1Char('#'));
    Senha->LabelDefs()->setFont(fonteRotulos);
    Senha->LabelDefs()->setText(QStringLiteral("Senha:"));
    Senha->LabelDefs()->resize(42, 14);
    Senha->setLabelSpacing(5);
    Senha->setLabelPosition(adLeft);

    BOk = new QPushButton(QStringLiteral("&Ok"), Panel1);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setGeometry(252, 8, 96, 23);
    JvXPButton2 = new QPushButton(QStringLiteral("&Cancelar"), Panel1);
    JvXPButton2->setObjectName(QStringLiteral("JvXPButton2"));
    JvXPButton2->setGeometry(252, 35, 96, 23);

    setTabOrder(NomeUsuario, Senha);
    setTabOrder(Senha, BOk);
    setTabOrder(BOk, JvXPButton2);

    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(JvXPButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Senha, &TadLabelEdit::exited, this, &TF_LoginSistema::SenhaExit);
}

TF_LoginSistema::~TF_LoginSistema() = default;

void TF_LoginSistema::FormShow()
{
    if (!NomeUsuario->currentText().isEmpty())
        Senha->setFocus();
    else
        NomeUsuario->setFocus();
}

void TF_LoginSistema::SenhaExit()
{
    if (!NomeUsuario->currentText().isEmpty() && !Senha->text().isEmpty())
        BOk->click();
}

void TF_LoginSistema::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormShow();
}

void TF_LoginSistema::paintEvent(QPaintEvent *evento)
{
    QDialog::paintEvent(evento);
    QPainter p(this);
    desenhaCabecalho(p, width());
}

void TF_LoginSistema::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        evento->accept();
        JvXPButton2->click();
        return;
    }
    QDialog::keyPressEvent(evento);
}
