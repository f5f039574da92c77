/*
 * Sends commands to a device over HTTP and turns each delivery into calls of the caller's
 * handlers. A request is packed into a shared context and posted to the client's strand, where it
 * is checked and given to its HTTP session; the session's deliveries are posted back to the same
 * strand to be parsed and answered. The strand thereby orders access to the connection data and
 * the event handlers. Posted steps hold the client weakly, and a request that outlives the client
 * is still answered with an error. The rest sets up the client's sessions, timers and hooks and
 * guards its replaceable parts against null.
 */
#include "MorvaxDeviceClientImpl.h"
#include "cgis/CgiUri.h"

#include "DeviceObjectComposer.h"
#include "HttpSession.h"
#include "Log.h"
#include "ThreadPool.h"
#include "WeakCallback.h"
#include "cgis/BaseCommand.h"
#include "cgis/BaseParser.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>

namespace Corvane::Device {

namespace asio = boost::asio;

// Everything one request needs while it hops between the client's strand and the session. A
// multipart request gets several deliveries on the same context, so the handlers must be called
// from it and not moved out.
struct MorvaxDeviceClientImpl::RequestContext {
    // Weak: a request must not keep its session (and so its connection)
    // alive once the client that owns the session is gone.
    std::weak_ptr<HttpSession> session;
    std::shared_ptr<BaseCommand> command;
    ResponseHandler responseHandler;
    // Called when the command was processed without error, also when ProcessPost yields no
    // response; chains of requests hang their next step here.
    std::function<void()> successHandler;
    AsyncRequestType requestType = AsyncRequestType::Get;
    bool ignoreConnectionStatus = false;
    // When set, it receives the code of a failed HTTP exchange in place of responseHandler. The
    // checks made before sending answer through responseHandler even so.
    ConnectionFailureHandler failureHandler;
    // Applies to the two GET types only; the other types are sent with fixed times.
    unsigned timeoutSec = 10;
    int redirectsLeft = 1;
    std::string uri;
    std::string logUri; // uri with its secrets masked
};

namespace {

// Blocking calls of all clients share this small pool: a relay library that
// keeps a caller for five seconds then delays other relay calls at most,
// never the device I/O of other devices.
ThreadPool& BlockingPool()
{
    static ThreadPool pool(2);
    // The initializer of a static local runs once even when several threads arrive together, so
    // the pool is started exactly once, on first use.
    static const bool started = (pool.start(), true);
    (void)started;
    return pool;
}

// The answer of a request whose client is gone: it still answers once.
void AnswerOrphan(const std::shared_ptr<BaseCommand>& command, const ResponseHandler& responseHandler,
                  const std::function<void(const ErrorCode&)>& failureHandler, ErrorCode code)
{
    // The delivery may have succeeded, but with the client gone nobody parsed it. Passing on
    // Success would let the caller read an unfilled response as a good one.
    if (code == ErrorCode::Success)
        code = ErrorCode::NetworkError;
    // Same precedence as in onReply: the failure handler replaces the normal answer, so the caller
    // is not told twice.
    if (failureHandler) {
        failureHandler(code);
        return;
    }
    const auto& response = command->response();
    if (response)
        response->errorCode = code;
    Reply(responseHandler, response);
}

} // namespace

// The gate and the timers are built from m_strand, so it has to stay declared before them in the
// class. Methods here use shared_from_this, which means the object must be owned by a shared_ptr
// and nothing may be posted with it from this constructor.
MorvaxDeviceClientImpl::MorvaxDeviceClientImpl(asio::io_context& deviceIoContext, asio::io_context& streamIoContext,
                                               const std::string& deviceUUID,
                                               std::shared_ptr<Library::CloudService> cloudService,
                                               int64_t keepAliveTime, bool allowRelay, uint16_t z4SipDaemonPort,
                                               int z4RtspTimeout, int z4SipTimeout, MorvaxDeviceClientTimings timings)
    : m_strand(asio::make_strand(deviceIoContext))
    , m_strandGate(std::make_shared<StrandGate>(m_strand))
    , m_deviceIoContext(deviceIoContext)
    , m_streamIoContext(streamIoContext)
    , m_deviceUUID(deviceUUID)
    , m_httpConfigSession(std::make_shared<HttpSession>(deviceIoContext))
    , m_httpEventSession(std::make_shared<HttpSession>(deviceIoContext))
    , m_httpPtzSession(std::make_shared<HttpSession>(deviceIoContext))
    , m_httpUploadSession(std::make_shared<HttpSession>(deviceIoContext))
    , m_httpSearchSession(std::make_shared<HttpSession>(deviceIoContext))
    , m_httpUpgradeSession(std::make_shared<HttpSession>(deviceIoContext))
    , m_objectComposer(std::make_shared<DeviceObjectComposer>())
    , m_easyConnection(std::make_shared<NoRemoteAccessLink>())
    , m_cloudService(std::move(cloudService))
    , m_z4SipDaemonPort(z4SipDaemonPort)
    , m_z4RtspTimeout(z4RtspTimeout)
    , m_z4SipTimeout(z4SipTimeout)
    , m_keepAliveTimer(m_strand)
    , m_changeConfigUriTimer(m_strand)
    , m_searchStatusTimer(m_strand)
    , m_channelUpdateTimer(m_strand)
    , m_keepAliveTime(keepAliveTime)
    , m_allowRelay(allowRelay)
    , m_timings(std::move(timings))
{
    m_objectComposer->deviceStatus().deviceID = m_deviceUUID;
    m_logPrefix = "[MorvaxClient](" + m_deviceUUID + ") ";
    m_idPrefix = m_logPrefix;
    // The connect sequence runs on the address a connection strategy reached.
    m_connectSequence = [](MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConnectRequest>& request,
                           ConnectCompletion completion, ConnectionFailureHandler failureHandler) {
        client.DeviceConnectDeviceInfo(request, std::move(completion), std::move(failureHandler));
    };
    // Configuration changes of a connected device (called on the strand).
    m_configUriHandler = [this](const std::string& configUri) { collectConfigUri(configUri); };
    CLOG_DEBUG(m_logPrefix.c_str(), "Create a new MorvaxDeviceClient instance");
}

MorvaxDeviceClientImpl::~MorvaxDeviceClientImpl()
{
    // Closed before any member is destroyed. The gate is a shared object, so other holders may
    // keep it longer than this client lives.
    m_strandGate->close();
    CLOG_DEBUG(m_logPrefix.c_str(), "Destroy a MorvaxDeviceClient instance");
    m_deviceEventHandler = nullptr;
}

// The work normally runs on a pool thread and not on the strand, so it must post back before it
// touches client state. An executor supplied in the timings takes the place of the pool.
void MorvaxDeviceClientImpl::runBlocking(std::function<void()> work)
{
    if (m_timings.blockingExecutor) {
        m_timings.blockingExecutor(std::move(work));
        return;
    }
    asio::post(BlockingPool().ioContext(), std::move(work));
}

int64_t MorvaxDeviceClientImpl::wallClockSec() const
{
    // A supplied clock wins. Otherwise the system time is cut to whole seconds, so 100.9 seconds
    // gives 100. This clock can be set back or forth, which is why the time of the last response
    // is kept on the steady clock instead.
    if (m_timings.wallClockSec)
        return m_timings.wallClockSec();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// --- Device model state --------------------------------------------------------

Core::DeviceStatusType MorvaxDeviceClientImpl::deviceStatusType() const
{
    return static_cast<Core::DeviceStatusType>(m_objectComposer->deviceStatus().status);
}

// Returns a snapshot by value; later changes of the status do not show in it.
Core::DeviceStatus MorvaxDeviceClientImpl::deviceStatus() const
{
    return m_objectComposer->deviceStatus();
}

void MorvaxDeviceClientImpl::setDeviceStatus(Core::DeviceStatusType status)
{
    // The id is written again on each change because setObjectComposer may have brought in a
    // composer that does not carry it yet.
    m_objectComposer->deviceStatus().deviceID = m_deviceUUID;
    m_objectComposer->setDeviceStatus(static_cast<int32_t>(status));
}

// The reference points into the current composer. Do not keep it across setObjectComposer, which
// may release the object it belongs to.
Core::DeviceAttributes& MorvaxDeviceClientImpl::attributes()
{
    return m_objectComposer->attributes();
}

void MorvaxDeviceClientImpl::setObjectComposer(std::shared_ptr<DeviceObjectComposer> composer)
{
    // Null is ignored: the composer is dereferenced without a check throughout this code, so the
    // pointer must never become empty.
    if (composer)
        m_objectComposer = std::move(composer);
}

void MorvaxDeviceClientImpl::setRemoteAccessLink(std::shared_ptr<IRemoteAccessLink> link)
{
    m_easyConnection = link ? std::move(link) : std::make_shared<NoRemoteAccessLink>();
}

// --- Events ----------------------------------------------------------------------

void MorvaxDeviceClientImpl::SetDeviceEventHandler(DeviceEventHandler handler)
{
    // Stored on the strand, where every notification reads it. Installing
    // the handler is what starts the watch, also after a Release.
    asio::dispatch(m_strand, weak_callback(shared_from_this(), [this, handler] {
                       m_deviceEventHandler = handler;
                       m_keepAliveStopped = false;
                   }));
    // Comes after the dispatch so that the cleared stop flag is ahead of the timer: already in
    // place if the caller is on the strand, otherwise queued first.
    StartKeepAliveTimer(0, false);
}

// An empty handler switches these notifications off, because the notify method tests it before the
// call.
void MorvaxDeviceClientImpl::SetDeviceLatestStatusEventHandler(DeviceEventHandler handler)
{
    asio::dispatch(m_strand, weak_callback(shared_from_this(), [this, handler] {
                       m_deviceLatestStatusEventHandler = handler;
                   }));
}

void MorvaxDeviceClientImpl::notifyDeviceEvent(const std::shared_ptr<DeviceEventBase>& event)
{
    // Events that occur before a handler is installed are dropped, not stored for later.
    if (m_deviceEventHandler)
        m_deviceEventHandler(event);
}

void MorvaxDeviceClientImpl::notifyDeviceLatestStatusEvent(const std::shared_ptr<DeviceEventBase>& event)
{
    if (m_deviceLatestStatusEventHandler)
        m_deviceLatestStatusEventHandler(event);
}

void MorvaxDeviceClientImpl::setAlarmOutputStatus(const std::string& outputId, bool state)
{
    // Posted even from the strand, so a caller does not see the new state at once. An id not seen
    // before gets its own entry.
    asio::post(m_strand, weak_callback(shared_from_this(),
                                       [this, outputId, state] { m_alarmOutputStates[outputId] = state; }));
}

void MorvaxDeviceClientImpl::answerLater(const char* operation, std::shared_ptr<ResponseBase> response,
                                         const ResponseHandler& handler)
{
    // Not tied to the client's life: the caller gets its one answer anyway.
    asio::post(m_strand, [prefix = m_idPrefix, operation, response = std::move(response), handler] {
        CLOG_ERROR(prefix.c_str(), "{}() :: not supported by this client", operation);
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
    });
}

// --- asyncRequest ----------------------------------------------------------------

void MorvaxDeviceClientImpl::asyncRequest(const std::shared_ptr<HttpSession>& session,
                                          const std::shared_ptr<BaseCommand>& command,
                                          ResponseHandler responseHandler, std::function<void()> successHandler,
                                          AsyncRequestType requestType, bool ignoreConnectionStatus,
                                          ConnectionFailureHandler connectionFailureHandler, unsigned timeoutSec)
{
    // One redirect to the HTTPS port per request: a device that redirects
    // every HTTPS request again cannot keep a request going forever.
    sendRequest(session, command, std::move(responseHandler), std::move(successHandler), requestType,
                ignoreConnectionStatus, std::move(connectionFailureHandler), timeoutSec, 1);
}

// Shared by first attempts and the redirect retry, which differ in redirectsLeft. It may be called
// from any thread, as it only fills a new context and posts it.
void MorvaxDeviceClientImpl::sendRequest(const std::shared_ptr<HttpSession>& session,
                                         const std::shared_ptr<BaseCommand>& command, ResponseHandler responseHandler,
                                         std::function<void()> successHandler, AsyncRequestType requestType,
                                         bool ignoreConnectionStatus,
                                         ConnectionFailureHandler connectionFailureHandler, unsigned timeoutSec,
                                         int redirectsLeft)
{
    auto context = std::make_shared<RequestContext>();
    context->session = session;
    context->command = command;
    context->responseHandler = std::move(responseHandler);
    context->successHandler = std::move(successHandler);
    context->requestType = requestType;
    context->ignoreConnectionStatus = ignoreConnectionStatus;
    context->failureHandler = std::move(connectionFailureHandler);
    context->timeoutSec = timeoutSec;
    context->redirectsLeft = redirectsLeft;
    // Always posted, also from the strand: the caller's own step finishes first.
    asio::post(m_strand, [weak = weak_from_this(), context] {
        if (auto self = weak.lock()) {
            self->startOnStrand(context);
            return;
        }
        // The client vanished while the request was queued; the caller still gets an answer.
        AnswerOrphan(context->command, context->responseHandler, context->failureHandler, ErrorCode::NetworkError);
    });
}

void MorvaxDeviceClientImpl::startOnStrand(const std::shared_ptr<RequestContext>& context)
{
    auto& command = context->command;
    // The URI is built at sending time, not when the request was queued. It may contain secrets,
    // so log lines use the redacted form.
    context->uri = command->RequestUri();
    context->logUri = CgiUri::Redacted(context->uri);
    const auto status = deviceStatusType();
    const bool connected = status == Core::DeviceStatusType::Connected
        || status == Core::DeviceStatusType::ConnectedAfterConfigChange;
    // Checked here and not in asyncRequest because the status can change while the request waits
    // in the queue. The commands of the connect sequence have to set ignoreConnectionStatus, as
    // the device does not count as connected until later.
    if (!context->ignoreConnectionStatus && !connected) {
        CLOG_ERROR(m_logPrefix.c_str(), "Already disconnected :: url={})", context->logUri);
        if (command->response())
            command->response()->errorCode = ErrorCode::NetworkError;
        Reply(context->responseHandler, command->response());
        return;
    }

    // Deliveries arrive on the session's strand and are handed to ours.
    HttpCallback onDelivery = [weak = weak_from_this(), strand = m_strand,
                               context](const std::shared_ptr<HttpResponse>& delivery) {
        asio::post(strand, [weak, context, delivery] {
            if (auto self = weak.lock()) {
                self->onReply(context, delivery);
                return;
            }
            // Only the last delivery produces an answer. With hasMore true, true, false, the first
            // two parts are dropped and the third gives the single reply.
            if (!delivery->hasMore)
                AnswerOrphan(context->command, context->responseHandler, context->failureHandler,
                             HttpResponseToErrorCode(delivery));
        });
    };

    // The locked pointer keeps the session alive until the request has been handed over. It is
    // empty if the owner released the session in the meantime.
    const auto sessionPtr = context->session.lock();
    if (!sessionPtr) {
        CLOG_ERROR(m_logPrefix.c_str(), "No HTTP session :: url={})", context->logUri);
        if (command->response())
            command->response()->errorCode = ErrorCode::NetworkError;
        Reply(context->responseHandler, command->response());
        return;
    }
    // m_httpTimeout acts as a lower bound: a request for 10 seconds under a setting of 30 waits
    // 30, while one for 60 keeps its 60.
    const unsigned timeout = std::max(context->timeoutSec, m_httpTimeout);
    auto& session = *sessionPtr;
    switch (context->requestType) {
    case AsyncRequestType::Get:
    case AsyncRequestType::GetMultipart: {
        // A command that is not a BaseParser gives null here and is sent without asking for JSON.
        auto* parser = dynamic_cast<BaseParser*>(command.get());
        const bool acceptJson = parser && parser->parserType == ParserType::Json;
        CLOG_DEBUG(m_logPrefix.c_str(), "MorvaxDeviceClientImpl::asyncRequest :: (url={}) timeout={}", context->logUri,
                   timeout);
        session.requestGet(context->uri, acceptJson, std::move(onDelivery), timeout,
                           context->requestType == AsyncRequestType::GetMultipart);
        break;
    }
    // From here on the times are fixed, and the timeout computed above is not used: file transfers
    // get 60 or 120 seconds, a plain post 10.
    case AsyncRequestType::Download:
        session.requestDownload(context->uri, command->RequestFilePath(), std::move(onDelivery), 60);
        break;
    case AsyncRequestType::EncodedUpload:
        session.requestEncodedUpload(context->uri, command->RequestFilePath(), std::move(onDelivery), 60);
        break;
    case AsyncRequestType::Post:
        session.requestPost(context->uri, command->RequestBody(), std::move(onDelivery), 10);
        break;
    case AsyncRequestType::Upload:
        session.requestUpload(context->uri, command->RequestFilePath(), std::move(onDelivery), 120);
        break;
    case AsyncRequestType::PostDownload:
        session.requestPostDownload(context->uri, command->RequestBody(), command->RequestFilePath(),
                                    std::move(onDelivery), 60);
        break;
    case AsyncRequestType::ConfigRestore:
        session.requestConfigRestore(context->uri, command->RequestBody(), command->RequestFilePath(),
                                     std::move(onDelivery), 60);
        break;
    // An unknown type sends nothing, so it is answered right here; otherwise the caller would wait
    // for a delivery that cannot come.
    default:
        CLOG_ERROR(m_logPrefix.c_str(), "Unkown AsyncRequestType :: (url={})", context->logUri);
        if (command->response())
            command->response()->errorCode = ErrorCode::InvalidRequest;
        Reply(context->responseHandler, command->response());
        break;
    }
}

// Runs on the strand once per delivery, so a multipart request passes through here for each part.
// Exactly one of three outcomes follows: the parsed result is handled, the request is sent again
// over HTTPS, or the failure is reported.
void MorvaxDeviceClientImpl::onReply(const std::shared_ptr<RequestContext>& context,
                                     const std::shared_ptr<HttpResponse>& delivery)
{
    auto& command = context->command;
    command->CreateResponse();
    command->SetProgress(delivery->hasMore);
    const ErrorCode code = HttpResponseToErrorCode(delivery);

    // Commands with parseOnHttpError enter this block whatever the HTTP result was. Since each
    // path inside returns, they never reach the redirect or the failure handler below.
    if (command->parseOnHttpError() || code == ErrorCode::Success) {
        m_lastResponseTime = std::chrono::steady_clock::now();
        const ParseContentResult parsed = command->ParseContent(delivery->contentType, delivery->body);
        // With postOnParseError set, a body that could not be parsed still goes on to ProcessPost,
        // which lets best-effort commands continue their chain.
        if (command->postOnParseError() || parsed.isSuccess) {
            const auto processed = command->ProcessPost();
            // Null means there is nothing to hand to the caller, so only the success handler runs.
            // An error response runs only responseHandler, and a good one runs both.
            if (!processed) {
                if (context->successHandler)
                    context->successHandler();
                return;
            }
            if (processed->errorCode != ErrorCode::Success) {
                CLOG_ERROR(m_logPrefix.c_str(), "Failed to process PostProcessing:: (url={}, error={}, status={})",
                           context->logUri, parsed.errorDetails, parsed.deviceErrorCode);
                Reply(context->responseHandler, command->response());
                return;
            }
            // The caller gets the response before the success handler starts the next step.
            Reply(context->responseHandler, command->response());
            if (context->successHandler)
                context->successHandler();
            return;
        }
        CLOG_ERROR(m_logPrefix.c_str(), "Failed to find a value:: (url={}, error={}, status={})", context->logUri,
                   parsed.errorDetails, parsed.deviceErrorCode);
        if (command->response())
            command->response()->errorCode = parsed.errorCode;
        Reply(context->responseHandler, command->response());
        return;
    }

    uint16_t sslPort = 0;
    const auto session = context->session.lock();
    // All conditions must hold, including a port readable from the redirect target. The retry
    // carries one redirect less, so 1 becomes 0 and a second redirect falls through to the error
    // path.
    if (session && code == ErrorCode::MovedPermanently && context->redirectsLeft > 0
        && ParseSSLPortFromUrl(delivery->location, sslPort)) {
        CLOG_INFO(m_logPrefix.c_str(), "Retry to connect with SSL port. {}", delivery->location);
        // The old connection is closed and the new settings are applied before the command is
        // queued again, so the retry cannot go out over the old port.
        session->close();
        m_connectionInfo.isSSL = true;
        const int32_t connected = m_connectionInfo.connectedType;
        // On relayed links the HTTPS port stays the local relay port.
        if (connected != 3 && connected != 4 && connected != 7 && connected != 8)
            m_connectionInfo.httpsPort = sslPort;
        setHttpConnection(session, m_connectionInfo, static_cast<int32_t>(m_httpTimeout));
        // The retry has no failure handler, so if it fails too, the error arrives through
        // responseHandler. Its 10 seconds are again raised to m_httpTimeout if that is larger.
        sendRequest(session, command, context->responseHandler, context->successHandler,
                    context->requestType, context->ignoreConnectionStatus, nullptr, 10, context->redirectsLeft - 1);
        return;
    }

    CLOG_ERROR(m_logPrefix.c_str(), "Failed to request a command:: (url={}, error={}, status={})", context->logUri,
               delivery->errorCode.message(), delivery->statusCode);
    // The handler takes over completely: the response is left without this error code and
    // responseHandler is not called.
    if (context->failureHandler) {
        CLOG_INFO(m_logPrefix.c_str(), "Proceed with additional actions for connection failure");
        context->failureHandler(code);
        return;
    }
    if (command->response())
        command->response()->errorCode = code;
    Reply(context->responseHandler, command->response());
}

} // namespace Corvane::Device
