#include "config/TF_Alias.h"

#include "common/Mensagens.h"
#include "ui/TDirectoryEdit.h"
#include "ui/TEdit.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

// Connecting a network drive on this platform means reaching a folder where the share is
// mounted: the connection is made when the folder given exists and can be read.
bool conectaPastaDeRede(QWidget *pai)
{
    bool aceito = false;
    const QString pasta =
        QInputDialog::getText(pai, QStringLiteral("Conectar unidade de rede"),
                              QStringLiteral("Pasta onde a unidade de rede está montada:"),
                              QLineEdit::Normal, QString(), &aceito);
    const QFileInfo info(pasta);
    return aceito && !pasta.isEmpty() && info.isDir() && info.isReadable();
}

TF_Alias::ConexaoRede &conexaoAtual()
{
    static TF_Alias::ConexaoRede conexao = conectaPastaDeRede;
    return conexao;
}

QLabel *rotulo(const QString &texto, QWidget *pai, int x, int y, int largura)
{
    auto *label = new QLabel(texto, pai);
    label->setGeometry(x, y, largura, 16);
    return label;
}

} // namespace

TF_Alias::ConexaoRede TF_Alias::defineConexaoRede(ConexaoRede conexao)
{
    ConexaoRede anterior = conexaoAtual();
    conexaoAtual() = conexao ? std::move(conexao) : ConexaoRede(conectaPastaDeRede);
    return anterior;
}

TF_Alias::TF_Alias(const QString &nomeAlias, const QString &pastaPrograma, QWidget *pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TF_Alias"));
    setWindowTitle(QStringLiteral("Configuração do Banco de Dados"));
    setFixedSize(487, 222);
    setWindowOpacity(240.0 / 255.0);
    move(screen()->availableGeometry().center() - rect().center());

    auto *figura = new QLabel(this);
    figura->setGeometry(423, 8, 56, 56);
    figura->setFrameShape(QFrame::Panel);
    figura->setFrameShadow(QFrame::Sunken);
    figura->setAlignment(Qt::AlignCenter);
    figura->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(40, 40));

    QFont fixa(QStringLiteral("Liberation Mono"));
    fixa.setPixelSize(16);

    rotulo(QStringLiteral("Apelido do sistema"), this, 8, 8, 300);
    NomeAlias = new TEdit(this);
    NomeAlias->setObjectName(QStringLiteral("NomeAlias"));
    NomeAlias->setGeometry(8, 25, 200, 22);
    NomeAlias->setText(nomeAlias.toUpper());
    NomeAlias->setEnabled(false);

    rotulo(QStringLiteral("Pasta de Trabalho do Banco de Dados"), this, 8, 54, 400);
    DiretorioDd = new TDirectoryEdit(this);
    DiretorioDd->setObjectName(QStringLiteral("DiretorioDd"));
    DiretorioDd->setGeometry(8, 71, 408, 24);
    DiretorioDd->setFont(fixa);
    DiretorioDd->defineTituloDialogo(QStringLiteral("Diretório dos Dados"));

    rotulo(QStringLiteral("Pasta de Trabalho de Senhas/Usuários/Relatórios/Empresas"), this, 8, 102,
           450);
    DiretorioUser = new TDirectoryEdit(this);
    DiretorioUser->setObjectName(QStringLiteral("DiretorioUser"));
    DiretorioUser->setGeometry(8, 119, 408, 24);
    DiretorioUser->setFont(fixa);

    auto *linha = new QFrame(this);
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    linha->setGeometry(8, 156, 471, 4);

    BRede = new QPushButton(QStringLiteral("&Rede..."), this);
    BRede->setObjectName(QStringLiteral("BRede"));
    BRede->setGeometry(8, 176, 100, 30);
    BAceitar = new QPushButton(QStringLiteral("&Prosseguir"), this);
    BAceitar->setObjectName(QStringLiteral("BAceitar"));
    BAceitar->setGeometry(271, 176, 100, 30);
    BCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    BCancelar->setGeometry(379, 176, 100, 30);
    for (QPushButton *b : {BRede, BAceitar, BCancelar})
        b->setAutoDefault(false);

    setTabOrder(DiretorioDd, DiretorioUser);
    setTabOrder(DiretorioUser, BRede);
    setTabOrder(BRede, BAceitar);
    setTabOrder(BAceitar, BCancelar);

    const QString padrao = QDir(pastaPrograma).filePath(QStringLiteral("BDados"));
    if (DiretorioDd->text().isEmpty())
        DiretorioDd->setText(padrao);
    if (DiretorioUser->text().isEmpty())
        DiretorioUser->setText(padrao);

    connect(BRede, &QPushButton::clicked, this, &TF_Alias::BRedeClick);
    connect(BAceitar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    DiretorioDd->setFocus();
}

void TF_Alias::keyPressEvent(QKeyEvent *evento)
{
    // The buttons are not auto-default (Enter in a folder field moves to the next field,
    // never presses a button), so Qt leaves Enter on them unused and it comes here.
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    auto *botao = qobject_cast<QPushButton *>(focusWidget());
    if (enter && botao && botao->isEnabled() && !(evento->modifiers() & ~Qt::KeypadModifier)) {
        evento->accept();
        botao->click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TF_Alias::BRedeClick()
{
    if (!conexaoAtual()(this))
        Mensagens::mostra(Mensagens::Tipo::Erro, QStringLiteral("Falha na conexão da rede"));
}
