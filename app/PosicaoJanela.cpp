#include "app/PosicaoJanela.h"

#include "config/TF_LoginSistema.h"

#include "common/ArquivoConfiguracao.h"
#include "common/Erro.h"
#include "common/RegistroPosicao.h"
#include "ui/TadLabelComboBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcPosicao, "ponto.posicao", QtWarningMsg)

constexpr Qt::WindowStates kEstadosDeTamanho =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

qint64 area(const QRect &r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// Distance between a rectangle and a point: 0 inside it.
qint64 distancia(const QRect &r, const QPoint &p)
{
    const qint64 dx = p.x() < r.left()    ? r.left() - p.x()
                      : p.x() > r.right() ? p.x() - r.right()
                                          : 0;
    const qint64 dy = p.y() < r.top()      ? r.top() - p.y()
                      : p.y() > r.bottom() ? p.y() - r.bottom()
                                           : 0;
    return dx * dx + dy * dy;
}

// Where the frame `quadro` must go so that it stands on an available screen: unchanged when
// more than half of it lies on one screen's available area; otherwise moved, keeping its
// size, into the screen it overlaps most (or the nearest one), as far in as the screen
// allows (a frame larger than the screen keeps its top left corner on it).
QPoint lugarNaTela(const QRect &quadro)
{
    QRect melhor;
    qint64 maiorParte = -1;
    qint64 menorDistancia = std::numeric_limits<qint64>::max();
    for (const QScreen *tela : QGuiApplication::screens()) {
        const QRect util = tela->availableGeometry();
        const qint64 parte = area(util.intersected(quadro));
        if (2 * parte > area(quadro))
            return quadro.topLeft();
        const qint64 d = distancia(util, quadro.center());
        if (parte > maiorParte || (parte == maiorParte && d < menorDistancia)) {
            melhor = util;
            maiorParte = parte;
            menorDistancia = d;
        }
    }
    if (melhor.isEmpty())
        return quadro.topLeft();
    const int x =
        std::max(melhor.left(), std::min(quadro.left(), melhor.right() + 1 - quadro.width()));
    const int y =
        std::max(melhor.top(), std::min(quadro.top(), melhor.bottom() + 1 - quadro.height()));
    return {x, y};
}

int pixelsPorPolegada(const QScreen &tela)
{
    return qRound(tela.logicalDotsPerInch());
}

} // namespace

PosicaoJanela::PosicaoJanela(QWidget *janela, QString caminhoArquivo, QString secao)
    : QObject(janela), m_janela(janela), m_caminho(std::move(caminhoArquivo)),
      m_secao(std::move(secao))
{
    setObjectName(QStringLiteral("PosicaoJanela"));
    m_janela->installEventFilter(this);
}

PosicaoJanela::~PosicaoJanela()
{
    if (m_salvamentos == 0)
        salva();
}

PosicaoJanela *PosicaoJanela::instalaNoTerminal(QWidget *janela, const QString &pastaPrograma)
{
    auto *posicao =
        new PosicaoJanela(janela, QDir(pastaPrograma).filePath(kArquivoTerminal), kSecaoTerminal);
    posicao->definePrincipal(true);
    return posicao;
}

namespace {

// Sees every login dialog's showing; the first gives the dialog its placement, which
// restores it as it shows and saves it whenever the dialog is done.
class PosicaoDosLogins : public QObject
{
public:
    explicit PosicaoDosLogins(QString caminho) : QObject(qApp), m_caminho(std::move(caminho))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Show)
            return false;
        auto *dialogo = qobject_cast<TF_LoginSistema *>(objeto);
        if (!dialogo || dialogo->findChild<PosicaoJanela *>(QString(), Qt::FindDirectChildrenOnly))
            return false;
        // Created here, its own filter on the dialog restores at this same showing.
        auto *posicao = new PosicaoJanela(dialogo, m_caminho, PosicaoJanela::kSecaoLogin);
        posicao->defineListaSalva(PosicaoJanela::kChaveIndiceUsuario, dialogo->NomeUsuario);
        QObject::connect(dialogo, &QDialog::finished, posicao, &PosicaoJanela::salva);
        return false;
    }

private:
    QString m_caminho;
};

QPointer<PosicaoDosLogins> g_posicaoDosLogins;

} // namespace

void PosicaoJanela::instalaNoLogin(const QString &pastaPrograma)
{
    delete g_posicaoDosLogins;
    if (!pastaPrograma.isEmpty())
        g_posicaoDosLogins = new PosicaoDosLogins(QDir(pastaPrograma).filePath(kArquivoLogin));
}

void PosicaoJanela::defineListaSalva(const QString &chave, QComboBox *lista)
{
    m_chaveLista = chave;
    m_lista = lista;
    m_indiceLista = lista->currentIndex();
    connect(lista, &QComboBox::currentIndexChanged, this,
            [this](int indice) { m_indiceLista = indice; });
}

QScreen *PosicaoJanela::tela() const
{
    QScreen *tela = m_janela->screen();
    return tela ? tela : QGuiApplication::primaryScreen();
}

void PosicaoJanela::restaura()
{
    m_restaurado = true;
    QScreen *tela = this->tela();
    if (!tela)
        return;
    const ArquivoConfiguracao arquivo(m_caminho);
    const PosicaoLida lida = PosicaoLida::le(arquivo, m_secao, tela->size());
    if (lida.versao < 0)
        return;

    if (lida.normal && lida.pixelsPorPolegada == pixelsPorPolegada(*tela)) {
        const bool tamanhoFixo = m_janela->minimumSize() == m_janela->maximumSize();
        const QSize tamanho =
            tamanhoFixo || lida.normal->isEmpty() ? m_janela->size() : lida.normal->size();
        m_janela->setGeometry(QRect(lida.normal->topLeft(), tamanho));
        // A place saved on a wider screen, or on a screen since removed, would leave the
        // window out of sight (without a window manager nothing brings it back).
        const QRect quadro = m_janela->frameGeometry();
        const QPoint lugar = lugarNaTela(quadro);
        if (lugar != quadro.topLeft())
            m_janela->move(m_janela->pos() + (lugar - quadro.topLeft()));
    }
    aplicaEstado(lida.modoExibicao.value_or(RegistroPosicao::kNormal),
                 lida.sinalizadores.value_or(0));

    if (m_lista) {
        const std::optional<int> indice =
            FormatoPosicao::lerInteiro(arquivo.leTexto(m_secao, m_chaveLista, QString()));
        if (indice)
            m_lista->setCurrentIndex(*indice);
    }
}

void PosicaoJanela::aplicaEstado(int modoExibicao, int sinalizadores)
{
    Qt::WindowStates estado = m_janela->windowState() & ~kEstadosDeTamanho;
    switch (modoExibicao) {
    case 3:
        estado |= Qt::WindowMaximized;
        break;
    case 2:
    case 6:
    case 7:
        // For the main window this minimises the whole application: it is the only window
        // the application shows outside a login.
        estado |= Qt::WindowMinimized;
        if (sinalizadores & RegistroPosicao::kVoltaMaximizada)
            estado |= Qt::WindowMaximized;
        break;
    default: // 1, 5, 9 and anything else
        break;
    }
    if (estado != m_janela->windowState())
        m_janela->setWindowState(estado);
}

void PosicaoJanela::salva()
{
    ++m_salvamentos;
    QScreen *tela = this->tela();
    if (!tela)
        return;

    const Qt::WindowStates estado = m_janela->windowState();
    const bool minimizada =
        estado.testFlag(Qt::WindowMinimized) ||
        (m_principal && QGuiApplication::applicationState() == Qt::ApplicationHidden);
    RegistroPosicao registro;
    if (minimizada)
        registro.modoExibicao = RegistroPosicao::kMinimizada;
    else if (estado.testFlag(Qt::WindowMaximized))
        registro.modoExibicao = RegistroPosicao::kMaximizada;
    if (minimizada && estado.testFlag(Qt::WindowMaximized))
        registro.sinalizadores = RegistroPosicao::kVoltaMaximizada;
    registro.pixelsPorPolegada = pixelsPorPolegada(*tela);
    registro.normal = m_janela->normalGeometry();

    ArquivoConfiguracao arquivo(m_caminho);
    try {
        registro.grava(arquivo, m_secao, tela->size());
        if (!m_chaveLista.isEmpty())
            arquivo.gravaTexto(m_secao, m_chaveLista, QString::number(m_indiceLista));
    } catch (const Erro &erro) {
        qCInfo(lcPosicao) << "placement not saved:" << erro.mensagem();
    }
}

bool PosicaoJanela::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto != m_janela)
        return false;
    switch (evento->type()) {
    case QEvent::Show:
        if (!m_restaurado)
            restaura();
        return false;
    case QEvent::Close: {
        // Only the window's own handler knows whether the close is allowed, so it runs here
        // first; the placement is saved only when it accepted, and not again when it saved
        // already (as the login dialog's end does).
        const int antes = m_salvamentos;
        const QPointer<PosicaoJanela> vivo(this);
        static_cast<QObject *>(m_janela)->event(evento);
        if (vivo && evento->isAccepted() && m_salvamentos == antes)
            salva();
        return true;
    }
    default:
        return false;
    }
}
