#pragma once

// Transport of HttpSession: included only by the session's own .cpp files.

#include "HttpSession.h"
#include "MultipartParser.h"

#include "Http/HttpDigest.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <deque>
#include <fstream>
#include <optional>
#include <vector>

namespace Corvane::Device {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;
using TlsStream = asio::ssl::stream<beast::tcp_stream>;

struct HttpRequestTask {
    RequestMethod method = RequestMethod::get;
    uint32_t authStatus = 200; // 401 once a challenge was answered for it
    std::string url;
    std::string logUrl; // url with its secrets masked, for log lines
    uint32_t timeoutSec = 10;
    int32_t retryCount = 0; // 1 once the one retry after a broken connection was used
    bool acceptJson = false;
    HttpCallback callback;
    std::string filePath;
    std::ifstream fileStream;
    uint64_t fileSize = 0;
    std::string body;
    // A POST sent without body to obtain the challenge; when the device
    // answers it with anything but 401, the body goes out without Digest.
    bool probe = false;
    bool sendBodyWithoutAuth = false;
    bool finished = false; // the final delivery has been made
};

using TaskPtr = std::shared_ptr<HttpRequestTask>;

struct HttpIoStruct {
    explicit HttpIoStruct(const Strand& strand)
        : executor(strand)
        , stream(std::make_shared<beast::tcp_stream>(strand))
    {
    }
    bool isSSL = false;
    Strand executor;
    std::shared_ptr<beast::tcp_stream> stream;
    std::shared_ptr<TlsStream> sslStream;
    http::request<http::string_body> request;
    http::request<http::buffer_body> uploadRequest;
    std::unique_ptr<http::request_serializer<http::buffer_body>> uploadSerializer;
    std::vector<char> uploadBuffer;
    beast::flat_buffer buffer;
    std::unique_ptr<http::response_parser<http::string_body>> fullParser;
    std::unique_ptr<http::response_parser<http::empty_body>> headerParser;
    std::unique_ptr<http::response_parser<http::string_body>> bodyParser;

    beast::tcp_stream& tcp() { return sslStream ? beast::get_lowest_layer(*sslStream) : *stream; }
};

class HttpSession::Impl : public std::enable_shared_from_this<HttpSession::Impl>
{
public:
    Impl(asio::io_context& ioContext, HttpSessionSettings settings);
    ~Impl();

    void setConnectionInfo(const std::string& host, uint16_t port, const std::string& user,
                           const std::string& password, const std::string& macAddress, bool isSSL,
                           int32_t connectTimeoutSec);
    void close(bool fromDestructor);
    void enqueue(TaskPtr task);
    void startEventStatus(TaskPtr task);

    bool m_checkCertificate = false;
    std::string m_certMacAddress;
    std::string m_certResult;

private:
    template <class F>
    void onStrand(F&& f);

    // Queue.
    void push(const TaskPtr& task);
    void done(const TaskPtr& task);
    void clear();

    // Connection and exchange.
    void startRequest(const TaskPtr& task);
    void asyncResolve(const TaskPtr& task);
    void asyncConnect(const TaskPtr& task);
    void onConnected(const TaskPtr& task);
    void asyncWrite(const TaskPtr& task, bool reconnect);
    void asyncRead(const TaskPtr& task);
    void answerChallenge(const TaskPtr& task, const http::fields& header, bool keepAlive);
    bool resendAfterProbe(const TaskPtr& task, int status, bool keepAlive);
    void success(const TaskPtr& task, const std::string& contentType, std::string body, bool more,
                 bool keepAlive = true);
    void failed(const TaskPtr& task, boost::system::error_code error, int status,
                const std::string& location = {});
    void closeInternal(bool reset);
    bool isStale(const TaskPtr& task, uint64_t generation, const boost::system::error_code& error);
    void setHeaders(http::fields& fields, bool ipv6Treatment, const TaskPtr& task);
    void setKeepAliveOptions();
    void checkCertificate();

    // Bodies and uploads (HttpSessionUpload.cpp).
    bool buildFormBody(const TaskPtr& task, std::string& body);
    void asyncFileUploadHeader(const TaskPtr& task);
    void asyncFileUploadContent(const TaskPtr& task);
    void deliverDownload(const TaskPtr& task, HttpResponse& response);

    // Header-first and multipart reads (HttpSessionMultipart.cpp).
    void asyncReadHeader(const TaskPtr& task);
    void asyncReadAll(const TaskPtr& task);
    void asyncReadMultipart(const TaskPtr& task);

    template <class F>
    void withStream(F&& f)
    {
        if (m_io->sslStream)
            f(*m_io->sslStream);
        else
            f(*m_io->stream);
    }
    bool socketOpen() { return m_io->tcp().socket().is_open(); }
    std::string hostHeader(bool ipv6Treatment) const;
    std::string logBody(const std::string& body) const;

    HttpSessionSettings m_settings;
    Strand m_strand;
    tcp::resolver m_resolver;
    tcp::resolver::results_type m_endpoints;
    std::string m_host;
    std::string m_port;
    std::string m_user;
    std::string m_password;
    int32_t m_connectTimeoutSec = 10;
    bool m_isSSL = false;
    std::string m_macAddress;
    HttpDigestAuth m_digestAuth;
    std::deque<TaskPtr> m_requestQueue;
    TaskPtr m_eventTask;
    MultipartParser m_multipart;
    std::string m_logPrefix = "[HTTP] ";
    std::shared_ptr<HttpIoStruct> m_io;
    std::optional<asio::ssl::context> m_tlsContext;
    // Bumped by every closeInternal: completions of operations started on an
    // earlier connection must not touch the current one.
    uint64_t m_generation = 0;
};

} // namespace Corvane::Device
