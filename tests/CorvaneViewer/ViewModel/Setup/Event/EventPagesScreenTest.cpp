// The event pages as the setup window loads them, over a seeded object
// cache: the schedule list and week grid, the e-mail page, the rules table
// with the rule editor, and the notifications page, with screenshots.

#include <CorvaneStyleRegistration.h>
#include <LanguageResources.h>
#include <Locale/LanguageManager.h>
#include <ResourceTreeRegistration.h>
#include <SetupEventRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupTreeRegistration.h>

#include <EventEmailViewModel.h>
#include <QuickScreens.h>
#include <SilentServer.h>
#include <SmtpPeer.h>
#include <TestSupport.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/EventRule.h>
#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <algorithm>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

using namespace Corvane::Core;

// Clicks the middle of the item through the window, so the event takes the same path as an
// operator's click and lands on whatever lies on top there. The item must exist and have its final
// place and size, because the position is worked out once, before the click.
void Click(QQuickWindow* window, QQuickItem* item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// Monday to Friday, 8:00 to 18:00.
std::string OfficeHours()
{
    // The text has one character per hour in 8 rows of 24, which makes 192. An hour's place is day
    // * 24 + hour: Monday 8:00 is 8 and Friday 17:00 is 4 * 24 + 17 = 113. Hour 18 is left out
    // because the last hour on runs from 17 to 18, so 50 characters are set.
    std::string text(192, '0');
    for (int day = 0; day < 5; ++day)
        for (int hour = 8; hour < 18; ++hour)
            text[static_cast<std::size_t>(day * 24 + hour)] = '1';
    return text;
}

// Builds one snapshot for the object cache in which the records refer to each other by ID: the
// rule names the schedule, the channel of device A, the output of device B and the user. Changing
// an ID in one place breaks the picks and names the tests look for. Each record is stored under
// the same ID that it carries.
std::shared_ptr<FullInfoEvent> Installation()
{
    auto event = std::make_shared<FullInfoEvent>();
    event->eventSchedules["s-always"] = EventSchedule{"s-always", "Always", std::string(192, '1')};
    event->eventSchedules["s-office"] = EventSchedule{"s-office", "Office", OfficeHours()};
    // Four characters instead of 192, to see how the grid fills up a text that is too short.
    event->eventSchedules["s-short"] = EventSchedule{"s-short", "Short", "1111"};
    Device a;
    a.deviceID = "dev-a";
    a.name = "A";
    a.modelName = "CAM-A";
    a.connectionInfo.host = "10.1.1.2";
    DeviceChannel channel;
    channel.deviceID = "dev-a";
    channel.channelID = "1";
    channel.name = "Door";
    channel.use = true;
    a.channels["1"] = channel;
    event->devices["dev-a"] = a;
    // B starts as a copy of A, so every field that must differ is set again below. The copied
    // channel is removed, which leaves B with an alarm output and no camera.
    Device b = a;
    b.deviceID = "dev-b";
    b.name = "B";
    b.modelName = "NVR-B";
    b.connectionInfo.host = "10.1.1.3";
    b.channels.clear();
    b.deviceOutputs["1"] = DeviceOutput{"dev-b", "1", 0};
    event->devices["dev-b"] = b;
    DeviceStatus connected;
    connected.deviceID = "dev-a";
    connected.status = 4;
    event->devicesStatus["dev-a"] = connected;
    UserGroup guards;
    guards.userGroupID = "g1";
    guards.name = "Guards";
    event->userGroups["g1"] = guards;
    User ann;
    ann.userID = "u1";
    // The link to the group is by ID; the group was stored just above under the same one.
    ann.userGroupID = "g1";
    ann.name = "Ann";
    ann.email = "ann@example.org";
    event->users["u1"] = ann;
    EventRule rule;
    rule.eventRuleID = "r1";
    rule.name = "Door motion";
    rule.isEnabled = true;
    rule.scheduleID = "s-office";
    rule.waitingTime = 4;
    EventRuleTrigger motion;
    motion.type = "MotionDetection";
    EventRuleItemRecord door;
    door.isChannel = true;
    door.deviceID = "dev-a";
    door.channelID = "1";
    // Read as a key, this item is "dev-a_1", the pick the editor test expects in the trigger
    // panel.
    motion.items = {door};
    rule.events = {motion};
    rule.alarmOutputAction.useAction = true;
    rule.alarmOutputAction.intervalSeconds = 5;
    EventRuleItemRecord output;
    output.isAlarm = true;
    output.deviceID = "dev-b";
    output.alarmID = "1";
    rule.alarmOutputAction.items = {output};
    rule.alertAlarmAction.useAction = true;
    rule.alertAlarmAction.items = {door};
    rule.emailAction.useAction = true;
    EventRuleItemRecord recipient;
    recipient.isAlarm = true;
    // A recipient is stored as an alarm item with the user's ID in deviceID, the same form the
    // selection keys of "E-mail" convert to.
    recipient.deviceID = "u1";
    EventRuleItemRecord deleted = recipient;
    deleted.deviceID = "u-gone"; // a user deleted since
    // The second recipient points to no user in the cache. It must stay in the rule when the
    // editor opens it.
    rule.emailAction.items = {recipient, deleted};
    event->eventRules["r1"] = rule;
    return event;
}

// The set-up window as the program opens it, with the types its pages use.
QQuickWindow* LoadSetupWindow(QQmlApplicationEngine& engine)
{
    // The types are registered before the load, because QML resolves imports and type names while
    // it loads the file.
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupEventTypes();
    registerResourceTreeTypes();
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    // Returns null when the file did not load or its root is not a window, so callers have to
    // check. The engine owns the window, and the pointer is valid no longer than the engine.
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

TEST(EventPagesScreen, ScheduleEmailRulesAndNotifications)
{
    // The English catalogue, as an operator in English has it.
    Corvane::Viewer::initLanguageResources();
    // The language is set before the window is loaded, so its texts are made in English from the
    // start; the comparisons below rely on the English words.
    Corvane::LanguageManager::getInstance()->setLanguageString(QStringLiteral("English-USA"));
    // The offscreen platform is not used for screenshots. The checks run there all the same, and
    // the end of the test handles the rest.
    const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    // The cache is filled before the window loads, so the pages find their data when they open.
    bridge->DB()->UpdateByEvent(Installation());
    QQmlApplicationEngine engine;
    QQuickWindow* window = LoadSetupWindow(engine);
    ASSERT_NE(window, nullptr);

    // Schedules: "Always" first; "Office" shows Monday to Friday 8 to 18.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 6));
    // The page may not be ready when the call returns. The third name is waited for because its
    // presence shows that the list has been filled.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("scheduleName_2")) != nullptr; }));
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("scheduleName_0"))->property("text").toString().endsWith("Always"));
    QQuickItem* grid = FindQuickItem(window, QStringLiteral("scheduleTable"));
    ASSERT_NE(grid, nullptr);
    // The page opens on "Always", every hour on.
    {
        // The block keeps the copy of the boxes local, since the grid changes with each click
        // after it.
        const QVariantList opened = grid->property("boxes").toList();
        EXPECT_EQ(opened.size(), 192);
        EXPECT_EQ(std::count_if(opened.begin(), opened.end(), [](const QVariant& b) { return b.toBool(); }), 192);
        EXPECT_TRUE(grid->property("allOn").toBool());
    }
    Click(window, FindQuickItem(window, QStringLiteral("scheduleName_1")));
    ASSERT_TRUE(WaitForGui([&] { return grid->property("boxes").toList().value(8).toBool(); }));
    EXPECT_FALSE(grid->property("boxes").toList().value(7).toBool());
    QVariant text;
    // Functions written in QML take and return QVariant when called this way, so the result is
    // received in one and converted afterwards.
    QMetaObject::invokeMethod(grid, "scheduleText", Q_RETURN_ARG(QVariant, text));
    // Compares the whole text, so one wrong hour in any row shows, including the rows after Friday
    // that must be off.
    EXPECT_EQ(text.toString().toStdString(), OfficeHours());
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_schedule_office")));
    }
    // A stored text of four hours shows them on and the rest off.
    Click(window, FindQuickItem(window, QStringLiteral("scheduleName_2")));
    // Hour 8 was on under "Office" and is off in the short schedule, so the change shows that the
    // new schedule has reached the grid.
    ASSERT_TRUE(WaitForGui([&] { return !grid->property("boxes").toList().value(8).toBool(); }));
    EXPECT_TRUE(grid->property("boxes").toList().value(3).toBool());
    // Place 191 is the last one, which shows that the missing characters are filled up to the full
    // length as off.
    EXPECT_FALSE(grid->property("boxes").toList().value(191).toBool());
    // The grid's own switches: "All" on then off, a day caption, a drag in
    // "On" mode over Tuesday and Wednesday 2 to 4; the text stays 192 long.
    const auto boxes = [&] {
        QVariant text;
        QMetaObject::invokeMethod(grid, "scheduleText", Q_RETURN_ARG(QVariant, text));
        return text.toString();
    };
    // The grid is partly on at this point, with four hours; the first click has to fill it and not
    // clear it.
    Click(window, FindQuickItem(window, QStringLiteral("scheduleAll")));
    EXPECT_EQ(boxes(), QString(192, '1'));
    Click(window, FindQuickItem(window, QStringLiteral("scheduleAll")));
    EXPECT_EQ(boxes(), QString(192, '0'));
    Click(window, FindQuickItem(window, QStringLiteral("scheduleDay_6")));
    // Row 6 begins at 6 * 24 = 144, so its caption turns on places 144 to 167. The 24 places
    // behind it belong to the last row and stay off.
    EXPECT_EQ(boxes(), QString(144, '0') + QString(24, '1') + QString(24, '0'));
    // The mode is set directly on the switch; the drag below is what is under test.
    FindQuickItem(window, QStringLiteral("scheduleMode"))->setProperty("checked", true);
    const auto centre = [&](const char* name) {
        // The box is looked up at the time of each call, so its position is current when the mouse
        // event is sent.
        QQuickItem* box = FindQuickItem(window, QString::fromLatin1(name));
        return box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint();
    };
    // Box 26 is 24 + 2, Tuesday at 2, and box 52 is 48 + 4, Wednesday at 4. Press, move and
    // release must come in this order, because the area is spanned from the box pressed to the one
    // the pointer has reached.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre("scheduleBox_26"));
    QTest::mouseMove(window, centre("scheduleBox_52"));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre("scheduleBox_52"));
    const QString dragged = boxes();
    // The two corners span a rectangle of two days by three hours, not the run of 27 places from
    // 26 to 52.
    for (const int at : {26, 27, 28, 50, 51, 52})
        EXPECT_EQ(dragged.at(at), QLatin1Char('1')) << at;
    // The 24 hours are those of the day caption clicked before, the 6 those of the drag. The total
    // shows that nothing between the two days was turned on.
    EXPECT_EQ(dragged.count(QLatin1Char('1')), 24 + 6);

    // E-mail: nothing stored, so empty fields and the 5 seconds entry.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 7));
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("emailInterval")) != nullptr; }));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("emailInterval"))->property("currentIndex").toInt(), 0);
    EXPECT_FALSE(FindQuickItem(window, QStringLiteral("emailAuth"))->property("checked").toBool());
    // These values are typed for the screenshot and are not saved.
    FindQuickItem(window, QStringLiteral("emailServer"))->setProperty("text", QStringLiteral("smtp.example.org"));
    FindQuickItem(window, QStringLiteral("emailPort"))->setProperty("text", QStringLiteral("465"));
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_email")));
    }

    // Rules: the stored rule with its trigger and action icons.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 5));
    // The first rule's row appears once the page has built its table.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("ruleName_0")) != nullptr; }));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("ruleName_0"))->property("text").toString(), "Door motion");
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("ruleUse_0"))->property("checked").toBool());
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_rules")));
    }

    // The editor on that rule: its trigger, its three actions and the
    // stored picks selected again.
    QQuickItem* page = FindQuickItem(window, QStringLiteral("eventRulesView"));
    ASSERT_NE(page, nullptr);
    QMetaObject::invokeMethod(page, "openEditor", Q_ARG(QVariant, QStringLiteral("r1")));
    // The page hands its editor out as a plain object, and the cast gives null if that is not a
    // window. The editor is a window of its own, so later searches and clicks go to it and not to
    // the set-up window.
    auto* editor = qobject_cast<QQuickWindow*>(page->property("editor").value<QObject*>());
    ASSERT_NE(editor, nullptr);
    // Being visible is not enough: the entries are created for the rule, so the wait also asks for
    // one of its actions.
    ASSERT_TRUE(WaitForGui([&] { return editor->isVisible() && FindQuickItem(editor, QStringLiteral("ruleEntry_E-mail")); }));
    EXPECT_EQ(FindQuickItem(editor, QStringLiteral("ruleName"))->property("text").toString(), "Door motion");
    EXPECT_NE(FindQuickItem(editor, QStringLiteral("ruleEntry_MotionDetection")), nullptr);
    EXPECT_NE(FindQuickItem(editor, QStringLiteral("ruleEntry_Alarm output")), nullptr);
    EXPECT_EQ(FindQuickItem(editor, QStringLiteral("ruleSchedule"))->property("currentText").toString(), "Office");
    // The rule's interval of 5 seconds is the second entry, behind "Off".
    EXPECT_EQ(FindQuickItem(editor, QStringLiteral("alarmOutDuration"))->property("currentIndex").toInt(), 1);
    // The actions and the durations in words, not as the rule's names.
    const QStringList durations = FindQuickItem(editor, QStringLiteral("alarmOutDuration"))->property("model").toStringList();
    // The order matters as much as the words, since the model picks the entry by index: 5 seconds
    // is index 1 and the continuous interval -1 is index 5.
    EXPECT_EQ(durations, QStringList({"Off", "5 Seconds", "10 Seconds", "20 Seconds", "30 Seconds", "Continuous"}));
    EXPECT_EQ(FindQuickItem(editor, QStringLiteral("ruleEntryText_AlertAlarm"))->property("text").toString(),
              QStringLiteral("Priority alarm"));
    EXPECT_EQ(FindQuickItem(editor, QStringLiteral("ruleEntryText_Alarm output"))->property("text").toString(),
              QStringLiteral("Alarm output"));
    Click(editor, FindQuickItem(editor, QStringLiteral("addAction")));
    QQuickItem* openLayout = nullptr;
    // "Open layout" is the action the stored rule does not use, so the menu has to offer it. The
    // item is looked up again on each round, because it may not exist until the menu is open.
    ASSERT_TRUE(WaitForGui([&] {
        openLayout = FindQuickItem(editor, QStringLiteral("addItem_Open layout"));
        return openLayout && openLayout->isVisible();
    }));
    EXPECT_EQ(openLayout->property("text").toString(), QStringLiteral("Open the layout"));
    // Escape closes the menu without choosing, so the rule still has its three actions for the
    // checks that follow.
    QTest::keyClick(editor, Qt::Key_Escape);
    // The user's row shows that the tree has been filled; the picks are read after that.
    EXPECT_TRUE(WaitForGui([&] { return FindQuickItem(editor, QStringLiteral("treeRow_u1")) != nullptr; }));
    // The stored picks are selected again; a deleted recipient is kept.
    const auto picks = [&](const char* panel, const char* name) {
        // Each panel keeps its picks in a map from the trigger's or action's name to its keys and
        // an "all" flag. An unknown name gives an empty map, so a wrong name fails the comparison
        // instead of crashing.
        return FindQuickItem(editor, QString::fromLatin1(panel))->property("picks").toMap().value(name).toMap();
    };
    EXPECT_EQ(picks("triggerPanel", "MotionDetection").value("keys").toStringList(), QStringList{"dev-a_1"});
    EXPECT_FALSE(picks("triggerPanel", "MotionDetection").value("all").toBool());
    EXPECT_EQ(picks("actionPanel", "Alarm output").value("keys").toStringList(), QStringList{"dev-b_1"});
    QStringList recipients = picks("actionPanel", "E-mail").value("keys").toStringList();
    // The order of the keys is not part of what is checked, so they are sorted before the
    // comparison.
    recipients.sort();
    EXPECT_EQ(recipients, QStringList({"u-gone", "u1"}));
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(editor, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_rule_editor")));
    }
    // An empty name is refused with its message; the window stays.
    FindQuickItem(editor, QStringLiteral("ruleName"))->setProperty("text", QStringLiteral("  "));
    // Calls the editor's own accept step with a name of two blanks, which counts as empty, so
    // nothing may be saved or closed.
    QMetaObject::invokeMethod(editor, "accept");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(FindQuickItem(editor, QStringLiteral("messageDialogText"))->property("text").toString(),
              QStringLiteral("Enter the rule name."));
    // The editor is closed before the test moves to the next page of the set-up window.
    editor->close();

    // Notifications: every type shown by default.
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 12));
    // The row of one event type shows that the list has been built.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("notification_MotionDetection")) != nullptr; }));
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("notification_MotionDetection"))->property("checked").toBool());
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("notificationsEventAll"))->property("checked").toBool());
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_notifications")));
    }

    // An offscreen run has made all the checks but no pictures, so the test is run again under
    // Xvfb to get them. A run that can grab the window does not enter here and so does not start
    // another.
    if (!canGrab)
        RunThisTestUnderXvfb("EventPagesScreen.ScheduleEmailRulesAndNotifications");
}

// "Test" on the e-mail page sends the mail off the GUI thread: the page
// says "testing…" at once (not the result of the test before), the window
// goes on handling events while the server keeps silent, and the new result
// replaces "testing…" when the time-out ends the test.
TEST(EventPagesScreen, EmailTestLeavesTheWindowResponsiveAndShowsTestingThenTheNewResult)
{
    using namespace std::chrono_literals;
    // The directory is declared first, so it is destroyed last and the certificate files stay in
    // place while the peers use them.
    CorvaneTest::TempDir certDir;
    const auto certs = CorvaneTest::TestCertificates::Make(certDir.path(), "IP:127.0.0.1,DNS:localhost");
    CorvaneTest::TempDir mails;
    CorvaneTest::SmtpPeer::Options tls;
    tls.mode = "tls";
    // The options hold a pointer to the certificates, so certs must stay alive for as long as the
    // peer may use it. No user or password is set, and the page's login switch is left as it
    // opens.
    tls.certificates = &certs;
    CorvaneTest::SmtpPeer peer(mails.path(), tls);
    CorvaneTest::SilentServer silent;
    ASSERT_TRUE(peer.ready());

    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    // The bridge is shared by the tests in this program. The CA has to be set before the first
    // click, otherwise the test against the good server ends at the certificate.
    bridge->Settings()->setExtraTrustedCaFile(QString::fromStdString(certs.caFile));
    QQmlApplicationEngine engine;
    QQuickWindow* window = LoadSetupWindow(engine);
    ASSERT_NE(window, nullptr);
    window->show();
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 7));
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("emailTest")) != nullptr; }));
    // Set-up, not under test: short time-outs for the silent server.
    QQuickItem* page = FindQuickItem(window, QStringLiteral("eventEmailView"));
    ASSERT_NE(page, nullptr);
    // The limits have to be set on the page's own model, the one its button uses; a model created
    // here would not affect the page.
    auto* model = qobject_cast<Corvane::Viewer::EventEmailViewModel*>(page->property("emailModel").value<QObject*>());
    ASSERT_NE(model, nullptr);
    // 600 ms is long enough to tell a blocked click from a free one below, and short enough to
    // wait for.
    model->setTestTimeouts(600ms, 600ms);

    const auto field = [&](const char* name, const QString& text) {
        FindQuickItem(window, QString::fromLatin1(name))->setProperty("text", text);
    };
    // A hidden label counts as no result, so text left in it from before cannot be taken for one.
    const auto result = [&] {
        QQuickItem* label = FindQuickItem(window, QStringLiteral("emailTestResult"));
        return label->isVisible() ? label->property("text").toString() : QString();
    };
    field("emailServer", QStringLiteral("127.0.0.1"));
    field("emailSender", QStringLiteral("viewer@example.org"));
    field("emailReceiver", QStringLiteral("guard@example.org"));
    field("emailPort", QString::number(peer.port()));
    // The first test is meant to succeed. It leaves a result on the page, which the second test
    // has to replace at once.
    Click(window, FindQuickItem(window, QStringLiteral("emailTest")));
    ASSERT_TRUE(WaitForGui([&] { return result() == QStringLiteral("E-mail send success"); }, 15000)) << result().toStdString();

    // The silent server: "testing…" at once, events keep flowing, then the
    // new result.
    field("emailPort", QString::number(silent.port()));
    // The clock starts right before the click, so it measures the click handler alone and not the
    // change of the port field.
    QElapsedTimer clicked;
    clicked.start();
    Click(window, FindQuickItem(window, QStringLiteral("emailTest")));
    // The bound is below the 600 ms limit set above: a click that waited for the silent server
    // would take at least that long and fail here.
    EXPECT_LT(clicked.elapsed(), 400) << "the click waited for the server";
    // Read without waiting, so the text must already be set when the click returns.
    EXPECT_EQ(result(), QStringLiteral("testing…"));
    EXPECT_FALSE(FindQuickItem(window, QStringLiteral("emailTest"))->isEnabled()) << "one test at a time";
    // The counter is declared before the timer that changes it through a reference, so the timer
    // is destroyed first.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // One tick every 50 ms gives about 12 during a time-out of 600 ms. The check below asks for 5,
    // which leaves room for a busy machine.
    ticker.start(50);
    // The result's first line; a second one says why.
    ASSERT_TRUE(WaitForGui([&] { return result().startsWith(QStringLiteral("Host connect fail")); }, 15000))
        << result().toStdString();
    EXPECT_GE(ticks, 5) << "the window handled no events while the test ran";
    // The button has to come back after a failed test too, or the operator could not try again.
    EXPECT_TRUE(FindQuickItem(window, QStringLiteral("emailTest"))->isEnabled());
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_email_tested")));
    }
}


// The home view's "Add event rule" shows the rules page and opens the rule
// editor on a new rule.
TEST(EventPagesScreen, TheHomesAddEventRuleOpensTheEditorOnANewRule)
{
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    // The cache holds a rule named "Door motion", so an editor that opened on the stored rule
    // would show that name.
    bridge->DB()->UpdateByEvent(Installation());
    QQmlApplicationEngine engine;
    QQuickWindow* window = LoadSetupWindow(engine);
    ASSERT_NE(window, nullptr);
    QMetaObject::invokeMethod(window, "gotoHome");
    // The editor is a separate window, so it is looked for by its object name among all windows of
    // the application. It must also be visible, because the window may exist before it is shown.
    const auto editorShown = [] {
        for (QWindow* each : QGuiApplication::allWindows())
            if (each->objectName() == QLatin1String("addEventRuleView") && each->isVisible())
                return true;
        return false;
    };
    // No editor may be open before the click, otherwise the wait below would succeed without it.
    ASSERT_FALSE(editorShown());
    QQuickItem* link = nullptr;
    // The assignment inside the condition keeps the item from the round that found it, for the
    // click that follows.
    ASSERT_TRUE(WaitForGui([&] { return (link = FindQuickItem(window, QStringLiteral("homeLink_18"))) != nullptr; }));
    // Qt Quick settles layouts in the polish step. Click() works out its position once, so a click
    // sent before that could miss the link.
    ASSERT_TRUE(CorvaneTest::WaitForPolished(window));
    Click(window, link);
    ASSERT_TRUE(WaitForGui(editorShown));
    // The link must leave the home view as well as open the editor; the page number 5 is the one
    // gotoSetup takes for the rules page.
    EXPECT_FALSE(window->property("homeShown").toBool());
    EXPECT_EQ(window->property("currentPage").toInt(), 5);
    // A new rule: no name yet.
    QQuickItem* name = nullptr;
    // Every window is searched again to get the editor itself, since the check above answers just
    // yes or no. The cast relies on the object name belonging to a Qt Quick window.
    for (QWindow* each : QGuiApplication::allWindows())
        if (each->objectName() == QLatin1String("addEventRuleView"))
            name = FindQuickItem(static_cast<QQuickWindow*>(each), QStringLiteral("ruleName"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->property("text").toString().isEmpty());
    // The editor is closed so that it does not stay open behind the test.
    for (QWindow* each : QGuiApplication::allWindows())
        if (each->objectName() == QLatin1String("addEventRuleView"))
            each->close();
}

} // namespace
