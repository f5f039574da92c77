/*
 * Binds a loopback socket without listening on it and keeps it open until destruction.
 */
#include "ClosedTcpPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace CorvaneTest {

ClosedTcpPort::ClosedTcpPort()
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // sin_port stays 0, so the kernel picks a free port, which getsockname then reads back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        if (m_fd >= 0)
            ::close(m_fd);
        throw std::runtime_error("no closed TCP port could be held");
    }
    m_port = ntohs(addr.sin_port);
}

ClosedTcpPort::~ClosedTcpPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace CorvaneTest
