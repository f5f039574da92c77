// Event rules with the real program: an administrator makes the schedule
// "Office" (Monday to Friday, 8 to 18), the SMTP account (the loopback
// server over implicit TLS, its test CA trusted through the program's
// setting, checked by a test mail) and a rule "motion on the camera ->
// output 1 of the recorder for 5 s + priority alarm + e-mail to the
// operator"; motion raised at the camera's emulator switches the recorder's
// output on and off again 5 s later (its journal), the mail is accepted and
// the priority alarm reaches the screens (the hook); outside the schedule
// nothing happens; a rule with two triggers and a
// waiting time fires only when both arrive within it; a rule switched off
// does nothing (T_EVENT_RULE shows the flag); a schedule in use cannot be
// deleted; a notification hidden on the Notifications page no longer pops
// up (viewer_settings.ini lists it).

#include "EventScenario.h"
#include "SmtpPeer.h"
#include "TestCertificates.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Rule#Keeper73";
constexpr const char* kSetup = "setupMainView";
constexpr const char* kEditor = "addEventRuleView";
// Set-up menu pages.
constexpr int kRulesPage = 5;
constexpr int kSchedulePage = 6;
constexpr int kEmailPage = 7;
constexpr int kSystemLogPage = 9;
constexpr int kNotificationsPage = 12;
constexpr int kWeekHours = 7 * 24;
constexpr const char* kMailUser = "rules@example.test";
constexpr const char* kMailPassword = "Smtp#Rules19";
constexpr const char* kOperatorMail = "operator@example.test";

class EventRules : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_scene = std::make_unique<EventScenario>("event-rules"); }
    static void TearDownTestSuite()
    {
        s_scene.reset();
        s_smtp.reset();
        s_mailDir.reset();
    }

    void SetUp() override
    {
        if (!HaveProgram("sqlite3"))
            GTEST_SKIP() << "sqlite3 is not installed";
    }

    static HookClient& hook() { return s_scene->hook(); }

    // A method of a named object (a QML function or signal); its reply.
    static QJsonObject call(const QString& name, const char* method, const QJsonArray& args,
                            const char* window = kSetup)
    {
        return hook().send({{"cmd", "invoke"}, {"name", name}, {"window", window}, {"method", method}, {"args", args}});
    }
    static bool click(const QString& name, const char* window = kSetup)
    {
        return hook().click(name, {{"window", window}});
    }
    static bool setIn(const QString& name, const char* property, const QJsonValue& value, const char* window)
    {
        return hook()
            .send({{"cmd", "set"}, {"name", name}, {"window", window}, {"property", property}, {"value", value}})
            .value("ok")
            .toBool();
    }
    static bool shownIn(const QString& name, const char* window)
    {
        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", name}, {"window", window}});
        return found.value("found").toBool() && found.value("visible").toBool();
    }
    static QJsonValue getIn(const QString& name, const char* property, const char* window = kSetup)
    {
        return hook().send({{"cmd", "get"}, {"name", name}, {"window", window}, {"property", property}}).value("value");
    }

    // The schedule page's row of that name (-1: none).
    static int scheduleRow(const QString& name)
    {
        for (int row = 0; row < 10; ++row)
            if (getIn(QStringLiteral("scheduleName_%1").arg(row), "text").toString().endsWith(QLatin1Char(' ') + name))
                return row;
        return -1;
    }
    // The rules table's row of that name (-1: none).
    static int ruleRow(const QString& name)
    {
        for (int row = 0; row < 10; ++row)
            if (getIn(QStringLiteral("ruleName_%1").arg(row), "text").toString() == name)
                return row;
        return -1;
    }

    // Sets the week hours `hours` of the highlighted schedule to `on` with
    // a click each, then applies.
    static void clickHours(const std::vector<int>& hours, bool on)
    {
        ASSERT_TRUE(setIn("scheduleMode", "checked", on, kSetup)) << hook().lastError().toStdString();
        for (int hour : hours)
            ASSERT_TRUE(click(QStringLiteral("scheduleBox_%1").arg(hour))) << hook().lastError().toStdString();
    }

    // The week hours around now: this one and the next (a test may cross
    // the hour).
    static std::vector<int> hoursAroundNow()
    {
        const int now = LocalWeekHour();
        return {now, (now + 1) % kWeekHours};
    }

    static bool inOffice(int weekHour) { return weekHour / 24 < 5 && weekHour % 24 >= 8 && weekHour % 24 < 18; }

    // Opens the editor for a new rule and fills it: name, triggers and
    // actions with their picker keys, waiting time, schedule.
    struct Pick
    {
        const char* name;
        QStringList keys;
    };
    static void fillNewRule(const QString& name, const std::vector<Pick>& triggers, const std::vector<Pick>& actions,
                            int alarmSeconds, int waiting, const QString& schedule)
    {
        ASSERT_TRUE(s_scene->openSetupPage(kRulesPage)) << s_scene->error();
        ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("ruleAdd"); }, std::chrono::seconds(10)));
        ASSERT_TRUE(click("ruleAdd")) << hook().lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([] { return s_scene->viewer().windowShown(kEditor); }, std::chrono::seconds(10)));
        ASSERT_TRUE(setIn("ruleName", "text", name, kEditor)) << hook().lastError().toStdString();
        // Every entry first (each added entry rebuilds the panel's list and
        // its pickers), then the picks, clicked on the rows of each entry's
        // picker as the operator picks them; the panel then holds the
        // selection keys the rule stores.
        // Each entry from its panel's add button and list, which closes with
        // the choice.
        for (const auto& [panel, picks] : {std::pair{"trigger", &triggers}, std::pair{"action", &actions}})
            for (const Pick& pick : *picks) {
                const QString add = panel == std::string("trigger") ? "addTrigger" : "addAction";
                const QString menu = add + "Menu";
                const QString item = QStringLiteral("addItem_%1").arg(QString::fromLatin1(pick.name));
                ASSERT_TRUE(click(add, kEditor)) << hook().lastError().toStdString();
                ASSERT_TRUE(HookClient::waitFor([&] { return shownIn(item, kEditor); }, std::chrono::seconds(10)))
                    << item.toStdString();
                ASSERT_TRUE(click(item, kEditor)) << hook().lastError().toStdString();
                EXPECT_TRUE(HookClient::waitFor([&] { return !getIn(menu, "visible", kEditor).toBool(); },
                                                std::chrono::seconds(5)))
                    << menu.toStdString() << " stayed open after " << pick.name;
            }
        for (const auto& [panel, picks] : {std::pair{"triggerPanel", &triggers}, std::pair{"actionPanel", &actions}})
            for (const Pick& pick : *picks) {
                ASSERT_EQ(pick.keys.size(), 1) << "one row is clicked per picker";
                const QString row =
                    QStringLiteral("ruleEntry_%1/treeRow_%2").arg(QString::fromLatin1(pick.name), pick.keys.front());
                ASSERT_TRUE(HookClient::waitFor(
                    [&] {
                        const QJsonObject found = hook().send({{"cmd", "find"}, {"name", row}, {"window", kEditor}});
                        return found.value("found").toBool() && found.value("visible").toBool();
                    },
                    std::chrono::seconds(10)))
                    << row.toStdString() << " is not listed; the picker shows "
                    << QJsonDocument(hook().send({{"cmd", "names"}, {"window", kEditor}}).value("names").toArray())
                           .toJson(QJsonDocument::Compact)
                           .toStdString();
                // Named, so its rows are never blank.
                EXPECT_FALSE(getIn(row, "text", kEditor).toString().isEmpty()) << row.toStdString();
                QJsonValue held;
                ASSERT_TRUE(HookClient::waitFor(
                    [&, panel = panel] {
                        // Clicked again while the picker was still being
                        // built (a rebuild drops what was picked before).
                        if (!click(row, kEditor))
                            return false;
                        held = getIn(panel, "picks", kEditor).toObject().value(QLatin1String(pick.name));
                        return held.toObject().value("keys").toArray() == QJsonArray::fromStringList(pick.keys);
                    },
                    std::chrono::seconds(10)))
                    << row.toStdString() << ": " << hook().lastError().toStdString() << "; the panel holds "
                    << QJsonDocument(held.toObject()).toJson(QJsonDocument::Compact).toStdString();
                EXPECT_FALSE(held.toObject().value("all").toBool()) << pick.name;
            }
        ASSERT_TRUE(setIn("actionPanel", "alarmDuration", alarmSeconds, kEditor));
        ASSERT_TRUE(setIn("ruleDuration", "duration", waiting, kEditor));
        const QJsonObject chosen = call("ruleScheduleView", "select", {schedule}, kEditor);
        ASSERT_TRUE(chosen.value("ok").toBool()) << chosen.value("error").toString().toStdString();
        ASSERT_EQ(getIn("ruleSchedule", "currentText", kEditor).toString(), schedule);
    }

    static void saveRule()
    {
        ASSERT_TRUE(click("ruleOk", kEditor)) << hook().lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([] { return !s_scene->viewer().windowShown(kEditor); }, std::chrono::seconds(10)))
            << "the editor stayed open: " << getIn("ruleMessage", "text", kEditor).toString().toStdString();
    }

    // Motion on the camera's channel: an idle state first, so the start is
    // a change.
    static void raiseMotion()
    {
        s_scene->peers().raiseEvent("camera", "Channel.0.MotionDetection=False");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s_scene->peers().raiseEvent("camera", "Channel.0.MotionDetection=True");
    }

    static std::unique_ptr<EventScenario> s_scene;
    static std::unique_ptr<TempDir> s_mailDir;
    static TestCertificates s_certs;
    static std::unique_ptr<SmtpPeer> s_smtp;
    static bool s_ready;
};

std::unique_ptr<EventScenario> EventRules::s_scene;
std::unique_ptr<TempDir> EventRules::s_mailDir;
TestCertificates EventRules::s_certs;
std::unique_ptr<SmtpPeer> EventRules::s_smtp;
bool EventRules::s_ready = false;

TEST_F(EventRules, OfficeScheduleAndMotionRule)
{
    // The mail server: implicit TLS with a certificate of a test CA, one
    // account.
    s_mailDir = std::make_unique<TempDir>();
    s_certs = TestCertificates::Make(s_mailDir->path(), "IP:127.0.0.1,DNS:localhost");
    std::filesystem::create_directories(s_mailDir->file("mails"));
    SmtpPeer::Options mail;
    mail.mode = "tls";
    mail.user = kMailUser;
    mail.password = kMailPassword;
    mail.certificates = &s_certs;
    s_smtp = std::make_unique<SmtpPeer>(s_mailDir->file("mails"), mail);
    ASSERT_TRUE(s_smtp->ready());
    // After the first login: the test CA trusted through the computer's
    // setting, and the operator's e-mail address.
    auto prepare = [] {
        QSettings ini(QString::fromStdString(s_scene->viewer().folder()
                                             + "/public/Documents/CorvaneViewer/viewer_settings.ini"),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(s_certs.caFile));
        ini.sync();
        s_scene->query("management", std::string("UPDATE T_USER SET EMAIL='") + kOperatorMail + "' WHERE LOGIN_ID='admin'");
        return ini.status() == QSettings::NoError
               && s_scene->query("management", "SELECT EMAIL FROM T_USER WHERE LOGIN_ID='admin'") == kOperatorMail;
    };
    ASSERT_TRUE(s_scene->start(QString::fromLatin1(kPassword), prepare)) << s_scene->error();
    const std::string operatorId = s_scene->query("management", "SELECT USER_ID FROM T_USER WHERE LOGIN_ID='admin'");
    ASSERT_FALSE(operatorId.empty());

    // The SMTP account, checked by a test mail to the operator.
    ASSERT_TRUE(s_scene->openSetupPage(kEmailPage)) << s_scene->error();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("emailServer"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(setIn("emailAuth", "checked", true, kSetup));
    const std::pair<const char*, QString> fields[] = {{"emailServer", QStringLiteral("127.0.0.1")},
                                                      {"emailId", QString::fromLatin1(kMailUser)},
                                                      {"emailPassword", QString::fromLatin1(kMailPassword)},
                                                      {"emailPort", QString::number(s_smtp->port())},
                                                      {"emailSender", QStringLiteral("viewer@example.test")},
                                                      {"emailReceiver", QString::fromLatin1(kOperatorMail)}};
    for (const auto& [field, text] : fields)
        ASSERT_TRUE(setIn(field, "text", text, kSetup)) << field;
    ASSERT_TRUE(click("emailTest"));
    EXPECT_TRUE(HookClient::waitFor(
        [] { return getIn("emailTestResult", "text").toString() == QLatin1String("E-mail send success"); },
        std::chrono::seconds(30)))
        << getIn("emailTestResult", "text").toString().toStdString();
    ASSERT_TRUE(click("emailApply"));
    EXPECT_TRUE(HookClient::waitFor(
        [] { return s_scene->query("management", "SELECT SERVER_ADDRESS || '|' || ID FROM T_EMAIL") ==
                    std::string("127.0.0.1|") + kMailUser; },
        std::chrono::seconds(10)))
        << s_scene->query("management", "SELECT SERVER_ADDRESS || '|' || ID FROM T_EMAIL");
    // The password is stored enciphered.
    EXPECT_EQ(s_scene->query("management", "SELECT COUNT(*) FROM T_EMAIL WHERE PASSWORD LIKE '%" +
                                                std::string(kMailPassword) + "%'"),
              "0");
    ASSERT_TRUE(s_scene->viewer().screenshot("email-page", kSetup)) << s_scene->viewer().error();

    // The schedule: added by name, Monday 8:00 to Friday 18:00 drawn on the
    // grid; when this test runs outside those hours, the hours around now
    // too, so motion now falls within it.
    ASSERT_TRUE(s_scene->openSetupPage(kSchedulePage)) << s_scene->error();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("scheduleAdd"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(click("scheduleAdd"));
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("scheduleNameField"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(setIn("scheduleNameField", "text", QStringLiteral("Office"), kSetup));
    // The field lies within its dialog (x is the dialog's left padding),
    // and Enter is OK.
    {
        const double fieldRight =
            getIn("scheduleNameField", "x").toDouble() + getIn("scheduleNameField", "width").toDouble();
        EXPECT_LE(fieldRight, getIn("scheduleNameDialog", "width").toDouble()
                                  - getIn("scheduleNameDialog", "rightPadding").toDouble() + 1);
    }
    ASSERT_TRUE(s_scene->viewer().screenshot("schedule-name-dialog", kSetup)) << s_scene->viewer().error();
    ASSERT_TRUE(hook().key("scheduleNameField", "Return")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([] { return !getIn("scheduleNameDialog", "visible").toBool(); },
                                    std::chrono::seconds(5)));
    int row = -1;
    ASSERT_TRUE(HookClient::waitFor([&] { return (row = scheduleRow("Office")) > 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(click(QStringLiteral("scheduleName_%1").arg(row)));
    // A new schedule is on every hour: "All" switches them off first.
    ASSERT_TRUE(HookClient::waitFor([] { return getIn("scheduleTable", "allOn").toBool(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(click("scheduleAll"));
    ASSERT_FALSE(getIn("scheduleTable", "allOn").toBool());
    ASSERT_TRUE(setIn("scheduleMode", "checked", true, kSetup));
    const QJsonObject drawn = hook().send({{"cmd", "drag"}, {"window", kSetup}, {"name", "scheduleBox_8"},
                                          {"to", "scheduleBox_113"}, {"steps", 20}});
    ASSERT_TRUE(drawn.value("ok").toBool()) << drawn.value("error").toString().toStdString();
    std::string expected(192, '0');
    for (int day = 0; day < 5; ++day)
        for (int hour = 8; hour < 18; ++hour)
            expected[day * 24 + hour] = '1';
    std::vector<int> extra;
    for (int hour : hoursAroundNow())
        if (!inOffice(hour)) {
            extra.push_back(hour);
            expected[hour] = '1';
        }
    clickHours(extra, true);
    ASSERT_TRUE(click("scheduleApply"));
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return s_scene->query("management", "SELECT SCHEDULE FROM T_EVENT_SCHEDULE WHERE NAME='Office'") == expected; },
        std::chrono::seconds(10)))
        << s_scene->query("management", "SELECT SCHEDULE FROM T_EVENT_SCHEDULE WHERE NAME='Office'");
    ASSERT_TRUE(s_scene->viewer().screenshot("schedule-grid", kSetup)) << s_scene->viewer().error();

    // The rule: motion on the camera's channel -> output 1 of the recorder
    // for 5 s and a priority alarm on the camera's channel, in "Office".
    const QString camera = QString::fromStdString(s_scene->cameraId());
    const QString recorder = QString::fromStdString(s_scene->recorderId());
    fillNewRule(QStringLiteral("Door motion"), {{"MotionDetection", {camera + "_1"}}},
                {{"Alarm output", {recorder + "_1"}},
                 {"AlertAlarm", {camera + "_1"}},
                 {"E-mail", {QString::fromStdString(operatorId)}}},
                5, 4, QStringLiteral("Office"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(s_scene->viewer().screenshot("rule-editor", kEditor)) << s_scene->viewer().error();
    saveRule();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(HookClient::waitFor([] { return ruleRow("Door motion") >= 0; }, std::chrono::seconds(10)));
    const std::string stored = s_scene->query(
        "management", "SELECT r.IS_ENABLED || '|' || s.NAME FROM T_EVENT_RULE r JOIN T_EVENT_SCHEDULE s "
                      "ON r.SCHEDULE_ID = s.EVENT_SCHEDULE_ID WHERE r.NAME='Door motion'");
    EXPECT_EQ(stored, "1|Office");
    // The trigger names the clicked camera's channel, not every device.
    std::string trigger = s_scene->query("management", "SELECT EVENT FROM T_EVENT_RULE WHERE NAME='Door motion'");
    trigger.erase(std::remove_if(trigger.begin(), trigger.end(), [](char c) { return std::isspace(c); }),
                  trigger.end());
    EXPECT_NE(trigger.find("\"isAllItem\":false"), std::string::npos) << trigger;
    EXPECT_NE(trigger.find("\"deviceID\":\"" + camera.toStdString() + "\",\"channelID\":\"1\""), std::string::npos)
        << trigger;
    ASSERT_TRUE(s_scene->viewer().screenshot("rule-table", kSetup)) << s_scene->viewer().error();
    s_ready = !HasFailure();
}

TEST_F(EventRules, MotionWithinTheScheduleSwitchesTheOutputAndRaisesThePriorityAlarm)
{
    ASSERT_TRUE(s_ready) << "the rule was not made";
    const std::size_t from = s_scene->journal("recorder").size();
    const int since = s_scene->screenEventCount();
    raiseMotion();

    // On, then off 5 s later, on the recorder's clock.
    std::vector<EventScenario::Switch> seen;
    EXPECT_TRUE(HookClient::waitFor([&] { return (seen = s_scene->switches("recorder", from)).size() >= 2; },
                                    std::chrono::seconds(20)))
        << seen.size() << " switches; the rule's actions: "
        << s_scene->query("management", "SELECT ACTION FROM T_EVENT_RULE WHERE NAME='Door motion'") << "\n"
        << s_scene->viewer().logTail(8000);
    if (seen.size() >= 2) {
        EXPECT_EQ(seen[0].output, "1");
        EXPECT_EQ(seen[0].state, "On");
        EXPECT_EQ(seen[1].output, "1");
        EXPECT_EQ(seen[1].state, "Off");
        const double held = seen[1].arrivalMs - seen[0].arrivalMs;
        EXPECT_GE(held, 4500);
        EXPECT_LE(held, 8000);
        std::printf("output 1 held for %.0f ms\n", held);
    }

    QStringList events;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            events = s_scene->screenEvents(since);
            return events.contains(QStringLiteral("PriorityAlarmEventType:Door motion"));
        },
        std::chrono::seconds(10)))
        << events.join(QLatin1Char(',')).toStdString() << "; the rule's actions: "
        << s_scene->query("management", "SELECT ACTION FROM T_EVENT_RULE WHERE NAME='Door motion'");

    // The mail to the operator, after the test mail.
    const std::vector<StoredMail> mails = s_smtp->WaitForMails(2, std::chrono::seconds(30));
    ASSERT_GE(mails.size(), 2u) << s_scene->viewer().logTail(8000);
    EXPECT_EQ(mails.back().rcptTos, std::vector<std::string>{kOperatorMail});
    EXPECT_TRUE(mails.back().authenticated);
    EXPECT_TRUE(mails.back().encrypted);
    std::printf("rule mail: %s\n", mails.back().subject.c_str());
}

// The SMTP account moved to a plain relay (no TLS): the e-mail page's test
// says why it fails (the program speaks TLS from the start), and the rule's
// mail, which fails the same way, leaves a system-log row with the reason
// on the System log page. The account goes back to the TLS server after.
TEST_F(EventRules, AFailedRuleMailSaysWhyOnTheEmailPageAndInTheSystemLog)
{
    ASSERT_TRUE(s_ready) << "the rule was not made";
    TempDir relayDir;
    SmtpPeer::Options plain;
    plain.user = kMailUser;
    plain.password = kMailPassword;
    SmtpPeer relay(relayDir.file("mails"), plain);
    ASSERT_TRUE(relay.ready());
    const auto useServerPort = [](int port) {
        if (!s_scene->openSetupPage(kEmailPage))
            return false;
        if (!HookClient::waitFor([] { return hook().shown("emailPort"); }, std::chrono::seconds(10)))
            return false;
        return setIn("emailPort", "text", QString::number(port), kSetup);
    };

    ASSERT_TRUE(useServerPort(relay.port())) << s_scene->error();
    ASSERT_TRUE(click("emailTest"));
    QString result;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            result = getIn("emailTestResult", "text").toString();
            return result.startsWith(QLatin1String("Host connect fail"));
        },
        std::chrono::seconds(30)))
        << result.toStdString();
    EXPECT_TRUE(result.contains(QLatin1String("the server must use TLS from the start (SMTPS)")))
        << result.toStdString();
    ASSERT_TRUE(s_scene->viewer().screenshot("email-test-plain-relay", kSetup)) << s_scene->viewer().error();
    ASSERT_TRUE(click("emailApply"));
    const std::string relayPort = std::to_string(relay.port());
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return s_scene->query("management", "SELECT PORT FROM T_EMAIL") == relayPort; },
        std::chrono::seconds(10)));

    // The rule's mail fails on the relay: one row of the service (the log
    // is written in batches, at most 10 s apart).
    const std::string failures =
        "SELECT COUNT(*) FROM T_SYSTEM_LOG WHERE TYPE='SystemEvent.CoreService.EmailSendFailed'";
    const std::string before = s_scene->query("log", failures);
    raiseMotion();
    EXPECT_TRUE(HookClient::waitFor([&] { return s_scene->query("log", failures) != before; }, std::chrono::seconds(40)))
        << s_scene->viewer().logTail(8000);
    EXPECT_EQ(relay.CountMails(), 0u);

    // The System log page shows it: the service, "E-mail send failed", and
    // why, with the recipient and the server.
    ASSERT_TRUE(s_scene->openSetupPage(kSystemLogPage)) << s_scene->error();
    int row = -1;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            for (int r = 0; r < 50 && row < 0; ++r)
                if (getIn(QStringLiteral("systemLogView/logCell_%1_2").arg(r), "text").toString()
                    == QLatin1String("E-mail send failed"))
                    row = r;
            return row >= 0;
        },
        std::chrono::seconds(20)));
    if (row >= 0) {
        EXPECT_EQ(getIn(QStringLiteral("systemLogView/logCell_%1_1").arg(row), "text").toString(),
                  QStringLiteral("Service"));
        const QString why = getIn(QStringLiteral("systemLogView/logCell_%1_3").arg(row), "text").toString();
        EXPECT_TRUE(why.contains(QLatin1String(kOperatorMail))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromStdString("127.0.0.1:" + relayPort))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String("the server must use TLS from the start (SMTPS)"))) << why.toStdString();
    }
    ASSERT_TRUE(s_scene->viewer().screenshot("system-log-mail-failed", kSetup)) << s_scene->viewer().error();

    // Back to the TLS server for what follows.
    ASSERT_TRUE(useServerPort(s_smtp->port())) << s_scene->error();
    ASSERT_TRUE(click("emailApply"));
    EXPECT_TRUE(HookClient::waitFor(
        [] { return s_scene->query("management", "SELECT PORT FROM T_EMAIL") == std::to_string(s_smtp->port()); },
        std::chrono::seconds(10)));
}

TEST_F(EventRules, OutsideTheScheduleNothingHappens)
{
    ASSERT_TRUE(s_ready) << "the rule was not made";
    // The hours around now taken out of "Office".
    ASSERT_TRUE(s_scene->openSetupPage(kSchedulePage)) << s_scene->error();
    int row = -1;
    ASSERT_TRUE(HookClient::waitFor([&] { return (row = scheduleRow("Office")) > 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(click(QStringLiteral("scheduleName_%1").arg(row)));
    clickHours(hoursAroundNow(), false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(click("scheduleApply"));
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const std::string text =
                s_scene->query("management", "SELECT SCHEDULE FROM T_EVENT_SCHEDULE WHERE NAME='Office'");
            return text.size() == 192 && text[hoursAroundNow()[0]] == '0';
        },
        std::chrono::seconds(10)));

    const std::size_t from = s_scene->journal("recorder").size();
    const int since = s_scene->screenEventCount();
    const std::string logged = s_scene->query("log", "SELECT COUNT(*) FROM T_EVENT_LOG");
    raiseMotion();
    // The motion itself arrives (logged), the rule stays quiet.
    EXPECT_TRUE(HookClient::waitFor([&] { return s_scene->query("log", "SELECT COUNT(*) FROM T_EVENT_LOG") != logged; },
                                    std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // No output switched on (the previous scenario's output may still be
    // switched off by its own 5 s alarm time meanwhile).
    for (const EventScenario::Switch& s : s_scene->switches("recorder", from))
        EXPECT_NE(s.state, "On") << "output " << s.output << " switched on outside the schedule";
    EXPECT_FALSE(s_scene->screenEvents(since).contains(QStringLiteral("PriorityAlarmEventType:Door motion")));

    // Back in the schedule for what follows.
    clickHours(hoursAroundNow(), true);
    ASSERT_TRUE(click("scheduleApply"));
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            return s_scene->query("management", "SELECT SCHEDULE FROM T_EVENT_SCHEDULE WHERE NAME='Office'")
                       [hoursAroundNow()[0]] == '1';
        },
        std::chrono::seconds(10)));
}

TEST_F(EventRules, TwoTriggersFireOnlyWithinTheWaitingTime)
{
    ASSERT_TRUE(s_ready) << "the rule was not made";
    const QString camera = QString::fromStdString(s_scene->cameraId());
    const QString recorder = QString::fromStdString(s_scene->recorderId());
    fillNewRule(QStringLiteral("Door and contact"),
                {{"MotionDetection", {camera + "_1"}}, {"AlarmInput", {recorder + "_1"}}},
                {{"Alarm output", {recorder + "_2"}}}, 5, 3, QStringLiteral("Always"));
    ASSERT_FALSE(HasFatalFailure());
    saveRule();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(s_scene->query("management", "SELECT WAITING_TIME FROM T_EVENT_RULE WHERE NAME='Door and contact'"), "3");

    auto output2 = [](std::size_t from) {
        for (const EventScenario::Switch& s : s_scene->switches("recorder", from))
            if (s.output == "2" && s.state == "On")
                return true;
        return false;
    };
    // Motion alone: output 2 stays off past the waiting time.
    std::size_t from = s_scene->journal("recorder").size();
    raiseMotion();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_FALSE(output2(from)) << "fired on one trigger";

    // The contact 6 s after the motion: too late.
    from = s_scene->journal("recorder").size();
    raiseMotion();
    std::this_thread::sleep_for(std::chrono::seconds(6));
    s_scene->peers().raiseEvent("recorder", "AlarmInput.1=False");
    s_scene->peers().raiseEvent("recorder", "AlarmInput.1=True");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(output2(from)) << "fired on triggers further apart than the waiting time";
    s_scene->peers().raiseEvent("recorder", "AlarmInput.1=False");
    std::this_thread::sleep_for(std::chrono::seconds(4));

    // Both within a second: output 2 on.
    from = s_scene->journal("recorder").size();
    raiseMotion();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    s_scene->peers().raiseEvent("recorder", "AlarmInput.1=True");
    EXPECT_TRUE(HookClient::waitFor([&] { return output2(from); }, std::chrono::seconds(10)))
        << s_scene->viewer().logTail(8000);
    s_scene->peers().raiseEvent("recorder", "AlarmInput.1=False");
}

TEST_F(EventRules, SwitchedOffRuleAndScheduleInUse)
{
    ASSERT_TRUE(s_ready) << "the rule was not made";
    ASSERT_TRUE(s_scene->openSetupPage(kRulesPage)) << s_scene->error();
    int row = -1;
    ASSERT_TRUE(HookClient::waitFor([&] { return (row = ruleRow("Door motion")) >= 0; }, std::chrono::seconds(10)));
    const QString toggle = QStringLiteral("ruleUse_%1").arg(row);
    ASSERT_TRUE(getIn(toggle, "checked").toBool());
    ASSERT_TRUE(click(toggle)) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [] { return s_scene->query("management", "SELECT IS_ENABLED FROM T_EVENT_RULE WHERE NAME='Door motion'") == "0"; },
        std::chrono::seconds(10)))
        << s_scene->query("management", "SELECT IS_ENABLED FROM T_EVENT_RULE WHERE NAME='Door motion'");
    EXPECT_FALSE(getIn(toggle, "checked").toBool());

    const std::size_t from = s_scene->journal("recorder").size();
    const int since = s_scene->screenEventCount();
    raiseMotion();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // An earlier case's motion may still switch output 1 off when its 5 s
    // run out: only switching it on would be this rule's doing.
    for (const EventScenario::Switch& s : s_scene->switches("recorder", from))
        EXPECT_FALSE(s.output == "1" && s.state == "On") << "the switched-off rule still drove output 1";
    EXPECT_FALSE(s_scene->screenEvents(since).contains(QStringLiteral("PriorityAlarmEventType:Door motion")));

    // "Office" is still named by the rule: its delete is refused.
    ASSERT_TRUE(s_scene->openSetupPage(kSchedulePage)) << s_scene->error();
    ASSERT_TRUE(HookClient::waitFor([&] { return (row = scheduleRow("Office")) > 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(setIn("scheduleView", "askDelete", false, kSetup));
    ASSERT_TRUE(click(QStringLiteral("scheduleCheck_%1").arg(row))) << hook().lastError().toStdString();
    ASSERT_TRUE(click("scheduleDelete")) << hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [] { return getIn("scheduleMessage", "visible").toBool(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(getIn("scheduleMessage", "text").toString().startsWith(
        QStringLiteral("You cannot delete an event schedule that is in use")))
        << getIn("scheduleMessage", "text").toString().toStdString();
    EXPECT_EQ(s_scene->query("management", "SELECT COUNT(*) FROM T_EVENT_SCHEDULE WHERE NAME='Office'"), "1");
    s_scene->viewer().screenshot("schedule-in-use", kSetup);
    call("scheduleMessage", "close", {});
}

TEST_F(EventRules, HiddenNotificationNoLongerPopsUp)
{
    ASSERT_TRUE(s_ready) << "the rule was not made";
    // Shown while every notification is on.
    int since = s_scene->screenEventCount();
    raiseMotion();
    QStringList events;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            events = s_scene->screenEvents(since);
            return events.contains(QStringLiteral("ShowEventPanelEventType:MotionDetection"));
        },
        std::chrono::seconds(10)))
        << events.join(QLatin1Char(',')).toStdString();

    ASSERT_TRUE(s_scene->openSetupPage(kNotificationsPage)) << s_scene->error();
    ASSERT_TRUE(HookClient::waitFor([] { return hook().shown("notification_MotionDetection"); },
                                    std::chrono::seconds(10)))
        << QJsonDocument(hook().send({{"cmd", "names"}, {"window", kSetup}}).value("names").toArray())
               .toJson(QJsonDocument::Compact)
               .toStdString();
    ASSERT_TRUE(click("notification_MotionDetection")) << hook().lastError().toStdString();
    EXPECT_FALSE(getIn("notification_MotionDetection", "checked").toBool());
    EXPECT_FALSE(getIn("notificationsEventAll", "checked").toBool());
    ASSERT_TRUE(click("notificationsApply")) << hook().lastError().toStdString();
    s_scene->viewer().screenshot("notifications", kSetup);
    const std::string ini = s_scene->viewer().folder() + "/public/Documents/CorvaneViewer/viewer_settings.ini";
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            const std::string text = ReadFile(ini);
            const auto at = text.find("EventNotifications=");
            return at != std::string::npos && text.find("MotionDetection", at) != std::string::npos;
        },
        std::chrono::seconds(10)))
        << ReadFile(ini);

    // Logged, not shown.
    since = s_scene->screenEventCount();
    const std::string logged = s_scene->query("log", "SELECT COUNT(*) FROM T_EVENT_LOG");
    raiseMotion();
    EXPECT_TRUE(HookClient::waitFor([&] { return s_scene->query("log", "SELECT COUNT(*) FROM T_EVENT_LOG") != logged; },
                                    std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(s_scene->screenEvents(since).contains(QStringLiteral("ShowEventPanelEventType:MotionDetection")));
}

TEST_F(EventRules, NoLogHoldsTheMailPassword)
{
    ASSERT_TRUE(s_ready) << "the rule was not made";
    std::string found;
    RunCommand("grep -rl -F '" + std::string(kMailPassword) + "' '" + s_scene->viewer().folder() + "' 2>/dev/null",
               &found);
    EXPECT_EQ(found, "");
    EXPECT_EQ(s_scene->viewer().logTail(1 << 24).find(kMailPassword), std::string::npos);
}

} // namespace
} // namespace CorvaneTest
