// The export password check's lock-out, in simulated seconds.

#include <MediaController/ExportAuthenticationLock.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using Corvane::Media::ExportAuthenticationLock;

namespace {

// The lock counts failures and lets time pass through tick(), one call per second, so thirty
// seconds run without waiting. Failures one to four leave it open and the fifth locks it.
TEST(ExportAuthenticationLockTest, FiveWrongPasswordsLockForThirtySeconds)
{
    ExportAuthenticationLock lock;
    QSignalSpy lockedChanged(&lock, &ExportAuthenticationLock::lockedChanged);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(lock.verify("wrong", "secret"));
        EXPECT_FALSE(lock.locked());
        EXPECT_EQ(lock.failureCount(), i);
    }
    EXPECT_FALSE(lock.verify("wrong", "secret"));
    ASSERT_TRUE(lock.locked());
    EXPECT_EQ(lock.secondsLeft(), 30);
    // While locked even the right password is not compared.
    EXPECT_FALSE(lock.verify("secret", "secret"));
    EXPECT_EQ(lock.failureCount(), 5);
    // Twenty-nine ticks take the count from 30 to 1 with the lock still on; the thirtieth opens
    // it.
    for (int second = 1; second < 30; ++second)
        lock.tick();
    EXPECT_TRUE(lock.locked());
    EXPECT_EQ(lock.secondsLeft(), 1);
    lock.tick();
    EXPECT_FALSE(lock.locked());
    // Running out the time takes back one failure, not all five, so a single further mistake
    // reaches five again.
    EXPECT_EQ(lock.failureCount(), 4);

    // One more failure locks again; after it a right password clears all.
    EXPECT_FALSE(lock.verify("", "secret"));
    EXPECT_TRUE(lock.locked());
    for (int second = 0; second < 30; ++second)
        lock.tick();
    EXPECT_TRUE(lock.verify("secret", "secret"));
    EXPECT_EQ(lock.failureCount(), 0);
    // Two locks and two releases make at least four signals; more are tolerated.
    EXPECT_GE(lockedChanged.count(), 4);
}

TEST(ExportAuthenticationLockTest, LogoutClearsAndNoStoredPasswordNeverMatches)
{
    ExportAuthenticationLock lock;
    struct Case
    {
        const char* entered;
        const char* expected;
        bool match;
    };
    // An empty stored password is refused even though the empty entry equals it.
    for (const Case& c : {Case{"secret", "secret", true}, Case{"secre", "secret", false},
                          Case{"secret1", "secret", false}, Case{"Secret", "secret", false}, Case{"", "", false},
                          Case{"pässwörd", "pässwörd", true}}) {
        // Starts the next case with no failures carried over from the one before.
        lock.reset();
        EXPECT_EQ(lock.verify(c.entered, c.expected), c.match) << c.entered;
    }
    for (int i = 0; i < 5; ++i)
        lock.verify("x", "secret");
    ASSERT_TRUE(lock.locked());
    // Opens the lock at once, with no ticks needed.
    lock.reset();
    EXPECT_FALSE(lock.locked());
    EXPECT_EQ(lock.failureCount(), 0);
    EXPECT_TRUE(lock.verify("secret", "secret"));
}

} // namespace
