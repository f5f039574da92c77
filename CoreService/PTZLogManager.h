#pragma once

// PTZLogManager merges the pan/tilt/zoom commands of one user session on one
// channel into a single "PTZ Control" audit entry spanning the burst, and
// hands it to the log manager once the burst has been quiet for five
// seconds (checked by a one-second sweep). Work runs on a strand of the log
// pool; posted tasks hold the manager weakly.

#include <Records/AuditLog.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace boost::asio {
class io_context;
}

namespace Corvane::Core {

class LogManager;

struct PTZLogManagerOptions
{
    std::chrono::milliseconds sweepPeriod{1000};
    // A burst ends when its last command is older than this.
    std::int64_t quietMsec = 5000;
    // Bound of Stop's wait for the strand to write the open bursts.
    std::chrono::milliseconds stopTimeout{2000};
    std::function<std::int64_t()> clock; // ms since the epoch, UTC
};

class PTZLogManager : public std::enable_shared_from_this<PTZLogManager>
{
public:
    PTZLogManager(std::shared_ptr<LogManager> logManager, boost::asio::io_context& ioContext,
                  PTZLogManagerOptions options = {});
    ~PTZLogManager();
    PTZLogManager(const PTZLogManager&) = delete;
    PTZLogManager& operator=(const PTZLogManager&) = delete;

    void Start();
    // Stops the sweep and hands every burst still open to the log manager,
    // so that stopping the service loses no PTZ audit entry. Call it before
    // the log manager closes.
    void Stop();
    void AddLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                const std::string& deviceID, const std::string& channelID);
    // Number of open bursts once every AddLog posted before this call has
    // been taken (waits for the strand, bounded by the stop timeout).
    std::size_t PendingEntries();

private:
    struct Impl;
    void restartTimer();
    void sweep();
    void addLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                const std::string& deviceID, const std::string& channelID);
    void writeAll();

    std::shared_ptr<LogManager> m_logManager;
    std::unique_ptr<Impl> m_impl;
    // The pending bursts by "sessionID_deviceID_channelID". Touched on the
    // strand; the lock lets Stop write them when the strand cannot run.
    std::mutex m_mutex;
    std::map<std::string, AuditLog> m_logs;
};

} // namespace Corvane::Core
