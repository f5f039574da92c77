#pragma once

// One local connection carried through the relay peer: the TLS connection
// to the peer (verified against the session's trust store and the peer's
// name), its first line naming the device port, then bytes both ways until
// either side ends.
//
// The TLS engine works on memory buffers instead of on the socket, so that
// what the peer sent together (a video frame arrives as several records) is
// taken from the socket in large reads, decrypted at once and passed to the
// local connection in one write: one wake-up and one write per burst, and
// no allocation per record. The buffers are the pipe's own, made
// once. Bytes are never held back to gather more: a timer for that costs a
// wake-up of its own per burst, as much as the write it saves. Runs on the
// session's I/O thread only.

#include "Carried.h"
#include "RelayLink.h"

#include <boost/asio/ip/tcp.hpp>

#include <openssl/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Device::Relay {

class RelayTlsPipe : public Carried, public std::enable_shared_from_this<RelayTlsPipe>
{
public:
    // Called once when the pipe carries bytes (empty text) or could not be
    // set up (why, for the log; both sides are closed then).
    using Ready = std::function<void(const std::string& failure)>;

    // `relay`: connected to the relay peer.
    RelayTlsPipe(std::shared_ptr<const RelayLink> link, uint16_t devicePort, boost::asio::ip::tcp::socket local,
                 boost::asio::ip::tcp::socket relay);
    ~RelayTlsPipe() override;
    RelayTlsPipe(const RelayTlsPipe&) = delete;
    RelayTlsPipe& operator=(const RelayTlsPipe&) = delete;

    void start(Ready ready);
    void close() override;

private:
    void handshake();
    void readRelay();
    // One read of what the relay socket holds now, given to the engine.
    std::size_t takeFromRelay(boost::system::error_code& ec);
    // Passes on the bytes the TLS engine holds, then reads the relay again.
    void drainDown();
    // Writes the first `filled` bytes of m_plain to the local side; false
    // when that goes on in the background (drainDown follows it).
    bool passDown(std::size_t filled, bool ended);
    void pumpUp();
    // Sends what the TLS engine has written, after what is being sent.
    void flushToRelay();
    void broken(const std::string& why);
    void finish(const std::string& failure);

    std::shared_ptr<const RelayLink> m_link;
    uint16_t m_devicePort;
    boost::asio::ip::tcp::socket m_local;
    boost::asio::ip::tcp::socket m_relay;
    SSL* m_ssl = nullptr;
    BIO* m_in = nullptr;  // owned by m_ssl
    BIO* m_out = nullptr; // owned by m_ssl
    Ready m_ready;
    bool m_established = false;
    bool m_closed = false;
    bool m_writing = false;  // a write to the relay is under way
    bool m_upWaiting = false; // the local side waits for that write
    bool m_reading = false;   // a read from the relay is under way
    bool m_downWriting = false; // a write to the local side is under way
    std::vector<char> m_cipher;     // read from the relay, not yet given to the engine
    std::vector<char> m_plain;      // decrypted, for the local side
    std::vector<char> m_up;         // read from the local side
    std::vector<char> m_outPending; // encrypted, waiting for the write under way
    std::vector<char> m_outSending; // encrypted, being written
};

} // namespace Corvane::Device::Relay
