// The LDAP page of the real program against a slapd of our own: on the
// first visit the group box already lists the groups, with none chosen;
// "Register" without a chosen group asks for one and imports nobody; with
// the group the administrator picks, the ticked directory users are stored
// in it.

#include "Navigator.h"
#include "ViewerSession.h"

#include <Slapd.h>
#include <TestCertificates.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kSetup = "setupMainView";
constexpr int kLdapPage = 4;

TEST(LdapImport, GroupBoxFilledOnTheFirstVisitAndNoGroupChosenForTheAdministrator)
{
    if (!HaveProgram("slapd") || !HaveProgram("sqlite3"))
        GTEST_SKIP() << "slapd or sqlite3 is not installed";
    TempDir directory;
    RunCommand("mkdir -p " + directory.path() + "/slapd");
    // The core binds only over TLS: the directory's test authority is
    // trusted through the computer's setting.
    const auto certs = TestCertificates::Make(directory.path(), "IP:127.0.0.1,DNS:localhost");
    Slapd slapd(directory.path() + "/slapd", &certs);
    ASSERT_TRUE(slapd.ready());

    ViewerSession viewer("ldap-import");
    const QString documents = QString::fromStdString(viewer.folder()) + QStringLiteral("/public/Documents/CorvaneViewer");
    QDir().mkpath(documents);
    {
        QSettings ini(documents + QStringLiteral("/viewer_settings.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(certs.caFile));
    }
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();

    HookClient& hook = viewer.hook();
    const auto get = [&](const char* name, const char* property) {
        return hook.send({{"cmd", "get"}, {"window", kSetup}, {"name", name}, {"property", property}}).value("value");
    };
    const auto click = [&](const char* name) { return hook.click(QString::fromLatin1(name), {{"window", kSetup}}); };
    const auto query = [&](const std::string& sql) { return viewer.query(sql); };

    // The set-up window opened on the LDAP page, its first visit.
    Navigator to(viewer);
    ASSERT_TRUE(to.openSetupPage(kLdapPage)) << to.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("ldapApply"); }, std::chrono::seconds(20)));
    EXPECT_EQ(get("ldapGroup", "model").toVariant().toStringList(), QStringList{QStringLiteral("administrator")});
    EXPECT_EQ(get("ldapGroup", "currentIndex").toInt(), -1);
    EXPECT_EQ(get("ldapGroup", "displayText").toString(), QStringLiteral("Select a user group"));

    // The directory's settings, searched and saved.
    const std::pair<const char*, std::string> fields[] = {
        {"ldapUrl", slapd.LdapUrl()},
        {"ldapAdminDn", kSlapdAdminDn},
        {"ldapPassword", kSlapdAdminPassword},
        {"ldapSearchBase", kSlapdBase},
        {"ldapSearchFilter", "(|(objectClass=inetOrgPerson)(objectClass=person))"}};
    for (const auto& [field, text] : fields)
        ASSERT_TRUE(hook.set(QString::fromLatin1(field), "text", QString::fromStdString(text))) << field;
    ASSERT_TRUE(click("ldapApply")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return get("ldapResultDialog", "opened").toBool(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(get("ldapResultText", "text").toString().startsWith(QStringLiteral("Connection is successful")))
        << get("ldapResultText", "text").toString().toStdString();
    ASSERT_TRUE(
        hook.send({{"cmd", "invoke"}, {"window", kSetup}, {"name", "ldapResultDialog"}, {"method", "accept"}, {"args", QJsonArray()}})
            .value("ok")
            .toBool());
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("ldapCheck_1"); }, std::chrono::seconds(20)));
    EXPECT_EQ(get("ldapGroup", "currentIndex").toInt(), -1) << "the right half shows no group chosen either";

    // Both users ticked; "Register" without a group asks for one.
    ASSERT_TRUE(click("ldapCheck_0"));
    ASSERT_TRUE(click("ldapCheck_1"));
    ASSERT_TRUE(HookClient::waitFor([&] { return get("ldapRegister", "enabled").toBool(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(click("ldapRegister"));
    ASSERT_TRUE(HookClient::waitFor([&] { return get("ldapMessage", "opened").toBool(); }, std::chrono::seconds(10)));
    EXPECT_EQ(get("ldapMessage", "text").toString(), QStringLiteral("Please select a user group."));
    ASSERT_TRUE(viewer.screenshot("no-group-chosen", kSetup)) << viewer.error();
    EXPECT_EQ(query("SELECT COUNT(*) FROM T_USER WHERE LDAP=1"), "0") << "nobody imported without a chosen group";
    hook.send({{"cmd", "invoke"}, {"window", kSetup}, {"name", "ldapMessage"}, {"method", "close"}, {"args", QJsonArray()}});

    // The administrator's choice: the users are stored in that group.
    ASSERT_TRUE(hook.set("ldapGroup", "currentIndex", 0));
    ASSERT_TRUE(click("ldapRegister"));
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return query("SELECT COUNT(*) FROM T_USER WHERE LDAP=1") == "2"; }, std::chrono::seconds(20)))
        << query("SELECT LOGIN_ID FROM T_USER");
    EXPECT_EQ(query("SELECT DISTINCT g.NAME FROM T_USER u JOIN T_USER_GROUP g ON u.USER_GROUP_ID = g.USER_GROUP_ID "
                    "WHERE u.LDAP=1"),
              "administrator");
    ASSERT_TRUE(viewer.screenshot("registered", kSetup)) << viewer.error();
}

} // namespace
} // namespace CorvaneTest
