// Event delivery reads the local settings through a copy the bridge takes
// after each load or save, never through the object the GUI edits.

#include "FakeCoreService.h"

#include <CoreEventSettingsSnapshot.h>
#include <QCoreServiceEvent.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <Events/CoreServiceEvents.h>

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

TEST(CoreEventSettingsSnapshot, BridgeFiltersByTheSettingsItLastApplied)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QCoreServiceManager bridge(std::make_shared<BridgeTest::FakeCoreService>());
    ASSERT_TRUE(bridge.Settings());
    EXPECT_EQ(bridge.Settings()->parent(), &bridge);

    Corvane::QLocalSettings& settings = *bridge.Settings();
    settings.setEventNotificationShowAll(false);
    settings.setEventNotifications({QStringLiteral("MotionDetection")});
    EXPECT_TRUE(bridge.isNotifiable(MotionPanelEvent())) << "nothing applied yet: nothing is filtered";

    bridge.ApplyLocalEventSettings();
    EXPECT_FALSE(bridge.isNotifiable(MotionPanelEvent()));

    // An edit the GUI has not applied yet does not reach the core threads.
    settings.setEventNotifications({});
    EXPECT_FALSE(bridge.isNotifiable(MotionPanelEvent()));
    bridge.ApplyLocalEventSettings();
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
