/*
 * Defines the asynchronous interface of the core and a macro table of the same operations. A
 * caller passes a shared request and a handler; the reply reaches the handler later, and its error
 * code decides whether it may be converted to the answer type named in the table. Table and
 * virtual methods stand in the same order, so a new operation has to be added to both at the same
 * place. Adding one in the middle shifts the virtual slots after it, so all users of the interface
 * must then be rebuilt together.
 */
#pragma once

#include <Interfaces/IDeviceClient.h>
#include <Requests/ServiceRequests.h>
#include <Responses/ServiceResponses.h>

#include <cstdint>
#include <memory>

// The core's own operations in slot order, one X(operation, request type,
// answer type) per operation. The answer type is what a caller converts a
// reply to once its error code is known. AddDevice answers a plain
// ResponseBase when it refuses the device; AddLog never answers. Used
// wherever code has to cover every operation (tests, stand-ins).
#define CORVANE_SERVICE_OPERATIONS(X) \
    X(GetServiceInformation, GetServiceInformationRequest, GetServiceInformationResponse) \
    X(SetupService, SetupServiceRequest, ResponseBase) \
    X(Login, LoginRequest, LoginResponse) \
    X(Logout, LogoutRequest, ResponseBase) \
    X(StartEventService, StartEventServiceRequest, ResponseBase) \
    X(SaveUserGroup, SaveUserGroupRequest, ResponseBase) \
    X(RemoveUserGroups, RemoveUsersRequest, ResponseBase) \
    X(SaveUser, SaveUserRequest, ResponseBase) \
    X(RemoveUsers, RemoveUsersRequest, ResponseBase) \
    X(SaveGroup, SaveGroupRequest, ResponseBase) \
    X(RemoveGroups, RemoveGroupsRequest, ResponseBase) \
    X(AddGroupMapping, AddGroupMappingRequest, ResponseBase) \
    X(RemoveGroupMapping, RemoveGroupMappingRequest, ResponseBase) \
    X(UpdateGroupMapping, UpdateGroupMappingRequest, ResponseBase) \
    X(AddGroupWithUpdateMapping, AddGroupWithUpdateMappingRequest, ResponseBase) \
    X(SaveLayout, SaveLayoutRequest, ResponseBase) \
    X(RemoveLayouts, RemoveLayoutsRequest, ResponseBase) \
    X(SaveSequenceLayout, SaveSequenceLayoutRequest, ResponseBase) \
    X(RemoveSequenceLayouts, RemoveSequenceLayoutsRequest, ResponseBase) \
    X(SaveWebpage, SaveWebpageRequest, ResponseBase) \
    X(RemoveWebpages, RemoveWebpagesRequest, ResponseBase) \
    X(AddDevice, AddDeviceRequest, DeviceConnectResponse) \
    X(UpdateDevices, UpdateDevicesRequest, UpdateDevicesResponse) \
    X(RemoveDevices, RemoveDevicesRequest, ResponseBase) \
    X(DiscoverDevices, DiscoverDevicesRequest, DiscoverDevicesResponse) \
    X(DiscoverIPv6Devices, DiscoverDevicesRequest, DiscoverDevicesResponse) \
    X(IpSettingDevice, IpSettingDeviceRequest, IpSettingDeviceResponse) \
    X(InitDevicePassword, InitDevicePasswordRequest, ResponseBase) \
    X(GetAuditLog, GetAuditLogRequest, GetAuditLogResponse) \
    X(GetEventLog, GetEventLogRequest, GetEventLogResponse) \
    X(GetSystemLog, GetSystemLogRequest, GetSystemLogResponse) \
    X(AddLog, AddLogRequest, ResponseBase) \
    X(GetDeviceProfile, GetDeviceProfileRequest, GetDeviceProfileResponse) \
    X(SaveBookmark, SaveBookmarkRequest, ResponseBase) \
    X(RemoveBookmarks, RemoveBookmarksRequest, ResponseBase) \
    X(GetEventRule, GetEventRuleRequest, GetEventRuleResponse) \
    X(SaveEventRule, SaveEventRuleRequest, ResponseBase) \
    X(RemoveEventRules, RemoveEventRulesRequest, ResponseBase) \
    X(SaveChannels, SaveChannelsRequest, ResponseBase) \
    X(SaveDevicesCredential, SaveDevicesCredentialRequest, SaveDevicesCredentialResponse) \
    X(BackupService, BackupServiceRequest, BackupServiceResponse) \
    X(RestoreService, RestoreServiceRequest, ResponseBase) \
    X(ResetService, ResetServiceRequest, ResponseBase) \
    X(UpdateSoftwareService, UpdateSoftwareServiceRequest, ResponseBase) \
    X(SaveEventSchedule, SaveEventScheduleRequest, ResponseBase) \
    X(RemoveEventSchedules, RemoveEventSchedulesRequest, ResponseBase) \
    X(SaveEventEmail, SaveEventEmailRequest, ResponseBase) \
    X(RemoveEventEmail, RemoveEventEmailRequest, ResponseBase) \
    X(UpdateLdapSetting, UpdateLdapSettingRequest, ResponseBase) \
    X(LdapConnect, LdapConnectRequest, LdapConnectResponse) \
    X(UpdateStatistics, UpdateStatisticsRequest, ResponseBase)

namespace Corvane::Core {

// The core service as the Qt bridge sees it. The device operations come
// first, in the slots of IDeviceClient, and are forwarded by device id;
// then the lifecycle; then the core's own operations. Every operation
// returns at once and answers later through the handler, on a core thread.
class ICoreService : public ::Corvane::Device::IDeviceClient
{
public:
    // Virtual through IDeviceClient, so an owner may delete the service through a pointer to
    // either interface; the event structs, by contrast, must be destroyed as their own class.
    ~ICoreService() override = default;

    // Neither Start nor Stop returns a result, so a caller that needs to know the state has to ask
    // IsRunning().
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Not const, so it cannot be called through a const reference or pointer to the service.
    virtual bool IsRunning() = 0;
    // Local port of the partner SIP daemon, for device clients made later.
    virtual void SetZ4SipDaemonPort(std::uint16_t port) = 0;

    // Here and below, both parameters are references that need to live only until the call
    // returns. As the answer comes later, an implementation has to keep its own copies of the
    // shared pointer and the handler. A handler in turn must not capture locals of the caller by
    // reference, and has to pass its result on to the user interface thread itself, because it
    // runs on a core thread.
    virtual void GetServiceInformation(const std::shared_ptr<GetServiceInformationRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SetupService(const std::shared_ptr<SetupServiceRequest>& request, const ResponseHandler& handler) = 0;
    // Comes before StartEventService: events are started for a login, not for the service as a
    // whole.
    virtual void Login(const std::shared_ptr<LoginRequest>& request, const ResponseHandler& handler) = 0;
    virtual void Logout(const std::shared_ptr<LogoutRequest>& request, const ResponseHandler& handler) = 0;
    // The first event that follows is FullInfoEvent with the whole object model the user may see.
    // Later save and remove events are changes to that state, so a receiver should take it in
    // before applying them.
    virtual void StartEventService(const std::shared_ptr<StartEventServiceRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SaveUserGroup(const std::shared_ptr<SaveUserGroupRequest>& request, const ResponseHandler& handler) = 0;
    // Takes the same request type as RemoveUsers, so the compiler does not notice when the two
    // calls are mixed up; the method alone decides whether the ids mean roles or users.
    virtual void RemoveUserGroups(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SaveUser(const std::shared_ptr<SaveUserRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveUsers(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler) = 0;
    // The plain answer brings no group data back; SaveGroupEvent is the type that carries a saved
    // group.
    virtual void SaveGroup(const std::shared_ptr<SaveGroupRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveGroups(const std::shared_ptr<RemoveGroupsRequest>& request, const ResponseHandler& handler) = 0;
    virtual void AddGroupMapping(const std::shared_ptr<AddGroupMappingRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveGroupMapping(const std::shared_ptr<RemoveGroupMappingRequest>& request, const ResponseHandler& handler) = 0;
    // UpdateGroupMappingEvent, the event of the same name, has a source group, a target group and
    // item ids: items change groups, the groups themselves stay as they are.
    virtual void UpdateGroupMapping(const std::shared_ptr<UpdateGroupMappingRequest>& request, const ResponseHandler& handler) = 0;
    // Joins in one request what SaveGroup and UpdateGroupMapping do in two, so a caller has a
    // single answer to wait for. No core event bears this operation's name.
    virtual void AddGroupWithUpdateMapping(const std::shared_ptr<AddGroupWithUpdateMappingRequest>& request, const ResponseHandler& handler) = 0;
    // Saves one layout; the similarly named SaveLayoutsEvent is for layouts that changed as a
    // result of a channel or web page change.
    virtual void SaveLayout(const std::shared_ptr<SaveLayoutRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveLayouts(const std::shared_ptr<RemoveLayoutsRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SaveSequenceLayout(const std::shared_ptr<SaveSequenceLayoutRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveSequenceLayouts(const std::shared_ptr<RemoveSequenceLayoutsRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SaveWebpage(const std::shared_ptr<SaveWebpageRequest>& request, const ResponseHandler& handler) = 0;
    // Layouts can show web pages, so a removal may also change layouts; SaveLayoutsEvent carries
    // those.
    virtual void RemoveWebpages(const std::shared_ptr<RemoveWebpagesRequest>& request, const ResponseHandler& handler) = 0;
    // Shares its answer type with DeviceConnect, but a refused device gets only a ResponseBase.
    // Converting the reply before looking at its error code would treat that base object as a
    // DeviceConnectResponse.
    virtual void AddDevice(const std::shared_ptr<AddDeviceRequest>& request, const ResponseHandler& handler) = 0;
    // Unlike the plain saves above, this has an answer type of its own, UpdateDevicesResponse, to
    // convert to after the error code is checked.
    virtual void UpdateDevices(const std::shared_ptr<UpdateDevicesRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveDevices(const std::shared_ptr<RemoveDevicesRequest>& request, const ResponseHandler& handler) = 0;
    virtual void DiscoverDevices(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler) = 0;
    // Same request and answer types as DiscoverDevices, so one handler can serve both searches; it
    // cannot tell from the type which of them a reply belongs to.
    virtual void DiscoverIPv6Devices(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler) = 0;
    virtual void IpSettingDevice(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler) = 0;
    virtual void InitDevicePassword(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler) = 0;
    // The audit, event and system logs each have their own request and answer types, so a handler
    // written for one cannot convert the replies of another.
    virtual void GetAuditLog(const std::shared_ptr<GetAuditLogRequest>& request, const ResponseHandler& handler) = 0;
    virtual void GetEventLog(const std::shared_ptr<GetEventLogRequest>& request, const ResponseHandler& handler) = 0;
    virtual void GetSystemLog(const std::shared_ptr<GetSystemLogRequest>& request, const ResponseHandler& handler) = 0;
    // The handler is never called, so do not wait for it, count it among open replies or put
    // cleanup work in it.
    virtual void AddLog(const std::shared_ptr<AddLogRequest>& request, const ResponseHandler& handler) = 0;
    virtual void GetDeviceProfile(const std::shared_ptr<GetDeviceProfileRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SaveBookmark(const std::shared_ptr<SaveBookmarkRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveBookmarks(const std::shared_ptr<RemoveBookmarksRequest>& request, const ResponseHandler& handler) = 0;
    virtual void GetEventRule(const std::shared_ptr<GetEventRuleRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SaveEventRule(const std::shared_ptr<SaveEventRuleRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveEventRules(const std::shared_ptr<RemoveEventRulesRequest>& request, const ResponseHandler& handler) = 0;
    // A changed channel may alter the layouts that show it, so SaveLayoutsEvent can matter here
    // beside SaveChannelsEvent.
    virtual void SaveChannels(const std::shared_ptr<SaveChannelsRequest>& request, const ResponseHandler& handler) = 0;
    // Both this and UpdateDevices have events that carry whole Device records, yet the answer
    // types differ and cannot be swapped.
    virtual void SaveDevicesCredential(const std::shared_ptr<SaveDevicesCredentialRequest>& request, const ResponseHandler& handler) = 0;
    // ErrorCode keeps separate values for backup (22), restore (23) and reset (24) failures, so a
    // shared handler can still tell which step failed.
    virtual void BackupService(const std::shared_ptr<BackupServiceRequest>& request, const ResponseHandler& handler) = 0;
    // RestoreServiceEvent and ResetServiceEvent have no payload: a receiver learns that the data
    // changed, not what it is now.
    virtual void RestoreService(const std::shared_ptr<RestoreServiceRequest>& request, const ResponseHandler& handler) = 0;
    virtual void ResetService(const std::shared_ptr<ResetServiceRequest>& request, const ResponseHandler& handler) = 0;
    virtual void UpdateSoftwareService(const std::shared_ptr<UpdateSoftwareServiceRequest>& request, const ResponseHandler& handler) = 0;
    virtual void SaveEventSchedule(const std::shared_ptr<SaveEventScheduleRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveEventSchedules(const std::shared_ptr<RemoveEventSchedulesRequest>& request, const ResponseHandler& handler) = 0;
    // FullInfoEvent has room for one e-mail record, null when none is stored, and
    // RemoveEventEmailEvent names no id. Treat it as a single setting, not a list.
    virtual void SaveEventEmail(const std::shared_ptr<SaveEventEmailRequest>& request, const ResponseHandler& handler) = 0;
    virtual void RemoveEventEmail(const std::shared_ptr<RemoveEventEmailRequest>& request, const ResponseHandler& handler) = 0;
    virtual void UpdateLdapSetting(const std::shared_ptr<UpdateLdapSettingRequest>& request, const ResponseHandler& handler) = 0;
    // ErrorCode has LdapSuccess (33) beside Success (0); a plain non-zero test would class it as a
    // failure.
    virtual void LdapConnect(const std::shared_ptr<LdapConnectRequest>& request, const ResponseHandler& handler) = 0;
    // Among the core events only FullInfoEvent carries Statistics, so there is no change event of
    // its own to wait for.
    virtual void UpdateStatistics(const std::shared_ptr<UpdateStatisticsRequest>& request, const ResponseHandler& handler) = 0;
};

} // namespace Corvane::Core
