#pragma once

// The recording queries and searches against the device emulator: the
// client rig pointed at an emulator started with a recording fixture, the
// fixture's periods computed as the emulator computes them, and collectors
// of one or several answers.

#include "../Maintenance/MaintenanceRig.h"

#include <Responses/DeviceSearchResponses.h>

#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest::Recording {

constexpr std::int64_t kMay1 = 1714521600000; // 2024-05-01T00:00:00Z, the fixture's start

// The emulator's fixture (tests/emulator/cgi_recording.py).
struct RecordingFixture {
    int channels = 4;
    int days = 2;
    int intervalSec = 300;
    int durationSec = 240;
    std::vector<int> ids{0};
    int seed = 0;

    std::vector<std::string> args() const
    {
        std::string idText;
        for (const int id : ids)
            idText += (idText.empty() ? "" : ",") + std::to_string(id);
        return {"--rec-channels", std::to_string(channels), "--rec-days", std::to_string(days), "--rec-interval",
                std::to_string(intervalSec), "--rec-duration", std::to_string(durationSec), "--rec-ids", idText,
                "--rec-seed", std::to_string(seed)};
    }
    std::int64_t count() const { return static_cast<std::int64_t>(days) * 86400 / intervalSec; }
    // Every period of the id at `position` of channel number `channel`
    // (counted from 0) starting inside [fromMs, toMs].
    std::vector<Corvane::Device::ChannelTimeline> periods(int channel, std::size_t position,
                                                          std::int64_t fromMs = 0,
                                                          std::int64_t toMs = INT64_MAX) const
    {
        static const int bits[] = {1, 16, 4, 1024, 8, 33554432};
        std::vector<Corvane::Device::ChannelTimeline> out;
        for (std::int64_t k = 0; k < count(); k += static_cast<std::int64_t>(position) + 1) {
            const std::int64_t start = kMay1 + k * intervalSec * 1000LL;
            if (start < fromMs || start > toMs)
                continue;
            out.push_back({start, start + durationSec * 1000LL, bits[(k * 7 + channel + seed) % 6]});
        }
        return out;
    }
    std::int64_t lastEnd() const { return kMay1 + ((count() - 1) * intervalSec + durationSec) * 1000LL; }
};

// Fast keep-alive and status polls every 20 ms.
inline Corvane::Device::MorvaxDeviceClientTimings SearchTimings()
{
    auto timings = Impl::FastTimings();
    timings.eventSearchStatusInterval = std::chrono::milliseconds(20);
    timings.aiSearchStatusInterval = std::chrono::milliseconds(20);
    timings.smartSearchStatusInterval = std::chrono::milliseconds(20);
    timings.textSearchStatusInterval = std::chrono::milliseconds(20);
    return timings;
}

struct RecordingRig {
    explicit RecordingRig(const RecordingFixture& fixture, std::vector<std::string> extra = {})
        : emulator(Args(fixture, std::move(extra)))
    {
        Maintenance::ConnectAll(rig, emulator);
    }
    // The client with timings of the test's own.
    RecordingRig(const RecordingFixture& fixture, std::vector<std::string> extra,
                 Corvane::Device::MorvaxDeviceClientTimings timings)
        : emulator(Args(fixture, std::move(extra)))
        , rig(std::move(timings))
    {
        Maintenance::ConnectAll(rig, emulator);
    }
    static std::vector<std::string> Args(const RecordingFixture& fixture, std::vector<std::string> extra)
    {
        auto args = fixture.args();
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Targets of the requests that passed the Digest check, in order.
    std::vector<std::string> targets(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& entry : emulator.requestsTo(prefix))
            if (entry["authOk"].toBool())
                out.push_back(entry["target"].toString().toStdString());
        return out;
    }
    Impl::ImplEmulator emulator;
    Impl::ClientRig rig{SearchTimings()};
    // The faults and search knobs in force (tests/emulator/cgi_search.py).
    void setSearchKnobs(const std::string& json) { emulator.setFaults(R"({"search": )" + json + "}"); }
};

// Every answer of an operation that may answer several times; handlers
// share its state, so a late answer after the test has ended is harmless.
class AnswerList
{
public:
    Corvane::ResponseHandler handler()
    {
        return [state = m_state](const std::shared_ptr<Corvane::ResponseBase>& response) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->all.push_back(response);
            state->cv.notify_all();
        };
    }
    bool waitCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        return m_state->cv.wait_for(lock, timeout, [&] { return m_state->all.size() >= count; });
    }
    std::vector<std::shared_ptr<Corvane::ResponseBase>> all() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->all;
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->all.size();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<std::shared_ptr<Corvane::ResponseBase>> all;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace CorvaneTest::Recording
