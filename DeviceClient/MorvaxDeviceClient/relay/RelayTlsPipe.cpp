#include "RelayTlsPipe.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/write.hpp>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace Corvane::Device::Relay {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// A burst from the relay (a video frame, tens of kilobytes) fits whole;
// larger ones go on in pieces of this size.
constexpr std::size_t CipherBytes = 128 * 1024;
constexpr std::size_t PlainBytes = 128 * 1024;
// Requests from the local side are small.
constexpr std::size_t UpBytes = 16 * 1024;

int Clamp(std::size_t n)
{
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

// The TLS engine's reason, for the log (it never holds secrets).
std::string TlsReason()
{
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    if (error == 0)
        return "the connection ended";
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return text;
}

} // namespace

RelayTlsPipe::RelayTlsPipe(std::shared_ptr<const RelayLink> link, uint16_t devicePort, tcp::socket local,
                           tcp::socket relay)
    : m_link(std::move(link))
    , m_devicePort(devicePort)
    , m_local(std::move(local))
    , m_relay(std::move(relay))
    , m_cipher(CipherBytes)
    , m_plain(PlainBytes)
    , m_up(UpBytes)
{
}

RelayTlsPipe::~RelayTlsPipe()
{
    if (m_ssl)
        SSL_free(m_ssl);
}

void RelayTlsPipe::start(Ready ready)
{
    m_ready = std::move(ready);
    // Reads and writes are tried at once and never block the thread.
    boost::system::error_code ec;
    m_local.non_blocking(true, ec);
    if (!ec)
        m_relay.non_blocking(true, ec);
    if (ec)
        return finish("cannot set up the local connection: " + ec.message());
    m_ssl = SSL_new(m_link->tls->native_handle());
    m_in = BIO_new(BIO_s_mem());
    m_out = BIO_new(BIO_s_mem());
    if (!m_ssl || !m_in || !m_out) {
        BIO_free(m_in);
        BIO_free(m_out);
        m_in = m_out = nullptr;
        return finish("cannot set up TLS: " + TlsReason());
    }
    // An empty memory buffer means "wait for more", not the end.
    BIO_set_mem_eof_return(m_in, -1);
    BIO_set_mem_eof_return(m_out, -1);
    SSL_set_bio(m_ssl, m_in, m_out);
    // The peer is verified against the trust store and must carry the
    // relay's name (or address); renegotiation is not offered to it.
    SSL_set_verify(m_ssl, SSL_VERIFY_PEER, nullptr);
    SSL_set_options(m_ssl, SSL_OP_NO_RENEGOTIATION);
    const std::string& host = m_link->relayHost;
    boost::system::error_code notAddress;
    asio::ip::make_address(host, notAddress);
    const bool named = notAddress ? SSL_set1_host(m_ssl, host.c_str()) == 1
                                  : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.c_str()) == 1;
    if (!named)
        return finish("cannot set up TLS: the relay host cannot be checked");
    SSL_set_tlsext_host_name(m_ssl, host.c_str());
    SSL_set_connect_state(m_ssl);
    handshake();
}

void RelayTlsPipe::close()
{
    if (m_closed)
        return;
    m_closed = true;
    boost::system::error_code ignored;
    m_local.close(ignored);
    m_relay.close(ignored);
}

void RelayTlsPipe::handshake()
{
    if (m_closed)
        return broken("closed");
    const int result = SSL_do_handshake(m_ssl);
    if (result == 1) {
        const std::string line = m_link->connectLine(m_devicePort);
        if (SSL_write(m_ssl, line.data(), Clamp(line.size())) <= 0)
            return broken("relay request failed: " + TlsReason());
        m_established = true;
        flushToRelay();
        finish("");
        pumpUp();
        // Records that came with the end of the handshake.
        drainDown();
        return;
    }
    const int error = SSL_get_error(m_ssl, result);
    if (error != SSL_ERROR_WANT_READ)
        return broken("relay handshake failed: " + TlsReason());
    flushToRelay();
    readRelay();
}

void RelayTlsPipe::readRelay()
{
    if (m_reading || m_closed)
        return;
    m_reading = true;
    // Waits for the socket, then reads it here: a read after the wait and
    // none after the last byte, see drainDown.
    m_relay.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const boost::system::error_code& ec) {
        self->m_reading = false;
        if (ec)
            return self->broken("relay handshake failed: " + ec.message());
        if (self->m_established) {
            if (!self->m_downWriting)
                self->drainDown();
            // else the write under way drains the socket when it is done
            return;
        }
        for (;;) {
            boost::system::error_code rec;
            const std::size_t n = self->takeFromRelay(rec);
            if (rec == asio::error::would_block)
                break;
            if (rec)
                return self->broken("relay handshake failed: " + rec.message());
            if (n < self->m_cipher.size())
                break;
        }
        self->handshake();
    });
}

std::size_t RelayTlsPipe::takeFromRelay(boost::system::error_code& ec)
{
    const std::size_t n = m_relay.receive(asio::buffer(m_cipher), 0, ec);
    if (!ec && n > 0 && BIO_write(m_in, m_cipher.data(), Clamp(n)) != Clamp(n))
        ec = asio::error::no_memory;
    return n;
}

void RelayTlsPipe::drainDown()
{
    while (!m_closed && !m_downWriting) {
        std::size_t filled = 0;
        bool ended = false;
        bool drained = false; // the socket had no more bytes
        for (;;) {
            while (filled < m_plain.size()) {
                const int n = SSL_read(m_ssl, m_plain.data() + filled, Clamp(m_plain.size() - filled));
                if (n > 0) {
                    filled += static_cast<std::size_t>(n);
                    continue;
                }
                // Anything but "more records needed" ends the connection:
                // the peer's close, a bad record.
                ended = SSL_get_error(m_ssl, n) != SSL_ERROR_WANT_READ;
                if (ended)
                    ERR_clear_error();
                break;
            }
            if (ended || filled == m_plain.size())
                break;
            // The engine wants more. The rest of a burst often arrives while
            // its first records are decrypted: one more look at the socket
            // before passing on what there is, so the burst goes in one write.
            boost::system::error_code ec;
            takeFromRelay(ec);
            if (ec == asio::error::would_block) {
                drained = true;
                break;
            }
            if (ec) {
                ended = true; // the relay closed or failed
                break;
            }
        }
        // Reading may have made the engine answer the peer (a key update).
        flushToRelay();
        if (filled > 0 && !passDown(filled, ended))
            return;
        if (ended)
            return close();
        if (drained)
            return readRelay();
    }
}

bool RelayTlsPipe::passDown(std::size_t filled, bool ended)
{
    // Most bursts go to the local side at once; what does not fit its
    // socket now is written on when it can take it.
    boost::system::error_code ec;
    const std::size_t sent = m_local.send(asio::buffer(m_plain.data(), filled), 0, ec);
    if (ec && ec != asio::error::would_block) {
        close();
        return false;
    }
    if (sent == filled)
        return true;
    m_downWriting = true;
    asio::async_write(m_local, asio::buffer(m_plain.data() + sent, filled - sent),
                      [self = shared_from_this(), ended](const boost::system::error_code& wec, std::size_t) {
                          self->m_downWriting = false;
                          if (wec || ended)
                              return self->close();
                          self->drainDown();
                      });
    return false;
}

void RelayTlsPipe::pumpUp()
{
    m_local.async_read_some(asio::buffer(m_up), [self = shared_from_this()](const boost::system::error_code& ec,
                                                                            std::size_t n) {
        if (ec || self->m_closed)
            return self->close();
        if (SSL_write(self->m_ssl, self->m_up.data(), Clamp(n)) <= 0) {
            ERR_clear_error();
            return self->close();
        }
        self->flushToRelay();
        // The next read waits until the relay has taken these bytes.
        if (self->m_writing)
            self->m_upWaiting = true;
        else
            self->pumpUp();
    });
}

void RelayTlsPipe::flushToRelay()
{
    const std::size_t pending = BIO_ctrl_pending(m_out);
    if (pending > 0) {
        const std::size_t old = m_outPending.size();
        m_outPending.resize(old + pending);
        BIO_read(m_out, m_outPending.data() + old, Clamp(pending));
    }
    if (m_writing || m_outPending.empty() || m_closed)
        return;
    m_writing = true;
    m_outPending.swap(m_outSending);
    asio::async_write(m_relay, asio::buffer(m_outSending),
                      [self = shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                          self->m_writing = false;
                          self->m_outSending.clear();
                          if (ec)
                              return self->broken("relay request failed: " + ec.message());
                          self->flushToRelay();
                          if (!self->m_writing && self->m_upWaiting) {
                              self->m_upWaiting = false;
                              self->pumpUp();
                          }
                      });
}

void RelayTlsPipe::broken(const std::string& why)
{
    if (m_established)
        close();
    else
        finish(why);
}

void RelayTlsPipe::finish(const std::string& failure)
{
    if (!m_ready)
        return;
    Ready ready = std::move(m_ready);
    m_ready = nullptr;
    if (!failure.empty())
        close();
    ready(failure);
}

} // namespace Corvane::Device::Relay
