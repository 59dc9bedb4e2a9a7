/*
 * Listens on a loopback TCP port chosen by the system and relays each accepted connection to a
 * Unix-domain socket. Every chunk, in each direction, is held for a fixed delay before it is
 * forwarded. The constructor binds the port and starts an accept thread, and each connection then
 * runs encaminha on a thread of its own. The destructor sets m_parar, closes the listener and
 * joins every thread. cortaNa arms a marker shared under m_mutex: the first client chunk that
 * contains it makes its connection drop the server's replies and close soon after.
 */
#include "tests/apoio/ProxyAtraso.h"

#include "common/Erro.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>

namespace {

using Relogio = std::chrono::steady_clock;

struct Pedaco
{
    Relogio::time_point quando;
    std::string dados;
};

bool escreveTudo(int fd, const std::string &dados)
{
    size_t feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::send(fd, dados.data() + feito, dados.size() - feito, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        feito += size_t(n);
    }
    return true;
}

} // namespace

ProxyAtraso::ProxyAtraso(const QString &socket, int atrasoMs)
    : m_socket(socket), m_atrasoMs(atrasoMs)
{
    // Port 0 lets the system pick a free port; getsockname reads it back into m_porta.
    m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = 0;
    socklen_t tamanho = sizeof endereco;
    // Any failed step throws an Erro carrying the errno text.
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr *>(&endereco), tamanho) != 0 ||
        ::listen(m_escuta, 64) != 0 ||
        ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
        throw Erro(QStringLiteral("proxy: porta local: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_porta = ntohs(endereco.sin_port);
    // The thread starts last, once m_porta is known.
    m_aceitador = std::thread([this] { aceita(); });
}

ProxyAtraso::~ProxyAtraso()
{
    m_parar = true;
    ::shutdown(m_escuta, SHUT_RDWR);
    ::close(m_escuta);
    m_aceitador.join();
    // The acceptor is joined first, so m_conexoes no longer grows while it is walked.
    for (std::thread &t : m_conexoes)
        t.join();
}

void ProxyAtraso::cortaNa(const QByteArray &marca)
{
    const std::lock_guard trava(m_mutex);
    m_marca = marca;
}

void ProxyAtraso::aceita()
{
    while (!m_parar) {
        pollfd p{m_escuta, POLLIN, 0};
        // The 100 ms timeout lets the loop see m_parar without waiting for a client.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int cliente = ::accept(m_escuta, nullptr, nullptr);
        if (cliente < 0)
            continue;
        const int um = 1;
        ::setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
        const std::lock_guard trava(m_mutex);
        // m_conexoes is guarded by the mutex, which the accept thread shares with cortaNa and
        // encaminha.
        m_conexoes.emplace_back([this, cliente] { encaminha(cliente); });
    }
}

void ProxyAtraso::encaminha(int cliente)
{
    const int servidor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    const QByteArray caminho = m_socket.toLocal8Bit();
    // The struct is zeroed and at most size-1 bytes are copied, so the path stays NUL-terminated;
    // longer paths are cut short.
    std::strncpy(endereco.sun_path, caminho.constData(), sizeof endereco.sun_path - 1);
    // If the server cannot be reached, the client's connection is closed at once.
    if (servidor < 0 ||
        ::connect(servidor, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0) {
        ::close(cliente);
        if (servidor >= 0)
            ::close(servidor);
        return;
    }
    const auto atraso = std::chrono::milliseconds(m_atrasoMs);
    // Once cut: what the server answers is dropped, and the connection closes a moment later.
    bool cortada = false;
    Relogio::time_point fecharEm;
    // Per direction, what has arrived and when it is due at the other end.
    std::deque<Pedaco> filas[2];
    const int fds[2] = {cliente, servidor};
    bool aberta = true;
    char buffer[65536];
    while (aberta && !m_parar) {
        const Relogio::time_point agora = Relogio::now();
        if (cortada && agora >= fecharEm)
            break;
        // poll waits until the earliest chunk is due, rounded up to whole milliseconds, capped at
        // 100 ms. Example: a chunk due in 2.3 ms gives 3299 µs, which truncates to 3 ms.
        int espera = 100;
        for (const auto &fila : filas) {
            if (!fila.empty())
                espera = std::min<int>(
                    espera, int(std::max<long long>(
                                0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       fila.front().quando - agora + std::chrono::microseconds(999))
                                       .count())));
        }
        pollfd p[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
        if (::poll(p, 2, espera) < 0)
            break;
        for (int lado = 0; lado < 2; ++lado) {
            if (!(p[lado].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[lado], buffer, sizeof buffer, 0);
            // End of stream or an error on either side ends the connection.
            if (n <= 0) {
                aberta = false;
                break;
            }
            std::string dados(buffer, size_t(n));
            if (lado == 1 && cortada)
                continue;
            // The marker is searched within each chunk on its own and then cleared, so only one
            // connection is cut. The chunk that holds it is still forwarded.
            if (lado == 0 && !cortada) {
                const std::lock_guard trava(m_mutex);
                if (!m_marca.isEmpty() && dados.find(m_marca.toStdString()) != std::string::npos) {
                    m_marca.clear();
                    cortada = true;
                    // The connection closes 500 ms after that chunk is due at the server.
                    fecharEm = Relogio::now() + atraso + std::chrono::milliseconds(500);
                }
            }
            // Each chunk is due at its arrival time plus the delay.
            filas[lado].push_back({Relogio::now() + atraso, std::move(dados)});
        }
        const Relogio::time_point depois = Relogio::now();
        for (int lado = 0; lado < 2; ++lado) {
            while (!filas[lado].empty() && filas[lado].front().quando <= depois) {
                if (!escreveTudo(fds[1 - lado], filas[lado].front().dados))
                    aberta = false;
                filas[lado].pop_front();
            }
        }
    }
    // What was already sent still arrives, on time, before the connection closes.
    for (int lado = 0; lado < 2 && !cortada; ++lado) {
        for (const Pedaco &pedaco : filas[lado]) {
            std::this_thread::sleep_until(pedaco.quando);
            escreveTudo(fds[1 - lado], pedaco.dados);
        }
    }
    ::close(cliente);
    ::close(servidor);
}
