#pragma once

// HTTP/1.1 client for one device endpoint (host, port, plain or TLS). Queued
// requests run one at a time, in order, over one kept-alive connection that
// is opened on demand and reopened when the device has closed it; Digest
// challenges are answered by the session itself. All work runs on the
// session's own strand; every request gets exactly one final delivery
// (hasMore false), after any partial ones.
//
// The transport (Boost.Beast, OpenSSL) stays in HttpSessionImpl so that
// this header is cheap to include.

#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace Corvane::Device {

enum class RequestMethod : int32_t {
    get = 0,
    eventStatus = 1,
    download = 2,
    upload = 3,
    encodedUpload = 4,
    post = 5,
    getMultipart = 6,
    postDownload = 7,
    configRestore = 8,
};

// One delivery to a request's callback.
struct HttpResponse {
    std::string url;
    bool isFailed = false;
    boost::system::error_code errorCode;
    int32_t statusCode = 200;
    std::string contentType;
    std::string body;
    std::string location; // Location of a 301/302 reply
    bool hasMore = false; // a partial delivery; more follow
};

using HttpCallback = std::function<void(const std::shared_ptr<HttpResponse>&)>;

// Limits and timers of a session. The defaults are the production values;
// tests shorten the timers.
struct HttpSessionSettings {
    std::size_t headerLimit = 8192;
    std::size_t bodyLimit = 8388608; // whole reply; not applied to the event stream
    std::size_t multipartPartLimit = 8388608; // one line, document or part of a multipart reply
    std::size_t uploadChunkSize = 512000;
    // The event stream may stay silent for hours, so it has no read expiry by
    // default; a half-open connection is found by TCP keep-alive instead.
    std::chrono::milliseconds eventStreamIdleTimeout{0}; // 0: none
    bool eventStreamTcpKeepAlive = true;
    int tcpKeepAliveIdleSec = 30;
    int tcpKeepAliveIntervalSec = 10;
    int tcpKeepAliveCount = 3;
};

class HttpSession
{
public:
    explicit HttpSession(boost::asio::io_context& ioContext, HttpSessionSettings settings = {});
    // Closes the connection; queued requests get a failure delivery.
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Closes the session (dropping the Digest state and the queue) and stores
    // the endpoint for the next request. host: IPv4 text or IPv6 text, with or
    // without brackets and zone suffix.
    void setConnectionInfo(const std::string& host, uint16_t port, const std::string& user,
                           const std::string& password, const std::string& macAddress, bool isSSL,
                           int32_t connectTimeoutSec);
    // Runs the device certificate check after the next TLS handshake. Set it
    // before the first request; read the results after that request's answer.
    void setCertificateCheck(bool check);
    std::string certResult() const;
    std::string certMacAddress() const;

    // Closes the connection; the request in flight ends with the
    // operation-aborted error, queued requests get a failure delivery with
    // the same error, and the Digest state is dropped.
    void close();

    // url: the request target (path and query), sent exactly as given; the
    // command that built it has encoded its values.
    void requestGet(const std::string& url, bool acceptJson, HttpCallback callback, uint32_t timeoutSec,
                    bool multipartReply = false);
    void requestDownload(const std::string& url, const std::string& filePath, HttpCallback callback,
                         uint32_t timeoutSec);
    void requestUpload(const std::string& url, const std::string& filePath, HttpCallback callback,
                       uint32_t timeoutSec);
    void requestEncodedUpload(const std::string& url, const std::string& filePath, HttpCallback callback,
                              uint32_t timeoutSec);
    void requestPost(const std::string& url, const std::string& body, HttpCallback callback,
                     uint32_t timeoutSec);
    void requestPostDownload(const std::string& url, const std::string& body, const std::string& filePath,
                             HttpCallback callback, uint32_t timeoutSec);
    void requestConfigRestore(const std::string& url, const std::string& key, const std::string& filePath,
                              HttpCallback callback, uint32_t timeoutSec);
    // The device's event-status stream, on a connection of its own (outside
    // the queue). Every delivery carries complete lines or one whole JSON
    // document; the stream ends with "Status=EndResponse\r\n" or a failure.
    void requestEventStatus(bool schemaBased, bool includeTimestamp, HttpCallback callback,
                            uint32_t timeoutSec);

    // Partner edition: every request carries the "NVR-Identify-ID" header
    // with the device MAC address. Fixed at start-up.
    static void SetPartnerEdition(bool enabled);

    // True when a TLS handshake failed because the device demands a client
    // certificate (TLS 1.3 "certificate required" alert).
    static bool IsCertificateRequiredError(const boost::system::error_code& error);
    // True for the errors of a connection the peer has closed.
    static bool IsClosedConnectionError(const boost::system::error_code& error);

    class Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace Corvane::Device
