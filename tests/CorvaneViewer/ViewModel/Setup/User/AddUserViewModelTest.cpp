// The user editor: loading, the duplicate login check, what a save sends
// (digest, user type) and the reload after the core's event.

#include "UserSetupFixture.h"

#include <AddUserViewModel.h>

#include <Crypto/PasswordDigest.h>
#include <Events/CoreUserEvents.h>
#include <Requests/ServiceAccountRequests.h>

#include <QChar>
#include <QSignalSpy>
#include <QString>

#include <utility>

namespace UserSetupTest {
namespace {

using Corvane::Viewer::AddUserViewModel;

class AddUserViewModelTest : public UserSetupFixture
{
protected:
    void SetUp() override
    {
        UserSetupFixture::SetUp();
        m_model = std::make_unique<AddUserViewModel>(m_bridge.get());
    }
    void TearDown() override
    {
        // The model was built on the fixture's bridge, so it goes before the base class tears
        // down.
        m_model.reset();
        UserSetupFixture::TearDown();
    }
    // Saves whichever user is loaded, so readUser has to come first. It returns a copy of the user
    // that was sent, which stays valid after later requests.
    User SaveAs(const QString& login, const QString& group, const QString& password = QStringLiteral("pw"))
    {
        m_model->setLoginId(login);
        m_model->setGroupId(group);
        m_model->setPassword(password);
        const std::size_t before = m_core->CallsOf("SaveUser").size();
        // Settle is given the total of recorded calls of every kind, so earlier ones are counted
        // in; the SaveUser count is kept apart to show that exactly one was added.
        const std::size_t calls = m_core->Calls().size();
        m_model->saveUser();
        Settle(calls + 1);
        EXPECT_EQ(m_core->CallsOf("SaveUser").size(), before + 1);
        return LastRequest<SaveUserRequest>("SaveUser")->user;
    }
    std::unique_ptr<AddUserViewModel> m_model;
};

TEST_F(AddUserViewModelTest, LoadsAUserAndPreparesFreshOnes)
{
    m_model->readUser(QStringLiteral("u-dirk"));
    EXPECT_EQ(m_model->loginId(), QStringLiteral("dirk"));
    EXPECT_TRUE(m_model->isLdapUser());
    EXPECT_EQ(m_model->groupId(), QStringLiteral("g-solo"));
    EXPECT_FALSE(m_model->isOwner());

    // An unknown id counts as a new user. Since dirk was loaded before, the LDAP flag and login
    // below are blank only if his values were cleared.
    m_model->readUser(QStringLiteral("nobody"));
    const QString first = m_model->userGuid();
    EXPECT_EQ(first.size(), 36);
    EXPECT_FALSE(m_model->isLdapUser());
    EXPECT_TRUE(m_model->dn().isEmpty());
    EXPECT_TRUE(m_model->loginId().isEmpty());
    m_model->readUser(QStringLiteral("nobody"));
    EXPECT_NE(m_model->userGuid(), first);

    m_model->readUser(QStringLiteral("u-admin"));
    EXPECT_TRUE(m_model->isOwner());
}

TEST_F(AddUserViewModelTest, DuplicateLoginIdsAreExactAndNeverTheUserItself)
{
    m_model->readUser(QStringLiteral("u-op"));
    // The loaded user's own login is no duplicate. The comparison is case-sensitive, so "Dirk" is
    // free although "dirk" is taken, and an empty login never matches.
    EXPECT_FALSE(m_model->isDuplicateLoginId(QStringLiteral("op")));
    EXPECT_TRUE(m_model->isDuplicateLoginId(QStringLiteral("dirk")));
    EXPECT_FALSE(m_model->isDuplicateLoginId(QStringLiteral("Dirk")));
    EXPECT_FALSE(m_model->isDuplicateLoginId(QString()));

    QSignalSpy results(m_model.get(), &AddUserViewModel::resultMessage);
    m_model->setLoginId(QStringLiteral("admin"));
    m_model->saveUser();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), QStringLiteral("Exist user name"));
    EXPECT_TRUE(m_core->CallsOf("SaveUser").empty());
}

// An ID or name the database would store as another (a NUL inside, a byte
// order mark first) is refused with a word why, and nothing is sent.
TEST_F(AddUserViewModelTest, IdsAndNamesTheDatabaseWouldChangeAreRefused)
{
    // The length is given because the conversion would otherwise stop at the NUL: 3 characters,
    // the NUL and 6 more make 10.
    const QString nul = QString::fromUtf16(u"nul\0inside", 10);
    const QString bom = QChar(0xfeff) + QStringLiteral("boss");
    // Each bad string is tried once as the login and once as the name. The login "fine" in the
    // last two pairs leaves the name as the only reason for a refusal.
    for (const auto& [login, name] : {std::pair{nul, QString()}, std::pair{bom, QString()},
                                      std::pair{QStringLiteral("fine"), nul}, std::pair{QStringLiteral("fine"), bom}}) {
        m_model->readUser(QString());
        m_model->setLoginId(login);
        m_model->setName(name);
        m_model->setGroupId(QStringLiteral("g-viewers"));
        // A new spy on each pass, so that the count of one belongs to this save alone.
        QSignalSpy results(m_model.get(), &AddUserViewModel::resultMessage);
        m_model->saveUser();
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0][0].toString(),
                  QStringLiteral("A name cannot hold a null character or begin with a byte order mark (U+FEFF)."));
    }
    EXPECT_TRUE(m_core->CallsOf("SaveUser").empty());
}

TEST_F(AddUserViewModelTest, SaveSendsTheDigestAndTheUserTypeOfItsGroup)
{
    m_model->readUser(QString());
    const User plain = SaveAs(QStringLiteral("op1"), QStringLiteral("g-viewers"), QStringLiteral("Secret#123"));
    EXPECT_EQ(plain.userID, m_model->userGuid().toStdString());
    // The digest takes in the user id as well as the password, so the same password gives
    // different users different digests.
    EXPECT_EQ(plain.password, PasswordDigest(plain.userID, "Secret#123"));
    EXPECT_EQ(plain.userType, 2);
    // The type follows the group: 1 for g-admin, 2 for g-viewers and also 2 for a group that does
    // not exist.
    EXPECT_EQ(SaveAs(QStringLiteral("boss"), QStringLiteral("g-admin")).userType, 1);
    EXPECT_EQ(SaveAs(QStringLiteral("stray"), QStringLiteral("g-none")).userType, 2);

    m_model->readUser(QStringLiteral("u-admin"));
    // The owner keeps type 0 even when saved into g-viewers, so the group does not decide here.
    EXPECT_EQ(SaveAs(QStringLiteral("admin"), QStringLiteral("g-viewers")).userType, 0);
}

TEST_F(AddUserViewModelTest, AnLdapUserKeepsItsDnAndStoresTheEmptyPasswordDigest)
{
    m_model->readUser(QStringLiteral("u-dirk"));
    m_model->setDn(QStringLiteral("uid=dirk,ou=people,dc=example,dc=org"));
    const User saved = SaveAs(QStringLiteral("dirk"), QStringLiteral("g-solo"), QString());
    EXPECT_TRUE(saved.ldapUser);
    EXPECT_EQ(saved.dn, "uid=dirk,ou=people,dc=example,dc=org");
    // The password field is not left blank: it holds the digest of the empty string for this user
    // id.
    EXPECT_EQ(saved.password, PasswordDigest("u-dirk", ""));
}

TEST_F(AddUserViewModelTest, TheSavedUserIsReloadedFromItsEvent)
{
    QSignalSpy results(m_model.get(), &AddUserViewModel::resultMessage);
    m_model->readUser(QStringLiteral("u-op"));
    auto saved = std::make_shared<SaveUserEvent>();
    saved->user = MakeUser("u-op", "op", "g-viewers");
    // A recognisable filler of 64 characters; password() must give back the event's stored value
    // unchanged.
    saved->user.password = std::string(64, 'b');
    saved->user.name = "Operator";
    Deliver(saved);
    EXPECT_EQ(m_model->name(), QStringLiteral("Operator"));
    EXPECT_EQ(m_model->password(), QString(64, QLatin1Char('b')));

    m_core->SetErrorCode("SaveUser", ErrorCode::NetworkError);
    // The reloaded user is saved as it stands. Its login is its own, so the duplicate check lets
    // it through and the error comes from the core.
    m_model->saveUser();
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0][0].toString(), QStringLiteral("Network error"));
}

} // namespace
} // namespace UserSetupTest
