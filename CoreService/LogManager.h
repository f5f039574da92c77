#pragma once

// LogManager owns "log.sqlite": the audit, event and system logs and the
// records of removed devices. Writers never touch the database: each entry
// is appended to an in-memory buffer under that buffer's lock, and every flush
// period the buffers are written in one transaction per log on the database
// strand. Queries, retention and removed-device writes run on the database
// strand too, so a slow query never blocks the core's command strand.
//
// Durability rules:
// - A buffer is never emptied in place: a flush swaps in a new vector on the
//   memory strand (under the buffer's lock) and hands the old one to the
//   database strand, so appends never wait for the database.
// - A batch whose write fails is kept (database strand only) and written
//   with the next period's batch in one transaction, for a bounded number
//   of periods; what is dropped after that is logged with its count.
// - Close refuses new entries first, then flushes each log and waits for
//   that write, bounded per log. An entry accepted before Close is in its
//   buffer before Close's flush takes it, so that flush writes it.
// - Timer operations run on the memory strand only.

#include "LogManagerQueries.h"

#include <Records/AuditLog.h>
#include <Records/DeletedDevice.h>
#include <Records/EventLog.h>
#include <ResponseBase.h>

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace Corvane::Core {

class LogDatabase;

struct LogManagerOptions
{
    std::chrono::milliseconds flushPeriod{10000};
    // Bound of Close's wait for each of the three logs.
    std::chrono::milliseconds closeTimeout{10000};
    // Flush periods a failed batch is tried in before it is dropped.
    int maxFlushAttempts = 6;
    // Entries one log keeps for a retry at most; the oldest go beyond it.
    std::size_t maxRetainedEntries = 100000;
    // Folder of "log.sqlite"; empty means the application documents folder.
    QString directory;
    // Milliseconds since the epoch, UTC.
    std::function<std::int64_t()> clock;
};

class LogManager : public std::enable_shared_from_this<LogManager>
{
public:
    // `ioContext` is the core's log pool; it must outlive the manager.
    explicit LogManager(boost::asio::io_context& ioContext, LogManagerOptions options = {});
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    bool OpenDatabase();
    void Close();
    bool IsRunning() const;

    void SaveAuditLogInMemory(const AuditLog& log);
    void AddEventLog(const std::shared_ptr<EventLog>& log);
    void AddSystemLog(const std::shared_ptr<EventLog>& log);

    void AddDeviceAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                           int operationType, const std::string& deviceID);
    void AddDeviceStatusAuditLog(const std::string& sessionID, const std::string& userName,
                                 const std::string& host, int operationType, const std::string& deviceID);
    void AddChannelAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                            int operationType, const std::string& deviceID, const std::string& channelID);
    void AddEventRuleAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                              int operationType, const std::string& eventRuleName);
    void AddUserAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                         int operationType, const std::string& targetUserName);
    void AddUserGroupAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                              int operationType, const std::string& userGroupName);
    void AddBackupAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                           bool isSuccess);
    void AddRestoreAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                            bool isSuccess);
    void AddInitializeAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                               bool isSuccess);
    void AddUpgradeAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                            bool isSuccess);
    void AddMediaAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                          int streamType, std::int64_t startUtcTimeMsec, std::int64_t endUtcTimeMsec,
                          std::uint32_t trackID, const std::string& deviceID, const std::string& channelID);

    // Answer on the database strand through the handler (when set).
    void GetAuditLog(const std::shared_ptr<GetAuditLogRequest>& request, const ResponseHandler& handler);
    void GetEventLog(const std::shared_ptr<GetEventLogRequest>& request, const ResponseHandler& handler);
    void GetSystemLog(const std::shared_ptr<GetSystemLogRequest>& request, const ResponseHandler& handler);
    // Removes entries created at or before `limit` and removed-device
    // records created at or before `limit` - 120000 ms.
    void RemoveTo(std::int64_t limit);
    void AddDeletedDevice(const std::shared_ptr<DeletedDevice>& deletedDevice);

private:
    struct Impl;
    template <class Log>
    struct Buffer;

    std::int64_t now() const;
    // Appends a built audit entry, or logs "LogManager is stopped.".
    void addBuiltAuditLog(AuditLog log);
    void restartTimer();
    void onTimer();
    // Flush one log; `signal` is the completion of Close (may be empty).
    void commitAuditLog(std::shared_ptr<std::function<void()>> signal);
    void commitEventLog(std::shared_ptr<std::function<void()>> signal);
    void commitSystemLog(std::shared_ptr<std::function<void()>> signal);
    template <class Log>
    void bufferEntry(const char* caller, Buffer<Log> Impl::*member, const Log& log);
    template <class Log, class Save>
    void commitBuffer(Buffer<Log> Impl::*member, Save save, std::shared_ptr<std::function<void()>> signal);
    // Runs one log query on the database strand and answers it; a failed
    // read answers LogDatabaseError with an empty list.
    template <class Response, class List, class Read>
    void answerQuery(const char* name, std::shared_ptr<List> Response::*list, const ResponseHandler& handler,
                     Read read);

    std::unique_ptr<Impl> m_impl;
};

} // namespace Corvane::Core
