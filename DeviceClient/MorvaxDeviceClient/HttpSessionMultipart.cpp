// Header-first reads of HttpSession: the reply is examined after its header;
// multipart replies (the event-status stream above all) are read piece by
// piece and delivered as whole lines or whole JSON documents, other replies
// are read whole.

#include "HttpSessionImpl.h"

#include "Log.h"

namespace Corvane::Device {

void HttpSession::Impl::asyncReadHeader(const TaskPtr& task)
{
    m_io->tcp().expires_after(std::chrono::seconds(task->timeoutSec));
    m_io->headerParser = std::make_unique<http::response_parser<http::empty_body>>();
    m_io->headerParser->header_limit(static_cast<std::uint32_t>(m_settings.headerLimit));
    auto handler = [self = shared_from_this(), task, io = m_io, generation = m_generation](
                       const boost::system::error_code& ec, std::size_t) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "Failed asyncReadHeader() :: uri={}, ec={}", task->logUrl, ec.message());
            self->failed(task, ec, 200);
            return;
        }
        const std::string contentType(io->headerParser->get()[http::field::content_type]);
        if (contentType.rfind("multipart/", 0) != 0) {
            self->asyncReadAll(task);
            return;
        }
        const std::string boundary = MultipartParser::BoundaryFromContentType(contentType);
        if (boundary.empty()) {
            CLOG_WARN(self->m_logPrefix.c_str(), "Can't find boundary ; uri={}, ContentType={}", task->logUrl, contentType);
            self->failed(task, http::error::bad_transfer_encoding, 200);
            return;
        }
        // A new reply starts from an empty buffer: nothing of an earlier
        // stream may leak into it.
        self->m_multipart.reset(boundary);
        CLOG_DEBUG(self->m_logPrefix.c_str(), "Multipart boundary={}", self->m_multipart.boundaryLine());
        io->bodyParser = std::make_unique<http::response_parser<http::string_body>>(std::move(*io->headerParser));
        if (task->method == RequestMethod::eventStatus)
            io->bodyParser->body_limit(boost::none); // endless by design; bounded per part instead
        else
            io->bodyParser->body_limit(self->m_settings.bodyLimit);
        self->asyncReadMultipart(task);
    };
    withStream([&](auto& stream) {
        http::async_read_header(stream, m_io->buffer, *m_io->headerParser, std::move(handler));
    });
}

void HttpSession::Impl::asyncReadAll(const TaskPtr& task)
{
    m_io->bodyParser = std::make_unique<http::response_parser<http::string_body>>(std::move(*m_io->headerParser));
    m_io->bodyParser->body_limit(m_settings.bodyLimit);
    m_io->tcp().expires_after(std::chrono::seconds(task->timeoutSec));
    auto handler = [self = shared_from_this(), task, io = m_io, generation = m_generation](
                       const boost::system::error_code& ec, std::size_t) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "Failed asyncReadAll() :: uri={}, ec={}", task->logUrl, ec.message());
            self->failed(task, ec, 200);
            return;
        }
        auto& response = io->bodyParser->get();
        const int status = static_cast<int>(response.result_int());
        const bool keepAlive = response.keep_alive();
        if (status == 401 && task->authStatus == 200) {
            self->answerChallenge(task, response, keepAlive);
            return;
        }
        if (self->resendAfterProbe(task, status, keepAlive))
            return;
        if (!keepAlive)
            self->closeInternal(false);
        if (status == 200) {
            self->success(task, std::string(response[http::field::content_type]), std::move(response.body()), false);
            return;
        }
        self->failed(task, {}, status, std::string(response[http::field::location]));
    };
    withStream([&](auto& stream) { http::async_read(stream, m_io->buffer, *m_io->bodyParser, std::move(handler)); });
}

void HttpSession::Impl::asyncReadMultipart(const TaskPtr& task)
{
    auto& tcpStream = m_io->tcp();
    if (task->method != RequestMethod::eventStatus)
        tcpStream.expires_after(std::chrono::seconds(task->timeoutSec));
    else if (m_settings.eventStreamIdleTimeout.count() > 0)
        tcpStream.expires_after(m_settings.eventStreamIdleTimeout);
    else
        tcpStream.expires_never();
    m_io->bodyParser->get().body().clear();
    auto handler = [self = shared_from_this(), task, io = m_io, generation = m_generation](
                       const boost::system::error_code& ec, std::size_t) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "Failed asyncReadMultipart() :: ec={}", ec.message());
            self->failed(task, ec, 200);
            return;
        }
        auto& parser = self->m_multipart;
        std::string& text = io->bodyParser->get().body();
        const bool pushed = parser.push(text);
        text.clear();
        const bool complete = io->bodyParser->is_done();
        if (complete)
            parser.finish();
        MultipartChunk chunk;
        while (parser.pull(chunk)) {
            self->success(task, chunk.contentType, std::move(chunk.body), true);
            // The callback may have closed the session.
            if (self->isStale(task, generation, {}))
                return;
        }
        if (!pushed) {
            CLOG_WARN(self->m_logPrefix.c_str(), "Failed asyncReadMultipart() :: ec={}", parser.error());
            self->failed(task, http::error::body_limit, 200);
            return;
        }
        if (parser.droppedCount() > 0)
            CLOG_DEBUG(self->m_logPrefix.c_str(), "multipart pieces dropped as incomplete={}", parser.droppedCount());
        if (complete) {
            CLOG_DEBUG(self->m_logPrefix.c_str(), "asyncReadMultipart() -END-");
            self->success(task, "text/plain", "Status=EndResponse\r\n", false);
            return;
        }
        self->asyncReadMultipart(task);
    };
    withStream([&](auto& stream) {
        http::async_read_some(stream, m_io->buffer, *m_io->bodyParser, std::move(handler));
    });
}

} // namespace Corvane::Device
