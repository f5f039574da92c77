// Event delivery reads the local settings through a copy the bridge takes
// again with every change of the settings, never through the object the GUI
// edits.

#include "../CorvaneCommonLibrary/Support/ScopedEnv.h"
#include "FakeCoreService.h"

#include <CoreEventSettingsSnapshot.h>
#include <QCoreServiceEvent.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <Events/CoreServiceEvents.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QCoreServiceEventPtr MotionPanelEvent()
{
    auto event = std::make_shared<Corvane::Core::ShowEventPanelEvent>();
    event->eventLog.type = "MotionDetection";
    return QCoreServiceEventPtr::create(event);
}

TEST(CoreEventSettingsSnapshot, ChangesMadeAfterStartApplyToTheNextEvent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The bridge's settings file (and the autostart folder a save visits)
    // lie in folders of the test's own.
    const CorvaneTest::ScopedEnv shared("public", QFile::encodeName(dir.path()));
    const CorvaneTest::ScopedEnv home("HOME", QFile::encodeName(dir.path()));
    QCoreServiceManager bridge(std::make_shared<BridgeTest::FakeCoreService>());
    ASSERT_TRUE(bridge.Settings());
    EXPECT_EQ(bridge.Settings()->parent(), &bridge);
    Corvane::QLocalSettings& settings = *bridge.Settings();
    ASSERT_TRUE(settings.filePath().startsWith(dir.path()));

    // Start: the file is read (here: none yet, every value its default).
    settings.loadSetting();
    EXPECT_TRUE(bridge.isNotifiable(MotionPanelEvent()));

    // Each change after start reaches the next event, with no further call.
    settings.setEventNotificationShowAll(false);
    settings.setEventNotifications({QStringLiteral("MotionDetection")});
    EXPECT_FALSE(bridge.isNotifiable(MotionPanelEvent()));
    settings.setEventNotifications({});
    EXPECT_TRUE(bridge.isNotifiable(MotionPanelEvent()));
    settings.setEventNotifications({QStringLiteral("MotionDetection")});
    settings.setEventNotificationShowAll(true);
    EXPECT_TRUE(bridge.isNotifiable(MotionPanelEvent())) << "both show-all switches on";
    settings.setSystemNotificationShowAll(false);
    EXPECT_FALSE(bridge.isNotifiable(MotionPanelEvent()));

    // So does a file read again: here the one another settings object wrote.
    {
        Corvane::QLocalSettings other(settings.filePath());
        other.setEventNotificationShowAll(false);
        other.setEventNotifications({QStringLiteral("Tampering")});
        other.saveSetting();
    }
    settings.loadSetting();
    EXPECT_TRUE(bridge.isNotifiable(MotionPanelEvent()));
}

TEST(CoreEventSettingsSnapshot, CopiesTheFourValues)
{
    Corvane::QLocalSettings settings(QStringLiteral("unused.ini"));
    settings.setEventNotificationShowAll(false);
    settings.setSystemNotificationShowAll(true);
    settings.setEventNotifications({QStringLiteral("Videoloss"), QStringLiteral("Overload")});
    const auto snapshot = CoreEventSettingsSnapshot::Of(settings);
    EXPECT_FALSE(snapshot->EventNotificationShowAll());
    EXPECT_TRUE(snapshot->SystemNotificationShowAll());
    EXPECT_EQ(snapshot->EventNotifications(), (QStringList{QStringLiteral("Videoloss"), QStringLiteral("Overload")}));
    EXPECT_EQ(snapshot->EnableBookmark(), settings.enableBookmark());
}

} // namespace
