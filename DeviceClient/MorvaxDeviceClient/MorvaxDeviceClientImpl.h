#pragma once

// The working object behind one MorvaxDeviceClient: the device's strand, its
// six HTTP sessions, its timers and remote-access links, and the one road by
// which every CGI command reaches the device (asyncRequest). Everything that
// touches the client's state runs on m_strand; every posted task and every
// session delivery holds the client weakly.
//
// Answers: every request answers exactly once, through its response handler,
// its success handler or its connection-failure handler, also when the
// client is closed, released or destroyed meanwhile (then with NetworkError).
//
// Blocking calls: the relay library and the partner SIP daemon may keep a
// caller for seconds. They run on a small pool of their own (runBlocking),
// never on the device I/O strands, and their results come back to m_strand.

#include "ErrorCode.h"
#include "Events/EventBase.h"
#include "MorvaxDeviceClientLinks.h"
#include "MorvaxDeviceClientUtil.h"
#include "Records/DeviceAttributes.h"
#include "Records/DeviceConnectionInfo.h"
#include "Records/DeviceEnums.h"
#include "Records/DeviceStatus.h"
#include "RequestBase.h"
#include "Requests/DeviceRequests.h"
#include "ResponseBase.h"
#include "StrandGate.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Corvane::Core {
struct DeviceConnectResponse;
} // namespace Corvane::Core

namespace Corvane::Library {
class CloudService;
struct CloudP2PInfo;
} // namespace Corvane::Library

namespace Corvane::Device {

class BaseCommand;
struct AiSearchRun;
struct DeviceMetaAttributeSearchResponse;
struct EventSearchIdRun;
struct EventSearchRun;
struct SmartSearchRun;
struct TextSearchRun;
class DeviceChannelFirmwareUpdater;
class DeviceFirmwareUpdater;
class DeviceMediaSessions;
class DeviceObjectComposer;
class DeviceTalkSessions;
class HttpSession;
struct HttpResponse;
class IEventStatusDispatcher;

// Durations of the client's watch, injectable so tests run in simulated time.
struct MorvaxDeviceClientTimings {
    // Length of one second of the keep-alive timer and of its elapsed-time
    // test (tests shorten it).
    std::chrono::milliseconds second{1000};
    uint64_t retrySec = 10;          // re-arm after a skip, a poll or a failure
    uint64_t loginFailRetrySec = 60; // re-arm after an authentication failure or a blocked account
    int64_t relayLimitSec = 300;     // longest relayed P2P link without "allowRelay"
    // Wall clock of the relay limit, seconds since 1970; system clock when empty.
    std::function<int64_t()> wallClockSec;
    // Where calls that may block run; a process-wide pool of two threads when empty.
    std::function<void(std::function<void()>)> blockingExecutor;
    // Waits between two status polls of the long device searches.
    std::chrono::milliseconds eventSearchStatusInterval{1000};
    std::chrono::milliseconds aiSearchStatusInterval{500};
    std::chrono::milliseconds smartSearchStatusInterval{1000};
    std::chrono::milliseconds textSearchStatusInterval{1000};
    // Stands in for the status timer of the long searches when set: it is
    // given each wait and its continuation, which it calls once the wait is
    // over (tests run the polls in simulated time). Empty: the client's timer.
    std::function<void(std::chrono::milliseconds wait, std::function<void()> then)> searchStatusWait;
};

class MorvaxDeviceClientImpl : public std::enable_shared_from_this<MorvaxDeviceClientImpl>
{
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
    using ConnectionFailureHandler = std::function<void(const ErrorCode&)>;
    using ConnectCompletion = std::function<void(const std::shared_ptr<ResponseBase>&)>;
    // The connect sequence: runs on the strand with the connecting flag set,
    // once a connection strategy has pointed connectionInfo() and the
    // configuration session at the address it reached. It must call the
    // completion exactly once, on the strand, with a DeviceConnectResponse
    // on success (error code 0) or any response with the failure's code;
    // except that when its first request fails at the HTTP level and a
    // failure handler is given, it calls that handler with the error instead
    // and the strategy decides what follows (its other road, or the answer).
    // A sequence written without the failure handler (three arguments) is
    // accepted too; it answers every failure through the completion.
    class ConnectSequence
    {
    public:
        using Run = std::function<void(MorvaxDeviceClientImpl&, const std::shared_ptr<DeviceConnectRequest>&,
                                       ConnectCompletion, ConnectionFailureHandler)>;
        template <class F>
        static constexpr bool TakesFailureHandler =
            std::is_invocable_v<F&, MorvaxDeviceClientImpl&, const std::shared_ptr<DeviceConnectRequest>&,
                                ConnectCompletion, ConnectionFailureHandler>;
        template <class F>
        static constexpr bool TakesCompletionOnly =
            std::is_invocable_v<F&, MorvaxDeviceClientImpl&, const std::shared_ptr<DeviceConnectRequest>&,
                                ConnectCompletion>;

        ConnectSequence() = default;
        template <class F, std::enable_if_t<TakesFailureHandler<F>, int> = 0>
        ConnectSequence(F f)
            : m_run(std::move(f))
        {
        }
        template <class F, std::enable_if_t<!TakesFailureHandler<F> && TakesCompletionOnly<F>, int> = 0>
        ConnectSequence(F f)
            : m_run([f = std::move(f)](MorvaxDeviceClientImpl& client,
                                       const std::shared_ptr<DeviceConnectRequest>& request,
                                       ConnectCompletion completion, ConnectionFailureHandler) mutable {
                f(client, request, std::move(completion));
            })
        {
        }
        void operator()(MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConnectRequest>& request,
                        ConnectCompletion completion, ConnectionFailureHandler failureHandler) const
        {
            m_run(client, request, std::move(completion), std::move(failureHandler));
        }
        explicit operator bool() const { return static_cast<bool>(m_run); }

    private:
        Run m_run;
    };

    MorvaxDeviceClientImpl(boost::asio::io_context& deviceIoContext, boost::asio::io_context& streamIoContext,
                           const std::string& deviceUUID, std::shared_ptr<Library::CloudService> cloudService,
                           int64_t keepAliveTime, bool allowRelay, uint16_t z4SipDaemonPort, int z4RtspTimeout,
                           int z4SipTimeout, MorvaxDeviceClientTimings timings = {});
    ~MorvaxDeviceClientImpl();
    MorvaxDeviceClientImpl(const MorvaxDeviceClientImpl&) = delete;
    MorvaxDeviceClientImpl& operator=(const MorvaxDeviceClientImpl&) = delete;

    // --- Requests -----------------------------------------------------------
    void asyncRequest(const std::shared_ptr<HttpSession>& session, const std::shared_ptr<BaseCommand>& command,
                      ResponseHandler responseHandler, std::function<void()> successHandler,
                      AsyncRequestType requestType, bool ignoreConnectionStatus,
                      ConnectionFailureHandler connectionFailureHandler, unsigned timeoutSec);

    // --- Events -------------------------------------------------------------
    void SetDeviceEventHandler(DeviceEventHandler handler);
    void SetDeviceLatestStatusEventHandler(DeviceEventHandler handler);
    void notifyDeviceEvent(const std::shared_ptr<DeviceEventBase>& event);
    void notifyDeviceLatestStatusEvent(const std::shared_ptr<DeviceEventBase>& event);

    // --- Sessions (on the strand) --------------------------------------------
    void setHttpConnection(const std::shared_ptr<HttpSession>& session, const Core::DeviceConnectionInfo& info,
                           int32_t connectTimeoutSec);
    void startEventSession();
    void changeConfigUri(const std::string& configUri);
    void setAlarmOutputStatus(const std::string& outputId, bool state);

    // --- Connect (the sequence itself is pluggable) ---------------------------
    void DeviceConnect(const std::shared_ptr<DeviceConnectRequest>& request, const ResponseHandler& handler);
    void setConnectSequence(ConnectSequence sequence);
    // Hook of the configuration-change handling for known configuration URIs.
    void setConfigUriHandler(std::function<void(const std::string&)> handler);

    // ---- connect ----
    // The connect sequence (MorvaxDeviceClientConnect*.cpp): reads the
    // device's description view by view on m_httpConfigSession, which the
    // caller has pointed at the device, and completes the connect.
    // First step; `reply` is the connect's completion, `failureHandler` (may
    // be empty) takes an HTTP-level failure of this first request instead of
    // the reply, so a strategy can try its other road.
    void DeviceConnectDeviceInfo(const std::shared_ptr<DeviceConnectRequest>& request, ConnectCompletion reply,
                                 ConnectionFailureHandler failureHandler);
    // Most session-key requests one connect sends: a device that keeps
    // returning keys already held fails the connect instead of looping.
    static constexpr int kMaxSessionKeyRequests = 10;
    // Test seams: the time-out of each connect step (seconds) and the
    // configuration-change timer (arm: delay and expiry; cancel).
    void setConnectStepTimeoutForTest(unsigned seconds) { m_connectStepTimeoutSec = seconds; }
    using ConfigUriTimerArm = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    void setConfigUriTimerForTest(ConfigUriTimerArm arm, std::function<void()> cancel);
    uint32_t configUriChangedFlags() const { return m_configUriChangedFlags; }

    // Configuration changes (MorvaxDeviceClientConfigChange*.cpp).
    void StartChangeConfigUriTimer(int milliseconds);
    void StopChangeConfigUriTimer();

private:
    using ConnectComposer = std::shared_ptr<DeviceObjectComposer>;
    struct ConfigUriBatch;
    void DeviceConnectNetworkInterface(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectSystemDate(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectNetworkRtsp(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectAttributes(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectVideoSource(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectVideoProfile(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectVideoProfilePolicy(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectRecordingStorage(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectRecordingGeneral(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectAudioOutput(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectAlarmInput(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectAlarmOutput(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectEventStatusSchema(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectSessionKey(const ConnectComposer& composer, const ConnectCompletion& reply, int requestsSent);
    void DeviceConnectCameraRegister(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectCameraUpgrade(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectNetworkAlarmInput(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectTextPosConf(const ConnectComposer& composer, const ConnectCompletion& reply);
    void postDeviceConnectFinal(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceConnectFinal(const ConnectComposer& composer, const ConnectCompletion& reply);
    void afterAttributes(const ConnectComposer& composer, const ConnectCompletion& reply);
    void DeviceAddProfile(const ConnectComposer& composer, const ConnectCompletion& reply);
    void getNetworkInterface(const ConnectComposer& composer, const ConnectCompletion& reply,
                             const std::map<std::string, std::string>& interfaces);
    void checkRtspPort(const ConnectComposer& composer, const ConnectCompletion& reply);
    // Sends one connect step: the answer handler answers the connect with
    // the command's response; `next` runs on success.
    void sendConnectStep(const std::shared_ptr<BaseCommand>& command, const ConnectCompletion& reply,
                         std::function<void()> next, ConnectionFailureHandler failureHandler = nullptr);

    void collectConfigUri(const std::string& configUri);
    void OnChangeConfigUriTimer();
    void rebuildObjectInformation(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadAttribute(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadSystemDate(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadRecordingGeneral(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadMediaVideoProfile(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadMediaVideoSource(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadMediaVideoProfilePolicy(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadRecordingStorage(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    void reloadNetworkRtsp(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags);
    // Sends one reload; `store` runs on success, then the batch goes on.
    void sendReload(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags,
                    const std::shared_ptr<BaseCommand>& command, const char* failedLine, std::function<void()> store);

    unsigned m_connectStepTimeoutSec = 10;
    // Whether the caller of the running connect waits for the answer (set by
    // the connect entry): only then is a device that is not a recorder refused.
    bool m_connectAnswerWanted = true;
    // Set by DeviceConnectFinal: the completion that follows must not set up
    // the sessions again.
    bool m_connectFinalDone = false;
    uint32_t m_configUriChangedFlags = 0;
    // Bumped by every arm and stop of the timer: only the newest wait starts a batch.
    uint64_t m_configUriTimerGeneration = 0;
    ConfigUriTimerArm m_configUriTimerArm;
    std::function<void()> m_configUriTimerCancel;

public:
    // ---- end connect ----

    // ---- strategies ----
    // Connection strategies (MorvaxDeviceClientStrategies*.cpp): the connect
    // entry reaches the device the way it was registered (static address,
    // URL, the maker's DDNS or cloud P2P, the partner's DDNS or SIP), points
    // the configuration session at the address and runs the connect
    // sequence; a failed first request may fall back to the other road of
    // the pair. Lookups that may block run off the strand (runBlocking).
    void setRemoteAccessFactories(RemoteAccessFactories factories) { m_remoteAccess = std::move(factories); }

private:
    using StrategyCompletion = ConnectCompletion;
    void DeviceConnectTask(const std::shared_ptr<DeviceConnectRequest>& request, const ResponseHandler& handler,
                           std::chrono::system_clock::time_point startTime);
    // Each posts its body onto the strand, holding the client weakly.
    void DeviceConnectViaURL(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply);
    void DeviceConnectViaDDNS(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                              int attempt);
    void DeviceConnectViaP2P(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                             int attempt);
    void DeviceConnectViaZ4DDNS(const std::shared_ptr<DeviceConnectRequest>& request,
                                const StrategyCompletion& reply, int attempt);
    void DeviceConnectViaZ4SIP(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                               int attempt);
    // The shared wrapper of the four roads that count attempts: posts `body`
    // onto the strand, answering "client gone" when the client is gone by then.
    using StrategyBody = void (MorvaxDeviceClientImpl::*)(const std::shared_ptr<DeviceConnectRequest>&,
                                                           const StrategyCompletion&, int);
    void postStrategyBody(StrategyBody body, const std::shared_ptr<DeviceConnectRequest>& request,
                          const StrategyCompletion& reply, int attempt);
    // The answer of a connect whose client has gone meanwhile.
    static void answerClientGone(const StrategyCompletion& reply);
    void connectViaURLBody(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply);
    void connectViaDDNSBody(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                            int attempt);
    void connectViaP2PBody(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                           int attempt);
    void connectViaZ4DDNSBody(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                              int attempt);
    void connectViaZ4SIPBody(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                             int attempt);
    void requestCloudP2PInfo(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                             const std::string& productP2PID, int attempt);
    void continueP2P(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                     int attempt, int cloudErrorCode, const std::shared_ptr<Library::CloudP2PInfo>& p2pInfo);
    void afterP2PRelay(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                       int attempt, bool opened, const Core::DeviceConnectionInfo& openedInfo);
    // The fallback handlers the strategies give the connect sequence.
    ConnectionFailureHandler ddnsFailureHandler(const std::shared_ptr<DeviceConnectRequest>& request,
                                                const StrategyCompletion& reply, int attempt);
    ConnectionFailureHandler p2pFailureHandler(const std::shared_ptr<DeviceConnectRequest>& request,
                                               const StrategyCompletion& reply, int attempt);
    ConnectionFailureHandler partnerFailureHandler(const std::shared_ptr<DeviceConnectRequest>& request,
                                                   const StrategyCompletion& reply, int attempt, bool fromDDNS);
    // The answer of a connect: once, on the strand, through finishConnect.
    StrategyCompletion makeConnectCompletion(const ResponseHandler& handler);
    // Runs the connect sequence on the reached address.
    void runConnectSequence(const std::shared_ptr<DeviceConnectRequest>& request, const StrategyCompletion& reply,
                            ConnectionFailureHandler failureHandler);
    // Answers the connect with a DeviceConnectResponse carrying the error.
    void failConnect(const StrategyCompletion& reply, ErrorCode code);
    // The partner strategies' device identity: the MAC text, empty when the
    // serial number does not convert.
    static std::string partnerMac(const std::string& host);
    void writeLookupPerformance(const char* road, bool success, int64_t elapsedMs);
    // Runs a lookup that may block off the strand; the continuation it
    // returns runs on the strand while the client lives, else onClientGone
    // runs (it answers NetworkError, so every connect answers once).
    using LookupContinuation = std::function<void(MorvaxDeviceClientImpl&)>;
    void runLookup(std::function<void()> onClientGone, std::function<LookupContinuation()> lookup);
    void tryConnectingZ4DDNSBody(const ResponseHandler& handler);

    RemoteAccessFactories m_remoteAccess;

public:
    // ---- end strategies ----

    // --- Keep-alive ------------------------------------------------------------
    void StartKeepAliveTimer(uint64_t keepAliveTime, bool isLoginFail);
    void StopKeepAliveTimer();

    // --- Release and disconnect ------------------------------------------------
    void DeviceDisconnect(const std::shared_ptr<DeviceDisconnectRequest>& request);
    void disconnect(Core::DeviceStatusType status); // on the strand
    // `holdClient`: the queued close keeps the client alive until it has run
    // (a release, whose owner may let go of the client at once).
    void closeAll(bool holdClient = false);
    void closeAllMediaSession(); // on the strand
    void Release();
    bool IsReleased() const { return m_isReleased.load(); }

    // --- Entries of the other device operations (one family per file) ------
    void DeviceMediaOpen(const std::shared_ptr<DeviceMediaOpenRequest>& request, const ResponseHandler& handler);
    void DeviceMediaClose(const std::shared_ptr<DeviceMediaCloseRequest>& request, const ResponseHandler& handler);
    void DeviceMediaControl(const std::shared_ptr<DeviceMediaControlRequest>& request, const ResponseHandler& handler);
    void DeviceTalk(const std::shared_ptr<DeviceTalkRequest>& request, const ResponseHandler& handler);
    void DeviceSendTalkData(const std::shared_ptr<DeviceSendTalkDataRequest>& request);
    void DeviceGetOverlappedId(const std::shared_ptr<DeviceGetOverlappedIdRequest>& request, const ResponseHandler& handler);
    void DeviceCalendarSearch(const std::shared_ptr<DeviceCalendarSearchRequest>& request, const ResponseHandler& handler);
    void DeviceGetTimeline(const std::shared_ptr<DeviceGetTimelineRequest>& request, const ResponseHandler& handler);
    void DeviceGetRecordingPeriod(const std::shared_ptr<DeviceGetRecordingPeriodRequest>& request, const ResponseHandler& handler);
    void DeviceGetAllPeriodTimeline(const std::shared_ptr<DeviceGetAllPeriodTimelineRequest>& request, const ResponseHandler& handler);
    void DeviceChangeUserPassword(const std::shared_ptr<DeviceChangeUserPasswordRequest>& request, const ResponseHandler& handler);
    void DeviceSnapshot(const std::shared_ptr<DeviceSnapshotRequest>& request, const ResponseHandler& handler);
    void DeviceThumbnail(const std::shared_ptr<DeviceThumbnailRequest>& request, const ResponseHandler& handler);
    void DeviceConfigBackup(const std::shared_ptr<DeviceConfigBackupRequest>& request, const ResponseHandler& handler);
    void DeviceConfigRestore(const std::shared_ptr<DeviceConfigRestoreRequest>& request, const ResponseHandler& handler);
    void DeviceFirmwareUpdate(const std::shared_ptr<DeviceFirmwareUpdateRequest>& request, const ResponseHandler& handler);
    void DeviceChannelFirmwareUpdate(const std::shared_ptr<DeviceChannelFirmwareUpdateRequest>& request, const ResponseHandler& handler);
    void DevicePTZContinuous(const std::shared_ptr<DevicePTZContinuousRequest>& request, const ResponseHandler& handler);
    void DevicePTZFocus(const std::shared_ptr<DevicePTZFocusRequest>& request, const ResponseHandler& handler);
    void DeviceGetPreset(const std::shared_ptr<DeviceGetPresetRequest>& request, const ResponseHandler& handler);
    void DevicePTZStopControl(const std::shared_ptr<DevicePTZStopRequest>& request, const ResponseHandler& handler);
    void DeviceImageFocusMode(const std::shared_ptr<DeviceImageFocusModeRequest>& request, const ResponseHandler& handler);
    void DeviceAddPreset(const std::shared_ptr<DeviceAddPresetRequest>& request, const ResponseHandler& handler);
    void DeviceRemovePreset(const std::shared_ptr<DeviceRemovePresetRequest>& request, const ResponseHandler& handler);
    void DeviceMovePreset(const std::shared_ptr<DeviceMovePresetRequest>& request, const ResponseHandler& handler);
    void DeviceGetSwing(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceMoveStopSwing(const std::shared_ptr<DeviceMoveStopSwingRequest>& request, const ResponseHandler& handler);
    void DeviceGetGroup(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceMoveGroup(const std::shared_ptr<DeviceMoveGroupRequest>& request, const ResponseHandler& handler);
    void DeviceStopGroup(const std::shared_ptr<DeviceStopGroupRequest>& request, const ResponseHandler& handler);
    void DeviceGetTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceMoveTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceStopTour(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceGetTrace(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceMoveTrace(const std::shared_ptr<DeviceMoveTraceRequest>& request, const ResponseHandler& handler);
    void DeviceStopTrace(const std::shared_ptr<DeviceStopTraceRequest>& request, const ResponseHandler& handler);
    void DevicePTZAuxControl(const std::shared_ptr<DevicePTZAuxControlRequest>& request, const ResponseHandler& handler);
    void DeviceAreaZoom(const std::shared_ptr<DeviceAreaZoomRequest>& request, const ResponseHandler& handler);
    void DeviceGetAutoTracking(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceSetAutoTracking(const std::shared_ptr<DeviceSetAutoTrackingRequest>& request, const ResponseHandler& handler);
    void DeviceSetDigitalAutoTracking(const std::shared_ptr<DeviceSetDigitalAutoTrackingRequest>& request, const ResponseHandler& handler);
    void DeviceSetTargetLockCoodinate(const std::shared_ptr<DeviceSetTargetLockCoordinateRequest>& request, const ResponseHandler& handler);
    void DeviceGetDefog(const std::shared_ptr<ChannelRequestBase>& request, const ResponseHandler& handler);
    void DeviceSetDefog(const std::shared_ptr<DeviceSetDefogRequest>& request, const ResponseHandler& handler);
    void DeviceSetAlarmOutput(const std::shared_ptr<DeviceSetAlarmOutputRequest>& request, const ResponseHandler& handler);
    void DeviceMetaAttributeSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler);
    void DeviceOcrSearch(const std::shared_ptr<DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler);
    void DeviceUrlSnapShot(const std::shared_ptr<DeviceUrlSnapShotRequest>& request, const ResponseHandler& handler);
    void DeviceSmartSearch(const std::shared_ptr<DeviceSmartSearchRequest>& request, const ResponseHandler& handler);
    void DeviceEventSearch(const std::shared_ptr<DeviceEventSearchRequest>& request, const ResponseHandler& handler);
    void DeviceTextSearch(const std::shared_ptr<DeviceTextSearchRequest>& request, const ResponseHandler& handler);
    void DeviceTextPosConf(const std::shared_ptr<DeviceTextPosConfRequest>& request, const ResponseHandler& handler);
    void DeviceStorageInfo(const std::shared_ptr<DeviceStorageInfoRequest>& request, const ResponseHandler& handler);
    void DeviceGetPasswordExpiry(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler);
    void DeviceExtendPasswordExpiration(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler);
    void DeviceTryConnectingZ4DDNS(const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler);
    void DeviceAddBookmark(const std::shared_ptr<DeviceAddBookmarkRequest>& request, const ResponseHandler& handler);
    void DeviceUpdateBookmark(const std::shared_ptr<DeviceUpdateBookmarkRequest>& request, const ResponseHandler& handler);
    void DeviceRemoveBookmark(const std::shared_ptr<DeviceRemoveBookmarkRequest>& request, const ResponseHandler& handler);
    void DeviceGetAllBookmark(const std::shared_ptr<DeviceGetAllBookmarkRequest>& request, const ResponseHandler& handler);
    void DeviceNameInfo(const std::shared_ptr<DeviceNameRequest>& request, const ResponseHandler& handler);
    // DeviceAiSearchCancel and DeviceSmartSearchCancel share this entry.
    void DeviceSearchCancel(const std::shared_ptr<DeviceRequestBase>& request, const ResponseHandler& handler);

    // ---- long searches (DeviceLongSearch.cpp and one file per search) ----
    // A device runs one long search at a time. m_searchRunning is set when a
    // search starts and cleared at each of its ends (and by the public
    // cancel); a step that finds it clear sends nothing and answers nothing.
    // Each search also takes a new generation: a search started while an
    // older one still has a wait or a reply on its way takes over, and the
    // older one's steps then touch neither the flag nor the status timer.
    // All on the strand except where said.
    // A new generation, and the flag raised for it.
    uint64_t beginSearchGeneration();
    bool searchIsCurrent(uint64_t generation) const;
    // Clears the flag when `generation` is still the current search.
    void endSearch(uint64_t generation);
    // Waits `interval` on the status timer for the current search (a pending
    // wait is cancelled first), then runs onExpiry on the strand. A cancelled
    // wait ends the search when it is still the current one.
    void armSearchStatusTimer(uint64_t generation, std::chrono::milliseconds interval, const char* expiryLog,
                              std::function<void()> onExpiry);
    // Hands a finished search's token back to the device with `command`;
    // the answer is only logged, under the name of the step (`caller`).
    void releaseSearchToken(const std::shared_ptr<BaseCommand>& command, const char* caller, const std::string& token,
                            unsigned timeoutSec);
    void StopAiSearchStatusTimer();
    bool searchRunning() const { return m_searchRunning.load(); }
    const MorvaxDeviceClientTimings& timings() const { return m_timings; }

    // The event search's steps (DeviceEventSearch.cpp): one device search
    // per overlapped id, one after the other, merged into one answer.
    void eventSearchNextOverlapped(const std::shared_ptr<EventSearchRun>& run, std::size_t index);
    void eventSearchStartOverlapped(const std::shared_ptr<EventSearchRun>& run, std::size_t index);
    void eventSearchViewStatus(const std::shared_ptr<EventSearchIdRun>& idRun);
    void StartEventSearchStatusTimer(const std::shared_ptr<EventSearchIdRun>& idRun, std::chrono::milliseconds interval);
    void OnEventSearchStatusTimer(const std::shared_ptr<EventSearchIdRun>& idRun);
    void eventSearchViewResult(const std::shared_ptr<EventSearchIdRun>& idRun, int firstIndex, int pageSize);
    void eventSearchCancelInternal(uint64_t generation, const std::string& token);
    void eventSearchMerge(const std::shared_ptr<EventSearchIdRun>& idRun);

    // The smart search's steps (DeviceSmartSearch.cpp): one results reply,
    // one answer, then the token's release.
    void smartSearchStart(const std::shared_ptr<SmartSearchRun>& run);
    void smartSearchViewStatus(const std::shared_ptr<SmartSearchRun>& run);
    void StartSmartSearchStatusTimer(const std::shared_ptr<SmartSearchRun>& run, std::chrono::milliseconds interval);
    void OnSmartSearchStatusTimer(const std::shared_ptr<SmartSearchRun>& run);
    void smartSearchViewResult(const std::shared_ptr<SmartSearchRun>& run);
    void smartSearchCancelInternal(const std::string& token);

    // The text (POS) search's steps (DeviceTextSearch.cpp).
    void textSearchStart(const std::shared_ptr<TextSearchRun>& run);
    void textSearchViewStatus(const std::shared_ptr<TextSearchRun>& run);
    void StartTextSearchStatusTimer(const std::shared_ptr<TextSearchRun>& run, std::chrono::milliseconds interval);
    void textSearchViewResult(const std::shared_ptr<TextSearchRun>& run, const std::string& maxResults);
    void textSearchCancelInternal(const std::string& token);

    // The AI attribute and OCR searches' steps (DeviceAiSearch.cpp): one
    // answer per results page, isContinue on all but the last.
    void aiSearchStart(const std::shared_ptr<AiSearchRun>& run);
    void metaAttributeSearchViewStatus(const std::shared_ptr<AiSearchRun>& run);
    void ocrSearchViewStatus(const std::shared_ptr<AiSearchRun>& run);
    void metaAttributeSearchViewResult(const std::shared_ptr<AiSearchRun>& run, int startIndex, int maxCount,
                                       const std::shared_ptr<DeviceMetaAttributeSearchResponse>& response);
    void ocrSearchViewResult(const std::shared_ptr<AiSearchRun>& run, int startIndex, int maxCount,
                             const std::shared_ptr<DeviceMetaAttributeSearchResponse>& response);
    void StartAiSearchStatusTimer(const std::shared_ptr<AiSearchRun>& run, std::chrono::milliseconds interval);
    void StartOcrSearchStatusTimer(const std::shared_ptr<AiSearchRun>& run, std::chrono::milliseconds interval);

    // --- State shared with the operation families (on the strand) ------------
    const Strand& strand() const { return m_strand; }
    const std::string& deviceUUID() const { return m_deviceUUID; }
    const std::string& logPrefix() const { return m_logPrefix; }
    Core::DeviceConnectionInfo& connectionInfo() { return m_connectionInfo; }
    Core::DeviceStatusType deviceStatusType() const;
    Core::DeviceStatus deviceStatus() const;
    void setDeviceStatus(Core::DeviceStatusType status);
    Core::DeviceAttributes& attributes();
    // The device model; the connect sequence may replace it with a fresh one.
    const std::shared_ptr<DeviceObjectComposer>& objectComposer() const { return m_objectComposer; }
    void setObjectComposer(std::shared_ptr<DeviceObjectComposer> composer);
    bool isConnecting() const { return m_isConnecting; }
    bool hasConnected() const { return m_hasConnected; }
    bool eventSessionRunning() const { return m_eventSessionRunning; }
    void setHttpTimeout(unsigned seconds) { m_httpTimeout = seconds; }
    unsigned httpTimeout() const { return m_httpTimeout; }
    void setRemoteAccessLink(std::shared_ptr<IRemoteAccessLink> link);
    void setPartnerSipLink(std::shared_ptr<IPartnerSipLink> link) { m_z4Sip = std::move(link); }
    void addMediaAgent(std::shared_ptr<IMediaAgent> agent) { m_mediaAgents.push_back(std::move(agent)); }
    std::size_t mediaAgentCount() const { return m_mediaAgents.size(); }
    // The media streams and talk back channels of the device (media/), made
    // on first use; strand only.
    DeviceMediaSessions& mediaSessions();
    DeviceTalkSessions& talkSessions();
    boost::asio::io_context& streamIoContext() { return m_streamIoContext; }
    int z4RtspTimeout() const { return m_z4RtspTimeout; }
    bool isFirmwareUpdating() const { return m_isFirmwareUpdating; }
    // Firmware updates of the device and of a recorder's cameras
    // (DeviceFirmwareUpdate*.cpp, DeviceChannelFirmwareUpdate*.cpp), made on
    // first use; strand only.
    DeviceFirmwareUpdater& firmwareUpdater();
    DeviceChannelFirmwareUpdater& channelFirmwareUpdater();
    void setFirmwareUpdating(bool updating) { m_isFirmwareUpdating = updating; }
    // Closes the event session and keeps the keep-alive watch from starting
    // it again, while the device is busy with an update.
    void stopEventSession();
    boost::asio::steady_timer& channelUpdateTimer() { return m_channelUpdateTimer; }
    // Raises the device alarm "SystemEvent.CoreService.FirmwareUpgrade".
    void NotifyFirmwareUpgradeEvent();
    std::map<std::string, bool> alarmOutputStates() const { return m_alarmOutputStates; }
    std::map<std::string, bool>& alarmOutputStatesOnStrand() { return m_alarmOutputStates; }

    const std::shared_ptr<HttpSession>& httpConfigSession() const { return m_httpConfigSession; }
    const std::shared_ptr<HttpSession>& httpEventSession() const { return m_httpEventSession; }
    const std::shared_ptr<HttpSession>& httpPtzSession() const { return m_httpPtzSession; }
    const std::shared_ptr<HttpSession>& httpUploadSession() const { return m_httpUploadSession; }
    const std::shared_ptr<HttpSession>& httpSearchSession() const { return m_httpSearchSession; }
    const std::shared_ptr<HttpSession>& httpUpgradeSession() const { return m_httpUpgradeSession; }

    // Runs a call that may block off the device I/O strands.
    void runBlocking(std::function<void()> work);

private:
    // asyncRequest with the number of HTTPS redirects still allowed.
    void sendRequest(const std::shared_ptr<HttpSession>& session, const std::shared_ptr<BaseCommand>& command,
                     ResponseHandler responseHandler, std::function<void()> successHandler,
                     AsyncRequestType requestType, bool ignoreConnectionStatus,
                     ConnectionFailureHandler connectionFailureHandler, unsigned timeoutSec, int redirectsLeft);
    struct RequestContext;
    void startOnStrand(const std::shared_ptr<RequestContext>& context);
    void onReply(const std::shared_ptr<RequestContext>& context, const std::shared_ptr<HttpResponse>& delivery);
    void answerLater(const char* operation, std::shared_ptr<ResponseBase> response, const ResponseHandler& handler);

    void armKeepAliveTimer(uint64_t seconds);
    void CheckKeepAlive(uint64_t threshold);
    void checkRelayThenPoll(uint64_t threshold);
    void continueCheckConnected(int connectionType);
    void pollDeviceInfo();
    void tryReconnect();
    void ProcessKeepAliveTimer(const std::shared_ptr<ResponseBase>& response, bool fromDeviceInfo);
    void onEventStreamDelivery(IEventStatusDispatcher& dispatcher, uint64_t generation, const HttpResponse& delivery);
    void finishConnect(const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler);
    void closeBody(uint64_t releaseGeneration);
    int64_t wallClockSec() const;

    Strand m_strand;
    // Blocking jobs come back to m_strand through it; closed on destruction.
    std::shared_ptr<StrandGate> m_strandGate;
    boost::asio::io_context& m_deviceIoContext;
    boost::asio::io_context& m_streamIoContext;
    std::string m_deviceUUID;
    std::string m_logPrefix; // strand only: the connection set-up rewrites it
    std::string m_idPrefix;  // fixed; for lines written from other threads
    DeviceEventHandler m_deviceEventHandler;
    DeviceEventHandler m_deviceLatestStatusEventHandler;
    std::shared_ptr<HttpSession> m_httpConfigSession;
    std::shared_ptr<HttpSession> m_httpEventSession;
    std::shared_ptr<HttpSession> m_httpPtzSession;
    std::shared_ptr<HttpSession> m_httpUploadSession;
    std::shared_ptr<HttpSession> m_httpSearchSession;
    std::shared_ptr<HttpSession> m_httpUpgradeSession;
    std::vector<std::shared_ptr<IMediaAgent>> m_mediaAgents;
    std::shared_ptr<DeviceMediaSessions> m_mediaSessions;
    std::shared_ptr<DeviceTalkSessions> m_talkSessions;
    std::shared_ptr<DeviceFirmwareUpdater> m_firmwareUpdater;
    std::shared_ptr<DeviceChannelFirmwareUpdater> m_channelFirmwareUpdater;
    std::shared_ptr<DeviceObjectComposer> m_objectComposer; // its status is the client's connection status
    Core::DeviceConnectionInfo m_connectionInfo;
    std::shared_ptr<IRemoteAccessLink> m_easyConnection;
    std::shared_ptr<Library::CloudService> m_cloudService;
    std::shared_ptr<IPartnerSipLink> m_z4Sip;
    uint16_t m_z4SipDaemonPort = 0;
    int m_z4RtspTimeout = 0;
    int m_z4SipTimeout = 0;
    boost::asio::steady_timer m_keepAliveTimer;
    boost::asio::steady_timer m_changeConfigUriTimer;
    boost::asio::steady_timer m_searchStatusTimer;
    boost::asio::steady_timer m_channelUpdateTimer;
    std::chrono::steady_clock::time_point m_lastResponseTime{};
    bool m_keepEventSession = true;
    bool m_eventSessionRunning = false;
    bool m_isConnecting = false;
    bool m_hasConnected = false;
    bool m_isFirmwareUpdating = false;
    bool m_isChannelFirmwareUpdating = false;
    int64_t m_keepAliveTime = 10;
    bool m_allowRelay = false;
    std::atomic<bool> m_searchRunning{false};
    std::atomic<uint64_t> m_searchGeneration{0};
    std::atomic<bool> m_isReleased{false};
    std::atomic<int> m_loginFailRetryCount{0};
    int64_t m_relayStartTime = 0;
    std::map<std::string, bool> m_alarmOutputStates;
    std::chrono::system_clock::time_point m_connectStartTime{};
    unsigned m_httpTimeout = 10;

    MorvaxDeviceClientTimings m_timings;
    ConnectSequence m_connectSequence;
    std::function<void(const std::string&)> m_configUriHandler;
    // Bumped by every close body: a relay-type answer from before the close
    // must not continue a check.
    uint64_t m_closeGeneration = 0;
    // Bumped by every event-stream start: only the newest stream's end
    // clears m_eventSessionRunning.
    uint64_t m_eventStreamGeneration = 0;
    // Bumped by every Release: only the close body of the newest Release
    // reports the client released.
    std::atomic<uint64_t> m_releaseGeneration{0};
    // Set by StopKeepAliveTimer: answers still on their way must not re-arm
    // the watch of a released client.
    bool m_keepAliveStopped = false;
};

} // namespace Corvane::Device
