#pragma once

// The core service: the one object behind ICoreService in the client
// process. It owns every thread of the core (eight pools), the command
// strand on which all requests, events and timer follow-ups run one at a
// time, the managers of the databases, logs, discovery, event rules, alarm
// outputs, LDAP and cloud, the registered device clients and the current
// user session.
//
// Entry points run on the caller's thread: they log and post the work,
// bound weakly to the core, onto the command strand. Start, Stop,
// IsRunning, SetZ4SipDaemonPort and SetLdapCaCertificatesFile run on the
// caller's thread too.
//
// The member functions are spread over several files, each owning one
// topic; the marked blocks below list what each of them adds.

#include "CoreEventInbox.h"
#include "CoreServiceConfig.h"
#include "LoginLockout.h"
#include "RequestRights.h"

#include <Interfaces/BaseDeviceClient.h>
#include <Interfaces/ICoreService.h>
#include <Records/CloudInformation.h>
#include <ThreadPool.h>
#include <WeakCallback.h>

#include <QString>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Corvane::Device {
class DummyDevice;
}

namespace Corvane::Library {
class CloudService;
}

namespace Corvane::Core {

class AlarmOutActionManager;
class DatabaseManager;
class DeviceDiscovery;
class EventRuleManager;
class InitPassword;
class IpSetting;
class IPv6DeviceDiscovery;
class LdapManager;
class LogManager;
class PTZLogManager;
class UserSession;
enum class UserRight; // UserSession.h
struct Layout;
struct UserGroup;

// Waits of the core that tests shorten.
struct CoreServiceTimings
{
    // How long Stop waits for the device clients to report themselves
    // released before it goes on without them.
    std::chrono::milliseconds deviceReleaseWait{30000};
    // Pause between two looks at the device clients while waiting.
    std::chrono::milliseconds deviceReleasePoll{100};
};

struct CoreServiceOptions
{
    // Folder of the databases, of "coreservice_settings.conf" and of the
    // optional cipher passphrase file (read when the core is made); empty:
    // the program's data folder (GetAppDocumentsPath).
    QString dataFolder;
    CoreServiceTimings timings;
};

class CoreService : public ICoreService, public std::enable_shared_from_this<CoreService>
{
public:
    using EventObserver = std::function<void(const std::shared_ptr<EventBase>&)>;

    CoreService();
    explicit CoreService(CoreServiceOptions options);
    ~CoreService() override;

    CoreService(const CoreService&) = delete;
    CoreService& operator=(const CoreService&) = delete;

    // ---- device operations, forwarded by device id (CoreServiceDeviceOperations.cpp)
    void DeviceConnect(const std::shared_ptr<Corvane::Device::DeviceConnectRequest>& request, const ResponseHandler& handler) override;
    void DeviceDisconnect(const std::shared_ptr<Corvane::Device::DeviceDisconnectRequest>& request, const ResponseHandler& handler) override;
    void DeviceMediaOpen(const std::shared_ptr<Corvane::Device::DeviceMediaOpenRequest>& request, const ResponseHandler& handler) override;
    void DeviceMediaClose(const std::shared_ptr<Corvane::Device::DeviceMediaCloseRequest>& request, const ResponseHandler& handler) override;
    void DeviceMediaControl(const std::shared_ptr<Corvane::Device::DeviceMediaControlRequest>& request, const ResponseHandler& handler) override;
    void DeviceTalk(const std::shared_ptr<Corvane::Device::DeviceTalkRequest>& request, const ResponseHandler& handler) override;
    void DeviceSendTalkData(const std::shared_ptr<Corvane::Device::DeviceSendTalkDataRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetOverlappedId(const std::shared_ptr<Corvane::Device::DeviceGetOverlappedIdRequest>& request, const ResponseHandler& handler) override;
    void DeviceCalendarSearch(const std::shared_ptr<Corvane::Device::DeviceCalendarSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetTimeline(const std::shared_ptr<Corvane::Device::DeviceGetTimelineRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetRecordingPeriod(const std::shared_ptr<Corvane::Device::DeviceGetRecordingPeriodRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetAllPeriodTimeline(const std::shared_ptr<Corvane::Device::DeviceGetAllPeriodTimelineRequest>& request, const ResponseHandler& handler) override;
    void DeviceChangeUserPassword(const std::shared_ptr<Corvane::Device::DeviceChangeUserPasswordRequest>& request, const ResponseHandler& handler) override;
    void DeviceSnapshot(const std::shared_ptr<Corvane::Device::DeviceSnapshotRequest>& request, const ResponseHandler& handler) override;
    void DeviceThumbnail(const std::shared_ptr<Corvane::Device::DeviceThumbnailRequest>& request, const ResponseHandler& handler) override;
    void DeviceConfigBackup(const std::shared_ptr<Corvane::Device::DeviceConfigBackupRequest>& request, const ResponseHandler& handler) override;
    void DeviceConfigRestore(const std::shared_ptr<Corvane::Device::DeviceConfigRestoreRequest>& request, const ResponseHandler& handler) override;
    void DeviceFirmwareUpdate(const std::shared_ptr<Corvane::Device::DeviceFirmwareUpdateRequest>& request, const ResponseHandler& handler) override;
    void DeviceChannelFirmwareUpdate(const std::shared_ptr<Corvane::Device::DeviceChannelFirmwareUpdateRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZContinuous(const std::shared_ptr<Corvane::Device::DevicePTZContinuousRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZFocus(const std::shared_ptr<Corvane::Device::DevicePTZFocusRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetPreset(const std::shared_ptr<Corvane::Device::DeviceGetPresetRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZStopControl(const std::shared_ptr<Corvane::Device::DevicePTZStopRequest>& request, const ResponseHandler& handler) override;
    void DeviceImageFocusMode(const std::shared_ptr<Corvane::Device::DeviceImageFocusModeRequest>& request, const ResponseHandler& handler) override;
    void DeviceAddPreset(const std::shared_ptr<Corvane::Device::DeviceAddPresetRequest>& request, const ResponseHandler& handler) override;
    void DeviceRemovePreset(const std::shared_ptr<Corvane::Device::DeviceRemovePresetRequest>& request, const ResponseHandler& handler) override;
    void DeviceMovePreset(const std::shared_ptr<Corvane::Device::DeviceMovePresetRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetSwing(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveStopSwing(const std::shared_ptr<Corvane::Device::DeviceMoveStopSwingRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetGroup(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveGroup(const std::shared_ptr<Corvane::Device::DeviceMoveGroupRequest>& request, const ResponseHandler& handler) override;
    void DeviceStopGroup(const std::shared_ptr<Corvane::Device::DeviceStopGroupRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetTour(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveTour(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceStopTour(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceGetTrace(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceMoveTrace(const std::shared_ptr<Corvane::Device::DeviceMoveTraceRequest>& request, const ResponseHandler& handler) override;
    void DeviceStopTrace(const std::shared_ptr<Corvane::Device::DeviceStopTraceRequest>& request, const ResponseHandler& handler) override;
    void DevicePTZAuxControl(const std::shared_ptr<Corvane::Device::DevicePTZAuxControlRequest>& request, const ResponseHandler& handler) override;
    void DeviceAreaZoom(const std::shared_ptr<Corvane::Device::DeviceAreaZoomRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetAutoTracking(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceSetAutoTracking(const std::shared_ptr<Corvane::Device::DeviceSetAutoTrackingRequest>& request, const ResponseHandler& handler) override;
    void DeviceSetDigitalAutoTracking(const std::shared_ptr<Corvane::Device::DeviceSetDigitalAutoTrackingRequest>& request, const ResponseHandler& handler) override;
    void DeviceSetTargetLockCoodinate(const std::shared_ptr<Corvane::Device::DeviceSetTargetLockCoordinateRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetDefog(const std::shared_ptr<Corvane::Device::ChannelRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceSetDefog(const std::shared_ptr<Corvane::Device::DeviceSetDefogRequest>& request, const ResponseHandler& handler) override;
    void DeviceSetAlarmOutput(const std::shared_ptr<Corvane::Device::DeviceSetAlarmOutputRequest>& request, const ResponseHandler& handler) override;
    void DeviceMetaAttributeSearch(const std::shared_ptr<Corvane::Device::DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceAiSearchCancel(const std::shared_ptr<Corvane::Device::DeviceRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceOcrSearch(const std::shared_ptr<Corvane::Device::DeviceMetaAttributeSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceUrlSnapShot(const std::shared_ptr<Corvane::Device::DeviceUrlSnapShotRequest>& request, const ResponseHandler& handler) override;
    void DeviceSmartSearch(const std::shared_ptr<Corvane::Device::DeviceSmartSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceSmartSearchCancel(const std::shared_ptr<Corvane::Device::DeviceRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceEventSearch(const std::shared_ptr<Corvane::Device::DeviceEventSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceTextSearch(const std::shared_ptr<Corvane::Device::DeviceTextSearchRequest>& request, const ResponseHandler& handler) override;
    void DeviceTextPosConf(const std::shared_ptr<Corvane::Device::DeviceTextPosConfRequest>& request, const ResponseHandler& handler) override;
    void DeviceStorageInfo(const std::shared_ptr<Corvane::Device::DeviceStorageInfoRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetPasswordExpiry(const std::shared_ptr<Corvane::Device::DeviceRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceExtendPasswordExpiration(const std::shared_ptr<Corvane::Device::DeviceRequestBase>& request, const ResponseHandler& handler) override;
    void DeviceTryConnectingZ4DDNS(const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler) override;
    void DeviceAddBookmark(const std::shared_ptr<Corvane::Device::DeviceAddBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceUpdateBookmark(const std::shared_ptr<Corvane::Device::DeviceUpdateBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceRemoveBookmark(const std::shared_ptr<Corvane::Device::DeviceRemoveBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceGetAllBookmark(const std::shared_ptr<Corvane::Device::DeviceGetAllBookmarkRequest>& request, const ResponseHandler& handler) override;
    void DeviceNameInfo(const std::shared_ptr<Corvane::Device::DeviceNameRequest>& request, const ResponseHandler& handler) override;

    // ---- lifecycle (CoreService.cpp) -------------------------------------------
    void Start() override;
    void Stop() override;
    bool IsRunning() override;
    void SetZ4SipDaemonPort(std::uint16_t port) override;
    // Extra trusted authorities (PEM file) of the directory connection, the
    // same file the viewer's own TLS clients trust; caller's thread.
    void SetLdapCaCertificatesFile(const std::string& path);
    std::string LdapCaCertificatesFile() const;

    // ---- service operations: entry points (CoreServiceEntryPoints.cpp) ---------
    void GetServiceInformation(const std::shared_ptr<GetServiceInformationRequest>& request, const ResponseHandler& handler) override;
    void SetupService(const std::shared_ptr<SetupServiceRequest>& request, const ResponseHandler& handler) override;
    void Login(const std::shared_ptr<LoginRequest>& request, const ResponseHandler& handler) override;
    void Logout(const std::shared_ptr<LogoutRequest>& request, const ResponseHandler& handler) override;
    void StartEventService(const std::shared_ptr<StartEventServiceRequest>& request, const ResponseHandler& handler) override;
    void SaveUserGroup(const std::shared_ptr<SaveUserGroupRequest>& request, const ResponseHandler& handler) override;
    void RemoveUserGroups(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler) override;
    void SaveUser(const std::shared_ptr<SaveUserRequest>& request, const ResponseHandler& handler) override;
    void RemoveUsers(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler) override;
    void SaveGroup(const std::shared_ptr<SaveGroupRequest>& request, const ResponseHandler& handler) override;
    void RemoveGroups(const std::shared_ptr<RemoveGroupsRequest>& request, const ResponseHandler& handler) override;
    void AddGroupMapping(const std::shared_ptr<AddGroupMappingRequest>& request, const ResponseHandler& handler) override;
    void RemoveGroupMapping(const std::shared_ptr<RemoveGroupMappingRequest>& request, const ResponseHandler& handler) override;
    void UpdateGroupMapping(const std::shared_ptr<UpdateGroupMappingRequest>& request, const ResponseHandler& handler) override;
    void AddGroupWithUpdateMapping(const std::shared_ptr<AddGroupWithUpdateMappingRequest>& request, const ResponseHandler& handler) override;
    void SaveLayout(const std::shared_ptr<SaveLayoutRequest>& request, const ResponseHandler& handler) override;
    void RemoveLayouts(const std::shared_ptr<RemoveLayoutsRequest>& request, const ResponseHandler& handler) override;
    void SaveSequenceLayout(const std::shared_ptr<SaveSequenceLayoutRequest>& request, const ResponseHandler& handler) override;
    void RemoveSequenceLayouts(const std::shared_ptr<RemoveSequenceLayoutsRequest>& request, const ResponseHandler& handler) override;
    void SaveWebpage(const std::shared_ptr<SaveWebpageRequest>& request, const ResponseHandler& handler) override;
    void RemoveWebpages(const std::shared_ptr<RemoveWebpagesRequest>& request, const ResponseHandler& handler) override;
    void AddDevice(const std::shared_ptr<AddDeviceRequest>& request, const ResponseHandler& handler) override;
    void UpdateDevices(const std::shared_ptr<UpdateDevicesRequest>& request, const ResponseHandler& handler) override;
    void RemoveDevices(const std::shared_ptr<RemoveDevicesRequest>& request, const ResponseHandler& handler) override;
    void DiscoverDevices(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler) override;
    void DiscoverIPv6Devices(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler) override;
    void IpSettingDevice(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler) override;
    void InitDevicePassword(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler) override;
    void GetAuditLog(const std::shared_ptr<GetAuditLogRequest>& request, const ResponseHandler& handler) override;
    void GetEventLog(const std::shared_ptr<GetEventLogRequest>& request, const ResponseHandler& handler) override;
    void GetSystemLog(const std::shared_ptr<GetSystemLogRequest>& request, const ResponseHandler& handler) override;
    void AddLog(const std::shared_ptr<AddLogRequest>& request, const ResponseHandler& handler) override;
    void GetDeviceProfile(const std::shared_ptr<GetDeviceProfileRequest>& request, const ResponseHandler& handler) override;
    void SaveBookmark(const std::shared_ptr<SaveBookmarkRequest>& request, const ResponseHandler& handler) override;
    void RemoveBookmarks(const std::shared_ptr<RemoveBookmarksRequest>& request, const ResponseHandler& handler) override;
    void GetEventRule(const std::shared_ptr<GetEventRuleRequest>& request, const ResponseHandler& handler) override;
    void SaveEventRule(const std::shared_ptr<SaveEventRuleRequest>& request, const ResponseHandler& handler) override;
    void RemoveEventRules(const std::shared_ptr<RemoveEventRulesRequest>& request, const ResponseHandler& handler) override;
    void SaveChannels(const std::shared_ptr<SaveChannelsRequest>& request, const ResponseHandler& handler) override;
    void SaveDevicesCredential(const std::shared_ptr<SaveDevicesCredentialRequest>& request, const ResponseHandler& handler) override;
    void BackupService(const std::shared_ptr<BackupServiceRequest>& request, const ResponseHandler& handler) override;
    void RestoreService(const std::shared_ptr<RestoreServiceRequest>& request, const ResponseHandler& handler) override;
    void ResetService(const std::shared_ptr<ResetServiceRequest>& request, const ResponseHandler& handler) override;
    void UpdateSoftwareService(const std::shared_ptr<UpdateSoftwareServiceRequest>& request, const ResponseHandler& handler) override;
    void SaveEventSchedule(const std::shared_ptr<SaveEventScheduleRequest>& request, const ResponseHandler& handler) override;
    void RemoveEventSchedules(const std::shared_ptr<RemoveEventSchedulesRequest>& request, const ResponseHandler& handler) override;
    void SaveEventEmail(const std::shared_ptr<SaveEventEmailRequest>& request, const ResponseHandler& handler) override;
    void RemoveEventEmail(const std::shared_ptr<RemoveEventEmailRequest>& request, const ResponseHandler& handler) override;
    void UpdateLdapSetting(const std::shared_ptr<UpdateLdapSettingRequest>& request, const ResponseHandler& handler) override;
    void LdapConnect(const std::shared_ptr<LdapConnectRequest>& request, const ResponseHandler& handler) override;
    void UpdateStatistics(const std::shared_ptr<UpdateStatisticsRequest>& request, const ResponseHandler& handler) override;

    // ---- event hub (CoreServiceEvents.cpp) ---------------------------------------
    // Posts the event to the command strand; never runs it inline.
    void processEvent(const std::shared_ptr<EventBase>& event);

    // ---- test seams (CoreService.cpp) ----------------------------------------------
    // Runs `job` on the command strand and returns when it has run (inline
    // when the strand cannot run it: the command pool is stopped, or the
    // caller is on the strand already).
    void RunOnCommandStrandForTest(const std::function<void()>& job) { runOnCommandStrandAndWait(job); }
    // Called on the strand with every event the hub processes, in order,
    // before the event reaches the user session.
    void SetEventObserverForTest(EventObserver observer);
    // Called on the strand with every event the hub processes, in order,
    // once the hub is done with it (after the rules, the logs and the user
    // session): the end of an event's work, for latency measurements.
    void SetEventHandledObserverForTest(EventObserver observer);
    // Touch these on the command strand only (RunOnCommandStrandForTest).
    const std::shared_ptr<DatabaseManager>& DatabaseManagerForTest() const { return m_databaseManager; }
    const std::shared_ptr<LogManager>& LogManagerForTest() const { return m_logManager; }
    const std::shared_ptr<UserSession>& UserSessionForTest() const { return m_userSession; }
    void SetUserSessionForTest(std::shared_ptr<UserSession> session) { m_userSession = std::move(session); }
    const QString& DataFolder() const { return m_dataFolder; }
    std::uint16_t Z4SipDaemonPort() const { return m_z4SipDaemonPort.load(); }

private:
    // ---- lifecycle helpers (CoreService.cpp) --------------------------------------
    void runOnCommandStrandAndWait(const std::function<void()>& job);
    // Stop's steps on the command strand: release every device client, wait
    // (bounded) until all say they are released, stop the e-mail worker,
    // clear the map.
    void releaseDevicesOnStrand();
    void cancelTimer(boost::asio::steady_timer& timer);

    // ---- bodies of the entry points (CoreServiceEntryPoints.cpp) --------------------
    // A call without a request object is logged and answered InvalidRequest
    // (on the strand, in call order) when `answer` is set.
    void refuseMissingRequest(const char* operation, const ResponseHandler& handler, bool answer);
    void OnSetupService(const std::shared_ptr<SetupServiceRequest>& request,
                        const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler);
    void OnLogout(const std::shared_ptr<LogoutRequest>& request, const std::shared_ptr<ResponseBase>& response,
                  const ResponseHandler& handler);
    // Posts `body` onto the command strand, bound weakly to the core: it
    // does nothing when the core is gone by its turn. Raises
    // std::bad_weak_ptr when the core is not held by a std::shared_ptr.
    template <class Body>
    void postToCommandStrand(Body&& body)
    {
        auto job = weak_callback(shared_from_this(), std::forward<Body>(body));
        // Through the event inbox, which keeps jobs and events in call order.
        m_eventInbox.PushJob(std::move(job), [this] { postDrain(DrainFor::Job); });
    }

    // ---- rights (CoreServiceRights.cpp) --------------------------------------------
    // On the strand: whether the current session may make `operation` under
    // `rule` on `scope` (UserSession::Admit). A refusal is logged and, when
    // `answer` is set, answered PermissionDenied in the operation's answer
    // type (RequestRights::Refusal).
    bool admit(const char* operation, const RequestRule& rule, const RequestScope& scope,
               const ResponseHandler& handler, bool answer = true);
    // Posts `body` onto the command strand to run only when the session may
    // make `operation` (its rule in RequestRights) on `scope`.
    template <class Body>
    void postAdmitted(const char* operation, RequestScope scope, const ResponseHandler& handler, Body&& body)
    {
        postToCommandStrand([this, operation, scope = std::move(scope), handler,
                             body = std::forward<Body>(body)]() {
            if (admit(operation, RequestRights::RuleOf(operation), scope, handler))
                body();
        });
    }

    // ---- event hub (CoreServiceEvents.cpp) ---------------------------------------
    // Posts the strand job that handles what the inbox holds (drainEvents),
    // bound weakly to the core. When no std::shared_ptr holds the core, an
    // event's drain raises std::bad_weak_ptr; a job's, or a drain's that
    // goes on, is bound to the core itself (CoreServiceEvents.cpp).
    enum class DrainFor { Event, Job, Drain };
    void postDrain(DrainFor reason);
    // The strand job that handles what the inbox holds.
    void drainEvents();
    void processEventOnStrand(const std::shared_ptr<EventBase>& event);
    void processAlarmOnStrand(const std::shared_ptr<EventBase>& event, const std::shared_ptr<EventLog>& record,
                              std::shared_ptr<EventBase> panel);

    // ---- devices (CoreServiceDeviceOperations.cpp, CoreServiceDeviceClients.cpp) ----
    // Posts the connection of every registered device (Start calls it).
    void connectAllDevices();

public:
    // Makes the client of one device; empty when no client serves the
    // protocol type.
    using DeviceClientFactory = std::function<std::shared_ptr<Corvane::Device::BaseDeviceClient>(
        const std::string& deviceID, std::int32_t protocolType)>;
    // Tests: replaces the making of clients (set before Start). The core
    // still installs its event handlers on what the factory returns.
    void SetDeviceClientFactoryForTest(DeviceClientFactory factory);
    // Tests: connects a stored device as the core does at start-up (no
    // right is checked: the core acts for the installation); the answer
    // goes to `handler` as DeviceConnect's would.
    void ConnectDeviceForTest(const std::shared_ptr<Corvane::Device::DeviceConnectRequest>& request,
                              const ResponseHandler& handler)
    {
        postToCommandStrand([this, request, handler] { connectDeviceOnStrand(request, handler); });
    }
    // Tests: registers `client` under `deviceID` on the strand and waits.
    void AddDeviceClientForTest(const std::string& deviceID,
                                std::shared_ptr<Corvane::Device::BaseDeviceClient> client);
    // Tests: touch on the command strand only (RunOnCommandStrandForTest).
    const std::shared_ptr<EventRuleManager>& EventRuleManagerForTest() const { return m_eventRuleManager; }
    // Tests: the partner SIP daemon port the last CreateDeviceClient read
    // (0 before the first).
    std::uint16_t LastClientZ4SipDaemonPortForTest() const { return m_lastClientZ4SipDaemonPort.load(); }
    // Makes the client of a device (a MorvaxDeviceClient for protocol type
    // 0, else none) and wires its events to the hub. Leaves m_devices alone.
    // Strand only.
    std::shared_ptr<Corvane::Device::BaseDeviceClient> CreateDeviceClient(const std::string& deviceID,
                                                                          std::int32_t protocolType);

private:
    // After a connect (or a registration): asks a connected device that
    // supports it whether its password has expired and logs it if so.
    void CheckDevicePasswordExpiry(const std::shared_ptr<DeviceConnectResponse>& answer);
    // The two event handlers of every client; called on the client's threads.
    void OnDeviceEvent(const std::shared_ptr<Corvane::Device::DeviceEventBase>& event);
    void OnDeviceLatestStatusEvent(const std::shared_ptr<Corvane::Device::DeviceEventBase>& event);
    // The client registered for `deviceID`, else the null device. Strand only.
    std::shared_ptr<Corvane::Device::BaseDeviceClient> deviceClientOf(const std::string& deviceID) const;
    // Moves the call onto the strand and, when the session may make it
    // (admit), hands it to the device's client with a reply wrapper bound
    // weakly to the core. `name` is the operation's name in RequestRights.
    template <typename Request>
    void ForwardDeviceRequest(const char* name,
                              void (Corvane::Device::IDeviceClient::*operation)(const std::shared_ptr<Request>&,
                                                                                const ResponseHandler&),
                              const std::shared_ptr<Request>& request, const ResponseHandler& handler);
    // The core's own device requests (start-up connects, a rule's alarm
    // output, the checks after a connect): they act for the installation,
    // not for whoever is logged in, so no right is checked.
    template <typename Request>
    void forwardForCore(void (Corvane::Device::IDeviceClient::*operation)(const std::shared_ptr<Request>&,
                                                                          const ResponseHandler&),
                        const std::shared_ptr<Request>& request, const ResponseHandler& handler);
    // The "PTZ Control" audit of one forwarded PTZ command; on the strand.
    void auditPTZ(const std::string& deviceID, const std::string& channelID);
    // The hand-over to the device's client, on the strand.
    template <typename Request>
    void forwardOnStrand(void (Corvane::Device::IDeviceClient::*operation)(const std::shared_ptr<Request>&,
                                                                           const ResponseHandler&),
                         const std::shared_ptr<Request>& request, const ResponseHandler& handler);
    // Whether the session's user holds `right`. Strand only.
    bool sessionHolds(UserRight right) const;
    // The connect of a device on the strand, for a caller already admitted
    // or for the core itself.
    void connectDeviceOnStrand(const std::shared_ptr<Corvane::Device::DeviceConnectRequest>& request,
                               const ResponseHandler& handler);
    // The alarm-output switch of an event rule: the rule acts for the
    // installation, not for whoever is logged in, so no right is checked.
    void switchAlarmOutputForRule(const std::shared_ptr<Corvane::Device::DeviceSetAlarmOutputRequest>& request);
    void onDeviceMediaOpen(const std::shared_ptr<Corvane::Device::DeviceMediaOpenRequest>& request,
                           const ResponseHandler& handler);
    // A user without the audio right gets the stream without its sound.
    void keepAudioToItsRight(Corvane::Device::DeviceMediaOpenRequest& request) const;
    // Fills the profile id of a live open from the stored channel; false
    // (after queuing the NetworkError answer) when none is known.
    bool chooseLiveProfile(Corvane::Device::DeviceMediaOpenRequest& request, const ResponseHandler& handler);
    static std::shared_ptr<DeviceConnectResponse> ToConnectAnswer(const std::shared_ptr<ResponseBase>& answer);
    void OnDeviceConnectResponse(const std::shared_ptr<Corvane::Device::DeviceConnectRequest>& request,
                                 const std::shared_ptr<DeviceConnectResponse>& answer, const ResponseHandler& handler);
    // A device reached through the partner SIP service may be reachable
    // through the partner DDNS as well; publishes the change if so.
    void tryPartnerDDNS(const std::string& deviceID, const std::shared_ptr<DeviceConnectResponse>& answer);

    DeviceClientFactory m_deviceClientFactory; // empty: the real clients
    // The partner SIP daemon port handed to the last client made (tests).
    std::atomic<std::uint16_t> m_lastClientZ4SipDaemonPort{0};
    // ---- end devices ----

    // ---- users (CoreServiceUsers.cpp, CoreServiceMaintenance.cpp, CoreServiceTimers.cpp) ----
    // Strand bodies of the entry points (response made at entry where given).
    void OnGetServiceInformation(const std::shared_ptr<GetServiceInformationRequest>& request,
                                 const std::shared_ptr<GetServiceInformationResponse>& response,
                                 const ResponseHandler& handler);
    void OnLogin(const std::shared_ptr<LoginRequest>& request, const std::shared_ptr<LoginResponse>& response,
                 const ResponseHandler& handler);
    void OnStartEventService(const std::shared_ptr<StartEventServiceRequest>& request,
                             const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler);
    void OnSaveUserGroup(const std::shared_ptr<SaveUserGroupRequest>& request, const ResponseHandler& handler);
    void OnRemoveUserGroups(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler);
    void OnSaveUser(const std::shared_ptr<SaveUserRequest>& request, const ResponseHandler& handler);
    void OnRemoveUsers(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler);
    void OnUpdateLdapSetting(const std::shared_ptr<UpdateLdapSettingRequest>& request, const ResponseHandler& handler);
    void OnBackupService(const std::shared_ptr<BackupServiceRequest>& request, const ResponseHandler& handler);
    void OnRestoreService(const std::shared_ptr<RestoreServiceRequest>& request, const ResponseHandler& handler);
    void OnResetService(const std::shared_ptr<ResetServiceRequest>& request, const ResponseHandler& handler);
    void OnAddLog(const std::shared_ptr<AddLogRequest>& request, const ResponseHandler& handler);
    // The cloud account's user data changed; runs on the strand.
    void OnCloudUserChanged(const CloudInformation& cloud);
    // Timers (Start arms them in this order: log removal, alarm output,
    // then bookmark migration after the devices are connected).
    void restartLogAutoRemoveTimer();
    void restartAlarmOutActionTimer();
    void restartBookmarkMigrationTimer();
    // The timers' jobs, run on the strand.
    void bookmarkMigrationJob();
    void logAutoRemoveJob();
    void alarmOutActionJob();
    // Arms `timer` for `period` and posts `job` onto the strand when the
    // wait ends without error; `name` is logged when it ends at all.
    void armTimer(boost::asio::steady_timer& timer, std::chrono::milliseconds period, void (CoreService::*job)(),
                  const char* expiryLine);
    // Stop: the outputs still held on by timed alarm-output actions are
    // switched off, so none outlives the service that would have ended it.
    void switchOffTimedAlarmOutputs();
    std::int64_t utcNowMsec() const;

public:
    // Periods of the three core timers; tests shorten them (set before Start).
    struct TimerPeriods
    {
        std::chrono::milliseconds bookmarkMigrationFirst{60000};
        std::chrono::milliseconds bookmarkMigration{3600000};
        std::chrono::milliseconds logAutoRemove{60000};
        std::chrono::milliseconds alarmOutAction{1000};
    };
    void SetTimerPeriodsForTest(const TimerPeriods& periods) { m_timerPeriods = periods; }
    // Wall clock of the login lock-out, in whole seconds since 1970.
    void SetLoginClockForTest(LoginLockout::Clock clock) { m_loginLocks.SetClock(std::move(clock)); }
    // Wall clock in milliseconds since 1970 (log retention, audit times).
    void SetUtcClockForTest(std::function<std::int64_t()> clock) { m_utcClock = std::move(clock); }
    // Touch these on the command strand only.
    const LoginLockout& LoginLocksForTest() const { return m_loginLocks; }
    void SetLdapManagerForTest(std::shared_ptr<LdapManager> manager) { m_ldapManager = std::move(manager); }
    const std::shared_ptr<AlarmOutActionManager>& AlarmOutActionManagerForTest() const
    {
        return m_alarmOutActionManager;
    }
    // Runs one timer job now, on the strand (returns when it has run).
    void RunBookmarkMigrationForTest() { runOnCommandStrandAndWait([this] { bookmarkMigrationJob(); }); }
    void RunLogAutoRemoveForTest() { runOnCommandStrandAndWait([this] { logAutoRemoveJob(); }); }
    void RunAlarmOutActionStepForTest() { runOnCommandStrandAndWait([this] { alarmOutActionJob(); }); }

private:
    TimerPeriods m_timerPeriods;
    std::function<std::int64_t()> m_utcClock;
    // ---- end users ----

    // ---- handlers (CoreServiceLayouts.cpp, CoreServiceDeviceRegistration.cpp) ----
    // The store handlers answer the caller first and publish only after a
    // successful answer: replies, then says whether the answer was Success.
    static bool replySucceeded(const ResponseHandler& handler, const std::shared_ptr<ResponseBase>& response)
    {
        Reply(handler, response);
        return !response->isFailed();
    }
    // Builds one core event, lets `fill` set its fields and posts it.
    template <class Event, class Fill>
    void publish(Fill&& fill)
    {
        auto event = std::make_shared<Event>();
        fill(*event);
        processEvent(event);
    }
    // Follow-on events of a cascade: the ids a group lost, and the user
    // groups and layouts a removal or channel change rewrote.
    void publishRemovedMapping(const std::string& groupID, const std::list<std::string>& itemIDs);
    void publishCascade(const std::map<std::string, UserGroup>& userGroups,
                        const std::map<std::string, Layout>& layouts);
    void OnSaveGroup(const std::shared_ptr<SaveGroupRequest>& request, const ResponseHandler& handler);
    void OnRemoveGroups(const std::shared_ptr<RemoveGroupsRequest>& request, const ResponseHandler& handler);
    void OnAddGroupMapping(const std::shared_ptr<AddGroupMappingRequest>& request, const ResponseHandler& handler);
    void OnRemoveGroupMapping(const std::shared_ptr<RemoveGroupMappingRequest>& request,
                              const ResponseHandler& handler);
    void OnUpdateGroupMapping(const std::shared_ptr<UpdateGroupMappingRequest>& request,
                              const ResponseHandler& handler);
    void OnAddGroupWithUpdateMapping(const std::shared_ptr<AddGroupWithUpdateMappingRequest>& request,
                                     const ResponseHandler& handler);
    void OnSaveLayout(const std::shared_ptr<SaveLayoutRequest>& request, const ResponseHandler& handler);
    void OnRemoveLayouts(const std::shared_ptr<RemoveLayoutsRequest>& request, const ResponseHandler& handler);
    void OnSaveSequenceLayout(const std::shared_ptr<SaveSequenceLayoutRequest>& request,
                              const ResponseHandler& handler);
    void OnRemoveSequenceLayouts(const std::shared_ptr<RemoveSequenceLayoutsRequest>& request,
                                 const ResponseHandler& handler);
    void OnSaveWebpage(const std::shared_ptr<SaveWebpageRequest>& request, const ResponseHandler& handler);
    void OnRemoveWebpages(const std::shared_ptr<RemoveWebpagesRequest>& request, const ResponseHandler& handler);
    void OnAddDevice(const std::shared_ptr<AddDeviceRequest>& request, const std::shared_ptr<ResponseBase>& response,
                     const ResponseHandler& handler);
    void OnUpdateDevices(const std::shared_ptr<UpdateDevicesRequest>& request, const ResponseHandler& handler);
    void OnRemoveDevices(const std::shared_ptr<RemoveDevicesRequest>& request,
                         const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler);
    void OnGetDeviceProfile(const std::shared_ptr<GetDeviceProfileRequest>& request, const ResponseHandler& handler);
    void OnSaveBookmark(const std::shared_ptr<SaveBookmarkRequest>& request, const ResponseHandler& handler);
    void OnRemoveBookmarks(const std::shared_ptr<RemoveBookmarksRequest>& request, const ResponseHandler& handler);
    void OnSaveEventRule(const std::shared_ptr<SaveEventRuleRequest>& request, const ResponseHandler& handler);
    void OnRemoveEventRules(const std::shared_ptr<RemoveEventRulesRequest>& request, const ResponseHandler& handler);
    void OnSaveChannels(const std::shared_ptr<SaveChannelsRequest>& request, const ResponseHandler& handler);
    void OnSaveDevicesCredential(const std::shared_ptr<SaveDevicesCredentialRequest>& request,
                                 const ResponseHandler& handler);
    void OnSaveEventSchedule(const std::shared_ptr<SaveEventScheduleRequest>& request,
                             const ResponseHandler& handler);
    void OnRemoveEventSchedules(const std::shared_ptr<RemoveEventSchedulesRequest>& request,
                                const ResponseHandler& handler);
    void OnSaveEventEmail(const std::shared_ptr<SaveEventEmailRequest>& request, const ResponseHandler& handler);
    void OnRemoveEventEmail(const std::shared_ptr<RemoveEventEmailRequest>& request, const ResponseHandler& handler);
    // The start-up job that connectAllDevices posts.
    void connectAllDevicesJob();
    // A stored single-channel device now connected with more channels: store
    // it with its new channel set in place, so the references to the
    // channels it kept (group mappings, layout items, user-group rights,
    // bookmarks) stay valid. Falls back to remove-and-add when a stored
    // channel is gone from the answer. Success or the store's error code.
    ErrorCode RearrangeDeviceChannels(const std::shared_ptr<DeviceConnectResponse>& answer);
    // Second step of a registration, on the strand, with the connect answer.
    void onAddDeviceConnected(const std::shared_ptr<AddDeviceRequest>& request,
                              const std::shared_ptr<ResponseBase>& response,
                              const std::shared_ptr<Corvane::Device::BaseDeviceClient>& client,
                              const std::shared_ptr<ResponseBase>& answer, const ResponseHandler& handler);
    // Gives a newly registered device its resource group holding the
    // channels in use.
    void addDeviceGroup(const Device& device);

public:
    // Tests: RearrangeDeviceChannels run on the strand.
    ErrorCode RearrangeDeviceChannelsForTest(const std::shared_ptr<DeviceConnectResponse>& answer)
    {
        ErrorCode result = ErrorCode::InvalidRequest;
        runOnCommandStrandAndWait([&] { result = RearrangeDeviceChannels(answer); });
        return result;
    }

private:
    // ---- end handlers ----

    // ---- actions (CoreServiceEventActions.cpp) ----
    // Install the event-action handlers, each bound weakly to the core
    // (Start calls them in this order).
    void SetAlertAlarmAction();
    void SetAlarmOutputAction();
    void SetEventLogAction();
    void SetLayoutChangeAction();
    void SetEmailAction();

public:
    // Where the e-mail action queues a fired rule's mail: (record, users to
    // mail, rule name, trigger type). Empty: the process-wide EmailManager.
    using EmailQueue = std::function<void(const std::shared_ptr<EventLog>& record, const EventRule::ItemSet& users,
                                          const std::string& ruleName, const std::string& triggerType)>;
    // Tests: hands the mails to a sender of the test's own (set before Start).
    void SetEmailQueueForTest(EmailQueue queue) { m_emailQueue = std::move(queue); }

private:
    // The actions themselves; each runs on the command strand.
    void runAlertAlarmAction(std::int64_t utcTimeMsec, std::int64_t deviceUtcTimeMsec, const std::string& ruleName,
                             const EventRule::AlertAlarmAction& action);
    void runAlarmOutputAction(const std::string& eventRuleID, const EventRule::AlarmOutputAction& action);
    void runAlarmOutputSwitch(const std::string& deviceID, const std::string& alarmOutputID, bool on);
    void runEventLogAction(const std::shared_ptr<EventLog>& record);
    void runLayoutChangeAction(const EventRule::LayoutChangeAction& action);
    void runEmailAction(const std::shared_ptr<EventLog>& record, const EventRule::EmailAction& action,
                        const std::string& ruleName, const std::string& triggerType);
    // Gives an event raised by an action to the current session only.
    void publishActionEvent(const std::shared_ptr<EventBase>& event);

    EmailQueue m_emailQueue;
    // ---- end actions ----

    // ---- members, in construction order ----------------------------------------------
    std::shared_ptr<ThreadPool> m_deviceIoContextPool;            // 16 threads
    std::shared_ptr<ThreadPool> m_streamIoContextPool;            // 16 threads
    std::shared_ptr<ThreadPool> m_discoveryIoContextPool;         // 2 threads
    std::shared_ptr<ThreadPool> m_commandContextPool;             // 4 threads, runs m_commandStrand
    std::shared_ptr<ThreadPool> m_logContextPool;                 // 2 threads
    std::shared_ptr<ThreadPool> m_bookmarkMigrationTimerContext;  // 2 threads
    std::shared_ptr<ThreadPool> m_logAutoRemoveTimerContext;      // 1 thread
    std::shared_ptr<ThreadPool> m_alarmOutActionTimerContext;     // 1 thread
    boost::asio::strand<boost::asio::io_context::executor_type> m_commandStrand;
    std::shared_ptr<DeviceDiscovery> m_deviceDiscovery;
    std::shared_ptr<IPv6DeviceDiscovery> m_ipv6DeviceDiscovery;
    std::shared_ptr<IpSetting> m_ipSetting;
    std::shared_ptr<InitPassword> m_initPassword;
    std::shared_ptr<DatabaseManager> m_databaseManager;
    std::shared_ptr<LogManager> m_logManager;
    std::shared_ptr<EventRuleManager> m_eventRuleManager;
    std::shared_ptr<PTZLogManager> m_ptzLogManager;
    std::shared_ptr<AlarmOutActionManager> m_alarmOutActionManager;
    std::shared_ptr<LdapManager> m_ldapManager;
    std::shared_ptr<Library::CloudService> m_cloudService;
    // Touched on the command strand only.
    std::unordered_map<std::string, std::shared_ptr<Corvane::Device::BaseDeviceClient>> m_devices;
    std::shared_ptr<Corvane::Device::DummyDevice> m_dummyDevice;
    // The current session; replaced at login and logout, on the strand.
    std::shared_ptr<UserSession> m_userSession;
    CoreServiceConfig m_config;
    boost::asio::steady_timer m_bookmarkMigrationTimer;
    bool m_bookmarkMigrationFirstRun = false;
    boost::asio::steady_timer m_logAutoRemoveTimer;
    boost::asio::steady_timer m_alarmOutActionTimer;
    // Failed-login lock-out, by login id.
    LoginLockout m_loginLocks;
    // Written from any thread, read on the strand when a client is made.
    std::atomic<std::uint16_t> m_z4SipDaemonPort{17987};

    // ---- own state (not part of the service's data) -------------------------------------
    CoreServiceTimings m_timings;
    QString m_dataFolder;
    EventObserver m_eventObserver; // tests only; set before Start
    EventObserver m_eventHandledObserver; // tests only; set before Start
    // Strand only: while an alarm is handled, the panel event its record
    // lives in, which runEventLogAction shows instead of a copy.
    std::shared_ptr<EventBase> m_alarmPanel;
    // Events posted by processEvent, waiting for the strand; every post to
    // the strand goes through it (CoreEventInbox.h).
    CoreEventInbox m_eventInbox;
};

} // namespace Corvane::Core
