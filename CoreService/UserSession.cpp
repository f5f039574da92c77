// UserSession: life of the session (login entry), the event path and the
// media sessions. The request handlers live in UserSession<Topic>.cpp, the
// full-information event in UserSessionFullInfo.cpp.

#include "UserSession.h"

#include "LogManager.h"
#include "LogManagerAuditRecords.h"
#include "MediaSession.h"
#include "database/DatabaseManager.h"

#include <Events/DeviceLatestStatusEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Log.h>

#include <chrono>

namespace Corvane::Core {

namespace {

constexpr int DeviceStatusEventTypeId = 1;
constexpr int DeviceLatestStatusEventTypeId = 8;
// The two connected states of a device; 0 to 3 are disconnected states.
constexpr std::int32_t DeviceConnectedStatus = 4;
constexpr std::int32_t DeviceConnectedRestrictedStatus = 5;

} // namespace

UserSession::UserSession(std::shared_ptr<DatabaseManager> databaseManager, std::shared_ptr<LogManager> logManager,
                         std::string loginID, Clock clock)
    : m_databaseManager(std::move(databaseManager))
    , m_logManager(std::move(logManager))
    , m_loginID(std::move(loginID))
    , m_clock(std::move(clock))
{
    CLOG_DEBUG(LogTag::Service, "New UserSession, userName={}", m_loginID);

    if (m_databaseManager) {
        for (const auto& [userID, user] : m_databaseManager->GetUsers()) {
            if (user.loginID == m_loginID) {
                m_user = user;
                break;
            }
        }
    }
    // The session without a login id stands for "nobody logged in" (at
    // start and after a logout): having no user is no error then.
    if (m_loginID.empty())
        return;
    if (!m_user)
        CLOG_ERROR(LogTag::Service, "Can not find user info in DB, user={}", m_loginID);
    const std::int64_t createTime = now();
    m_loginSuccess = true;
    m_loginStartUtcTimeMsec = createTime;
    m_loginEndUtcTimeMsec = 0;
    m_loginAuditLog.auditLogID = NewAuditLogID();
    m_loginAuditLog.sessionID = NewAuditLogID();
    m_loginAuditLog.userName = m_loginID;
    m_loginAuditLog.host = LocalHost;
    m_loginAuditLog.actionType = AuditAction::UserLogin;
    m_loginAuditLog.createTime = createTime;
    m_loginAuditLog.itemType = static_cast<std::uint32_t>(AuditItemType::None);
    m_loginAuditLog.action = AuditLoginDetail(m_loginSuccess, m_loginStartUtcTimeMsec, m_loginEndUtcTimeMsec);
    if (m_logManager)
        m_logManager->SaveAuditLogInMemory(m_loginAuditLog);
}

UserSession::~UserSession()
{
    closeMediaSessions();
    if (!m_closed)
        completeLoginAuditLog();
}

std::int64_t UserSession::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void UserSession::Close()
{
    // Closing twice would stamp a later end time on an already ended login.
    if (m_closed)
        return;
    m_closed = true;
    closeMediaSessions();
    completeLoginAuditLog();
}

void UserSession::completeLoginAuditLog()
{
    if (m_loginAuditLog.auditLogID.empty() || !m_logManager)
        return;
    // The audit table replaces rows by id, so the stored row gets the end.
    m_loginEndUtcTimeMsec = now();
    m_loginAuditLog.action = AuditLoginDetail(m_loginSuccess, m_loginStartUtcTimeMsec, m_loginEndUtcTimeMsec);
    m_logManager->SaveAuditLogInMemory(m_loginAuditLog);
}

void UserSession::closeMediaSessions()
{
    // The spans of streams still open are written now, while the log
    // manager runs; the streams' frames keep flowing through their wrapped
    // handlers.
    for (auto& [streamID, mediaSession] : m_mediaSessions)
        if (mediaSession)
            mediaSession->Close();
}

// ---- events --------------------------------------------------------------------

void UserSession::SetEventHandler(EventHandler handler)
{
    m_eventHandler = std::move(handler);
}

void UserSession::ProcessEvent(const std::shared_ptr<EventBase>& event)
{
    if (!event)
        return;
    const int typeId = event->EventTypeId();
    if (typeId == DeviceStatusEventTypeId) {
        auditDeviceStatus(*event);
    } else if (typeId == DeviceLatestStatusEventTypeId) {
        if (const auto* latest = dynamic_cast<const ::Corvane::Device::DeviceLatestStatusEvent*>(event.get());
            latest && m_databaseManager) {
            m_databaseManager->UpdateDeviceLatestStatus(latest->deviceID, latest->eventName,
                                                        static_cast<std::uint8_t>(latest->status));
        }
    }
    // Every event reaches the user's handler; the user's rights shape only
    // the full-information event.
    if (m_eventHandler && m_user)
        m_eventHandler(event);
}

void UserSession::auditDeviceStatus(const EventBase& event)
{
    CLOG_DEBUG(LogTag::Service, "UserSession::ProcessEvent - DeviceStatusEvnet : Start");
    const auto* statusEvent = dynamic_cast<const ::Corvane::Device::DeviceStatusEvent*>(&event);
    if (!statusEvent || !m_logManager)
        return;
    const std::int32_t status = statusEvent->deviceStatus.status;
    if (status == DeviceConnectedRestrictedStatus)
        return;
    const std::string& deviceID =
        statusEvent->deviceID.empty() ? statusEvent->deviceStatus.deviceID : statusEvent->deviceID;
    const int operation = status == DeviceConnectedStatus ? static_cast<int>(AuditOperationType::Connect)
                                                          : static_cast<int>(AuditOperationType::Disconnect);
    // Status changes are the service's doing, not the logged-in user's.
    m_logManager->AddDeviceStatusAuditLog(GetSessionID(), ServiceUserName, GetHost(), operation, deviceID);
}

// ---- media sessions ----------------------------------------------------------------

std::shared_ptr<MediaSession> UserSession::AddMediaSession(const std::string& streamID)
{
    auto mediaSession = std::make_shared<MediaSession>(m_logManager, GetSessionID(), GetUserName(), GetHost());
    auto& slot = m_mediaSessions[streamID];
    // A stream id opened again ends the span of the stream it replaces.
    if (slot)
        slot->Close();
    slot = mediaSession;
    return mediaSession;
}

std::shared_ptr<MediaSession> UserSession::FindMediaSession(const std::string& streamID) const
{
    auto found = m_mediaSessions.find(streamID);
    return found == m_mediaSessions.end() ? nullptr : found->second;
}

std::size_t UserSession::RemoveMediaSession(const std::string& streamID)
{
    return m_mediaSessions.erase(streamID);
}

} // namespace Corvane::Core
