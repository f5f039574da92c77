/*
 * Collects PTZ commands into one pending audit record per session, device and channel, and passes
 * each record on when its burst goes quiet or the manager stops. AddLog only posts; addLog then
 * creates or extends the record on the strand, where the timer's sweep also runs and closes quiet
 * ones. The tasks reach the manager through weak_from_this, so it must be owned by a shared_ptr
 * before Start. The map has a mutex besides the strand, because Stop may write from its caller's
 * thread.
 */
#include "PTZLogManager.h"

#include "LogManager.h"
#include "LogManagerAuditRecords.h"

#include <Log.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <future>

namespace Corvane::Core {

struct PTZLogManager::Impl
{
    Impl(boost::asio::io_context& io, PTZLogManagerOptions opts)
        : strand(boost::asio::make_strand(io))
        , timer(io)
        , options(std::move(opts))
    {
        // The wall clock, not a steady one, since these times go into the audit record as its
        // start and end.
        if (!options.clock)
            options.clock = [] {
                using namespace std::chrono;
                return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
            };
    }
    boost::asio::strand<boost::asio::io_context::executor_type> strand;
    boost::asio::steady_timer timer;
    bool stopped = false; // strand
    PTZLogManagerOptions options;
};

PTZLogManager::PTZLogManager(std::shared_ptr<LogManager> logManager, boost::asio::io_context& ioContext,
                             PTZLogManagerOptions options)
    : m_logManager(std::move(logManager))
    , m_impl(std::make_unique<Impl>(ioContext, std::move(options)))
{
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
PTZLogManager::~PTZLogManager() = default;

void PTZLogManager::Start()
{
    boost::asio::post(m_impl->strand, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->m_impl->stopped = false;
            self->restartTimer();
        }
    });
}

void PTZLogManager::Stop()
{
    // Shared with the task, which may still be queued when the wait below times out and Stop
    // returns.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    boost::asio::post(m_impl->strand, [weak = weak_from_this(), done] {
        if (auto self = weak.lock()) {
            // Set before the cancel: a timer handler already queued without an error is no longer
            // stopped by cancel, and ends at this flag instead.
            self->m_impl->stopped = true;
            self->m_impl->timer.cancel();
            self->writeAll();
        }
        done->set_value();
    });
    if (future.wait_for(m_impl->options.stopTimeout) != std::future_status::ready) {
        CLOG_WARN(LogTag::Service, "PTZLogManager::Stop : the log pool did not answer; writing the open entries here.");
        // If the strand's task runs later after all, it finds the map emptied, so no burst is
        // written twice.
        writeAll();
    }
}

void PTZLogManager::restartTimer()
{
    // On the strand.
    if (m_impl->stopped)
        return;
    // Setting the expiry cancels a wait still outstanding, so a second Start doesn't leave two
    // sweeps running side by side.
    m_impl->timer.expires_after(m_impl->options.sweepPeriod);
    m_impl->timer.async_wait(
        boost::asio::bind_executor(m_impl->strand, [weak = weak_from_this()](boost::system::error_code error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (error || self->m_impl->stopped) {
                CLOG_INFO(LogTag::Service, "PTZLogManager::restartTimer is stoppted.");
                return;
            }
            self->sweep();
            self->restartTimer();
        }));
}

void PTZLogManager::AddLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                           const std::string& deviceID, const std::string& channelID)
{
    // The strings are captured by copy, as the caller's may be gone when the task runs.
    boost::asio::post(m_impl->strand, [weak = weak_from_this(), sessionID, userName, host, deviceID, channelID] {
        if (auto self = weak.lock())
            self->addLog(sessionID, userName, host, deviceID, channelID);
    });
}

std::size_t PTZLogManager::PendingEntries()
{
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    // The strand runs posted tasks in order, so this empty one finishes after every earlier
    // AddLog. If the wait times out, the count is simply the one at that moment.
    boost::asio::post(m_impl->strand, [done] { done->set_value(); });
    future.wait_for(m_impl->options.stopTimeout);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logs.size();
}

void PTZLogManager::addLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                           const std::string& deviceID, const std::string& channelID)
{
    const std::string key = sessionID + "_" + deviceID + "_" + channelID;
    // Read when the task runs, so a busy pool moves the recorded time slightly later than the
    // call.
    const std::int64_t now = m_impl->options.clock();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_logs.find(key);
    if (found == m_logs.end()) {
        CLOG_DEBUG(LogTag::Service, "PTZLogManager::AddLog : Add, sessionID({}),userName({}),host({}),channel({},{})",
                   sessionID, userName, host, deviceID, channelID);
        m_logs.emplace(key, MakeAuditLog(sessionID, userName, host, AuditAction::PtzControl, now,
                                         AuditItemType::Channel, channelID, deviceID, AuditPeriodDetail(now, now)));
        return;
    }
    CLOG_DEBUG(LogTag::Service, "PTZLogManager::AddLog : Update, sessionID({}),userName({}),host({}),channel({},{})",
               sessionID, userName, host, deviceID, channelID);
    // The record itself holds the start, so only the end moves: commands at 10000, 11200 and 12900
    // give one entry from 10000 to 12900.
    const UtcTimeRange range = ReadUtcTimeRange(found->second.action);
    found->second.action = AuditPeriodDetail(range.startUtcTimeMsec, now);
}

void PTZLogManager::sweep()
{
    const std::int64_t now = m_impl->options.clock();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_logs.begin(); it != m_logs.end();) {
        const UtcTimeRange range = ReadUtcTimeRange(it->second.action);
        // Unsigned, so an end in the future (clock set back) also closes it.
        const auto quiet = static_cast<std::uint64_t>(now - range.endUtcTimeMsec);
        // With quietMsec at 5000, a burst last touched at 12900 is kept at 17899 and closed by a
        // sweep at 17900 or later.
        if (quiet > static_cast<std::uint64_t>(m_impl->options.quietMsec - 1)) {
            CLOG_DEBUG(LogTag::Service,
                       "PTZLogManager::AddLog : Update, sessionID({}),userName({}),host({}),channel({},{})",
                       it->second.sessionID, it->second.userName, it->second.host, it->second.parentID,
                       it->second.itemID);
            if (m_logManager)
                m_logManager->SaveAuditLogInMemory(it->second);
            // erase returns the next element; stepping on from the erased one would be undefined.
            it = m_logs.erase(it);
        } else {
            ++it;
        }
    }
}

void PTZLogManager::writeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [key, log] : m_logs)
        if (m_logManager)
            m_logManager->SaveAuditLogInMemory(log);
    // Cleared under the same lock as the writing, which is what makes a second call harmless.
    m_logs.clear();
}

} // namespace Corvane::Core
