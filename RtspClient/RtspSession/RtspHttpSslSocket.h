#pragma once

// The HTTP tunnel with TLS on each of its two connections.
// Internal header of the RTSP client.

#include "RtspHttpSocket.h"

#include <boost/asio/ssl/context.hpp>

#include <functional>

namespace Corvane::Rtsp {

class RtspHttpSslSocket : public RtspHttpSocket
{
public:
    // Advisory check of the device certificate: its verdict is logged, the
    // connection goes ahead either way (devices carry their maker's or
    // self-signed certificates).
    using CertificateCheck = std::function<bool(bool preverified, boost::asio::ssl::verify_context& context)>;

    RtspHttpSslSocket(boost::asio::io_context& ioContext, std::string url, std::string user, std::string password);
    ~RtspHttpSslSocket() override;

    bool Open(int timeoutSec, uint16_t defaultPort, int transportMethod) override;
    bool IsOpen() const override;
    void SetCertificateCheck(CertificateCheck check) { m_certificateCheck = std::move(check); }

protected:
    void Connect() override;
    void OnHttpResponse(const RtspReply& reply) override;

private:
    bool VerifyCertificate(bool preverified, boost::asio::ssl::verify_context& context);
    void Handshake(const std::shared_ptr<SslStream>& stream, std::function<void()> next, const char* step);

    std::unique_ptr<boost::asio::ssl::context> m_recvContext, m_sendContext;
    CertificateCheck m_certificateCheck;
};

} // namespace Corvane::Rtsp
