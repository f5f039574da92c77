// The rule editor's pickers over a recorder of four channels and a camera:
// every channel row is listed, and a stored rule's picks (several channels,
// the priority alarm's channel, the e-mail recipients) are selected again
// and kept once every picker has settled.

#include <CorvaneStyleRegistration.h>
#include <ResourceTreeRegistration.h>
#include <SetupEventRegistration.h>
#include <SetupMenuRegistration.h>
#include <SetupTreeRegistration.h>

#include <QuickScreens.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/EventRule.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

using namespace Corvane::Core;

// Seeds the application's cache with one made-up installation, opens the rule editor's real QML
// window on the stored rule and compares what its pickers hold with what that rule was given. The
// small builders at the top feed Installation(), whose event reaches the database before any QML
// is loaded. The test then walks the window by object name and reads the panels' picks twice,
// before and after two entries are added. Device, channel, user and rule identifiers set in the
// builders return in the expected row names and keys, so both ends must change together.
EventRuleItemRecord ChannelItem(const std::string& device, const std::string& channel)
{
    EventRuleItemRecord item;
    item.isChannel = true;
    item.deviceID = device;
    item.channelID = channel;
    return item;
}

// A recipient reuses the item record: the user's identifier goes into deviceID, isAlarm is set
// instead of isChannel, and channelID is left alone. That is why a recipient's key is expected as
// plain "u1", while a channel's is "rec_1".
EventRuleItemRecord Recipient(const std::string& user)
{
    EventRuleItemRecord item;
    item.isAlarm = true;
    item.deviceID = user;
    return item;
}

// Everything the editor needs goes into a single event. The records refer to each other by
// identifier only, so the rule's schedule, channels and recipients must match the map keys filled
// in here.
std::shared_ptr<FullInfoEvent> Installation()
{
    auto event = std::make_shared<FullInfoEvent>();
    // One character per hour, 8 groups of 24 making 192, all switched on.
    event->eventSchedules["s-always"] = EventSchedule{"s-always", "Always", std::string(192, '1')};
    Device recorder;
    recorder.deviceID = "rec";
    recorder.name = "recorder";
    recorder.modelName = "NVR-4";
    recorder.connectionInfo.host = "10.4.4.2";
    // Channel identifiers are unique only within their device: the camera below has a channel "1"
    // too. The rows and keys therefore carry both parts, "rec_1" and "cam_1".
    for (const char* id : {"1", "2", "3", "4"}) {
        DeviceChannel channel;
        channel.deviceID = "rec";
        channel.channelID = id;
        channel.name = std::string("recorder ") + id;
        channel.use = true;
        recorder.channels[id] = channel;
    }
    recorder.deviceOutputs["1"] = DeviceOutput{"rec", "1", 0};
    event->devices["rec"] = recorder;
    Device camera;
    camera.deviceID = "cam";
    camera.name = "camera";
    camera.modelName = "CAM-1";
    camera.connectionInfo.host = "10.4.4.3";
    DeviceChannel lens;
    lens.deviceID = "cam";
    lens.channelID = "1";
    lens.name = "camera 1";
    lens.use = true;
    camera.channels["1"] = lens;
    event->devices["cam"] = camera;
    for (const char* id : {"rec", "cam"}) {
        DeviceStatus status;
        status.deviceID = id;
        status.status = 4;
        event->devicesStatus[id] = status;
    }
    UserGroup guards;
    guards.userGroupID = "g1";
    guards.name = "Guards";
    event->userGroups["g1"] = guards;
    // Spelling out the pair type on the first element fixes the element type of the list; the
    // second pair's bare braces could not be deduced by themselves.
    for (const auto& [id, name] : {std::pair<std::string, std::string>{"u1", "Ann"}, {"u2", "Bob"}}) {
        User user;
        user.userID = id;
        user.userGroupID = "g1";
        user.name = name;
        user.email = id + "@example.org";
        event->users[id] = user;
    }
    EventRule rule;
    rule.eventRuleID = "r-yard";
    rule.name = "Yard";
    rule.isEnabled = true;
    // Must be the key of the schedule stored above.
    rule.scheduleID = "s-always";
    rule.waitingTime = 4;
    EventRuleTrigger motion;
    motion.type = "MotionDetection";
    // Channels 1 and 3 leave a gap and stay short of the whole recorder, so a picker that fell
    // back to everything, or to the first row, would show up in the checks.
    motion.items = {ChannelItem("rec", "1"), ChannelItem("rec", "3")};
    rule.events = {motion};
    rule.alertAlarmAction.useAction = true;
    // Channel 2 is not among the motion picks, which makes picks that slipped from one picker into
    // the other visible.
    rule.alertAlarmAction.items = {ChannelItem("rec", "2")};
    rule.emailAction.useAction = true;
    rule.emailAction.items = {Recipient("u1"), Recipient("u2")};
    event->eventRules["r-yard"] = rule;
    return event;
}

// The list is taken by value, so sorting leaves the caller's list as it was and temporaries can be
// passed directly.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST(EventRulePicksScreen, EveryChannelListedAndStoredPicksKept)
{
    // The offscreen platform gives no window picture to save. This flag drops the exposure check
    // and the screenshots there, and leads to the Xvfb call at the end.
    const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    ASSERT_NE(bridge, nullptr);
    // The cache is filled before the engine loads, so the page and its editor find the rule and
    // the devices when they are built.
    bridge->DB()->UpdateByEvent(Installation());
    // The QML types have to be registered before load(), which resolves the imports of the main
    // view while it runs.
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupMenuTypes();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterSetupEventTypes();
    registerResourceTreeTypes();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Setup/SetupMainView.qml")));
    // load() reports a QML error only by leaving the list of root objects empty.
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    QMetaObject::invokeMethod(window, "gotoSetup", Q_ARG(QVariant, 5));
    // The page appears some time after the call, so the item is polled for before it is fetched
    // for use.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("eventRulesView")) != nullptr; }));
    QQuickItem* page = FindQuickItem(window, QStringLiteral("eventRulesView"));
    // The editor is a window the page declares hidden; Qt Quick applies that
    // by a queued call once the page is placed. The calls queued so far run
    // first, or that one would hide the editor again right after it opened.
    QCoreApplication::processEvents();
    // A QML function with untyped parameters takes QVariant arguments, and invokeMethod matches on
    // the argument types, hence the wrapped string.
    QMetaObject::invokeMethod(page, "openEditor", Q_ARG(QVariant, QStringLiteral("r-yard")));
    auto* editor = qobject_cast<QQuickWindow*>(page->property("editor").value<QObject*>());
    ASSERT_NE(editor, nullptr);
    // Visibility alone is not enough, as the entries are built separately: the e-mail entry must
    // exist too. Exposure is asked for only where a picture will be taken.
    ASSERT_TRUE(WaitForGui([&] {
        return editor->isVisible() && (!canGrab || editor->isExposed())
            && FindQuickItem(editor, QStringLiteral("ruleEntry_E-mail"));
    }));

    // Every channel of both devices, in the motion and priority alarm pickers.
    QQuickItem* motion = FindQuickItem(editor, QStringLiteral("ruleEntry_MotionDetection"));
    QQuickItem* alert = FindQuickItem(editor, QStringLiteral("ruleEntry_AlertAlarm"));
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(alert, nullptr);
    // A device row is named by its identifier and a channel row by device and channel joined with
    // an underscore. Seven rows are expected in each picker, each with up to three seconds to
    // appear, and a missing one is reported without ending the test.
    for (QQuickItem* entry : {motion, alert})
        for (const char* row : {"rec", "rec_1", "rec_2", "rec_3", "rec_4", "cam", "cam_1"})
            EXPECT_TRUE(WaitForGui(
                [&] { return FindQuickItem(entry, QStringLiteral("treeRow_") + QLatin1String(row)) != nullptr; }, 3000))
                << entry->objectName().toStdString() << " lacks " << row;

    // Once the pickers have settled, the stored picks are still there.
    QTest::qWait(300);
    ASSERT_TRUE(editor->isVisible()) << "the editor closed by itself";
    // Looks the panel up again on each call, so a rebuilt panel is never read through an old
    // pointer. An entry missing from the map gives an empty result, for which "all" reads false
    // and "keys" is empty.
    const auto picks = [&](const char* panel, const char* name) {
        return FindQuickItem(editor, QString::fromLatin1(panel))->property("picks").toMap().value(name).toMap();
    };
    // The order of the keys is not part of the check, so they are sorted first. The false "all"
    // below shows that the two channels are held as a selection, not as the whole tree.
    EXPECT_EQ(Sorted(picks("triggerPanel", "MotionDetection").value("keys").toStringList()),
              QStringList({"rec_1", "rec_3"}));
    EXPECT_FALSE(picks("triggerPanel", "MotionDetection").value("all").toBool());
    EXPECT_EQ(picks("actionPanel", "AlertAlarm").value("keys").toStringList(), QStringList{"rec_2"});
    EXPECT_EQ(Sorted(picks("actionPanel", "E-mail").value("keys").toStringList()), QStringList({"u1", "u2"}));
    if (canGrab) {
        EXPECT_TRUE(SaveWindowShot(editor, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_rule_picks")));
    }

    // Adding an entry builds every entry of its panel and their pickers
    // anew: the picks made before stay, and the new entry starts empty.
    QMetaObject::invokeMethod(FindQuickItem(editor, QStringLiteral("actionPanel")), "addRequested",
                              Q_ARG(QString, QStringLiteral("Alarm output")));
    // Here the argument is a plain QString, to match the type of the parameter, unlike the
    // QVariant passed to openEditor.
    QMetaObject::invokeMethod(FindQuickItem(editor, QStringLiteral("triggerPanel")), "addRequested",
                              Q_ARG(QString, QStringLiteral("Videoloss")));
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(editor, QStringLiteral("ruleEntry_Alarm output")) != nullptr; }));
    // Runs the event loop for a while after the new entry is there, so that a late change from a
    // rebuilt picker would still reach the checks below.
    QTest::qWait(300);
    ASSERT_TRUE(editor->isVisible()) << "the editor closed by itself";
    EXPECT_EQ(Sorted(picks("triggerPanel", "MotionDetection").value("keys").toStringList()),
              QStringList({"rec_1", "rec_3"}));
    EXPECT_FALSE(picks("triggerPanel", "MotionDetection").value("all").toBool());
    EXPECT_EQ(picks("actionPanel", "AlertAlarm").value("keys").toStringList(), QStringList{"rec_2"});
    EXPECT_EQ(Sorted(picks("actionPanel", "E-mail").value("keys").toStringList()), QStringList({"u1", "u2"}));
    // The two new entries differ in what they start with: the action has no keys, while the
    // trigger starts with "all" set.
    EXPECT_TRUE(picks("actionPanel", "Alarm output").value("keys").toStringList().isEmpty());
    EXPECT_TRUE(picks("triggerPanel", "Videoloss").value("all").toBool());
    if (canGrab) {
        EXPECT_TRUE(
            SaveWindowShot(editor, QStringLiteral(CORVANE_SETUP_SCREENSHOTS), QStringLiteral("event_rule_picks_added")));
    }
    editor->close();
    // The name must stay equal to the suite and test name above, or the second run would not
    // select this test. It comes after close(), once the offscreen checks are done.
    if (!canGrab)
        RunThisTestUnderXvfb("EventRulePicksScreen.EveryChannelListedAndStoredPicksKept");
}

} // namespace
