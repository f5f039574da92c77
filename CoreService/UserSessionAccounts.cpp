// UserSession handlers of the account side (users, user groups, LDAP
// setting, statistics), of service maintenance and of the log queries.
// Each calls one DatabaseManager operation, audits a successful change (the
// maintenance entries are written whatever the outcome) and returns the
// response; the core publishes the core events.

#include "UserSession.h"

#include "LogManager.h"
#include "LogManagerAuditRecords.h"
#include "UserSessionSupport.h"
#include "database/DatabaseManager.h"

#include <Log.h>
#include <Requests/ServiceAccountRequests.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Responses/ServiceMaintenanceResponses.h>
#include <Utility/StoredNames.h>

namespace Corvane::Core {

using SessionSupport::MakeResponse;
using SessionSupport::ToIdList;

namespace {
constexpr int Updated = static_cast<int>(AuditOperationType::Updated);
constexpr int Added = static_cast<int>(AuditOperationType::Added);
constexpr int Removed = static_cast<int>(AuditOperationType::Removed);
} // namespace

// ---- user groups -----------------------------------------------------------------

std::shared_ptr<ResponseBase> UserSession::SaveUserGroup(const std::shared_ptr<SaveUserGroupRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    const UserGroup& group = request->userGroup;
    const bool existed = m_databaseManager->HasUserGroup(group.userGroupID);
    auto response = MakeResponse(m_databaseManager->SaveUserGroup(group));
    if (response->errorCode == ErrorCode::Success)
        m_logManager->AddUserGroupAuditLog(GetSessionID(), GetUserName(), GetHost(), existed ? Updated : Added,
                                           group.name);
    return response;
}

std::shared_ptr<ResponseBase> UserSession::RemoveUserGroups(const std::shared_ptr<RemoveUsersRequest>& request,
                                                            IdList& removedUserIDs, IdList& removedLayoutIDs,
                                                            IdList& removedSequenceIDs)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    // Names are read before the removal takes the records away.
    const auto userGroups = m_databaseManager->GetUserGroups();
    const auto users = m_databaseManager->GetUsers();
    auto response = MakeResponse(m_databaseManager->RemoveUserGroups(ToIdList(request->ids), removedUserIDs,
                                                                     removedLayoutIDs, removedSequenceIDs));
    if (response->errorCode != ErrorCode::Success)
        return response;
    for (const std::string& id : request->ids) {
        auto group = userGroups.find(id);
        if (group != userGroups.end())
            m_logManager->AddUserGroupAuditLog(GetSessionID(), GetUserName(), GetHost(), Removed,
                                               group->second.name);
    }
    for (const std::string& id : removedUserIDs) {
        auto user = users.find(id);
        if (user != users.end())
            m_logManager->AddUserAuditLog(GetSessionID(), GetUserName(), GetHost(), Removed, user->second.loginID);
    }
    return response;
}

// ---- users ------------------------------------------------------------------------

std::shared_ptr<ResponseBase> UserSession::SaveUser(const std::shared_ptr<SaveUserRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    const User& user = request->user;
    // Stored, such a name would become another one (see StoredNames).
    if (!IsStorableName(user.loginID) || !IsStorableName(user.name)) {
        CLOG_ERROR(LogTag::Service, "UserSession::SaveUser refused user {}: its ID or name holds a NUL or starts with "
                                    "a byte order mark",
                   user.userID);
        return MakeResponse(ErrorCode::InvalidRequest);
    }
    const bool existed = m_databaseManager->HasLoginId(user.loginID);
    auto response = MakeResponse(m_databaseManager->SaveUser(user));
    if (response->errorCode == ErrorCode::Success)
        m_logManager->AddUserAuditLog(GetSessionID(), GetUserName(), GetHost(), existed ? Updated : Added,
                                      user.loginID);
    return response;
}

std::shared_ptr<ResponseBase> UserSession::RemoveUsers(const std::shared_ptr<RemoveUsersRequest>& request,
                                                       IdList& removedLayoutIDs, IdList& removedSequenceIDs)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    const auto users = m_databaseManager->GetUsers();
    for (const std::string& id : request->ids)
        CLOG_DEBUG(LogTag::Service, "UserSession::RemoveUsers {}", id);
    auto response = MakeResponse(
        m_databaseManager->RemoveUsers(ToIdList(request->ids), removedLayoutIDs, removedSequenceIDs));
    if (response->errorCode != ErrorCode::Success)
        return response;
    CLOG_DEBUG(LogTag::Service, "UserSession::RemoveUsers : Success user num:{}", users.size());
    for (const std::string& id : request->ids) {
        auto user = users.find(id);
        if (user == users.end()) {
            CLOG_DEBUG(LogTag::Service, "UserSession::RemoveUsers : Not found userID:{}", id);
            continue;
        }
        m_logManager->AddUserAuditLog(GetSessionID(), GetUserName(), GetHost(), Removed, user->second.loginID);
    }
    return response;
}

// ---- LDAP setting and statistics ------------------------------------------------------

std::shared_ptr<ResponseBase> UserSession::UpdateLdapSetting(const std::shared_ptr<UpdateLdapSettingRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return MakeResponse(m_databaseManager->UpdateLdapSetting(request->ldapSetting));
}

std::shared_ptr<ResponseBase> UserSession::UpdateStatistics(const std::shared_ptr<UpdateStatisticsRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return MakeResponse(m_databaseManager->UpdateStatistics(request->statistics));
}

// ---- service maintenance ---------------------------------------------------------------

std::shared_ptr<BackupServiceResponse> UserSession::BackupService(const std::shared_ptr<BackupServiceRequest>& request)
{
    auto response = std::make_shared<BackupServiceResponse>();
    if (!request) {
        response->errorCode = ErrorCode::InvalidRequest;
        return response;
    }
    CLOG_DEBUG(LogTag::Service, "UserSession::BackupService:{} ", request->folder);
    response->errorCode = m_databaseManager->BackupService(request->folder, request->includeDeviceCredential,
                                                           response->backupFilePath);
    m_logManager->AddBackupAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                    response->errorCode == ErrorCode::Success);
    return response;
}

std::shared_ptr<ResponseBase> UserSession::RestoreService(const std::shared_ptr<RestoreServiceRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    CLOG_DEBUG(LogTag::Service, "UserSession::RestoreService {}", request->backupFilePath);
    auto response = MakeResponse(m_databaseManager->RestoreService(request->backupFilePath));
    m_logManager->AddRestoreAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                     response->errorCode == ErrorCode::Success);
    return response;
}

std::shared_ptr<ResponseBase> UserSession::ResetService(const std::shared_ptr<ResetServiceRequest>&)
{
    CLOG_DEBUG(LogTag::Service, "UserSession::ResetService Start");
    auto response = MakeResponse(m_databaseManager->ResetService());
    m_logManager->AddInitializeAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                        response->errorCode == ErrorCode::Success);
    return response;
}

std::shared_ptr<ResponseBase> UserSession::UpdateSoftwareService(const std::shared_ptr<UpdateSoftwareServiceRequest>&)
{
    m_logManager->AddUpgradeAuditLog(GetSessionID(), GetUserName(), GetHost(), true);
    return MakeResponse(ErrorCode::Success);
}

// ---- log queries ----------------------------------------------------------------------

void UserSession::GetAuditLog(const std::shared_ptr<GetAuditLogRequest>& request, const ResponseHandler& handler)
{
    m_logManager->GetAuditLog(request, handler);
}

void UserSession::GetEventLog(const std::shared_ptr<GetEventLogRequest>& request, const ResponseHandler& handler)
{
    m_logManager->GetEventLog(request, handler);
}

void UserSession::GetSystemLog(const std::shared_ptr<GetSystemLogRequest>& request, const ResponseHandler& handler)
{
    m_logManager->GetSystemLog(request, handler);
}

} // namespace Corvane::Core
