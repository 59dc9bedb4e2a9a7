#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A delay between the stations and the database server, on this machine only: it listens on
// a loopback TCP port, opens the server's Unix socket for every connection it accepts, and
// forwards both directions, each chunk delivered a fixed time after it arrived (the same
// delay each way, so a round trip costs twice it). One thread per connection does both
// directions; nothing is lost, reordered or throttled.
class ProxyAtraso
{
public:
    // `socket`: the server's Unix socket ("/tmp/x/.s.PGSQL.5432"). Raises Erro when the port
    // cannot be opened.
    ProxyAtraso(const QString &socket, int atrasoMs);
    ~ProxyAtraso();
    ProxyAtraso(const ProxyAtraso &) = delete;
    ProxyAtraso &operator=(const ProxyAtraso &) = delete;

    int porta() const { return m_porta; }
    // Breaks one connection as a network that fails does: the next message from a station
    // that holds `marca` still reaches the server, but nothing the server answers from then
    // on reaches the station, and the connection closes half a second later. Once only.
    void cortaNa(const QByteArray &marca);

private:
    void aceita();
    void encaminha(int cliente);

    QString m_socket;
    int m_atrasoMs;
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar = false;
    std::thread m_aceitador;
    std::mutex m_mutex;
    std::vector<std::thread> m_conexoes;
    QByteArray m_marca; // under m_mutex
};
