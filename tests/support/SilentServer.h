#pragma once

namespace CorvaneTest {

// A loopback TCP server that accepts connections and never says anything:
// the peer a client's time-outs and abort paths are tested against.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace CorvaneTest
