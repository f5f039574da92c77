#include "RtspSession/DeviceActivity.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Corvane::Rtsp;
using std::chrono::milliseconds;

TEST(DeviceActivity, RequestTimeOutCountsTheDevicesSilence)
{
    const DeviceActivity::Clock::time_point t0{};
    const auto at = [&](int ms) { return t0 + milliseconds(ms); };
    struct Case {
        const char* what;
        int sentAt;
        std::optional<int> lastAnswer;
        int now;
        bool fail;
        int wait; // ms, when not failing
    };
    const Case cases[] = {
        {"silent device, before the time-out", 0, std::nullopt, 400, false, 600},
        {"silent device, at the time-out", 0, std::nullopt, 1000, true, 0},
        {"answer before the request does not count", 100, 50, 1100, true, 0},
        {"answer during the wait pushes the end on", 0, 700, 1000, false, 700},
        {"busy device, still answering", 0, 4500, 5000, false, 500},
        {"busy device, silent for a time-out since its last answer", 0, 4500, 5500, true, 0},
        {"busy device, capped at six time-outs", 0, 5900, 6000, true, 0},
        {"busy device, the cap nearer than the silence end", 0, 5800, 5900, false, 100},
    };
    for (const auto& c : cases) {
        const auto last = c.lastAnswer ? std::optional(at(*c.lastAnswer)) : std::nullopt;
        const auto decision = DeviceActivity::Decide(at(c.sentAt), last, at(c.now), milliseconds(1000));
        EXPECT_EQ(decision.fail, c.fail) << c.what;
        if (!c.fail) {
            EXPECT_EQ(decision.wait, milliseconds(c.wait)) << c.what;
        }
    }
}

TEST(DeviceActivity, KeepsTheLatestAnswerPerDevice)
{
    DeviceActivity activity;
    const DeviceActivity::Clock::time_point t0{};
    EXPECT_FALSE(activity.LastAnswer("10.0.0.1:554"));
    activity.Answered("10.0.0.1:554", t0 + milliseconds(20));
    activity.Answered("10.0.0.1:554", t0 + milliseconds(10)); // a late stamp from another thread
    activity.Answered("10.0.0.1:8554", t0 + milliseconds(30));
    EXPECT_EQ(activity.LastAnswer("10.0.0.1:554"), t0 + milliseconds(20));
    EXPECT_EQ(activity.LastAnswer("10.0.0.1:8554"), t0 + milliseconds(30));
}
