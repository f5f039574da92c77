/*
 * Collects audit, event and system log entries in memory and writes them to the log database in
 * batches. An Add call appends to a buffer; at each timer period the memory strand swaps the
 * buffer out and hands it to the database strand, which saves it in one transaction and keeps a
 * failed batch for a later try. Queries, clean-up and deleted-device records run on the database
 * strand too, in the order they were posted. OpenDatabase must succeed before entries are
 * accepted, and Close flushes what is left and ends the manager for good. Posted jobs hold weak
 * pointers, so the manager has to be owned by a shared_ptr.
 */
#include "LogManager.h"

#include "LogManagerAuditRecords.h"
#include "database/AuditLogTable.h"
#include "database/DeletedChannelTable.h"
#include "database/DeletedDeviceTable.h"
#include "database/EventLogTable.h"
#include "database/LogDatabase.h"
#include "database/SystemLogTable.h"

#include <Log.h>
#include <Utility/DataSaveProblems.h>
#include <Utility/PathUtility.h>
#include <Utility/PrivateDataFiles.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <QSqlDatabase>
#include <QStringList>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace Corvane::Core {

namespace {

constexpr const char* Tag = "[LogManager] ";
// Two minutes. Deleted devices are kept this much longer than the logs, so a log entry near the
// limit still finds the device it refers to.
constexpr std::int64_t DeletedDeviceGraceMsec = 120000;
constexpr std::int64_t VacuumIntervalMsec = 604800000; // 7 days

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
using Signal = std::shared_ptr<std::function<void()>>;

// Accepts a null signal, which the timer's flushes pass, as well as an empty function.
void Notify(const Signal& signal)
{
    if (signal && *signal)
        (*signal)();
}

} // namespace

// One log's entries on their way to the database. `entries` is guarded by
// `entriesLock`: callers append under it directly rather than through a job
// on the memory strand, since waking a log thread for every entry cost more
// than the entry itself under an alarm storm. `retry` and `attempts` belong
// to the database strand.
template <class Log>
struct LogManager::Buffer
{
    explicit Buffer(const char* commitName)
        : name(commitName)
    {
    }
    const char* name;
    std::mutex entriesLock;
    // Held by pointer so that a flush can take the whole list with one exchange while callers wait
    // for no more than that.
    std::shared_ptr<std::vector<Log>> entries = std::make_shared<std::vector<Log>>();
    std::vector<Log> retry;
    // Failed writes in a row. The count belongs to the buffer, not to single entries, and a
    // successful write resets it.
    int attempts = 0;
    // Atomic because the database strand sets it while the memory strand reads it to decide
    // whether an otherwise empty period still has work.
    std::atomic<bool> retryPending{false};
};

struct LogManager::Impl
{
    // Both strands share one io_context: jobs within a strand run one at a time, while a memory
    // job and a database job may overlap. Buffers can therefore be swapped while a slow write is
    // still going on.
    Impl(boost::asio::io_context& io, LogManagerOptions opts)
        : memoryStrand(boost::asio::make_strand(io))
        , databaseStrand(boost::asio::make_strand(io))
        , database(std::make_shared<LogDatabase>())
        , timer(io)
        , options(std::move(opts))
    {
        if (!options.clock)
            options.clock = [] {
                using namespace std::chrono;
                return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
            };
        // With a limit of 1 the first failure already drops the batch; larger values allow
        // retries.
        if (options.maxFlushAttempts < 1)
            options.maxFlushAttempts = 1;
    }

    // Writes what is left from a failed period plus `batch` in one
    // transaction. A failed batch is kept for the next period unless it has
    // used its attempts or this is the last write (`final`).
    template <class Log, class Save>
    void write(Buffer<Log>& buffer, const std::shared_ptr<std::vector<Log>>& batch, bool final, Save save)
    {
        // Entries left from a failed period go first and new ones are appended, so the list stays
        // oldest first. The trimming below relies on that order.
        std::vector<Log> pending = std::move(buffer.retry);
        buffer.retry.clear();
        if (batch)
            pending.insert(pending.end(), std::make_move_iterator(batch->begin()),
                           std::make_move_iterator(batch->end()));
        if (pending.empty())
            return;
        try {
            // One exception from any Save skips the Commit, and the rollback undoes the entries
            // before it. The batch is saved whole or not at all, so a retry does not store
            // duplicates. Entries are passed as const, so pending is still intact for that retry.
            database->Run([&] {
                database->Transaction();
                for (const auto& entry : pending)
                    save(entry);
                database->Commit();
            });
            buffer.attempts = 0;
            buffer.retryPending = false;
        } catch (const std::exception& error) {
            database->Rollback();
            CLOG_ERROR(Tag, "{}() is failed. Error={}", buffer.name, error.what());
            DataSaveProblems::Report(LogDatabase::FileName, database->Path().toStdString(), error.what());
            ++buffer.attempts;
            // With a limit of 3, failures in two periods keep the entries and the third drops all
            // that is pending, including entries that joined in that third period. The final write
            // has no later period to wait for, so it drops them at once.
            if (final || buffer.attempts >= options.maxFlushAttempts) {
                CLOG_ERROR(Tag, "{}() dropped {} entries after {} failed attempts.", buffer.name, pending.size(),
                           buffer.attempts);
                buffer.attempts = 0;
                buffer.retryPending = false;
                return;
            }
            // Bounds memory while the database stays unwritable. With 12000 pending and a limit of
            // 10000, the first 2000 are erased and the newest 10000 remain.
            if (pending.size() > options.maxRetainedEntries) {
                const auto surplus = pending.size() - options.maxRetainedEntries;
                CLOG_ERROR(Tag, "{}() dropped the {} oldest entries waiting for a retry.", buffer.name, surplus);
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(surplus));
            }
            buffer.retry = std::move(pending);
            // Makes the next period go to the database even if no new entry arrives; otherwise the
            // retry would wait for fresh log traffic.
            buffer.retryPending = true;
        }
    }

    // Timer operations and buffer swaps run here, which is why the timer and its stop flag need no
    // lock.
    Strand memoryStrand;
    // Writes, queries and removals queue here in posting order, so a query sees the batches handed
    // over before it.
    Strand databaseStrand;
    std::shared_ptr<LogDatabase> database;
    Buffer<AuditLog> audit{"CommitAuditLog"};
    Buffer<std::shared_ptr<EventLog>> events{"commitEventLog"};
    Buffer<std::shared_ptr<EventLog>> systems{"commitSystemLog"};
    boost::asio::steady_timer timer;
    bool timerStopped = false; // memory strand
    std::recursive_mutex apiLock;
    bool running = false; // under apiLock
    bool closed = false;  // under apiLock
    // Atomic because OpenDatabase and Close set it on the caller's thread while database jobs read
    // it without apiLock.
    std::atomic<bool> databaseOpen{false};
    // Starts at zero and is not stored, so the first successful RemoveTo after a start also
    // compacts the file.
    std::int64_t lastVacuumTime = 0; // database strand
    LogManagerOptions options;
};

LogManager::LogManager(boost::asio::io_context& ioContext, LogManagerOptions options)
    : m_impl(std::make_unique<Impl>(ioContext, std::move(options)))
{
}

// Defined here because Impl is a complete type only in this file. It flushes nothing: entries
// still buffered are lost unless Close ran first.
LogManager::~LogManager() = default;

std::int64_t LogManager::now() const
{
    return m_impl->options.clock();
}

bool LogManager::IsRunning() const
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->apiLock);
    return m_impl->running;
}

bool LogManager::OpenDatabase()
{
    CLOG_DEBUG(Tag, "Open a database");
    {
        std::lock_guard<std::recursive_mutex> lock(m_impl->apiLock);
        // Opening twice is harmless and answers true. A manager that was closed cannot be opened
        // again.
        if (m_impl->running)
            return true;
        if (m_impl->closed)
            return false;
    }
    const QStringList drivers = QSqlDatabase::drivers();
    for (const auto& driver : drivers)
        CLOG_INFO(Tag, "{}", driver.toStdString());
    // Qt loads database drivers as plugins, so SQLite can be absent at run time even though the
    // program starts. Checking first gives a clear log line instead of a failed open.
    if (!drivers.contains(QStringLiteral("QSQLITE"), Qt::CaseSensitive)) {
        CLOG_ERROR(Tag, "Not supported a SQLite Driver.");
        return false;
    }
    // A directory in the options takes the place of the application's documents folder.
    const QString path = m_impl->options.directory.isEmpty() ? GetAppDocumentsPath() : m_impl->options.directory;
    CLOG_DEBUG(Tag, "database path = {}", path.toStdString());
    if (!PrivateDataFiles::MakeFolder(path)) {
        CLOG_ERROR(Tag, "Failed to create a database directory. path={}", path.toStdString());
        return false;
    }
    if (!m_impl->database->Open(path)) {
        CLOG_ERROR(Tag, "Failed to open the log database.");
        // Log and audit entries are kept in memory only from here on.
        DataSaveProblems::Report(LogDatabase::FileName, m_impl->database->Path().toStdString(),
                                 "the file cannot be opened as a log database");
        return false;
    }
    m_impl->databaseOpen = true;
    std::lock_guard<std::recursive_mutex> lock(m_impl->apiLock);
    m_impl->running = true;
    // The timer belongs to the memory strand, so it is started by a job there rather than on the
    // caller's thread. If the manager is gone by the time the job runs, nothing happens.
    boost::asio::post(m_impl->memoryStrand, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->restartTimer();
    });
    return true;
}

void LogManager::restartTimer()
{
    // On the memory strand.
    if (m_impl->timerStopped)
        return;
    m_impl->timer.expires_after(m_impl->options.flushPeriod);
    m_impl->timer.async_wait(
        boost::asio::bind_executor(m_impl->memoryStrand, [weak = weak_from_this()](boost::system::error_code error) {
            auto self = weak.lock();
            if (!self)
                return;
            // Cancelling reports an error to a waiting handler, but a handler already queued when
            // the cancel comes still arrives without one. The flag catches that second case.
            if (error || self->m_impl->timerStopped) {
                CLOG_INFO(Tag, "Timer for AuditLog is aborted.");
                return;
            }
            self->onTimer();
        }));
}

void LogManager::onTimer()
{
    // A null signal marks a periodic flush: nobody waits for it, and a failed batch may be
    // retried.
    commitAuditLog(nullptr);
    commitEventLog(nullptr);
    commitSystemLog(nullptr);
    // Armed once the flushes are posted, not once they are written. If a write takes longer than a
    // period, further batches queue up on the database strand.
    restartTimer();
}

// Hands what one log buffered since the last period to the database strand.
template <class Log, class Save>
void LogManager::commitBuffer(Buffer<Log> Impl::*member, Save save, Signal signal)
{
    // The raw pointer is used inside the jobs only after the weak pointer has been locked, which
    // keeps the manager, and with it Impl, alive for that job.
    auto* impl = m_impl.get();
    auto weak = weak_from_this();
    boost::asio::post(impl->memoryStrand, [weak, impl, member, save, signal] {
        auto self = weak.lock();
        // The signal is given even when the manager is gone, so a waiting caller does not have to
        // sit out its timeout.
        if (!self)
            return Notify(signal);
        auto& buffer = impl->*member;
        // Allocated before the lock is taken, so threads adding entries are held up just for the
        // exchange below.
        auto fresh = std::make_shared<std::vector<Log>>();
        std::shared_ptr<std::vector<Log>> batch;
        {
            std::lock_guard<std::mutex> entriesLock(buffer.entriesLock);
            // Close's flush always passes through the database strand, so it
            // completes only after every batch an earlier period handed there.
            if (buffer.entries->empty() && !buffer.retryPending && !signal)
                return;
            batch = std::exchange(buffer.entries, std::move(fresh));
        }
        // The second hop moves the slow part off the memory strand. A signal means this is Close's
        // flush, so its presence doubles as the final flag for write. The signal is given after
        // the write returns, whether the entries were saved or dropped.
        boost::asio::post(impl->databaseStrand, [weak, impl, member, save, batch, signal] {
            if (auto self = weak.lock())
                impl->write(impl->*member, batch, signal != nullptr, [impl, save](const Log& log) { save(*impl, log); });
            Notify(signal);
        });
    });
}

void LogManager::commitAuditLog(Signal signal)
{
    commitBuffer(&Impl::audit, [](Impl& impl, const AuditLog& log) { impl.database->GetAuditLogTable().Save(log); },
                 std::move(signal));
}

void LogManager::commitEventLog(Signal signal)
{
    // The pointer can be dereferenced without a test because bufferEntry does not queue null
    // entries.
    commitBuffer(
        &Impl::events,
        [](Impl& impl, const std::shared_ptr<EventLog>& log) { impl.database->GetEventLogTable().Save(*log); },
        std::move(signal));
}

void LogManager::commitSystemLog(Signal signal)
{
    commitBuffer(
        &Impl::systems,
        [](Impl& impl, const std::shared_ptr<EventLog>& log) { impl.database->GetSystemLogTable().Save(*log); },
        std::move(signal));
}

void LogManager::Close()
{
    bool wasRunning = false;
    {
        // Entries accepted before this point were posted before the flushes
        // below, so the flushes write them. Later ones are refused.
        std::lock_guard<std::recursive_mutex> lock(m_impl->apiLock);
        // A second call returns at once, even while the first is still flushing on another thread.
        if (m_impl->closed)
            return;
        m_impl->closed = true;
        wasRunning = m_impl->running;
        // Cleared under the lock that bufferEntry holds for its check and its append, so an entry
        // is either in the buffer before the flushes are posted or refused.
        m_impl->running = false;
    }
    if (wasRunning) {
        // Posted ahead of the flushes onto the same strand, so the timer is stopped before the
        // first of them runs and no new period starts behind them.
        boost::asio::post(m_impl->memoryStrand, [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->m_impl->timerStopped = true;
                self->m_impl->timer.cancel();
            }
        });
        using Commit = void (LogManager::*)(Signal);
        // The logs are flushed one after another, each with its own wait, so Close can block for
        // up to three times closeTimeout. Other threads must be running the io_context meanwhile:
        // if this thread were the only one, the jobs could not run and each wait would time out.
        for (Commit commit : {&LogManager::commitAuditLog, &LogManager::commitEventLog, &LogManager::commitSystemLog}) {
            auto done = std::make_shared<std::promise<void>>();
            auto future = done->get_future();
            // Setting a promise twice throws, so the flag lets just the first signal through. The
            // promise is shared with the callback because a signal may still arrive after the wait
            // has timed out and this loop has moved on.
            auto once = std::make_shared<std::atomic<bool>>(false);
            (this->*commit)(std::make_shared<std::function<void()>>([done, once] {
                if (!once->exchange(true))
                    done->set_value();
            }));
            if (future.wait_for(m_impl->options.closeTimeout) != std::future_status::ready)
                CLOG_ERROR(Tag, "LogManager has timed out in the Close method.");
        }
    }
    // Cleared before the database is closed, so queries that run later answer with an error and
    // removals are skipped. This part also runs for a manager that never opened.
    m_impl->databaseOpen = false;
    m_impl->database->Close();
}

namespace {

// Audit entries are passed by value and cannot be null. This overload lets the one bufferEntry
// template serve both entry kinds.
bool IsMissing(const AuditLog&)
{
    return false;
}

bool IsMissing(const std::shared_ptr<EventLog>& log)
{
    return !log;
}

} // namespace

// Queues one entry for the next flush; refused once the manager stopped.
template <class Log>
void LogManager::bufferEntry(const char* caller, Buffer<Log> Impl::*member, const Log& log)
{
    // apiLock is held until the entry is appended, so Close cannot slip in between the check and
    // the append. The order is apiLock first, then entriesLock; the flush takes entriesLock alone,
    // so the two cannot block each other for good.
    std::lock_guard<std::recursive_mutex> lock(m_impl->apiLock);
    if (!m_impl->running) {
        CLOG_WARN(Tag, "{} is canceled", caller);
        return;
    }
    if (IsMissing(log))
        return;
    auto& buffer = m_impl.get()->*member;
    std::lock_guard<std::mutex> entriesLock(buffer.entriesLock);
    buffer.entries->push_back(log);
}

void LogManager::SaveAuditLogInMemory(const AuditLog& log)
{
    bufferEntry("SaveAuditLogInMemory", &Impl::audit, log);
}

void LogManager::AddEventLog(const std::shared_ptr<EventLog>& log)
{
    bufferEntry("AddEventLog", &Impl::events, log);
}

void LogManager::AddSystemLog(const std::shared_ptr<EventLog>& log)
{
    bufferEntry("AddSystemLog", &Impl::systems, log);
}

// Does the work of bufferEntry for an entry built here, which can be moved into the buffer instead
// of copied.
void LogManager::addBuiltAuditLog(AuditLog log)
{
    std::lock_guard<std::recursive_mutex> lock(m_impl->apiLock);
    if (!m_impl->running) {
        CLOG_WARN(Tag, "LogManager is stopped.");
        return;
    }
    std::lock_guard<std::mutex> entriesLock(m_impl->audit.entriesLock);
    m_impl->audit.entries->push_back(std::move(log));
}

void LogManager::AddDeviceAuditLog(const std::string& sessionID, const std::string& userName,
                                   const std::string& host, int operationType, const std::string& deviceID)
{
    // The time is taken when the call is made, not when the batch is written, so a delayed flush
    // or a retry does not shift it.
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::DeviceSettings, now(),
                                  AuditItemType::Device, deviceID, {}, AuditOperationDetail(operationType)));
}

void LogManager::AddDeviceStatusAuditLog(const std::string& sessionID, const std::string& userName,
                                         const std::string& host, int operationType, const std::string& deviceID)
{
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::DeviceStatus, now(),
                                  AuditItemType::Device, deviceID, {}, AuditOperationDetail(operationType)));
}

void LogManager::AddChannelAuditLog(const std::string& sessionID, const std::string& userName,
                                    const std::string& host, int operationType, const std::string& deviceID,
                                    const std::string& channelID)
{
    // The channel is the item here and its device ID follows it; the device entries above leave
    // that second place empty.
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::ChannelSettings, now(),
                                  AuditItemType::Channel, channelID, deviceID, AuditOperationDetail(operationType)));
}

void LogManager::AddEventRuleAuditLog(const std::string& sessionID, const std::string& userName,
                                      const std::string& host, int operationType, const std::string& eventRuleName)
{
    // No item type and no IDs: the rule is recorded by name in the detail, under the key
    // "eventRuleName". The user and user group entries do the same with their own keys.
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::EventRuleSettings, now(),
                                  AuditItemType::None, {}, {},
                                  AuditOperationDetail(operationType, "eventRuleName", eventRuleName)));
}

void LogManager::AddUserAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                                 int operationType, const std::string& targetUserName)
{
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::UserSettings, now(), AuditItemType::None,
                                  {}, {}, AuditOperationDetail(operationType, "userName", targetUserName)));
}

void LogManager::AddUserGroupAuditLog(const std::string& sessionID, const std::string& userName,
                                      const std::string& host, int operationType, const std::string& userGroupName)
{
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::UserGroupSettings, now(),
                                  AuditItemType::None, {}, {},
                                  AuditOperationDetail(operationType, "userGroupName", userGroupName)));
}

void LogManager::AddBackupAuditLog(const std::string& sessionID, const std::string& userName,
                                   const std::string& host, bool isSuccess)
{
    // Backup, restore, initialize and upgrade record whether the action succeeded in place of an
    // operation type.
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::BackupSettings, now(),
                                  AuditItemType::None, {}, {}, AuditSuccessDetail(isSuccess)));
}

void LogManager::AddRestoreAuditLog(const std::string& sessionID, const std::string& userName,
                                    const std::string& host, bool isSuccess)
{
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::RestoreSettings, now(),
                                  AuditItemType::None, {}, {}, AuditSuccessDetail(isSuccess)));
}

void LogManager::AddInitializeAuditLog(const std::string& sessionID, const std::string& userName,
                                       const std::string& host, bool isSuccess)
{
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::InitializeSettings, now(),
                                  AuditItemType::None, {}, {}, AuditSuccessDetail(isSuccess)));
}

void LogManager::AddUpgradeAuditLog(const std::string& sessionID, const std::string& userName,
                                    const std::string& host, bool isSuccess)
{
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, AuditAction::SoftwareUpgrade, now(),
                                  AuditItemType::None, {}, {}, AuditSuccessDetail(isSuccess)));
}

void LogManager::AddMediaAuditLog(const std::string& sessionID, const std::string& userName,
                                  const std::string& host, int streamType, std::int64_t startUtcTimeMsec,
                                  std::int64_t endUtcTimeMsec, std::uint32_t trackID, const std::string& deviceID,
                                  const std::string& channelID)
{
    // A stream type that maps to no audit action is logged as an error and leaves no audit entry.
    const auto action = MediaAuditAction(streamType);
    if (!action) {
        CLOG_ERROR(Tag, "Unkown action type of audit.");
        return;
    }
    // Watching live records just the start and end times; the other media actions also record the
    // track ID.
    const bool live = *action == AuditAction::WatchingLive;
    addBuiltAuditLog(MakeAuditLog(sessionID, userName, host, *action, now(), AuditItemType::Channel, channelID,
                                  deviceID,
                                  live ? AuditPeriodDetail(startUtcTimeMsec, endUtcTimeMsec)
                                       : AuditPeriodDetail(startUtcTimeMsec, endUtcTimeMsec, trackID)));
}

namespace {

void ReadDeletedDevices(LogDatabase& database, DeletedDeviceMap& devices)
{
    // Devices are read into a map of their own first, then each gets its channels, and the
    // finished entries are copied to the caller's map. A failure part-way through the reading
    // leaves that map as it was.
    auto all = std::make_shared<DeletedDeviceMap>();
    database.GetDeletedDeviceTable().GetAll(all);
    for (auto& [id, device] : *all)
        database.GetDeletedChannelTable().Get(id, device.channels);
    for (auto& entry : *all)
        devices.insert(entry);
}

} // namespace

template <class Response, class List, class Read>
void LogManager::answerQuery(const char* name, std::shared_ptr<List> Response::*list, const ResponseHandler& handler,
                             Read read)
{
    auto* impl = m_impl.get();
    // Running on the database strand means the answer holds what has been written so far. Entries
    // still waiting in memory for the next flush are not in it.
    boost::asio::post(impl->databaseStrand, [weak = weak_from_this(), impl, name, list, handler, read] {
        auto self = weak.lock();
        if (!self)
            return;
        auto response = std::make_shared<Response>();
        // A reference to the response's own list, so what read fills in is what gets sent.
        // Response has to come with this list and deletedDevices already allocated, since both are
        // dereferenced without a test.
        const std::shared_ptr<List>& rows = (*response).*list;
        try {
            // Thrown rather than answered separately, so a closed database takes the same path as
            // a failed query and the caller still gets a reply.
            if (!impl->databaseOpen)
                throw std::runtime_error("the log database is not open");
            impl->database->Run([&] {
                ReadDeletedDevices(*impl->database, *response->deletedDevices);
                read(*impl->database, rows);
            });
        } catch (const std::exception& error) {
            // The exception may come from the test above, with no database open to roll back.
            if (impl->databaseOpen)
                impl->database->Rollback();
            CLOG_ERROR(Tag, "{}() is failed. Error={}", name, error.what());
            // Rows read before the failure are discarded, so an error code comes with an empty
            // list rather than part of one.
            rows->clear();
            response->errorCode = LogDatabaseError;
        }
        Reply(handler, response);
    });
}

void LogManager::GetAuditLog(const std::shared_ptr<GetAuditLogRequest>& request, const ResponseHandler& handler)
{
    answerQuery("GetAuditLog", &GetAuditLogResponse::auditLogs, handler,
                [request](LogDatabase& database, const std::shared_ptr<std::vector<AuditLog>>& rows) {
                    // A null request is still answered, with no rows, the deleted devices and no
                    // error. The job shares ownership of the request, so the caller may let go of
                    // it at once.
                    if (request)
                        database.GetAuditLogTable().Get(request->fromTime, request->toTime, rows);
                });
}

void LogManager::GetEventLog(const std::shared_ptr<GetEventLogRequest>& request, const ResponseHandler& handler)
{
    answerQuery("GetEventLog", &GetEventLogResponse::eventLogs, handler,
                [request](LogDatabase& database, const std::shared_ptr<std::vector<EventLog>>& rows) {
                    if (request)
                        database.GetEventLogTable().Get(request, rows);
                });
}

void LogManager::GetSystemLog(const std::shared_ptr<GetSystemLogRequest>& request, const ResponseHandler& handler)
{
    answerQuery("GetSystemLog", &GetSystemLogResponse::systemLogs, handler,
                [request](LogDatabase& database, const std::shared_ptr<std::vector<EventLog>>& rows) {
                    if (request)
                        database.GetSystemLogTable().Get(request, rows);
                });
}

void LogManager::RemoveTo(std::int64_t limit)
{
    auto* impl = m_impl.get();
    boost::asio::post(impl->databaseStrand, [weak = weak_from_this(), impl, limit] {
        auto self = weak.lock();
        // Without an open database the call does nothing and is not repeated later; the next
        // RemoveTo covers the same rows.
        if (!self || !impl->databaseOpen)
            return;
        try {
            impl->database->Run([&] {
                auto& database = *impl->database;
                // One transaction spans all five tables, so a failure in any of them leaves both
                // the logs and the devices they refer to in place.
                database.Transaction();
                // With a limit of 1000000 the logs are cut at 1000000 and the deleted devices and
                // channels at 880000.
                database.GetDeletedDeviceTable().RemoveBefore(limit - DeletedDeviceGraceMsec);
                database.GetDeletedChannelTable().RemoveBefore(limit - DeletedDeviceGraceMsec);
                database.GetAuditLogTable().RemoveBefore(limit);
                database.GetEventLogTable().RemoveBefore(limit);
                database.GetSystemLogTable().RemoveBefore(limit);
                database.Commit();
            });
        } catch (const std::exception& error) {
            impl->database->Rollback();
            CLOG_ERROR(Tag, "RemoveTo() is failed. Error={}", error.what());
            return;
        }
        const std::int64_t current = impl->options.clock();
        // SQLite refuses to vacuum inside a transaction, so this waits until the removal is
        // committed. It rewrites the whole file and holds up the database strand meanwhile, hence
        // at most once a week while the manager lives.
        if (current - impl->lastVacuumTime > VacuumIntervalMsec) {
            impl->lastVacuumTime = current;
            impl->database->Vacuum();
        }
    });
}

void LogManager::AddDeletedDevice(const std::shared_ptr<DeletedDevice>& deletedDevice)
{
    if (!deletedDevice)
        return;
    auto* impl = m_impl.get();
    boost::asio::post(impl->databaseStrand, [weak = weak_from_this(), impl, deletedDevice] {
        auto self = weak.lock();
        // Unlike log entries, a deleted device is not buffered: it is skipped when the database is
        // not open, and a failed save is logged without a retry.
        if (!self || !impl->databaseOpen)
            return;
        try {
            impl->database->Run([&] {
                auto& database = *impl->database;
                database.Transaction();
                database.GetDeletedDeviceTable().Save(*deletedDevice);
                // Channels are saved with the device's createTime, in the same transaction as the
                // device, so a device is not stored with part of its channels.
                for (const auto& [channelID, channel] : deletedDevice->channels)
                    database.GetDeletedChannelTable().Save(deletedDevice->createTime, channel);
                database.Commit();
            });
        } catch (const std::exception& error) {
            impl->database->Rollback();
            CLOG_ERROR(Tag, "AddDeletedDevice() is failed. Error={}", error.what());
        }
    });
}

} // namespace Corvane::Core
