#pragma once

// RTSP tunnelled through HTTP: replies and media arrive on the answer of a
// GET request, requests leave Base64-encoded in the body of a POST request;
// the "x-sessioncookie" header ties the two connections together.
// Internal header of the RTSP client.

#include "RtspSocket.h"

namespace Corvane::Rtsp {

class RtspHttpSocket : public RtspSocket
{
public:
    RtspHttpSocket(boost::asio::io_context& ioContext, std::string url, std::string user, std::string password);
    ~RtspHttpSocket() override;

    bool Open(int timeoutSec, uint16_t defaultPort, int transportMethod) override;
    bool IsOpen() const override;

    std::string MakeGetRequest();
    std::string MakePostRequest();
    const std::string& sessionCookie() const { return m_sessionCookie; }

protected:
    std::string MakeRequest(const RtspSocketRequest& request, uint8_t cseq) override;
    void Connect() override;
    void CloseInternal() override;
    void OnHttpResponse(const RtspReply& reply) override;

    void NewSessionCookie();
    void AwaitHttpAnswer();
    void SendPostHeader(); // on the send channel, then the tunnel stands

    std::string m_sessionCookie;
    bool m_httpAuthRetried = false;

private:
    void HandleAsyncConnect(const boost::system::error_code& ec);
    void HandleAsyncConnect2(const boost::system::error_code& ec);
};

} // namespace Corvane::Rtsp
