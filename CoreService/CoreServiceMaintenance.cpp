// Service maintenance on the command strand: backup, restore and reset of
// the whole service (the database manager's work, reached through the
// session, which audits it), system-log entries added by the rest of the
// program, and the storing of a changed cloud account.

#include "CoreService.h"

#include "LogManager.h"
#include "LogManagerAuditRecords.h"
#include "UserSession.h"
#include "database/DatabaseManager.h"

#include <Events/CoreServiceEvents.h>
#include <Log.h>
#include <Requests/ServiceRequests.h>
#include <Responses/ServiceResponses.h>

namespace Corvane::Core {

void CoreService::OnBackupService(const std::shared_ptr<BackupServiceRequest>& request,
                                  const ResponseHandler& handler)
{
    const auto response = m_userSession->BackupService(request);
    CLOG_INFO(LogTag::Service, "BackupService result:");
    Reply(handler, response);
}

void CoreService::OnRestoreService(const std::shared_ptr<RestoreServiceRequest>& request,
                                   const ResponseHandler& handler)
{
    const auto response = m_userSession->RestoreService(request);
    Reply(handler, response);
    CLOG_INFO(LogTag::Service, "RestoreService result:");
    if (response && response->errorCode == ErrorCode::Success) {
        processEvent(std::make_shared<RestoreServiceEvent>());
        CLOG_INFO(LogTag::Service, "RestoreServiceEvent");
    }
}

void CoreService::OnResetService(const std::shared_ptr<ResetServiceRequest>& request, const ResponseHandler& handler)
{
    const auto response = m_userSession->ResetService(request);
    Reply(handler, response);
    if (response && response->errorCode == ErrorCode::Success) {
        processEvent(std::make_shared<ResetServiceEvent>());
        CLOG_INFO(LogTag::Service, "ResetServiceEvent");
    }
}

void CoreService::OnAddLog(const std::shared_ptr<AddLogRequest>& request, const ResponseHandler& /*handler*/)
{
    // Never answered: the callers add entries and go on.
    if (!request)
        return;
    for (const EventLog& given : request->eventLogs) {
        auto entry = std::make_shared<EventLog>();
        entry->eventLogID = NewAuditLogID();
        entry->serviceUtcTimeMsec = given.serviceUtcTimeMsec;
        entry->type = given.type;
        entry->isService = given.isService;
        entry->isDevice = given.isDevice;
        entry->deviceID = given.deviceID;
        entry->dataParameters = given.dataParameters;
        if (m_logManager)
            m_logManager->AddSystemLog(entry);

        // Straight to the logged-in user: a system alarm passes no rule.
        auto event = std::make_shared<ShowSystemAlarmPanelEvent>();
        event->serviceUtcTimeMsec = given.serviceUtcTimeMsec;
        event->value = 0;
        event->eventLog = given;
        if (m_userSession)
            m_userSession->ProcessEvent(event);
    }
}

void CoreService::OnCloudUserChanged(const CloudInformation& cloud)
{
    m_databaseManager->SaveCloudInformation(cloud);
}

} // namespace Corvane::Core
