/*
 * Turns each public call into an RtspCommandItem and feeds the items to the session in order.
 * Every access to m_queue runs on one strand, so the queue needs no mutex and the public calls may
 * come from other threads. The item at the front is the one being run: it stays there until its
 * response arrives, and only then is it removed and the next one started. Posted work holds only a
 * weak pointer to the client, so a queued command does not prolong the client's life.
 */
#include "RtspClient.h"

#include "RtspSession/RtspSession.h"

#include "Log.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

namespace Corvane::Rtsp {

namespace asio = boost::asio;

namespace {
constexpr const char* kRtspClientTag = "[RTSP-CLNT] ";
}

// Keeps the strand's type out of the header, which only forward-declares io_context.
struct RtspClient::Impl {
    explicit Impl(asio::io_context& io)
        : ioContext(io)
        , strand(asio::make_strand(io))
    {
    }
    asio::io_context& ioContext;
    asio::strand<asio::io_context::executor_type> strand;
};

RtspClient::RtspClient(asio::io_context& ioContext)
    : m_impl(std::make_unique<Impl>(ioContext))
    , m_session(std::make_shared<RtspSession>(ioContext))
{
    CLOG_DEBUG(kRtspClientTag, "RtspClient():: Create a instance");
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
RtspClient::~RtspClient()
{
    CLOG_DEBUG(kRtspClientTag, "~RtspClient():: Destroy a instance");
}

bool RtspClient::Initialize(int streamMode, const std::string& url, int transportMethod, const std::string& user,
                            const std::string& password, int timeoutSec, const std::string& bindIp)
{
    return m_session->Initialize(streamMode, url, transportMethod, user, password, timeoutSec, bindIp);
}

void RtspClient::SetCallbacks(EventCallback eventCallback, FrameCallback frameCallback)
{
    m_session->SetCallbacks(std::move(eventCallback), std::move(frameCallback));
}

void RtspClient::SetKeepAliveInterval(std::chrono::milliseconds interval)
{
    m_session->SetKeepAliveInterval(interval);
}

void RtspClient::SetRequestTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds teardown)
{
    // With no socket the values are dropped; nothing here keeps them for a later one.
    if (auto socket = m_session->Socket())
        socket->SetRequestTimeouts(normal, teardown);
}

void RtspClient::SetReorderWindow(std::chrono::milliseconds window)
{
    m_session->SetReorderWindow(window);
}

void RtspClient::Setup(const SetupParam& param, ResponseCallback callback)
{
    CLOG_DEBUG(kRtspClientTag, "Setup()");
    auto item = std::make_shared<RtspCommandItem>();
    item->type = CommandSetup;
    item->callback = std::move(callback);
    item->setupParam = param;
    Queue(std::move(item));
}

void RtspClient::SetupBackChannel(ResponseCallback callback)
{
    CLOG_DEBUG(kRtspClientTag, "SetupBackChannel()");
    auto item = std::make_shared<RtspCommandItem>();
    item->type = CommandSetupBackChannel;
    item->callback = std::move(callback);
    Queue(std::move(item));
}

void RtspClient::Play(const std::optional<PlayParam>& param, ResponseCallback callback)
{
    CLOG_DEBUG(kRtspClientTag, "Play()");
    auto item = std::make_shared<RtspCommandItem>();
    item->type = CommandPlay;
    item->callback = std::move(callback);
    item->playParam = param;
    Queue(std::move(item));
}

// Both parameter sets travel in one item and take one place in the queue, so no other command can
// come between the set-up and the play.
void RtspClient::QuickPlay(const SetupParam& setup, const std::optional<PlayParam>& param, ResponseCallback callback)
{
    auto item = std::make_shared<RtspCommandItem>();
    item->type = CommandQuickPlay;
    item->callback = std::move(callback);
    item->setupParam = setup;
    item->playParam = param;
    Queue(std::move(item));
}

void RtspClient::Pause(ResponseCallback callback)
{
    CLOG_DEBUG(kRtspClientTag, "Pause()");
    auto item = std::make_shared<RtspCommandItem>();
    item->type = CommandPause;
    item->callback = std::move(callback);
    Queue(std::move(item));
}

void RtspClient::Teardown(ResponseCallback callback)
{
    CLOG_DEBUG(kRtspClientTag, "Teardown()");
    auto item = std::make_shared<RtspCommandItem>();
    item->type = CommandTeardown;
    item->callback = std::move(callback);
    Queue(std::move(item));
}

// Does not pass through the command queue, so audio need not wait for a running command. The bytes
// are copied, so the caller may reuse its buffer as soon as this returns.
bool RtspClient::SendBackChannelData(const uint8_t* data, uint32_t length)
{
    auto buffer = std::make_shared<BackChannelData>();
    buffer->data.assign(data, data + length);
    m_session->SendBackChannelData(buffer);
    return true;
}

void RtspClient::Close()
{
    CLOG_DEBUG(kRtspClientTag, "Close()");
    asio::post(m_impl->strand, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->CloseInternal();
    });
}

void RtspClient::Queue(std::shared_ptr<RtspCommandItem> item)
{
    // weak_from_this() is empty unless a shared_ptr owns the client; the command would then be
    // dropped without a word.
    asio::post(m_impl->strand, [weak = weak_from_this(), item = std::move(item)] {
        if (auto self = weak.lock())
            self->PushRequest(item);
    });
}

void RtspClient::PushRequest(const std::shared_ptr<RtspCommandItem>& item)
{
    // Must be read before the push. With PLAY pushed while SETUP runs, the queue is not empty, so
    // PLAY only waits and CompleteRequest() starts it later.
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(item);
    CLOG_DEBUG(kRtspClientTag, "RTSP push request:: queue count = {}", m_queue.size());
    if (wasEmpty)
        ExecuteRequest(item);
}

void RtspClient::ExecuteRequest(const std::shared_ptr<RtspCommandItem>& item)
{
    CLOG_DEBUG(kRtspClientTag, "RTSP execute request");
    // The lambda holds the item itself, so its callback outlives the removal from the queue. If
    // the client is gone when the response comes, the callback is not run.
    m_session->ExecuteCommand(item, [weak = weak_from_this(), item](const std::shared_ptr<RtspResponse>& response) {
        auto self = weak.lock();
        if (!self)
            return;
        // Posted rather than called, since the response may arrive outside the strand that guards
        // m_queue. The next command may therefore start before the callback below has returned.
        asio::post(self->m_impl->strand, [weak] {
            if (auto client = weak.lock())
                client->CompleteRequest();
        });
        if (item->callback)
            item->callback(response);
    });
}

void RtspClient::CompleteRequest()
{
    if (m_queue.empty())
        return; // cleared by a close
    // The front is the command just answered: with SETUP and PLAY queued, SETUP goes and PLAY, now
    // in front, is run.
    m_queue.pop_front();
    CLOG_DEBUG(kRtspClientTag, "RTSP complete request:: queue count = {}", m_queue.size());
    if (!m_queue.empty())
        ExecuteRequest(m_queue.front());
}

void RtspClient::ClearRequests()
{
    if (m_queue.empty())
        return;
    CLOG_DEBUG(kRtspClientTag, "Clear all RTSP request queue, count={}", m_queue.size());
    std::deque<std::shared_ptr<RtspCommandItem>> empty;
    m_queue.swap(empty);
}

// Both steps run in one strand handler, so no CompleteRequest() can come between them and start a
// waiting command on the closing session.
void RtspClient::CloseInternal()
{
    CLOG_DEBUG(kRtspClientTag, "CloseInternal()");
    ClearRequests();
    m_session->Close();
}

} // namespace Corvane::Rtsp
