#pragma once

#include <cstdint>

namespace CorvaneTest {

// A TCP port on 127.0.0.1 that refuses connections for as long as the object
// lives: it is bound and never listened on, so no other test's server can
// take it meanwhile (as it could take a FreeTcpPort() number).
class ClosedTcpPort
{
public:
    ClosedTcpPort();
    ~ClosedTcpPort();
    ClosedTcpPort(const ClosedTcpPort&) = delete;
    ClosedTcpPort& operator=(const ClosedTcpPort&) = delete;
    uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

} // namespace CorvaneTest
