#pragma once

// When each device last answered an RTSP request, over all of this
// process's connections to it, and what a request's time-out does with it.
//
// A recorder serving many of our streams answers requests one after the
// other; on a loaded machine a new stream's DESCRIBE may wait behind the
// others for longer than the request time-out, while the device keeps
// answering our other requests. Such a device is busy, not gone: a request
// waiting on it fails only once the device has been silent towards us for
// the whole time-out (or the request has waited several time-outs, so a
// device that answers everything but this request is still given up on).
// A device that answers nothing at all fails at the time-out as before.
// Devices are told apart by address and port.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace Corvane::Rtsp {

class DeviceActivity
{
public:
    using Clock = std::chrono::steady_clock;

    // How many request time-outs a request waits at most on a device that
    // keeps answering other requests.
    static constexpr int kBusyDeviceTimeouts = 6;

    // What to do when a request's timer fires.
    struct Decision
    {
        bool fail = false;                  // time the request out now
        std::chrono::milliseconds wait{0};  // otherwise: look again after this long
    };

    // The request was sent at `sentAt`; the device last answered (anything,
    // on any connection) at `lastAnswer`, if ever; `timeout` is the request's
    // time-out. Fails once the device has been silent since the later of
    // the two for `timeout`, or the request has waited kBusyDeviceTimeouts
    // time-outs; otherwise waits until the earlier of those two moments.
    static Decision Decide(Clock::time_point sentAt, std::optional<Clock::time_point> lastAnswer, Clock::time_point now,
                           std::chrono::milliseconds timeout);

    static DeviceActivity& Instance();

    void Answered(const std::string& device, Clock::time_point when);
    std::optional<Clock::time_point> LastAnswer(const std::string& device) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Clock::time_point> m_lastAnswer;
};

} // namespace Corvane::Rtsp
