// The account side of the core, on the command strand: login with the
// lock-out of repeated failures (and the directory check of LDAP users),
// the event service of the logged-in session, users, user groups, the LDAP
// settings and the service information.
//
// Every handler answers first and publishes its events afterwards;
// processEvent only posts, so the events also reach the session after the
// answer.

#include "CoreService.h"

#include "LdapManager.h"
#include "LogManager.h"
#include "LogManagerAuditRecords.h"
#include "UserSession.h"
#include "database/DatabaseManager.h"

#include <Events/CoreLayoutEvents.h>
#include <Events/CoreUserEvents.h>
#include <Log.h>
#include <Requests/ServiceRequests.h>
#include <Responses/ServiceResponses.h>

#include <chrono>
#include <utility>

namespace Corvane::Core {

namespace {

std::vector<std::string> ToVector(const std::list<std::string>& ids)
{
    return {ids.begin(), ids.end()};
}

} // namespace

std::int64_t CoreService::utcNowMsec() const
{
    if (m_utcClock)
        return m_utcClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void CoreService::OnGetServiceInformation(const std::shared_ptr<GetServiceInformationRequest>& /*request*/,
                                          const std::shared_ptr<GetServiceInformationResponse>& response,
                                          const ResponseHandler& handler)
{
    auto answer = response ? response : std::make_shared<GetServiceInformationResponse>();
    static_cast<ServiceInformation&>(*answer) = m_databaseManager->GetServiceInformation();
    // The screens tell "no data" (first start) from "data that cannot be
    // read" by this answer.
    answer->errorCode =
        m_databaseManager->IsLoaded() ? ErrorCode::Success : ErrorCode::ManagementDatabaseError;
    Reply(handler, answer);
}

void CoreService::OnLogin(const std::shared_ptr<LoginRequest>& request, const std::shared_ptr<LoginResponse>& response,
                          const ResponseHandler& handler)
{
    auto answer = response ? response : std::make_shared<LoginResponse>();
    if (!request) {
        answer->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, answer);
        return;
    }
    const std::string& loginId = request->userName;

    // A locked id is refused before its password is looked at; the refusal
    // is neither counted nor audited.
    if (const auto locked = m_loginLocks.LockedSeconds(loginId)) {
        answer->errorCode = ErrorCode::AccountBlocked;
        answer->lockedSeconds = *locked;
        Reply(handler, answer);
        return;
    }

    answer->errorCode = m_databaseManager->Login(answer->userID, loginId, request->password, request->isHashed);
    // Unreadable data is no failed attempt of this id: neither audited nor
    // counted towards a lock-out.
    if (answer->errorCode == ErrorCode::ManagementDatabaseError) {
        Reply(handler, answer);
        return;
    }
    if (answer->errorCode == ErrorCode::LdapUser) {
        CLOG_INFO(LogTag::Service, "Account id={} is a LDAP user", loginId);
        answer->isLdapUser = true;
        // The directory refuses an empty password itself (an empty simple
        // bind would be an unauthenticated bind), answered as a wrong one.
        const ErrorCode directory =
            m_ldapManager ? m_ldapManager->LogIn(loginId, request->password) : ErrorCode::LdapFailed;
        answer->errorCode = directory == ErrorCode::LdapSuccess ? ErrorCode::Success : directory;
    }

    if (answer->errorCode != ErrorCode::Success) {
        const std::int64_t now = utcNowMsec();
        const std::string userName = m_databaseManager->HasLoginId(loginId) ? loginId : std::string();
        AuditLog entry = MakeAuditLog(NewAuditLogID(), userName, UserSession::LocalHost, AuditAction::UserLogin,
                                      now, AuditItemType::None, std::string(), std::string(),
                                      AuditLoginDetail(false, now, now));
        if (m_logManager)
            m_logManager->SaveAuditLogInMemory(entry);
        m_loginLocks.CountFailure(loginId);
    } else {
        m_userSession = std::make_shared<UserSession>(m_databaseManager, m_logManager, loginId);
        m_loginLocks.Clear(loginId);
    }
    Reply(handler, answer);
}

void CoreService::OnStartEventService(const std::shared_ptr<StartEventServiceRequest>& request,
                                      const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler)
{
    if (m_userSession)
        m_userSession->SetEventHandler(request ? request->eventHandler : CoreEventHandler());
    Reply(handler, response ? response : std::make_shared<ResponseBase>());
    // A job of its own, so the caller has its answer before the full
    // information arrives through the handler just installed.
    postToCommandStrand([this]() {
        if (m_userSession)
            m_userSession->ProcessFullInfoEvent();
    });
}

void CoreService::OnSaveUserGroup(const std::shared_ptr<SaveUserGroupRequest>& request, const ResponseHandler& handler)
{
    const auto response = m_userSession->SaveUserGroup(request);
    Reply(handler, response);
    if (response && response->errorCode == ErrorCode::Success && request)
        publish<SaveUserGroupEvent>([&](SaveUserGroupEvent& event) { event.userGroup = request->userGroup; });
}

void CoreService::OnRemoveUserGroups(const std::shared_ptr<RemoveUsersRequest>& request,
                                     const ResponseHandler& handler)
{
    UserSession::IdList removedUsers;
    UserSession::IdList removedLayouts;
    UserSession::IdList removedSequences;
    const auto response = m_userSession->RemoveUserGroups(request, removedUsers, removedLayouts, removedSequences);
    Reply(handler, response);
    if (!removedLayouts.empty())
        publish<RemoveLayoutsEvent>([&](RemoveLayoutsEvent& event) { event.layoutIDs = ToVector(removedLayouts); });
    if (!removedUsers.empty())
        publish<RemoveUsersEvent>([&](RemoveUsersEvent& event) { event.userIDs = ToVector(removedUsers); });
    if (response && response->errorCode == ErrorCode::Success && request)
        publish<RemoveUserGroupsEvent>([&](RemoveUserGroupsEvent& event) { event.userGroupIDs = request->ids; });
}

void CoreService::OnSaveUser(const std::shared_ptr<SaveUserRequest>& request, const ResponseHandler& handler)
{
    const auto response = m_userSession->SaveUser(request);
    Reply(handler, response);
    if (response && response->errorCode == ErrorCode::Success && request)
        publish<SaveUserEvent>([&](SaveUserEvent& event) { event.user = request->user; });
}

void CoreService::OnRemoveUsers(const std::shared_ptr<RemoveUsersRequest>& request, const ResponseHandler& handler)
{
    UserSession::IdList removedLayouts;
    UserSession::IdList removedSequences;
    const auto response = m_userSession->RemoveUsers(request, removedLayouts, removedSequences);
    Reply(handler, response);
    if (!removedLayouts.empty())
        publish<RemoveLayoutsEvent>([&](RemoveLayoutsEvent& event) { event.layoutIDs = ToVector(removedLayouts); });
    if (response && response->errorCode == ErrorCode::Success && request)
        publish<RemoveUsersEvent>([&](RemoveUsersEvent& event) { event.userIDs = request->ids; });
}

void CoreService::OnUpdateLdapSetting(const std::shared_ptr<UpdateLdapSettingRequest>& request,
                                      const ResponseHandler& handler)
{
    const auto response = m_userSession->UpdateLdapSetting(request);
    Reply(handler, response);
    if (response && response->errorCode == ErrorCode::Success && request) {
        publish<UpdateLdapSettingEvent>(
            [&](UpdateLdapSettingEvent& event) { event.ldapSetting = request->ldapSetting; });
    }
}

} // namespace Corvane::Core
