#include "MediaSource/LiveJitterPacer.h"

#include <gtest/gtest.h>

using Corvane::Media::LiveJitterPacer;

namespace {

constexpr int64_t kMs = 1000000;

// Each step offers the front frame at a time; the table says whether it is
// due then and, when not, when it will be.
TEST(LiveJitterPacer, FramesFallDueByTheirRtpTime)
{
    const struct
    {
        const char* name;
        uint32_t rtpMsec;
        size_t queued;
        int64_t atMs;
        bool due;
        int64_t dueAtMs; // when not due
    } steps[] = {
        {"first frame waits the buffer", 1000, 10, 0, false, 300},
        {"...and is due after it", 1000, 10, 300, true, 0},
        {"next frame not before its interval", 1033, 10, 320, false, 333},
        {"next frame at its interval", 1033, 10, 333, true, 0},
        {"jump of 3 s or more: at once", 4033, 10, 334, true, 0},
        {"backwards (wrap): at once", 10, 10, 335, true, 0},
        {"interval again after the restart", 43, 10, 340, false, 368},
    };
    LiveJitterPacer pacer;
    pacer.reset(300000);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        int64_t due = -1;
        EXPECT_EQ(pacer.isDue(s.rtpMsec, s.queued, s.atMs * kMs, &due), s.due);
        if (!s.due) {
            EXPECT_EQ(due, s.dueAtMs * kMs);
        }
        EXPECT_TRUE(pacer.checkInvariants());
    }
}

// Too many queued frames bring the clock forward, too few hold it back.
TEST(LiveJitterPacer, QueueLengthNudgesTheClock)
{
    const struct
    {
        size_t queued;
        int64_t expectedGapUsec;
    } cases[] = {{20, 3300}, {10, 0}, {1, -3300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queued);
        LiveJitterPacer pacer;
        pacer.reset(300000);
        pacer.isDue(0, c.queued, 0, nullptr);
        ASSERT_TRUE(pacer.isDue(0, c.queued, 300 * kMs, nullptr));
        ASSERT_TRUE(pacer.isDue(33, c.queued, 333 * kMs, nullptr));
        EXPECT_EQ(pacer.clockGapUsec(), c.expectedGapUsec);
        EXPECT_TRUE(pacer.checkInvariants());
    }
}

} // namespace
