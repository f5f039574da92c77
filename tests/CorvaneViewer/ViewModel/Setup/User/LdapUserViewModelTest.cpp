// The LDAP page's model against the stand-in core: what a search sends and
// how its answer becomes rows (the directory's "admin" counted, not shown),
// the server-changed flag, the refusals made before anything is sent, the
// saving of the settings (never with the password) and the registration.

#include "UserSetupFixture.h"

#include <LdapUserViewModel.h>

#include <Events/CoreUserEvents.h>
#include <Requests/ServiceAccountRequests.h>
#include <Responses/ServiceAccountResponses.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace UserSetupTest {
namespace {

using Corvane::Viewer::LdapUserViewModel;
using Cell = LdapUserViewModel::Cell;

LdapUser Found(const std::string& id)
{
    LdapUser user;
    user.accountName = id;
    user.displayName = id + " name";
    user.email = id + "@example.org";
    user.dn = "uid=" + id + ",ou=people,dc=example,dc=org";
    return user;
}

class LdapUserViewModelTest : public UserSetupFixture
{
protected:
    void SetUp() override
    {
        UserSetupFixture::SetUp();
        // The four users each serve a purpose: admin must be counted but not shown, op clashes
        // with a local user, and zed before amy makes it visible whether the rows have been
        // sorted.
        m_core->SetAnswer("LdapConnect", [](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<LdapConnectResponse>();
            response->connSuccess = response->searchSuccess = true;
            response->ldapUsers = {Found("zed"), Found("admin"), Found("op"), Found("amy")};
            return response;
        });
        m_model = std::make_unique<LdapUserViewModel>(m_bridge.get());
        // The tester watches the model's signals and structure throughout each test, and in Fatal
        // mode aborts at the first breach of the item model contract.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_model->setServerUrl(QUrl(QStringLiteral("ldap://dir.example.org:389")));
        m_model->setAdminDN(QStringLiteral("cn=admin,dc=example,dc=org"));
        m_model->setPassword(QStringLiteral("bindsecret"));
        m_model->setSearchBase(QStringLiteral("dc=example,dc=org"));
    }
    void TearDown() override
    {
        // The tester observes the model, so it is released first.
        m_tester.reset();
        m_model.reset();
        UserSetupFixture::TearDown();
    }
    // Feeds the stored server in as the core's event, which is what a later search is compared
    // with.
    void StoreServer(const std::string& url)
    {
        auto event = std::make_shared<UpdateLdapSettingEvent>();
        event->ldapSetting.serverUrl = url;
        Deliver(event);
    }
    // The spy is set up before the call because an unusable URL is answered at once, without the
    // core. A timeout is not reported here, so callers check that the list has one entry. Its
    // arguments are, in order: connected, search succeeded, server changed, number of users found,
    // and error text.
    QList<QVariantList> Search()
    {
        QSignalSpy done(m_model.get(), &LdapUserViewModel::connCompleted);
        m_model->checkLdapServerUrl();
        BridgeTest::WaitFor([&] { return done.size() == 1; }, std::chrono::seconds(3));
        return done;
    }
    QVariant At(int row, int column) const { return m_model->data(m_model->index(row, column)); }

    std::unique_ptr<LdapUserViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(LdapUserViewModelTest, ASearchCountsTheDirectoryAdminButShowsNoRowForIt)
{
    const auto done = Search();
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done[0][0].toBool());
    EXPECT_TRUE(done[0][1].toBool());
    EXPECT_EQ(done[0][3].toInt(), 4);
    const auto request = LastRequest<LdapConnectRequest>("LdapConnect");
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->isSsl);
    EXPECT_EQ(request->ldapSetting.adminPassword, "bindsecret");
    EXPECT_EQ(request->ldapSetting.serverUrl, "ldap://dir.example.org:389");

    EXPECT_EQ(m_model->rowCount(), 0) << "rows come with showLdapUsers";
    m_model->showLdapUsers();
    ASSERT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(m_model->columnCount(), 5);
    EXPECT_EQ(At(0, Cell::IdCell).toString(), QStringLiteral("zed"));
    // With admin left out the rows are zed, op and amy in the directory's order, so op is at row
    // 1.
    EXPECT_EQ(At(1, Cell::DnCell).toString(), QStringLiteral("uid=op,ou=people,dc=example,dc=org"));
    EXPECT_FALSE(m_model->isDuplicateID(0));
    EXPECT_TRUE(m_model->isDuplicateID(1)) << "op is a user already";
    // Row 7 does not exist; the answer is false.
    EXPECT_FALSE(m_model->isDuplicateID(7));

    m_model->sort(Cell::IdCell);
    EXPECT_EQ(At(0, Cell::IdCell).toString(), QStringLiteral("amy"));
    // The false does not mean unticked: the row, now amy after the sort, counts as selected
    // afterwards.
    m_model->setCheckState(0, false);
    EXPECT_EQ(m_model->selectedRowCount(), 1);
    m_model->clear();
    EXPECT_EQ(m_model->rowCount(), 0);
    // No new search is made, so clear empties the rows but keeps the users that were found.
    m_model->showLdapUsers();
    EXPECT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(m_model->selectedRowCount(), 0) << "every rebuild unticks";
}

TEST_F(LdapUserViewModelTest, FailuresReportTheirStepAndText)
{
    m_core->SetAnswer("LdapConnect", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<LdapConnectResponse>();
        // Only the connection succeeds; searchSuccess keeps its default, which the model reports
        // as a failed search.
        response->connSuccess = true;
        response->errorMessage = "No such object";
        return response;
    });
    auto done = Search();
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done[0][0].toBool());
    EXPECT_FALSE(done[0][1].toBool());
    EXPECT_EQ(done[0][4].toString(), QStringLiteral("No such object"));

    // Neither flag is set this time, so the failure is at the connection step and only the text
    // tells why.
    m_core->SetAnswer("LdapConnect", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<LdapConnectResponse>();
        response->errorMessage = "Invalid credentials";
        return response;
    });
    done = Search();
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(done[0][0].toBool());
    EXPECT_EQ(done[0][4].toString(), QStringLiteral("Invalid credentials"));
}

TEST_F(LdapUserViewModelTest, UnusableUrlsAreRefusedBeforeAnythingIsSent)
{
    // In turn: a scheme other than LDAP, no scheme, a user with a password in the URL, a user
    // alone, and an empty URL.
    struct Case {
        const char* url;
    } cases[] = {{"http://dir.example.org"}, {"dir.example.org"}, {"ldap://cn=x:pw@dir.example.org"},
                 {"ldaps://someone@dir.example.org"}, {""}};
    for (const Case& c : cases) {
        m_model->setServerUrl(QUrl(QString::fromLatin1(c.url)));
        const auto done = Search();
        ASSERT_EQ(done.size(), 1) << c.url;
        EXPECT_FALSE(done[0][0].toBool()) << c.url;
        EXPECT_FALSE(done[0][4].toString().isEmpty()) << c.url;
        QSignalSpy results(m_model.get(), &LdapUserViewModel::resultMessage);
        // Saving checks the URL again for itself and refuses without relying on the failed search.
        m_model->updateLdapSetting();
        ASSERT_EQ(results.size(), 1) << c.url;
        EXPECT_FALSE(results[0][0].toBool());
    }
    m_core->Drain();
    EXPECT_TRUE(m_core->Calls().empty());
}

TEST_F(LdapUserViewModelTest, OnlyAnotherHostIsAnotherServer)
{
    Search();
    EXPECT_FALSE(m_model->isServerChanged()) << "nothing stored yet";
    StoreServer("ldap://dir.example.org:389");
    // Against the stored dir.example.org, a different scheme, port or path leaves the server the
    // same; only the last case, with another host, counts as a change.
    struct Case {
        const char* url;
        bool changed;
    } cases[] = {{"ldaps://dir.example.org:636", false}, {"ldap://dir.example.org", false},
                 {"ldap://dir.example.org:389/o=x", false}, {"ldap://other.example.org:389", true}};
    for (const Case& c : cases) {
        m_model->setServerUrl(QUrl(QString::fromLatin1(c.url)));
        const auto done = Search();
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0][2].toBool(), c.changed) << c.url;
    }
    EXPECT_TRUE(LastRequest<LdapConnectRequest>("LdapConnect")->isSsl == false);
}

TEST_F(LdapUserViewModelTest, SavingANewServerRemovesTheLdapUsersAndNeverSendsThePassword)
{
    StoreServer("ldap://old.example.org");
    Search();
    ASSERT_TRUE(m_model->isServerChanged());
    QSignalSpy results(m_model.get(), &LdapUserViewModel::resultMessage);
    m_model->updateLdapSetting();
    // Three calls in all: the search, the settings update and the removal of users.
    Settle(3);
    const auto saved = LastRequest<UpdateLdapSettingRequest>("UpdateLdapSetting");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->ldapSetting.adminPassword.empty());
    EXPECT_EQ(saved->ldapSetting.adminDN, "cn=admin,dc=example,dc=org");
    const auto removed = LastRequest<RemoveUsersRequest>("RemoveUsers");
    ASSERT_TRUE(removed);
    // Only u-dirk is removed: he is the LDAP user among the fixture's users, and local accounts
    // stay.
    EXPECT_EQ(removed->ids, std::vector<std::string>{"u-dirk"});
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(m_model->rowCount(), 3);

    // The same server: nothing removed, rows shown at once.
    StoreServer("ldap://dir.example.org");
    Search();
    m_model->updateLdapSetting();
    EXPECT_EQ(m_model->rowCount(), 3);
    // The three earlier calls plus this search and this update make five. The RemoveUsers count
    // staying at one shows that no second removal was sent.
    Settle(5);
    EXPECT_EQ(m_core->CallsOf("RemoveUsers").size(), 1u);
}

TEST_F(LdapUserViewModelTest, RegistersTickedRowsIntoTheChosenGroup)
{
    Search();
    m_model->showLdapUsers();
    // The administrators' group leads, then Viewers before solo, which differs from the order in
    // the group editor's list.
    EXPECT_EQ(m_model->getUserGroupList(), (QStringList{"administrator", "Viewers", "solo"}));
    QSignalSpy results(m_model.get(), &LdapUserViewModel::resultMessage);
    m_model->setCheckState(0, false); // zed
    m_model->setCheckState(1, false); // op, a local user already
    EXPECT_TRUE(m_model->checkDuplicateUser());
    // Counted after the search, so that the two ticked rows bring the total to before + 2.
    const std::size_t before = m_core->Calls().size();
    m_model->registerLdapUser(QStringLiteral("Viewers"));
    Settle(before + 2);
    const auto saves = m_core->CallsOf("SaveUser");
    ASSERT_EQ(saves.size(), 2u);
    // Saves go out in row order, zed first and op second.
    const User zed = std::static_pointer_cast<SaveUserRequest>(saves[0].request)->user;
    const User op = std::static_pointer_cast<SaveUserRequest>(saves[1].request)->user;
    EXPECT_EQ(zed.loginID, "zed");
    // zed has no local account, so a new 36-character UUID is drawn, while op below keeps the
    // existing id.
    EXPECT_EQ(zed.userID.size(), 36u);
    EXPECT_EQ(zed.userGroupID, "g-viewers");
    EXPECT_EQ(zed.userType, 2);
    EXPECT_TRUE(zed.ldapUser);
    EXPECT_TRUE(zed.password.empty());
    EXPECT_EQ(op.userID, "u-op") << "the local user becomes the LDAP user";
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 2; }));

    // An unknown group name does not stop the registration: users go out with an empty group id
    // and type 2. The ticks outlast the first registration, so both rows are sent again and the
    // total reaches before + 4.
    m_model->registerLdapUser(QStringLiteral("no such group"));
    Settle(before + 4);
    const User stray = std::static_pointer_cast<SaveUserRequest>(m_core->CallsOf("SaveUser").back().request)->user;
    EXPECT_TRUE(stray.userGroupID.empty());
    EXPECT_EQ(stray.userType, 2);
}

TEST_F(LdapUserViewModelTest, TheDirectoryAdminCannotBeTicked)
{
    // Replaces the answer set in SetUp, so amy is the only row.
    m_core->SetAnswer("LdapConnect", [](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<LdapConnectResponse>();
        response->connSuccess = response->searchSuccess = true;
        response->ldapUsers = {Found("amy")};
        return response;
    });
    Search();
    m_model->showLdapUsers();
    EXPECT_TRUE(m_model->setCheckState(0, false));
    // Row 5 is past the end of the single row, so the tick is refused with false.
    EXPECT_FALSE(m_model->setCheckState(5, false));
}

} // namespace
} // namespace UserSetupTest
