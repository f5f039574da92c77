// LDAP import through the real core against a slapd of our own: the users
// found, two of them registered into a group, a directory login with its
// password (and an empty one refused), and a new server host removing the
// imported users.

#include "../../../../CorvaneCommonLibrary/Smtp/TestCertificates.h"
#include "Slapd.h"
#include "ViewerCoreRig.h"

#include <LdapUserViewModel.h>

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/User.h>

#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using Corvane::Viewer::LdapUserViewModel;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return CorvaneTest::ViewerCoreRig::WaitFor(done, timeout);
}
using CorvaneTest::ViewerCoreRig;

bool HasLdapUser(QCoreServiceManager* bridge, const std::string& login)
{
    for (const auto& [id, user] : bridge->DB()->GetUsers())
        if (user.loginID == login && user.ldapUser)
            return true;
    return false;
}

int LdapUserCount(QCoreServiceManager* bridge)
{
    int count = 0;
    for (const auto& [id, user] : bridge->DB()->GetUsers())
        count += user.ldapUser ? 1 : 0;
    return count;
}

Corvane::ErrorCode LogIn(QCoreServiceManager* bridge, QObject* receiver, const QString& id, const QString& password)
{
    QCoreServiceReplyPtr answer;
    bridge->Login(id, password, false, receiver, [&](const QCoreServiceReplyPtr& reply) { answer = reply; });
    if (!WaitFor([&] { return !answer.isNull(); }, std::chrono::seconds(20)))
        return Corvane::ErrorCode::NoResponse;
    return answer->errorCode();
}

// The directory speaks StartTLS with a certificate of a test authority that
// the viewer trusts through its extra-trusted-CA-file setting; the core binds
// only over TLS, so this is also the only way the import works.
TEST(LdapImportEndToEndTest, ImportLogInAndServerChange)
{
    CorvaneTest::TempDir dir;
    CorvaneTest::RunCommand("mkdir -p " + dir.path() + "/slapd");
    // Both host names the test uses are in the certificate.
    const auto certs = CorvaneTest::TestCertificates::Make(dir.path(), "IP:127.0.0.1,DNS:localhost");
    CorvaneTest::Slapd slapd(dir.path() + "/slapd", &certs);
    ASSERT_TRUE(slapd.ready());
    ViewerCoreRig::Options options;
    options.extraTrustedCaFile = certs.caFile;
    ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.startCore() && rig.setUp() && rig.logIn()) << rig.error() << rig.logs();
    QCoreServiceManager* bridge = rig.bridge();
    ASSERT_TRUE(WaitFor([&] { return !bridge->DB()->GetUserGroups().empty(); }));

    LdapUserViewModel model(bridge);
    model.setServerUrl(QUrl(QString::fromStdString(slapd.LdapUrl())));
    model.setAdminDN(QString::fromLatin1(CorvaneTest::kSlapdAdminDn));
    model.setPassword(QString::fromLatin1(CorvaneTest::kSlapdAdminPassword));
    model.setSearchBase(QString::fromLatin1(CorvaneTest::kSlapdBase));
    model.setSearchFilter(QStringLiteral("(|(objectClass=inetOrgPerson)(objectClass=person))"));
    QSignalSpy done(&model, &LdapUserViewModel::connCompleted);
    QSignalSpy results(&model, &LdapUserViewModel::resultMessage);
    model.checkLdapServerUrl();
    ASSERT_TRUE(WaitFor([&] { return done.size() == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(done[0][0].toBool() && done[0][1].toBool()) << done[0][4].toString().toStdString();
    EXPECT_EQ(done[0][3].toInt(), 2);

    model.updateLdapSetting();
    ASSERT_TRUE(WaitFor([&] { return results.size() == 1; }));
    EXPECT_TRUE(results[0][0].toBool());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(WaitFor(
        [&] { return !bridge->DB()->GetLdapSetting().serverUrl.empty(); }));
    EXPECT_TRUE(bridge->DB()->GetLdapSetting().adminPassword.empty()) << "the bind password is never stored";

    model.setAllCheckState(true);
    model.registerLdapUser(QStringLiteral("administrator"));
    ASSERT_TRUE(WaitFor([&] { return results.size() == 3; }));
    EXPECT_TRUE(results[1][0].toBool() && results[2][0].toBool());
    ASSERT_TRUE(WaitFor([&] { return HasLdapUser(bridge, "alice") && HasLdapUser(bridge, "bob"); }));

    // The directory decides: its password logs in, an empty one never does.
    EXPECT_EQ(LogIn(bridge, rig.receiver(), QStringLiteral("alice"), QString()),
              Corvane::ErrorCode::AuthenticationFailed);
    EXPECT_EQ(LogIn(bridge, rig.receiver(), QStringLiteral("alice"), QStringLiteral("wrong")),
              Corvane::ErrorCode::AuthenticationFailed);
    ASSERT_EQ(LogIn(bridge, rig.receiver(), QStringLiteral("alice"), QStringLiteral("alice-pw")),
              Corvane::ErrorCode::Success);
    ASSERT_TRUE(WaitFor([&] { return LdapUserCount(bridge) == 2; }));
    ASSERT_TRUE(rig.logIn()) << rig.error();
    ASSERT_TRUE(WaitFor([&] { return LdapUserCount(bridge) == 2; }));

    // Another host name for the same server is another server to the page.
    QUrl other(QString::fromStdString(slapd.LdapUrl()));
    other.setHost(QStringLiteral("localhost"));
    model.setServerUrl(other);
    model.setPassword(QString::fromLatin1(CorvaneTest::kSlapdAdminPassword));
    model.checkLdapServerUrl();
    ASSERT_TRUE(WaitFor([&] { return done.size() == 2; }, std::chrono::seconds(20)));
    EXPECT_TRUE(done[1][2].toBool());
    model.updateLdapSetting();
    ASSERT_TRUE(WaitFor([&] { return LdapUserCount(bridge) == 0; }));
}

} // namespace
