/*
 * Runs LoginLockout on a clock held by the fixture, so lock times can be checked to the second
 * without waiting. Failures are counted per login id, and asking for the remaining lock time is a
 * separate call; the tests move the shared time forward between the two. One last test gives no
 * clock and compares the default one with the system time.
 */
#include "LoginLockout.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

using Corvane::Core::LoginLockInfo;
using Corvane::Core::LoginLockout;

class LoginLockoutTest : public ::testing::Test
{
protected:
    std::int64_t m_now = 1700000000;
    // The lambda reads m_now at each call, so a test moves time simply by adding to it. m_now is
    // declared first and so has its value before the lambda can run.
    LoginLockout m_lockout{[this] { return m_now; }};

    void Fail(const std::string& id, int times)
    {
        for (int i = 0; i < times; ++i) {
            // The id must be free before every failure, so Fail(id, 5) also proves that failures
            // one to four set no lock.
            ASSERT_FALSE(m_lockout.LockedSeconds(id).has_value()) << "failure " << i + 1;
            m_lockout.CountFailure(id);
        }
    }
};

TEST_F(LoginLockoutTest, FourFailuresThenSuccessStartsAgain)
{
    Fail("alice", 4);
    ASSERT_NE(m_lockout.Find("alice"), nullptr);
    EXPECT_EQ(m_lockout.Find("alice")->blocked, 4);
    EXPECT_EQ(m_lockout.Find("alice")->timeStamp, 0);
    EXPECT_FALSE(m_lockout.LockedSeconds("alice").has_value());

    m_lockout.Clear("alice");
    EXPECT_EQ(m_lockout.Find("alice"), nullptr);
    m_lockout.CountFailure("alice");
    EXPECT_EQ(m_lockout.Find("alice")->blocked, 1);
}

TEST_F(LoginLockoutTest, FifthFailureLocksForThirtySeconds)
{
    Fail("alice", 5);
    EXPECT_EQ(m_lockout.Find("alice")->blocked, 5);
    EXPECT_EQ(m_lockout.Find("alice")->timeStamp, m_now + 30);

    // Same second: 31 seconds left; asking counts nothing.
    EXPECT_EQ(m_lockout.LockedSeconds("alice"), std::optional<std::int32_t>(31));
    EXPECT_EQ(m_lockout.LockedSeconds("alice"), std::optional<std::int32_t>(31));
    EXPECT_EQ(m_lockout.Find("alice")->blocked, 5);

    m_now += 29;
    // The lock ends at m_now + 30 and the answer is the distance plus one: 30 - 0 + 1 = 31 at
    // first, 30 - 29 + 1 = 2 here.
    EXPECT_EQ(m_lockout.LockedSeconds("alice"), std::optional<std::int32_t>(2));
    // The lock ends at its time stamp.
    m_now += 1;
    EXPECT_FALSE(m_lockout.LockedSeconds("alice").has_value());
}

TEST_F(LoginLockoutTest, FailureAfterTheLockLocksAgainAtOnce)
{
    Fail("alice", 5);
    m_now += 30;
    // The count stays at 5 when the lock runs out, so a single further failure makes it 6 and
    // locks again.
    Fail("alice", 1);
    EXPECT_EQ(m_lockout.Find("alice")->blocked, 6);
    EXPECT_EQ(m_lockout.LockedSeconds("alice"), std::optional<std::int32_t>(31));
    m_now += 30;
    m_lockout.Clear("alice");
    EXPECT_FALSE(m_lockout.LockedSeconds("alice").has_value());
    EXPECT_TRUE(m_lockout.Entries().empty());
}

TEST_F(LoginLockoutTest, IdsAreCountedApartAndBytewise)
{
    Fail("alice", 5);
    EXPECT_TRUE(m_lockout.LockedSeconds("alice").has_value());
    EXPECT_FALSE(m_lockout.LockedSeconds("Alice").has_value());
    EXPECT_FALSE(m_lockout.LockedSeconds("nobody").has_value());
    Fail("nobody", 1);
    // Only alice and nobody have entries: asking about "Alice" created none.
    EXPECT_EQ(m_lockout.Entries().size(), 2u);
}

TEST_F(LoginLockoutTest, CountStopsAtItsLargestValueInsteadOfWrapping)
{
    Fail("alice", 5);
    const auto level = spdlog::default_logger()->level();
    spdlog::default_logger()->set_level(spdlog::level::warn);
    // CountFailure is called directly because Fail would stop at the lock. 5 + 32767 + 10 failures
    // pass the 16-bit limit, yet the count must stay at 32767.
    for (int i = 0; i < std::numeric_limits<std::int16_t>::max() + 10; ++i)
        m_lockout.CountFailure("alice");
    spdlog::default_logger()->set_level(level);
    EXPECT_EQ(m_lockout.Find("alice")->blocked, std::numeric_limits<std::int16_t>::max());
    EXPECT_EQ(m_lockout.LockedSeconds("alice"), std::optional<std::int32_t>(31));
}

TEST(LoginLockoutClock, DefaultClockIsTheWallClockInSeconds)
{
    LoginLockout lockout;
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    // The two clocks are read one after the other, hence the tolerance of two seconds.
    EXPECT_NEAR(static_cast<double>(lockout.Now()), static_cast<double>(now), 2.0);
}

} // namespace
