#include "HttpSession.h"

#include "HttpSessionImpl.h"
#include "cgis/CgiUri.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>

namespace Corvane::Device {

namespace {

std::atomic<bool> g_partnerEdition{false};

TaskPtr MakeTask(RequestMethod method, const std::string& url, HttpCallback callback, uint32_t timeoutSec)
{
    auto task = std::make_shared<HttpRequestTask>();
    task->method = method;
    task->url = url;
    task->logUrl = CgiUri::Redacted(url);
    task->callback = std::move(callback);
    task->timeoutSec = timeoutSec;
    return task;
}

} // namespace

bool PartnerEditionEnabled()
{
    return g_partnerEdition.load(std::memory_order_relaxed);
}

void HttpSession::SetPartnerEdition(bool enabled)
{
    g_partnerEdition.store(enabled, std::memory_order_relaxed);
}

bool HttpSession::IsCertificateRequiredError(const boost::system::error_code& error)
{
    if (error.category() != asio::error::get_ssl_category())
        return false;
    return ERR_GET_REASON(static_cast<unsigned long>(error.value())) == SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED;
}

bool HttpSession::IsClosedConnectionError(const boost::system::error_code& error)
{
    return error == http::error::end_of_stream || error == asio::error::eof
        || error == asio::error::connection_reset || error == asio::error::connection_aborted
        || error == asio::error::connection_refused || error == asio::error::broken_pipe;
}

HttpSession::HttpSession(boost::asio::io_context& ioContext, HttpSessionSettings settings)
    : m_impl(std::make_shared<Impl>(ioContext, settings))
{
}

HttpSession::~HttpSession()
{
    m_impl->close(true);
}

void HttpSession::setConnectionInfo(const std::string& host, uint16_t port, const std::string& user,
                                    const std::string& password, const std::string& macAddress, bool isSSL,
                                    int32_t connectTimeoutSec)
{
    m_impl->setConnectionInfo(host, port, user, password, macAddress, isSSL, connectTimeoutSec);
}

void HttpSession::setCertificateCheck(bool check)
{
    m_impl->m_checkCertificate = check;
}

std::string HttpSession::certResult() const
{
    return m_impl->m_certResult;
}

std::string HttpSession::certMacAddress() const
{
    return m_impl->m_certMacAddress;
}

void HttpSession::close()
{
    m_impl->close(false);
}

void HttpSession::requestGet(const std::string& url, bool acceptJson, HttpCallback callback, uint32_t timeoutSec,
                             bool multipartReply)
{
    auto task = MakeTask(multipartReply ? RequestMethod::getMultipart : RequestMethod::get, url,
                         std::move(callback), timeoutSec);
    task->acceptJson = acceptJson;
    m_impl->enqueue(std::move(task));
}

void HttpSession::requestDownload(const std::string& url, const std::string& filePath, HttpCallback callback,
                                  uint32_t timeoutSec)
{
    auto task = MakeTask(RequestMethod::download, url, std::move(callback), timeoutSec);
    task->filePath = filePath;
    m_impl->enqueue(std::move(task));
}

void HttpSession::requestUpload(const std::string& url, const std::string& filePath, HttpCallback callback,
                                uint32_t timeoutSec)
{
    auto task = MakeTask(RequestMethod::upload, url, std::move(callback), timeoutSec);
    task->filePath = filePath;
    m_impl->enqueue(std::move(task));
}

void HttpSession::requestEncodedUpload(const std::string& url, const std::string& filePath,
                                       HttpCallback callback, uint32_t timeoutSec)
{
    auto task = MakeTask(RequestMethod::encodedUpload, url, std::move(callback), timeoutSec);
    task->filePath = filePath;
    m_impl->enqueue(std::move(task));
}

void HttpSession::requestPost(const std::string& url, const std::string& body, HttpCallback callback,
                              uint32_t timeoutSec)
{
    auto task = MakeTask(RequestMethod::post, url, std::move(callback), timeoutSec);
    task->body = body;
    m_impl->enqueue(std::move(task));
}

void HttpSession::requestPostDownload(const std::string& url, const std::string& body, const std::string& filePath,
                                      HttpCallback callback, uint32_t timeoutSec)
{
    auto task = MakeTask(RequestMethod::postDownload, url, std::move(callback), timeoutSec);
    task->body = body;
    task->filePath = filePath;
    m_impl->enqueue(std::move(task));
}

void HttpSession::requestConfigRestore(const std::string& url, const std::string& key, const std::string& filePath,
                                       HttpCallback callback, uint32_t timeoutSec)
{
    auto task = MakeTask(RequestMethod::configRestore, url, std::move(callback), timeoutSec);
    task->body = key;
    task->filePath = filePath;
    m_impl->enqueue(std::move(task));
}

void HttpSession::requestEventStatus(bool schemaBased, bool includeTimestamp, HttpCallback callback,
                                     uint32_t timeoutSec)
{
    std::string url = "/vlk-cgi/eventstatus.cgi?msubmenu=eventstatus&action=monitordiff";
    if (includeTimestamp)
        url += "&IncludeTimestamp=True";
    if (schemaBased)
        url += "&SchemaBased=True";
    auto task = MakeTask(RequestMethod::eventStatus, url, std::move(callback), timeoutSec);
    task->acceptJson = schemaBased;
    m_impl->startEventStatus(std::move(task));
}

} // namespace Corvane::Device
