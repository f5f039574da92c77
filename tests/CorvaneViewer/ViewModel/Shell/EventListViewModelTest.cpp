// The alarm panel's view model: rows made of the rule actions' events, the
// priority block, the test alarm and channel renames, over the real bridge
// and cache.

#include "MonitoringPanelFixture.h"

#include <EventListFilterProxyModel.h>
#include <EventListModel.h>
#include <EventListViewModel.h>
#include <EventModel.h>

#include <Events/CoreServiceEvents.h>
#include <Settings/QLocalSettings.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Corvane::Core;
using PanelTest::MonitoringPanelFixture;

// The device time is 500 ms after the service time, so a row that mixed up the two would fail the
// checks.
std::shared_ptr<ShowEventPanelEvent> Shown(const char* type, const char* channelId, qint64 time)
{
    auto event = std::make_shared<ShowEventPanelEvent>();
    event->eventLog.type = type;
    event->eventLog.deviceID = "dev-1";
    event->eventLog.channelID = channelId;
    event->eventLog.serviceUtcTimeMsec = time;
    event->eventLog.deviceUtcTimeMsec = time + 500;
    return event;
}

// Carries a rule name where the ordinary event has a type. The offset of 700 ms differs from the
// 500 ms above, so each kind of row can be told by its device time.
std::shared_ptr<PriorityAlarmEvent> Priority(const char* rule, const char* channelId, qint64 time)
{
    auto event = std::make_shared<PriorityAlarmEvent>();
    event->ruleName = rule;
    event->deviceID = "dev-1";
    event->channelID = channelId;
    event->utcTimeMsec = time;
    event->deviceUtcTimeMsec = time + 700;
    return event;
}

// Panels are made inside the tests and not in a SetUp, because each needs its own settings loaded
// before it is constructed.
class EventListViewModelTest : public MonitoringPanelFixture
{
protected:
    // Settings read from an "Event" group as the file holds it.
    std::unique_ptr<Corvane::QLocalSettings> Settings(const QByteArray& eventGroup)
    {
        // The path is the same for every call within a test, so a later call replaces the earlier
        // content.
        const QString path = m_dir.path() + QStringLiteral("/viewer_settings.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An empty argument leaves just the group header, so all values fall back to their
        // defaults.
        file.write("[Event]\n" + eventGroup);
        // Closing writes out buffered data; the settings object opens the file by its path and
        // would otherwise miss it.
        file.close();
        auto settings = std::make_unique<Corvane::QLocalSettings>(path);
        settings->loadSetting();
        return settings;
    }

    QTemporaryDir m_dir;
};

TEST_F(EventListViewModelTest, RowsOfShownEventsAndPriorityAlarms)
{
    // With a limit of 0 all three rows below stay, so 0 does not mean an empty list.
    const auto settings = Settings("MaxEventCount=0\n");
    EventListViewModel panel(m_bridge.get(), settings.get());
    EventListModel& list = *panel.eventListModel();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(panel.eventListFilterProxyModel()->sourceModel(), &list);

    Send(Shown("MotionDetection", "1", 1'765'000'000'000));
    Send(Priority("MotionDetection", "2", 1'765'000'001'000));
    // Channels the cache does not know give no row.
    Send(Shown("MotionDetection", "9", 1'765'000'002'000));
    Send(Priority("Door rule", "9", 1'765'000'002'000));
    Send(Shown("Tampering", "2", 1'765'000'003'000));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.alertAlarmCount(), 1);

    // The alarm is on top although the "Tampering" event is two seconds newer: the priority block
    // comes before the order by time.
    const EventModel* alarm = list.at(0);
    EXPECT_TRUE(alarm->isPriorityAlarm());
    EXPECT_EQ(alarm->sourceId(), "dev-1_2");
    EXPECT_EQ(alarm->sourceName(), "Dock");
    EXPECT_EQ(alarm->alarmType(), "MotionDetection");
    // A priority alarm shows its rule name as it is, even when that text is also the name of an
    // event type, while ordinary rows show the translated type.
    EXPECT_EQ(alarm->alarmName(), "MotionDetection");
    EXPECT_EQ(alarm->utcTime(), 1'765'000'001'000);
    EXPECT_EQ(alarm->deviceTime(), 1'765'000'001'700);
    EXPECT_FALSE(alarm->occurrenceTime().isEmpty());
    // Ordinary rows below the block, newest first.
    EXPECT_EQ(list.at(1)->alarmType(), "Tampering");
    EXPECT_EQ(list.at(2)->sourceId(), "dev-1_1");
    EXPECT_EQ(list.at(2)->sourceName(), "Gate");
    EXPECT_FALSE(list.at(2)->isPriorityAlarm());
    // The expected text goes through the same translation lookup, so the check holds with or
    // without a translation loaded.
    EXPECT_EQ(list.at(2)->alarmName(), QCoreApplication::translate("CorvaneLinguist", "MotionDetection"));
    EXPECT_EQ(list.at(2)->deviceTime(), 1'765'000'000'500);

    // A rename reaches every row of that camera and no other.
    Send(Rename("2", "Dock east"));
    EXPECT_EQ(list.at(0)->sourceName(), "Dock east");
    EXPECT_EQ(list.at(1)->sourceName(), "Dock east");
    EXPECT_EQ(list.at(2)->sourceName(), "Gate");

    panel.clear();
    EXPECT_EQ(list.count(), 0);
    // Clearing also has to reset the number of priority alarms, not just remove the rows.
    EXPECT_EQ(list.alertAlarmCount(), 0);
}

TEST_F(EventListViewModelTest, SettingsGiveTheLimitAndTheTestFlag)
{
    const auto settings = Settings("MaxEventCount=2\nEventTestVisible=true\n");
    EventListViewModel panel(m_bridge.get(), settings.get());
    EXPECT_TRUE(panel.eventTestVisible());
    EXPECT_EQ(panel.eventListModel()->maxEventCount(), 2);
    // Four events against a limit of 2: the older ones drop out, and the last, ending in 003, is
    // on top.
    for (int i = 0; i < 4; ++i)
        Send(Shown("MotionDetection", "1", 1'765'000'000'000 + i));
    EXPECT_EQ(panel.eventListModel()->count(), 2);
    EXPECT_EQ(panel.eventListModel()->at(0)->utcTime(), 1'765'000'000'003);

    // Written back with the same value, still announced.
    QSignalSpy changed(&panel, &EventListViewModel::eventTestVisibleChanged);
    panel.setEventTestVisible(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
}

TEST_F(EventListViewModelTest, TestAlarmForTheConfiguredChannel)
{
    {
        // The defaults name a device nobody has.
        const auto settings = Settings("");
        // The inner scope ends this panel and its settings before the second Settings call
        // rewrites the same file.
        EventListViewModel panel(m_bridge.get(), settings.get());
        panel.testPriorityAlarm();
        EXPECT_EQ(panel.eventListModel()->count(), 0);
    }
    const auto settings = Settings("EventTestDeviceId=dev-1\nEventTestCameraId=3\n");
    EventListViewModel panel(m_bridge.get(), settings.get());
    // An ordinary row comes first, so that the test alarm has something to be placed above.
    Send(Shown("MotionDetection", "1", 1'765'000'000'000));
    QSignalSpy counted(panel.eventListModel(), &EventListModel::alertAlarmCountChanged);
    panel.testPriorityAlarm();
    ASSERT_EQ(panel.eventListModel()->count(), 2);
    const EventModel* test = panel.eventListModel()->at(0);
    EXPECT_EQ(test->alarmType(), "AlertAlarm");
    // No rule stands behind a test alarm, so its name is empty and only the fixed type tells what
    // it is.
    EXPECT_TRUE(test->alarmName().isEmpty());
    EXPECT_EQ(test->sourceId(), "dev-1_3");
    EXPECT_EQ(test->sourceName(), "Yard");
    EXPECT_TRUE(test->isPriorityAlarm());
    // No device reported this alarm, so both times are the same, unlike in the events built above.
    EXPECT_EQ(test->utcTime(), test->deviceTime());
    EXPECT_EQ(panel.eventListModel()->alertAlarmCount(), 1);
    // Only that the count was announced is required; how often it is emitted for one alarm is left
    // open.
    EXPECT_GE(counted.count(), 1);
}

} // namespace
