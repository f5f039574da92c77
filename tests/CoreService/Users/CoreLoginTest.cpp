// Login through the core: the lock-out of repeated failures in simulated
// time, its audit entries, and the session it makes.

#include "CoreUsersTestSupport.h"

#include <Crypto/PasswordDigest.h>

#include <filesystem>
#include <string>

namespace CorvaneUsersTest {
namespace {

using Corvane::ErrorCode;

class CoreLoginTest : public CoreUsersFixture
{
protected:
    // The digest is made from the user id as well as the password, so "u-alice" must be the same
    // in the id column and in the PasswordDigest call.
    std::string ExtraSql() const override
    {
        return "INSERT INTO T_USER VALUES('u-alice','alice','" + Corvane::PasswordDigest("u-alice", "alice-pw") +
               "','g-ops','Alice',1,'','',0,'');";
    }

    // Each round must be answered AuthenticationFailed, so this cannot be used on an id that is
    // locked at the time. A failed ASSERT leaves only this helper; the calling test goes on.
    void FailTimes(const std::string& id, int times)
    {
        for (int i = 0; i < times; ++i) {
            const auto answer = Login(id, "wrong");
            ASSERT_TRUE(answer);
            ASSERT_EQ(answer->errorCode, ErrorCode::AuthenticationFailed) << "failure " << i + 1;
        }
    }
};

// Four failures stay one below the lock. The successful login must drop the record altogether: the
// next failure then counts as 1, where a kept count of 4 would have made it the locking fifth.
TEST_F(CoreLoginTest, FourFailuresThenTheRightPasswordLogsIn)
{
    FailTimes("alice", 4);
    const auto answer = Login("alice", "alice-pw");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);
    EXPECT_EQ(answer->userID, "u-alice");
    EXPECT_FALSE(answer->isLdapUser);
    EXPECT_EQ(SessionLoginID(), "alice");

    Corvane::Core::LoginLockInfo info;
    EXPECT_EQ(LockOf("alice", info), nullptr);
    FailTimes("alice", 1);
    ASSERT_NE(LockOf("alice", info), nullptr);
    EXPECT_EQ(info.blocked, 1);
}

// The clock moves only when the test adds to m_seconds, so the figures are exact. The lock lasts
// 30 seconds and the answer reports the rest plus one: 31 at once, 30 - 20 + 1 = 11 after 20
// seconds, and after 30 the password is looked at again.
TEST_F(CoreLoginTest, FifthFailureLocksAndTheLockEndsAfterItsTime)
{
    FailTimes("alice", 5);
    Corvane::Core::LoginLockInfo info;
    ASSERT_NE(LockOf("alice", info), nullptr);
    EXPECT_EQ(info.blocked, 5);

    // Even the right password is refused while locked, neither counted nor
    // looked at.
    auto answer = Login("alice", "alice-pw");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::AccountBlocked);
    EXPECT_EQ(answer->lockedSeconds, 31);
    EXPECT_EQ(SessionLoginID(), "");
    m_seconds += 20;
    answer = Login("alice", "wrong");
    EXPECT_EQ(answer->errorCode, ErrorCode::AccountBlocked);
    EXPECT_EQ(answer->lockedSeconds, 11);
    // Two attempts were refused during the lock, one with the right password and one with a wrong
    // one, and the count is still 5.
    ASSERT_NE(LockOf("alice", info), nullptr);
    EXPECT_EQ(info.blocked, 5);

    // Over: one more wrong password locks again at once (blocked 6).
    m_seconds += 10;
    FailTimes("alice", 1);
    answer = Login("alice", "alice-pw");
    EXPECT_EQ(answer->errorCode, ErrorCode::AccountBlocked);
    EXPECT_EQ(answer->lockedSeconds, 31);
    ASSERT_NE(LockOf("alice", info), nullptr);
    EXPECT_EQ(info.blocked, 6);

    // The second lock began at the sixth failure, so it needs its own full 30 seconds. The success
    // that follows clears the count of 6 as well.
    m_seconds += 30;
    answer = Login("alice", "alice-pw");
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);
    EXPECT_EQ(SessionLoginID(), "alice");
    EXPECT_EQ(LockOf("alice", info), nullptr);
}

// Seven attempts fail here but six are audited: five for "nobody" before the lock and one for
// alice. The attempt refused by the lock leaves no entry.
TEST_F(CoreLoginTest, FailuresAreAuditedOnceEachAndUnknownIdsAreCountedToo)
{
    FailTimes("nobody", 5);
    EXPECT_EQ(Login("nobody", "x")->errorCode, ErrorCode::AccountBlocked); // not audited
    FailTimes("alice", 1);
    LoginAdmin();

    // The entries are only complete once the core has stopped, so nothing may be sent to it after
    // this call. They arrive oldest first, which is why alice is expected last.
    const auto audit = AuditTableAfterStop();
    std::vector<std::string> failures;
    int successes = 0;
    for (const auto& entry : audit) {
        ASSERT_EQ(entry.actionType, "User Login");
        EXPECT_EQ(entry.host, "127.0.0.1");
        // The result is found by matching the action's JSON text, including the space after the
        // colon. A change in how that text is formatted would make failures count as successes.
        if (entry.action.find("\"isSuccess\": false") != std::string::npos) {
            failures.push_back(entry.userName);
            // 36 characters is the length of a UUID in text form. A failed login makes no session,
            // yet its entry carries a session id that is not just a copy of the entry's own id.
            EXPECT_EQ(entry.sessionID.size(), 36u);
            EXPECT_NE(entry.sessionID, entry.auditLogID);
        } else {
            ++successes;
        }
    }
    // An id no user has is audited with an empty user name.
    EXPECT_EQ(failures, (std::vector<std::string>{"", "", "", "", "", "alice"}));
    EXPECT_GE(successes, 1);
}

TEST_F(CoreLoginTest, HashedPasswordAndServiceInformationBeforeLogin)
{
    Trace trace;
    m_core->GetServiceInformation(std::make_shared<Corvane::Core::GetServiceInformationRequest>(),
                                  trace.handler("info"));
    const auto info = trace.wait<Corvane::Core::GetServiceInformationResponse>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->errorCode, ErrorCode::Success);
    EXPECT_EQ(info->serviceID, "svc-1");
    EXPECT_EQ(info->version, "1.2.3");

    // With isHashed set the digest is compared as it stands; without it the same text is treated
    // as a password.
    EXPECT_EQ(Login("alice", Corvane::PasswordDigest("u-alice", "alice-pw"), true)->errorCode, ErrorCode::Success);
    // A digest given as a plain password is a wrong password.
    EXPECT_EQ(Login("alice", Corvane::PasswordDigest("u-alice", "alice-pw"))->errorCode,
              ErrorCode::AuthenticationFailed);
}

} // namespace
} // namespace CorvaneUsersTest

namespace CorvaneUsersTest {
namespace {

// "management.sqlite" that cannot be read: a folder in its place, or bytes
// that are no database. The core says so to the screens and to a login,
// instead of a right password being called wrong, and leaves it as it is.
class CoreUnreadableDataTest : public CoreUsersFixture, public ::testing::WithParamInterface<bool>
{
protected:
    bool folder() const { return GetParam(); }
    std::string path() const { return CorvaneTest::ManagementPath(m_dir); }
    // The core is already built but not started, so its first look at the data finds the broken
    // path. The scenario's database has to be removed first, since the folder takes the same name.
    void BeforeStart() override
    {
        std::filesystem::remove(path());
        if (folder()) {
            std::filesystem::create_directory(path());
            CorvaneTest::WriteFile(path() + "/inside", "kept");
        } else {
            CorvaneTest::WriteFile(path(), m_bytes);
        }
    }

    // The explicit length of 20 keeps the bytes from the embedded null on; without it the string
    // would end before them. With the padding the file has 5020 bytes.
    const std::string m_bytes = std::string("\x13\x37 not a database \0\xff", 20) + std::string(5000, 'r');
};

TEST_P(CoreUnreadableDataTest, TheAnswersSayTheDataCannotBeReadAndTheFileStays)
{
    Trace trace;
    m_core->GetServiceInformation(std::make_shared<Corvane::Core::GetServiceInformationRequest>(),
                                  trace.handler("info"));
    const auto info = trace.wait<Corvane::Core::GetServiceInformationResponse>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->errorCode, ErrorCode::ManagementDatabaseError);

    // Six attempts are one more than it takes to lock an id. If these answers counted as failures,
    // the sixth would be AccountBlocked.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const auto answer = Login("admin", "digest-admin", true);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, ErrorCode::ManagementDatabaseError) << "no lock-out: attempt " << attempt;
    }
    EXPECT_EQ(SessionLoginID(), "");
    // The core is stopped before the path is examined, so that anything written during shutdown
    // would show up too.
    m_core->Stop();

    if (folder()) {
        EXPECT_TRUE(std::filesystem::is_directory(path()));
        EXPECT_EQ(CorvaneTest::ReadFile(path() + "/inside"), "kept");
    } else {
        EXPECT_EQ(CorvaneTest::ReadFile(path()), m_bytes);
    }
}

// Bool() runs the test twice: false for the random bytes, true for the folder.
INSTANTIATE_TEST_SUITE_P(FolderOrRandomBytes, CoreUnreadableDataTest, ::testing::Bool());

} // namespace
} // namespace CorvaneUsersTest
