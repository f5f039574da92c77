/*
 * Works out whether a waiting request has timed out, and keeps the latest answer time per device
 * in a mutex-guarded map shared by the whole process.
 */
#include "DeviceActivity.h"

#include <algorithm>

namespace Corvane::Rtsp {

DeviceActivity::Decision DeviceActivity::Decide(Clock::time_point sentAt, std::optional<Clock::time_point> lastAnswer,
                                                Clock::time_point now, std::chrono::milliseconds timeout)
{
    using std::chrono::milliseconds;
    // An answer older than the request does not shorten its wait. With a 10 s time-out, a request
    // sent at 0 s and an answer at 4 s, the end is min(14, 60) = 14 s, so a look at 10 s waits 4 s
    // more.
    const Clock::time_point quietSince = lastAnswer ? std::max(sentAt, *lastAnswer) : sentAt;
    const Clock::time_point silentEnough = quietSince + timeout;
    const Clock::time_point waitedEnough = sentAt + timeout * kBusyDeviceTimeouts;
    const Clock::time_point end = std::min(silentEnough, waitedEnough);
    if (now >= end)
        return Decision{true, milliseconds(0)};
    // Rounded up, so that the next look is not a hair too early.
    const auto left = std::chrono::ceil<milliseconds>(end - now);
    return Decision{false, std::max(left, milliseconds(1))};
}

DeviceActivity& DeviceActivity::Instance()
{
    static DeviceActivity activity;
    return activity;
}

void DeviceActivity::Answered(const std::string& device, Clock::time_point when)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& last = m_lastAnswer[device];
    // Connections may report out of order; the later time wins.
    last = std::max(last, when);
}

std::optional<DeviceActivity::Clock::time_point> DeviceActivity::LastAnswer(const std::string& device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_lastAnswer.find(device);
    if (found == m_lastAnswer.end())
        return std::nullopt;
    return found->second;
}

} // namespace Corvane::Rtsp
