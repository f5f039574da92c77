#pragma once

// UserSession is the core's picture of the one user logged in to the client.
// The core always holds exactly one: an anonymous session (empty login id)
// from start-up and after every logout, and a session for the login id after
// a successful login. The session
// - keeps a copy of the user's record;
// - writes the "User Login" audit entry when it starts and completes it with
//   the end time when it ends (Close, or the destructor when replaced);
// - passes every event of the core's event hub to the handler the Qt bridge
//   registered, unfiltered, once its user record exists, after writing the
//   "Device Status" audit entries and storing latest device statuses;
// - builds the user's FullInfoEvent: everything for user types 0 and 1,
//   the role's resources for the others;
// - keeps the media sessions of the streams the user watches or exports;
// - answers the user-level requests (the handlers below write through
//   DatabaseManager and audit through LogManager; the core publishes the
//   core events).
//
// Everything runs on the core's command strand; the session has no thread,
// timer or lock of its own, and reads the database caches without locks.

#include <ErrorCode.h>
#include <Records/AuditLog.h>
#include <Records/Device.h>
#include <Records/DeviceConnectResponse.h>
#include <Records/DeviceProfileInfo.h>
#include <Records/Layout.h>
#include <Records/SequenceLayout.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <ResponseBase.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvane {
struct EventBase;
}

namespace Corvane::Core {

class DatabaseManager;
class LogManager;
class MediaSession;

// Service requests and responses (Requests/Service*.h, Responses/Service*.h).
struct SaveUserRequest;
struct SaveUserGroupRequest;
struct RemoveUsersRequest;
struct SaveGroupRequest;
struct RemoveGroupsRequest;
struct AddGroupMappingRequest;
struct RemoveGroupMappingRequest;
struct UpdateGroupMappingRequest;
struct AddGroupWithUpdateMappingRequest;
struct SaveLayoutRequest;
struct RemoveLayoutsRequest;
struct SaveSequenceLayoutRequest;
struct RemoveSequenceLayoutsRequest;
struct SaveWebpageRequest;
struct RemoveWebpagesRequest;
struct UpdateDevicesRequest;
struct SaveDevicesCredentialRequest;
struct SaveChannelsRequest;
struct SaveBookmarkRequest;
struct RemoveBookmarksRequest;
struct GetEventRuleResponse;
struct SaveEventRuleRequest;
struct RemoveEventRulesRequest;
struct SaveEventScheduleRequest;
struct RemoveEventSchedulesRequest;
struct SaveEventEmailRequest;
struct RemoveEventEmailRequest;
struct UpdateLdapSettingRequest;
struct UpdateStatisticsRequest;
struct BackupServiceRequest;
struct BackupServiceResponse;
struct RestoreServiceRequest;
struct ResetServiceRequest;
struct UpdateSoftwareServiceRequest;
// Log queries (LogManagerQueries.h).
struct GetAuditLogRequest;
struct GetEventLogRequest;
struct GetSystemLogRequest;

// The rights of a role that the core itself enforces on device operations.
enum class UserRight { PtzControl, DeviceControl, Microphone };
struct RequestRule;  // RequestRights.h
struct RequestScope; // RequestRights.h

class UserSession : public std::enable_shared_from_this<UserSession>
{
public:
    using EventHandler = std::function<void(const std::shared_ptr<EventBase>&)>;
    // Milliseconds since the epoch, UTC.
    using Clock = std::function<std::int64_t()>;

    // Out-collections of the removals; the same types as DatabaseManager's.
    using IdList = std::list<std::string>;
    using UserGroupMap = std::map<std::string, UserGroup>;
    using LayoutMap = std::map<std::string, Layout>;
    using SequenceMap = std::map<std::string, SequenceLayout>;
    using MappingsOut = std::map<std::string, IdList>; // group id -> mapped ids removed with it

    static constexpr const char* LocalHost = "127.0.0.1";
    static constexpr const char* ServiceUserName = "Service";
    static constexpr const char* NilGroupID = "00000000-0000-0000-0000-000000000000";

    // Loads the user of `loginID` from the database cache and, for a
    // non-empty login id, writes the successful "User Login" entry. Both
    // managers must outlive nothing but the session itself; the core owns
    // them. `clock` is the wall clock unless a test injects one.
    UserSession(std::shared_ptr<DatabaseManager> databaseManager, std::shared_ptr<LogManager> logManager,
                std::string loginID = {}, Clock clock = {});
    // Completes the login entry unless Close did; closes the media sessions.
    ~UserSession();
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    // ---- identity --------------------------------------------------------
    const std::string& GetLoginID() const { return m_loginID; }
    const std::optional<User>& GetUser() const { return m_user; }
    bool HasUser() const { return m_user.has_value(); }
    // The login record: every audit entry of this session carries these.
    const std::string& GetSessionID() const { return m_loginAuditLog.sessionID; }
    const std::string& GetUserName() const { return m_loginAuditLog.userName; }
    const std::string& GetHost() const { return m_loginAuditLog.host; }
    const AuditLog& GetLoginAuditLog() const { return m_loginAuditLog; }
    bool IsClosed() const { return m_closed; }

    // ---- rights ----------------------------------------------------------
    // Whether the user's role grants `right`, read from the cached role at
    // each call (a right changed mid-session counts at once). An anonymous
    // session, a user whose role is not stored and a role without the flag
    // grant nothing.
    bool HasRight(UserRight right) const;
    // Whether this session's user may make a request under `rule` that
    // names `scope`: Success, or PermissionDenied with the reason in `why`.
    // Reads the stored user and role at each call; a session without a
    // user may make only what the rule opens to anyone.
    ErrorCode Admit(const RequestRule& rule, const RequestScope& scope, std::string* why = nullptr) const;
    // Whether this session's user may change a layout or sequence whose
    // owner field holds `owner`: administrators change every one, any other
    // user only his own (the field holds his user id or his login id).
    bool MayChangeOwnedBy(const std::string& owner) const;

    // ---- events ----------------------------------------------------------
    void SetEventHandler(EventHandler handler);
    // Device-status audit, latest-status store, then the handler (when set
    // and the user exists). No filtering by the user's rights.
    void ProcessEvent(const std::shared_ptr<EventBase>& event);
    // Builds the user's FullInfoEvent and hands it to the handler; nothing
    // without a handler or a user.
    void ProcessFullInfoEvent();

    // ---- life ------------------------------------------------------------
    // Completes the login entry (once) and writes the spans of the open
    // media sessions, while the log manager still runs. The core calls it
    // when the service stops.
    void Close();
    // The same as Close: the name the core's shutdown path uses.
    void Logout() { Close(); }

    // ---- media sessions ----------------------------------------------------
    // A new media session of this user under `streamID`; one already stored
    // there is closed (its span is written) and replaced.
    std::shared_ptr<MediaSession> AddMediaSession(const std::string& streamID);
    std::shared_ptr<MediaSession> FindMediaSession(const std::string& streamID) const;
    // Number of entries erased (0 or 1).
    std::size_t RemoveMediaSession(const std::string& streamID);

    // ---- users and user groups ------------------------------------------------
    std::shared_ptr<ResponseBase> SaveUserGroup(const std::shared_ptr<SaveUserGroupRequest>& request);
    // The request's ids are user-group ids.
    std::shared_ptr<ResponseBase> RemoveUserGroups(const std::shared_ptr<RemoveUsersRequest>& request,
                                                   IdList& removedUserIDs, IdList& removedLayoutIDs,
                                                   IdList& removedSequenceIDs);
    std::shared_ptr<ResponseBase> SaveUser(const std::shared_ptr<SaveUserRequest>& request);
    std::shared_ptr<ResponseBase> RemoveUsers(const std::shared_ptr<RemoveUsersRequest>& request,
                                              IdList& removedLayoutIDs, IdList& removedSequenceIDs);

    // ---- resource groups ------------------------------------------------------
    std::shared_ptr<ResponseBase> SaveGroup(const std::shared_ptr<SaveGroupRequest>& request);
    std::shared_ptr<ResponseBase> RemoveGroups(const std::shared_ptr<RemoveGroupsRequest>& request,
                                               IdList& removedGroupIDs, MappingsOut& mappingsOut);
    std::shared_ptr<ResponseBase> AddGroupMapping(const std::shared_ptr<AddGroupMappingRequest>& request);
    std::shared_ptr<ResponseBase> RemoveGroupMapping(const std::shared_ptr<RemoveGroupMappingRequest>& request);
    std::shared_ptr<ResponseBase> UpdateGroupMapping(const std::shared_ptr<UpdateGroupMappingRequest>& request);
    // Saves the new group, then adds (from no group) or moves (from another
    // group) each entry's mappings into it. Answers the group save's code,
    // else the first failing mapping write's code; a failing mapping write
    // leaves the new group in place.
    std::shared_ptr<ResponseBase>
    AddGroupWithUpdateMapping(const std::shared_ptr<AddGroupWithUpdateMappingRequest>& request);

    // ---- layouts, sequences, web pages -------------------------------------------
    std::shared_ptr<ResponseBase> SaveLayout(const std::shared_ptr<SaveLayoutRequest>& request);
    std::shared_ptr<ResponseBase> RemoveLayouts(const std::shared_ptr<RemoveLayoutsRequest>& request,
                                                SequenceMap& sequencesOut, UserGroupMap& userGroupsOut);
    std::shared_ptr<ResponseBase> SaveSequenceLayout(const std::shared_ptr<SaveSequenceLayoutRequest>& request);
    std::shared_ptr<ResponseBase>
    RemoveSequenceLayouts(const std::shared_ptr<RemoveSequenceLayoutsRequest>& request);
    std::shared_ptr<ResponseBase> SaveWebpage(const std::shared_ptr<SaveWebpageRequest>& request);
    std::shared_ptr<ResponseBase> RemoveWebpages(const std::shared_ptr<RemoveWebpagesRequest>& request,
                                                 UserGroupMap& userGroupsOut, LayoutMap& layoutsOut,
                                                 MappingsOut& mappingsOut);

    // ---- devices and channels ------------------------------------------------------
    // Registers a connected (or accepted) device: AlreadyRegistered when a
    // stored device has the same MAC text, else the store's code.
    ErrorCode AddDevice(const std::shared_ptr<DeviceConnectResponse>& response);
    // A later successful connect of a registered device; nothing audited.
    ErrorCode ConnectDevice(const std::shared_ptr<DeviceConnectResponse>& response);
    // A registered device that now reports more channels and still every
    // stored one: the record is saved in place, so the group mappings,
    // layout items, rights and bookmarks of the kept channels stay valid.
    // The device and the kept channels keep the names the user gave; each
    // channel the device gained is audited "Added", as a registration audits
    // its channels. The store's code.
    ErrorCode SaveGrownDevice(const std::shared_ptr<DeviceConnectResponse>& response, const Device& stored);
    // Update of settings or of credentials: one "Device Settings" Updated
    // entry per device on success.
    std::shared_ptr<ResponseBase> SaveDevices(const std::vector<Device>& devices);
    std::shared_ptr<ResponseBase> SaveDevices(const std::shared_ptr<UpdateDevicesRequest>& request);
    std::shared_ptr<ResponseBase> SaveDevices(const std::shared_ptr<SaveDevicesCredentialRequest>& request);
    ErrorCode RemoveDevices(const std::vector<std::string>& deviceIDs, UserGroupMap& userGroupsOut,
                            LayoutMap& layoutsOut, IdList& removedBookmarkIDs);
    ErrorCode RemoveDevices(const IdList& deviceIDs, UserGroupMap& userGroupsOut, LayoutMap& layoutsOut,
                            IdList& removedBookmarkIDs);
    std::shared_ptr<ResponseBase> SaveChannels(const std::shared_ptr<SaveChannelsRequest>& request,
                                               UserGroupMap& userGroupsOut, LayoutMap& layoutsOut,
                                               IdList& removedBookmarkIDs);
    // The cached device, or a shared empty record for an unknown id.
    const Device& GetDevice(const std::string& deviceID) const;
    const std::map<std::string, DeviceProfileInfo>& GetDeviceProfileInfos() const;

    // ---- bookmarks, event settings, LDAP, statistics --------------------------------
    std::shared_ptr<ResponseBase> SaveBookmark(const std::shared_ptr<SaveBookmarkRequest>& request);
    std::shared_ptr<ResponseBase> RemoveBookmarks(const std::shared_ptr<RemoveBookmarksRequest>& request);
    // A copy of the cached event rules, error code 0.
    std::shared_ptr<GetEventRuleResponse> GetEventRule();
    std::shared_ptr<ResponseBase> SaveEventRule(const std::shared_ptr<SaveEventRuleRequest>& request);
    std::shared_ptr<ResponseBase> RemoveEventRules(const std::shared_ptr<RemoveEventRulesRequest>& request);
    std::shared_ptr<ResponseBase> SaveEventSchedule(const std::shared_ptr<SaveEventScheduleRequest>& request);
    std::shared_ptr<ResponseBase>
    RemoveEventSchedules(const std::shared_ptr<RemoveEventSchedulesRequest>& request);
    std::shared_ptr<ResponseBase> SaveEventEmail(const std::shared_ptr<SaveEventEmailRequest>& request);
    // The request carries nothing and may be empty.
    std::shared_ptr<ResponseBase> RemoveEventEmail(const std::shared_ptr<RemoveEventEmailRequest>& request = {});
    std::shared_ptr<ResponseBase> UpdateLdapSetting(const std::shared_ptr<UpdateLdapSettingRequest>& request);
    std::shared_ptr<ResponseBase> UpdateStatistics(const std::shared_ptr<UpdateStatisticsRequest>& request);

    // ---- service maintenance ----------------------------------------------------
    // Each writes its audit entry whether the operation succeeded or not.
    std::shared_ptr<BackupServiceResponse> BackupService(const std::shared_ptr<BackupServiceRequest>& request);
    std::shared_ptr<ResponseBase> RestoreService(const std::shared_ptr<RestoreServiceRequest>& request);
    std::shared_ptr<ResponseBase> ResetService(const std::shared_ptr<ResetServiceRequest>& request = {});
    std::shared_ptr<ResponseBase>
    UpdateSoftwareService(const std::shared_ptr<UpdateSoftwareServiceRequest>& request = {});

    // ---- log queries: answered by the log manager through the handler ---------------
    void GetAuditLog(const std::shared_ptr<GetAuditLogRequest>& request, const ResponseHandler& handler);
    void GetEventLog(const std::shared_ptr<GetEventLogRequest>& request, const ResponseHandler& handler);
    void GetSystemLog(const std::shared_ptr<GetSystemLogRequest>& request, const ResponseHandler& handler);

private:
    std::int64_t now() const;
    void completeLoginAuditLog();
    void closeMediaSessions();
    // Device-status audit of a DeviceStatusEvent (type id 1).
    void auditDeviceStatus(const EventBase& event);
    // Stores the connect result's status and profile info in the caches.
    void storeConnectState(const DeviceConnectResponse& response);
    // One "Channel Settings" Added entry.
    void auditChannelAdded(const std::string& deviceID, const std::string& channelID);

    std::shared_ptr<DatabaseManager> m_databaseManager;
    std::shared_ptr<LogManager> m_logManager;
    std::string m_loginID;
    std::optional<User> m_user;
    EventHandler m_eventHandler;
    AuditLog m_loginAuditLog;
    // The login entry's detail: isSuccess, startUtcTimeMsec, endUtcTimeMsec.
    bool m_loginSuccess = false;
    std::int64_t m_loginStartUtcTimeMsec = 0;
    std::int64_t m_loginEndUtcTimeMsec = 0;
    std::map<std::string, std::shared_ptr<MediaSession>> m_mediaSessions;
    bool m_closed = false;
    Clock m_clock;
};

} // namespace Corvane::Core
