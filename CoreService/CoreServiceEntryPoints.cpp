// Entry points of the core's own operations. Each one runs on the caller's
// thread: it writes its entry line, makes the response where the answer is
// prepared at entry, and posts the work, bound weakly to the core, onto the
// command strand. A body whose core is gone by its turn does nothing.
// The bodies of this file answer and publish nothing else; the bodies of
// the other operations live with their topic (users, layouts, devices ...).

#include "CoreService.h"

#include "LdapManager.h"
#include "UserSession.h"
#include "database/DatabaseManager.h"
#include "discovery/DeviceDiscovery.h"
#include "discovery/IPv6DeviceDiscovery.h"
#include "discovery/InitPassword.h"
#include "discovery/IpSetting.h"

#include <Log.h>

namespace Corvane::Core {

// Shape shared by the entry points below: refuse a null request, then post the body. The
// parameters are references that may be gone once this call returns, so the lambda copies the
// shared pointers and the handler by value. A plain this is enough in the capture because the
// posting side binds the work weakly to the core.
void CoreService::GetServiceInformation(const std::shared_ptr<GetServiceInformationRequest>& request, const ResponseHandler& handler)
{
    // Has to come before anything that reads the request: several entry lines below already
    // dereference it on the caller's thread, well before the body gets its turn.
    if (!request)
        return refuseMissingRequest("GetServiceInformation", handler, true);
    CLOG_DEBUG(LogTag::Service, "GetServiceInformation");
    // The lambda shares this object with the body, so it must not be touched on the caller's
    // thread after the post; the strand may already be filling it.
    auto response = std::make_shared<GetServiceInformationResponse>();
    postAdmitted("GetServiceInformation", {}, handler, [this, request, response, handler] { OnGetServiceInformation(request, response, handler); });
}

void CoreService::SetupService(const std::shared_ptr<SetupServiceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SetupService", handler, true);
    // The request carries a password, which OnSetupService reads, so this line names the operation
    // and keeps the request's fields out of the log.
    CLOG_DEBUG(LogTag::Service, "SetupService");
    // A plain ResponseBase is enough: OnSetupService has only an error code to report.
    auto response = std::make_shared<ResponseBase>();
    postAdmitted("SetupService", {}, handler, [this, request, response, handler] { OnSetupService(request, response, handler); });
}

void CoreService::Login(const std::shared_ptr<LoginRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("Login", handler, true);
    // Written before the body runs, so it records an attempt and says nothing about its outcome.
    // Reading userName here relies on the null check above.
    CLOG_INFO(LogTag::Service, "Login to CoreService, Login ID={} ", request->userName);
    auto response = std::make_shared<LoginResponse>();
    postAdmitted("Login", {}, handler, [this, request, response, handler] { OnLogin(request, response, handler); });
}

// Takes its turn on the strand like the other operations. Bodies that ran earlier used the old
// session; those that run later find the one OnLogout has put in its place.
void CoreService::Logout(const std::shared_ptr<LogoutRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("Logout", handler, true);
    CLOG_INFO(LogTag::Service, "Logout to CoreService Login ID={}", request->userName);
    auto response = std::make_shared<ResponseBase>();
    postAdmitted("Logout", {}, handler, [this, request, response, handler] { OnLogout(request, response, handler); });
}

void CoreService::StartEventService(const std::shared_ptr<StartEventServiceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("StartEventService", handler, true);
    CLOG_DEBUG(LogTag::Service, "StartEventService");
    auto response = std::make_shared<ResponseBase>();
    postAdmitted("StartEventService", {}, handler, [this, request, response, handler] { OnStartEventService(request, response, handler); });
}

// From here to RemoveWebpages no response is prepared at entry: the bodies receive only the
// request and the handler, and the answer is left to them. These operations write no entry line
// either; only a missing request is logged.
void CoreService::SaveUserGroup(const std::shared_ptr<SaveUserGroupRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveUserGroup", handler, true);
    postAdmitted("SaveUserGroup", {}, handler, [this, request, handler] { OnSaveUserGroup(request, handler); });
}

// Takes the same request type as RemoveUsers, so a call to the wrong one of the two still builds.
// The method chosen is what decides whether the ids reach OnRemoveUserGroups or OnRemoveUsers.
void CoreService::RemoveUserGroups(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveUserGroups", handler, true);
    postAdmitted("RemoveUserGroups", {}, handler, [this, request, handler] { OnRemoveUserGroups(request, handler); });
}

// The request is shared, not copied: a caller that changes the object after this call changes what
// OnSaveUser will read, possibly while it is reading. Leave it alone until the answer arrives.
void CoreService::SaveUser(const std::shared_ptr<SaveUserRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveUser", handler, true);
    postAdmitted("SaveUser", {}, handler, [this, request, handler] { OnSaveUser(request, handler); });
}

void CoreService::RemoveUsers(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveUsers", handler, true);
    postAdmitted("RemoveUsers", {}, handler, [this, request, handler] { OnRemoveUsers(request, handler); });
}

// Groups are also made without this call. addDeviceGroup is already on the strand when a device is
// registered and uses the session's SaveGroup directly, so a rule added to OnSaveGroup does not
// reach those groups.
void CoreService::SaveGroup(const std::shared_ptr<SaveGroupRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveGroup", handler, true);
    postAdmitted("SaveGroup", {}, handler, [this, request, handler] { OnSaveGroup(request, handler); });
}

void CoreService::RemoveGroups(const std::shared_ptr<RemoveGroupsRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveGroups", handler, true);
    postAdmitted("RemoveGroups", {}, handler, [this, request, handler] { OnRemoveGroups(request, handler); });
}

// A mapping names its channel by a combined key: addDeviceGroup fills the same request type with
// ChannelKey(deviceID, channelID), not with the bare channel id such as "1".
void CoreService::AddGroupMapping(const std::shared_ptr<AddGroupMappingRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("AddGroupMapping", handler, true);
    postAdmitted("AddGroupMapping", {}, handler, [this, request, handler] { OnAddGroupMapping(request, handler); });
}

void CoreService::RemoveGroupMapping(const std::shared_ptr<RemoveGroupMappingRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveGroupMapping", handler, true);
    postAdmitted("RemoveGroupMapping", {}, handler, [this, request, handler] { OnRemoveGroupMapping(request, handler); });
}

void CoreService::UpdateGroupMapping(const std::shared_ptr<UpdateGroupMappingRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("UpdateGroupMapping", handler, true);
    postAdmitted("UpdateGroupMapping", {}, handler, [this, request, handler] { OnUpdateGroupMapping(request, handler); });
}

// One post gives the body one uninterrupted strand turn. SaveGroup followed by UpdateGroupMapping
// takes two, and other posted work can run between them.
void CoreService::AddGroupWithUpdateMapping(const std::shared_ptr<AddGroupWithUpdateMappingRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("AddGroupWithUpdateMapping", handler, true);
    postAdmitted("AddGroupWithUpdateMapping", {}, handler, [this, request, handler] { OnAddGroupWithUpdateMapping(request, handler); });
}

// Layouts can change without this call: OnRemoveDevices publishes a SaveLayoutsEvent for the
// layouts the session hands back after a removal.
void CoreService::SaveLayout(const std::shared_ptr<SaveLayoutRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveLayout", handler, true);
    postAdmitted("SaveLayout", {}, handler, [this, request, handler] { OnSaveLayout(request, handler); });
}

void CoreService::RemoveLayouts(const std::shared_ptr<RemoveLayoutsRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveLayouts", handler, true);
    postAdmitted("RemoveLayouts", {}, handler, [this, request, handler] { OnRemoveLayouts(request, handler); });
}

void CoreService::SaveSequenceLayout(const std::shared_ptr<SaveSequenceLayoutRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveSequenceLayout", handler, true);
    postAdmitted("SaveSequenceLayout", {}, handler, [this, request, handler] { OnSaveSequenceLayout(request, handler); });
}

void CoreService::RemoveSequenceLayouts(const std::shared_ptr<RemoveSequenceLayoutsRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveSequenceLayouts", handler, true);
    postAdmitted("RemoveSequenceLayouts", {}, handler, [this, request, handler] { OnRemoveSequenceLayouts(request, handler); });
}

void CoreService::SaveWebpage(const std::shared_ptr<SaveWebpageRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveWebpage", handler, true);
    postAdmitted("SaveWebpage", {}, handler, [this, request, handler] { OnSaveWebpage(request, handler); });
}

void CoreService::RemoveWebpages(const std::shared_ptr<RemoveWebpagesRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveWebpages", handler, true);
    postAdmitted("RemoveWebpages", {}, handler, [this, request, handler] { OnRemoveWebpages(request, handler); });
}

// Registration takes two strand turns. OnAddDevice starts the connection, and the device's answer
// posts onAddDeviceConnected. Other operations, even a Logout, can run in between, so the second
// step checks m_devices again and stores through whichever session is current by then.
void CoreService::AddDevice(const std::shared_ptr<AddDeviceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("AddDevice", handler, true);
    // Carries refusals and failures only. A successful registration answers with the
    // DeviceConnectResponse of the connection step instead, so the caller has to look at the error
    // code before relying on the type.
    auto response = std::make_shared<ResponseBase>();
    // The request's registrationMode decides what a failed connection means: 0 refuses the device,
    // 1 still registers it if the error was AuthenticationFailed, and 2 or more registers it after
    // any error. A timeout-like error in mode 1 is therefore a refusal.
    postAdmitted("AddDevice", {}, handler, [this, request, response, handler] { OnAddDevice(request, response, handler); });
}

void CoreService::UpdateDevices(const std::shared_ptr<UpdateDevicesRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("UpdateDevices", handler, true);
    CLOG_INFO(LogTag::Service, "UpdateDevices");
    // OnUpdateDevices answers first and publishes UpdateDevicesEvent afterwards, on success only.
    // Its answer repeats the request's devices even when the save failed, so they prove nothing
    // without the error code.
    postAdmitted("UpdateDevices", {}, handler, [this, request, handler] { OnUpdateDevices(request, handler); });
}

void CoreService::RemoveDevices(const std::shared_ptr<RemoveDevicesRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveDevices", handler, true);
    // Unlike in AddDevice, this same object is the answer on success and on failure;
    // OnRemoveDevices only sets its error code.
    auto response = std::make_shared<ResponseBase>();
    // An id without a client in m_devices does not stop the removal. With ids A and B and a client
    // for A alone, A's client is released, B is skipped with a warning, and the closing
    // RemoveDevicesEvent still names both.
    postAdmitted("RemoveDevices", {}, handler, [this, request, response, handler] { OnRemoveDevices(request, response, handler); });
}

// The handler is handed on to the discovery object, which does the answering. The body must not
// call Reply as well, or the caller would be answered twice.
void CoreService::DiscoverDevices(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("DiscoverDevices", handler, true);
    CLOG_INFO(LogTag::Service, "Start to discover devices..");
    // The discovery object answers from the discovery pool when its round
    // is over; the strand is free again at once.
    postAdmitted("DiscoverDevices", {}, handler, [this, request, handler] { m_deviceDiscovery->Start(request, handler); });
}

// Shares the request type with DiscoverDevices but is served by an object of its own, so a caller
// that uses both calls has to expect two separate answers.
void CoreService::DiscoverIPv6Devices(const std::shared_ptr<DiscoverDevicesRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("DiscoverIPv6Devices", handler, true);
    CLOG_INFO(LogTag::Service, "Start to discover IPv6 devices..");
    // The discovery object answers from the discovery pool when its round
    // is over; the strand is free again at once.
    postAdmitted("DiscoverIPv6Devices", {}, handler, [this, request, handler] { m_ipv6DeviceDiscovery->Start(request, handler); });
}

void CoreService::IpSettingDevice(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("IpSettingDevice", handler, true);
    CLOG_INFO(LogTag::Service, "Start to Ip Setting");
    // The discovery object answers from the discovery pool when its round
    // is over; the strand is free again at once.
    postAdmitted("IpSettingDevice", {}, handler, [this, request, handler] { m_ipSetting->Start(request, handler); });
}

void CoreService::InitDevicePassword(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("InitDevicePassword", handler, true);
    CLOG_INFO(LogTag::Service, "Start to Set Init Password");
    // The discovery object answers from the discovery pool when its round
    // is over; the strand is free again at once.
    postAdmitted("InitDevicePassword", {}, handler, [this, request, handler] { m_initPassword->Start(request, handler); });
}

void CoreService::GetAuditLog(const std::shared_ptr<GetAuditLogRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("GetAuditLog", handler, true);
    CLOG_INFO(LogTag::Service, "Start to get AuditLog");
    // m_userSession is read inside the body, not at entry: OnLogout replaces the pointer on the
    // strand, and reading it on the caller's thread would race with that. The session also gets
    // the handler and answers by itself, as in the two log queries that follow.
    postAdmitted("GetAuditLog", {}, handler, [this, request, handler] { m_userSession->GetAuditLog(request, handler); });
}

void CoreService::GetEventLog(const std::shared_ptr<GetEventLogRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("GetEventLog", handler, true);
    CLOG_INFO(LogTag::Service, "Start to get EventLog");
    postAdmitted("GetEventLog", {}, handler, [this, request, handler] { m_userSession->GetEventLog(request, handler); });
}

void CoreService::GetSystemLog(const std::shared_ptr<GetSystemLogRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("GetSystemLog", handler, true);
    CLOG_INFO(LogTag::Service, "Start to get SystemLog");
    postAdmitted("GetSystemLog", {}, handler, [this, request, handler] { m_userSession->GetSystemLog(request, handler); });
}

void CoreService::AddLog(const std::shared_ptr<AddLogRequest>& request, const ResponseHandler& handler)
{
    // The one operation here that passes false: a missing request is logged but the handler is not
    // called, so a caller must not wait for an answer in that case.
    if (!request)
        return refuseMissingRequest("AddLog", handler, false);
    postAdmitted("AddLog", {}, handler, [this, request, handler] { OnAddLog(request, handler); });
}

void CoreService::GetDeviceProfile(const std::shared_ptr<GetDeviceProfileRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("GetDeviceProfile", handler, true);
    CLOG_INFO(LogTag::Service, "Start to get ProfileInfo");
    // OnGetDeviceProfile also answers for an id it has no profiles for. The profile info then
    // stays as constructed and no error code is set. For a known id it copies just the device id
    // and the profiles.
    postAdmitted("GetDeviceProfile", {}, handler, [this, request, handler] { OnGetDeviceProfile(request, handler); });
}

void CoreService::SaveBookmark(const std::shared_ptr<SaveBookmarkRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveBookmark", handler, true);
    postAdmitted("SaveBookmark", {}, handler, [this, request, handler] { OnSaveBookmark(request, handler); });
}

// Bookmarks also go when their devices do: OnRemoveDevices publishes RemoveBookmarksEvent itself
// for the ids the session reports, without passing through here.
void CoreService::RemoveBookmarks(const std::shared_ptr<RemoveBookmarksRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveBookmarks", handler, true);
    postAdmitted("RemoveBookmarks", {}, handler, [this, request, handler] { OnRemoveBookmarks(request, handler); });
}

void CoreService::GetEventRule(const std::shared_ptr<GetEventRuleRequest>& request, const ResponseHandler& handler)
{
    // Checked although the body reads nothing from the request: a null one is still refused with
    // InvalidRequest, so the caller has to pass a request object.
    if (!request)
        return refuseMissingRequest("GetEventRule", handler, true);
    CLOG_INFO(LogTag::Service, "Start to get EventRule");
    postAdmitted("GetEventRule", {}, handler, [this, request, handler] {
        (void)request; // not read
        // The session returns this answer instead of taking the handler, so the reply has to be
        // sent here. Leaving it out would leave the caller without one.
        std::shared_ptr<ResponseBase> response = m_userSession->GetEventRule();
        Reply(handler, response);
    });
}

void CoreService::SaveEventRule(const std::shared_ptr<SaveEventRuleRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveEventRule", handler, true);
    // eventRule is a member held by value, so the null check on the request covers both reads. In
    // SaveEventEmail the inner object needs a check of its own.
    CLOG_INFO(LogTag::Service, "Start to save EventRule id:{} name:{}", request->eventRule.eventRuleID, request->eventRule.name);
    postAdmitted("SaveEventRule", {}, handler, [this, request, handler] { OnSaveEventRule(request, handler); });
}

void CoreService::RemoveEventRules(const std::shared_ptr<RemoveEventRulesRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveEventRules", handler, true);
    CLOG_INFO(LogTag::Service, "Start to remove EventRules");
    postAdmitted("RemoveEventRules", {}, handler, [this, request, handler] { OnRemoveEventRules(request, handler); });
}

void CoreService::SaveChannels(const std::shared_ptr<SaveChannelsRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveChannels", handler, true);
    CLOG_INFO(LogTag::Service, "SaveChannel");
    postAdmitted("SaveChannels", {}, handler, [this, request, handler] { OnSaveChannels(request, handler); });
}

void CoreService::SaveDevicesCredential(const std::shared_ptr<SaveDevicesCredentialRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveDevicesCredential", handler, true);
    CLOG_INFO(LogTag::Service, "SaveDevicesCredential");
    // The body saves through the session's SaveDevices, just as UpdateDevices does, so a change
    // there affects both operations. What differs is the response type and the event,
    // SaveDevicesCredentialEvent.
    postAdmitted("SaveDevicesCredential", {}, handler, [this, request, handler] { OnSaveDevicesCredential(request, handler); });
}

void CoreService::BackupService(const std::shared_ptr<BackupServiceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("BackupService", handler, true);
    CLOG_INFO(LogTag::Service, "BackupService");
    postAdmitted("BackupService", {}, handler, [this, request, handler] { OnBackupService(request, handler); });
}

void CoreService::RestoreService(const std::shared_ptr<RestoreServiceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RestoreService", handler, true);
    CLOG_INFO(LogTag::Service, "RestoreService");
    postAdmitted("RestoreService", {}, handler, [this, request, handler] { OnRestoreService(request, handler); });
}

void CoreService::ResetService(const std::shared_ptr<ResetServiceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("ResetService", handler, true);
    CLOG_INFO(LogTag::Service, "ResetService");
    postAdmitted("ResetService", {}, handler, [this, request, handler] { OnResetService(request, handler); });
}

void CoreService::UpdateSoftwareService(const std::shared_ptr<UpdateSoftwareServiceRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("UpdateSoftwareService", handler, true);
    CLOG_INFO(LogTag::Service, "UpdateSoftwareService");
    postAdmitted("UpdateSoftwareService", {}, handler, [this, request, handler] {
        // Runs to its end within this strand turn, so operations posted meanwhile wait until the
        // session returns. The result is passed on unchanged, a failure included.
        std::shared_ptr<ResponseBase> response = m_userSession->UpdateSoftwareService(request);
        Reply(handler, response);
    });
}

void CoreService::SaveEventSchedule(const std::shared_ptr<SaveEventScheduleRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveEventSchedule", handler, true);
    CLOG_INFO(LogTag::Service, "Start to save EventSchedule id:{} name:{}", request->eventSchedule.scheduleID, request->eventSchedule.name);
    postAdmitted("SaveEventSchedule", {}, handler, [this, request, handler] { OnSaveEventSchedule(request, handler); });
}

// Writes no entry line, unlike the save above, so a removal shows up in the log only if a later
// step records it.
void CoreService::RemoveEventSchedules(const std::shared_ptr<RemoveEventSchedulesRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveEventSchedules", handler, true);
    postAdmitted("RemoveEventSchedules", {}, handler, [this, request, handler] { OnRemoveEventSchedules(request, handler); });
}

void CoreService::SaveEventEmail(const std::shared_ptr<SaveEventEmailRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("SaveEventEmail", handler, true);
    // eventEmail is a pointer of its own and can be null in a valid request; the line then shows
    // an empty sender. The test covers this line only, and the request goes on to OnSaveEventEmail
    // as it came.
    CLOG_INFO(LogTag::Service, "Start to save EventEmail Sender: {}", request->eventEmail ? request->eventEmail->sender : std::string());
    postAdmitted("SaveEventEmail", {}, handler, [this, request, handler] { OnSaveEventEmail(request, handler); });
}

void CoreService::RemoveEventEmail(const std::shared_ptr<RemoveEventEmailRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("RemoveEventEmail", handler, true);
    CLOG_INFO(LogTag::Service, "Start to remove EventEmail");
    postAdmitted("RemoveEventEmail", {}, handler, [this, request, handler] { OnRemoveEventEmail(request, handler); });
}

void CoreService::UpdateLdapSetting(const std::shared_ptr<UpdateLdapSettingRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("UpdateLdapSetting", handler, true);
    CLOG_INFO(LogTag::Service, "Start to save Ldap Setting serverUrl:{}", request->ldapSetting.serverUrl);
    postAdmitted("UpdateLdapSetting", {}, handler, [this, request, handler] { OnUpdateLdapSetting(request, handler); });
}

void CoreService::LdapConnect(const std::shared_ptr<LdapConnectRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("LdapConnect", handler, true);
    CLOG_INFO(LogTag::Service, "LdapConnect");
    postAdmitted("LdapConnect", {}, handler, [this, request, handler] {
        // Asks the LDAP manager, not the session, so a Logout does not exchange the object used
        // here. The call returns its result directly, which keeps the strand occupied until it is
        // done; other operations queue behind it.
        std::shared_ptr<ResponseBase> response = m_ldapManager->LdapConnect(request);
        Reply(handler, response);
    });
}

void CoreService::UpdateStatistics(const std::shared_ptr<UpdateStatisticsRequest>& request, const ResponseHandler& handler)
{
    if (!request)
        return refuseMissingRequest("UpdateStatistics", handler, true);
    CLOG_INFO(LogTag::Service, "UpdateStatistics");
    postAdmitted("UpdateStatistics", {}, handler, [this, request, handler] {
        // Uses the session that is current at this turn, which need not be the one that was in
        // place when the caller made the request.
        std::shared_ptr<ResponseBase> response = m_userSession->UpdateStatistics(request);
        Reply(handler, response);
    });
}

// Logs on the caller's thread and, if answer is true, posts the refusal. It returns void, which
// lets an entry point log, refuse and leave in a single return statement. The operation text is
// used before the post and not captured, so it need not outlive the call.
void CoreService::refuseMissingRequest(const char* operation, const ResponseHandler& handler, bool answer)
{
    CLOG_ERROR(LogTag::Service, "{} called without a request", operation);
    if (!answer)
        return;
    // Answered on the strand like every other request, so the order of
    // answers stays the order of the calls.
    postToCommandStrand([handler] {
        // A plain ResponseBase whatever the operation normally answers with. A caller of Login,
        // for example, gets no LoginResponse here and must check the error code before casting.
        auto response = std::make_shared<ResponseBase>();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
    });
}

// Goes straight to the database manager and leaves m_userSession alone, so setting up the service
// neither uses nor replaces the current session.
void CoreService::OnSetupService(const std::shared_ptr<SetupServiceRequest>& request,
                                 const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler)
{
    // The result is taken over unchanged, and success and failure share the path to Reply, so the
    // caller gets one answer either way.
    response->errorCode = m_databaseManager->SetupService(request->userID, request->password);
    Reply(handler, response);
}

// Ends a session by replacing the whole object, not by clearing its fields: what UserSession holds
// goes with it, while the database and log managers are handed to the next one. The new session is
// built before the old one is let go, so m_userSession is not null in between. Storing a copy of
// the pointer elsewhere would delay the old session's destructor and the work it does.
void CoreService::OnLogout(const std::shared_ptr<LogoutRequest>& request, const std::shared_ptr<ResponseBase>& response,
                           const ResponseHandler& handler)
{
    (void)request; // read for the entry line only
    // The previous session is released here; its destructor completes its
    // login entry.
    m_userSession = std::make_shared<UserSession>(m_databaseManager, m_logManager);
    // Sent after the swap, so the new session is in place by the time the caller hears of the
    // logout. No error code is set here; the response keeps the one it was constructed with.
    Reply(handler, response);
}

} // namespace Corvane::Core
