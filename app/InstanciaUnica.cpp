#include "app/InstanciaUnica.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

namespace {

// The one request a later copy sends.
constexpr char kPedidoFrente[] = "frente\n";

// How long a later copy keeps trying to reach the first one. The first copy listens right
// after it takes the lock, so this only covers two copies started at the same moment, or a
// first copy that is busy at its start.
constexpr int kPrazoPedidoMs = 5000;
constexpr int kIntervaloTentativasMs = 50;

QString pastaDeTrabalho()
{
    // The runtime folder is per user and private; without one, the temporary folder.
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return pasta.isEmpty() ? QDir::tempPath() : pasta;
}

} // namespace

InstanciaUnica::InstanciaUnica(const QString &caminhoPrograma, QObject *parent) : QObject(parent)
{
    const QDir pasta(pastaDeTrabalho());
    const QString nome = nomeChave(caminhoPrograma);
    m_caminhoTrava = pasta.filePath(nome + QStringLiteral(".lock"));
    m_caminhoSocket = pasta.filePath(nome + QStringLiteral(".sock"));
}

InstanciaUnica::~InstanciaUnica()
{
    // Stop listening before the lock goes, so that no later copy reaches a socket whose
    // owner no longer holds the lock.
    if (m_servidor)
        m_servidor->close();
}

QString InstanciaUnica::nomeChave(const QString &caminhoPrograma)
{
    const QString chave = QFileInfo(caminhoPrograma).absoluteFilePath().toCaseFolded();
    const QByteArray hash = QCryptographicHash::hash(chave.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("ponto-") + QString::fromLatin1(hash.toHex().left(32));
}

bool InstanciaUnica::primeira()
{
    if (m_resposta >= 0)
        return m_resposta == 1;

    auto trava = std::make_unique<QLockFile>(m_caminhoTrava);
    // The lock is held for the whole run: its age says nothing; only a holder that no longer
    // runs makes it stale.
    trava->setStaleLockTime(0);
    const QDeadlineTimer prazo(kPrazoPedidoMs);
    for (;;) {
        if (trava->tryLock(0)) {
            m_trava = std::move(trava);
            escuta();
            m_resposta = 1;
            return true;
        }
        if (trava->error() != QLockFile::LockFailedError) {
            // No lock can be taken here at all (a folder without write permission): the rule
            // cannot work, and refusing to start would lock the user out of the program.
            qWarning("InstanciaUnica: cannot create %s", qPrintable(m_caminhoTrava));
            m_resposta = 1;
            return true;
        }
        if (pedeParaFrente() || prazo.hasExpired())
            break;
        QThread::msleep(kIntervaloTentativasMs);
    }
    m_resposta = 0;
    return false;
}

bool InstanciaUnica::pedeParaFrente() const
{
    QLocalSocket socket;
    socket.connectToServer(m_caminhoSocket, QIODevice::WriteOnly);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(kPedidoFrente);
    const bool enviado = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return enviado;
}

void InstanciaUnica::escuta()
{
    m_servidor = new QLocalServer(this);
    m_servidor->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that crashed: this copy holds the lock, so it is nobody's.
    QLocalServer::removeServer(m_caminhoSocket);
    if (!m_servidor->listen(m_caminhoSocket)) {
        qWarning("InstanciaUnica: cannot listen on %s: %s", qPrintable(m_caminhoSocket),
                 qPrintable(m_servidor->errorString()));
        return;
    }
    connect(m_servidor, &QLocalServer::newConnection, this, &InstanciaUnica::novaConexao);
}

void InstanciaUnica::novaConexao()
{
    while (QLocalSocket *socket = m_servidor->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto le = [this, socket] {
            // The request is one short line; anything else is not ours and is dropped.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > qint64(sizeof(kPedidoFrente)))
                    socket->abort();
                return;
            }
            const bool pedido = socket->readLine() == kPedidoFrente;
            socket->disconnectFromServer();
            if (pedido)
                Q_EMIT pedidoParaFrente();
        };
        connect(socket, &QLocalSocket::readyRead, this, le);
        if (socket->bytesAvailable() > 0)
            le();
    }
}

void InstanciaUnica::trazParaFrente(QWidget &janela)
{
    if (janela.isMinimized())
        janela.setWindowState(janela.windowState() & ~Qt::WindowMinimized);
    janela.show();
    janela.raise();
    janela.activateWindow();
}
