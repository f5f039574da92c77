// The three periodic jobs of the core. Each timer waits on its own pool and
// only posts its job onto the command strand, where the job runs with the
// requests and events and re-arms its timer at its end:
// - bookmark migration: bookmarks that older versions kept in the
//   management database move onto the devices' own bookmark lists (60 s
//   after start, then hourly until none is left);
// - log removal: entries older than the retention go (every 60 s), and
//   none before a retention was loaded;
// - alarm-output step: timed alarm outputs are counted down (every 1 s).
//
// A migrated bookmark leaves the database only once its device has
// answered that it stored it: a refused or lost request keeps the bookmark
// for the next run instead of losing it.

#include "CoreService.h"

#include "AlarmOutActionManager.h"
#include "LogManager.h"
#include "database/DatabaseManager.h"

#include <Log.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>

#include <boost/system/error_code.hpp>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Corvane::Core {

namespace {

// Device states in which the device takes requests (connected, and
// connected with restrictions).
bool IsConnectedStatus(std::int32_t status)
{
    return status == 4 || status == 5;
}

} // namespace

void CoreService::armTimer(boost::asio::steady_timer& timer, std::chrono::milliseconds period,
                           void (CoreService::*job)(), const char* expiryLine)
{
    timer.expires_after(period);
    timer.async_wait(weak_callback(shared_from_this(), [this, job, expiryLine](const boost::system::error_code& error) {
        if (expiryLine)
            CLOG_INFO(LogTag::Service, "{}", expiryLine);
        // Cancelled by Stop or by a new arming: the chain ends here.
        if (error)
            return;
        postToCommandStrand([this, job]() { (this->*job)(); });
    }));
}

void CoreService::restartBookmarkMigrationTimer()
{
    const auto period = m_bookmarkMigrationFirstRun ? m_timerPeriods.bookmarkMigration
                                                    : m_timerPeriods.bookmarkMigrationFirst;
    m_bookmarkMigrationFirstRun = true;
    armTimer(m_bookmarkMigrationTimer, period, &CoreService::bookmarkMigrationJob,
             "restartBookmarkMigrationTimer() callback function called");
}

void CoreService::restartLogAutoRemoveTimer()
{
    armTimer(m_logAutoRemoveTimer, m_timerPeriods.logAutoRemove, &CoreService::logAutoRemoveJob, nullptr);
}

void CoreService::restartAlarmOutActionTimer()
{
    armTimer(m_alarmOutActionTimer, m_timerPeriods.alarmOutAction, &CoreService::alarmOutActionJob, nullptr);
}

void CoreService::bookmarkMigrationJob()
{
    std::unordered_map<std::string, std::vector<Bookmark>> byDevice;
    for (const auto& [id, bookmark] : m_databaseManager->GetBookmarks())
        byDevice[bookmark.deviceID].push_back(bookmark);
    if (byDevice.empty()) {
        CLOG_INFO(LogTag::Service, "restartBookmarkMigrationTimer() No more bookmarks in DB. Do not restart timer.");
        return;
    }

    // Removes the given bookmarks that are still stored; runs on the strand.
    const auto removeStored = [this](const std::vector<std::string>& ids) {
        std::vector<std::string> stored;
        const auto& cached = m_databaseManager->GetBookmarks();
        for (const std::string& id : ids) {
            if (cached.count(id))
                stored.push_back(id);
        }
        if (stored.empty())
            return;
        if (m_databaseManager->RemoveBookmarks(stored) == ErrorCode::Success)
            CLOG_INFO(LogTag::Service, "restartBookmarkMigrationTimer() : bookmark reomved count({})", stored.size());
    };

    const std::map<std::string, DeviceStatus> statuses = m_databaseManager->GetDeviceStatuses();
    for (auto& [deviceID, bookmarks] : byDevice) {
        const auto status = statuses.find(deviceID);
        // No status: the device is no longer registered, so its bookmarks
        // have nowhere to go. Registered but not connected: kept for later.
        const bool registered = status != statuses.end();
        if (registered && !IsConnectedStatus(status->second.status))
            continue;

        std::stable_sort(bookmarks.begin(), bookmarks.end(),
                         [](const Bookmark& a, const Bookmark& b) { return a.startTime < b.startTime; });
        std::vector<std::string> unregistered;
        for (const Bookmark& bookmark : bookmarks) {
            if (!registered) {
                unregistered.push_back(bookmark.bookmarkID);
                continue;
            }
            auto request = std::make_shared<Corvane::Device::DeviceAddBookmarkRequest>();
            request->deviceID = deviceID;
            request->bookmark.deviceID = deviceID;
            request->bookmark.channelIDs = {bookmark.channelID};
            request->bookmark.name = bookmark.name;
            request->bookmark.startTime = bookmark.startTime;
            request->bookmark.endTime = bookmark.endTime;
            request->bookmark.overlappedID = bookmark.overlappedID;
            request->bookmark.category = "TIME";
            const std::string bookmarkID = bookmark.bookmarkID;
            // The answer comes on the device's thread; the removal runs on
            // the strand, and only for a bookmark the device took.
            forwardForCore(&::Corvane::Device::IDeviceClient::DeviceAddBookmark, request, weak_callback(shared_from_this(),
                                                     [this, bookmarkID, removeStored](
                                                         const std::shared_ptr<ResponseBase>& answer) {
                                                         if (!answer || answer->errorCode != ErrorCode::Success)
                                                             return;
                                                         postToCommandStrand([bookmarkID, removeStored]() {
                                                             removeStored({bookmarkID});
                                                         });
                                                     }));
        }
        if (!unregistered.empty())
            postToCommandStrand([unregistered, removeStored]() { removeStored(unregistered); });
    }
    restartBookmarkMigrationTimer();
}

void CoreService::logAutoRemoveJob()
{
    // The retention is 0 until the management database has loaded one (at
    // least a day once loaded). Without it nothing is removed: "now minus
    // nothing" would wipe every audit, event and system entry after a start
    // whose management database did not open.
    const std::int64_t retention = m_databaseManager->GetLogRetentionTimeMsec();
    if (retention <= 0) {
        CLOG_WARN(LogTag::Service, "No log retention loaded; the log database keeps every entry.");
    } else {
        const std::int64_t limit = utcNowMsec() - retention;
        CLOG_DEBUG(LogTag::Service, "Remove To {} in log database.", limit);
        if (m_logManager)
            m_logManager->RemoveTo(limit);
    }
    restartLogAutoRemoveTimer();
}

void CoreService::alarmOutActionJob()
{
    if (m_alarmOutActionManager)
        m_alarmOutActionManager->CheckActions();
    restartAlarmOutActionTimer();
}

void CoreService::switchOffTimedAlarmOutputs()
{
    if (!m_alarmOutActionManager)
        return;
    for (const auto& [deviceID, alarmOutputID] : m_alarmOutActionManager->TakeTimedOutputs()) {
        auto request = std::make_shared<Corvane::Device::DeviceSetAlarmOutputRequest>();
        request->deviceID = deviceID;
        request->alarmOutputID = alarmOutputID;
        request->on = false;
        switchAlarmOutputForRule(request);
    }
}

} // namespace Corvane::Core
