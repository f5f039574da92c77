// The alarm panel's filter over the alarm list: text (literal, any case),
// cameras and event types, and the order used when the proxy is sorted.

#include "PanelTestSupport.h"

#include <EventListFilterProxyModel.h>
#include <EventListModel.h>
#include <EventModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using PanelTest::Column;

// Four alarms go into m_list and reach the tests through m_proxy, whose visible rows Shown reads
// back as source names. The tester watches the proxy during each test and aborts on the first
// breach of the model contract. The member order matters: destruction runs backwards, so the
// tester goes before the proxy and the proxy before its source.
class EventListFilterProxyModelTest : public ::testing::Test
{
protected:
    EventListFilterProxyModelTest()
        : m_tester(&m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        m_proxy.setSourceModel(&m_list);
        // Oldest first: each lands on top.
        Add("Front ABC door", "Motion", "dev-1_1", "E1", false, 1);
        // Chosen against "Abc" and "ABC" in the other rows: read as a regular expression in any
        // case, "a.c" would match those too, while literally it matches just this row.
        Add("Yard", "Tampering", "dev-1_2", "a.c alarm", false, 2);
        Add("Garage", "Motion", "dev-2_1", "E3", true, 3);
        Add("Hall", "AlarmInput", "dev-2_2", "Abc", false, 4);
    }

    void Add(const char* sourceName, const char* type, const char* sourceId, const char* alarmName, bool priority,
             qlonglong time)
    {
        auto* event = new EventModel();
        event->setSourceName(QString::fromUtf8(sourceName));
        event->setAlarmType(QString::fromLatin1(type));
        event->setSourceId(QString::fromLatin1(sourceId));
        event->setAlarmName(QString::fromUtf8(alarmName));
        event->setIsPriorityAlarm(priority);
        event->setUtcTime(time);
        // Handed over only once filled in, because the list picks the row from the priority flag
        // at insertion. The test does not delete the event afterwards.
        m_list.insertFirst(event);
    }

    QStringList Shown() const { return Column(m_proxy, EventListModel::SourceNameRole); }

    EventListModel m_list{nullptr};
    EventListFilterProxyModel m_proxy;
    QAbstractItemModelTester m_tester;
};

TEST_F(EventListFilterProxyModelTest, FiltersCombine)
{
    struct Case
    {
        const char* name;
        QString text;
        // Whether the channel list counts at all: off, the stored channels are ignored; on with an
        // empty list, no row passes. The event type flag works the same way.
        bool cameras;
        QStringList channels;
        bool types;
        QStringList eventTypes;
        QStringList shown;
    };
    // The list's own order, as the proxy is unsorted here. Hall arrived last, but Garage is a
    // priority alarm and keeps row 0, so Hall stands at row 1.
    const QStringList all = {"Garage", "Hall", "Yard", "Front ABC door"};
    const Case cases[] = {
        {"no filter", "", false, {}, false, {}, all},
        {"text in the source name, any case", "abc", false, {}, false, {}, {"Hall", "Front ABC door"}},
        {"text in the alarm name", "E3", false, {}, false, {}, {"Garage"}},
        {"a text is no pattern", "a.c", false, {}, false, {}, {"Yard"}},
        {"a pattern's characters match only themselves", "A*", false, {}, false, {}, {}},
        {"cameras on with none chosen", "", true, {}, false, {}, {}},
        {"chosen cameras", "", true, {"dev-1_2", "dev-2_2"}, false, {}, {"Hall", "Yard"}},
        {"cameras stored but off", "", false, {"dev-1_2"}, false, {}, all},
        {"event types on with none chosen", "", false, {}, true, {}, {}},
        {"chosen event types", "", false, {}, true, {"Motion"}, {"Garage", "Front ABC door"}},
        {"all three", "door", true, {"dev-1_1", "dev-2_1"}, true, {"Motion"}, {"Front ABC door"}},
        {"text hides a chosen camera", "yard", true, {"dev-1_1"}, false, {}, {}},
    };
    for (const Case& c : cases) {
        // The proxy keeps its settings from case to case, so all five are written each time. The
        // flags come first because they take effect only at a later refilter, which the setters
        // after them bring about.
        m_proxy.setCameraFilterEnabled(c.cameras);
        m_proxy.setEventTypeFilterEnabled(c.types);
        m_proxy.setChannelList(c.channels);
        m_proxy.setEventTypeFilter(c.eventTypes);
        m_proxy.setFilterText(c.text);
        EXPECT_EQ(Shown(), c.shown) << c.name;
    }
}

TEST_F(EventListFilterProxyModelTest, FlagsAreAnnouncedAndApplyAtTheNextRefilter)
{
    QSignalSpy cameras(&m_proxy, &EventListFilterProxyModel::cameraFilterEnabledChanged);
    QSignalSpy types(&m_proxy, &EventListFilterProxyModel::eventTypeFilterEnabledChanged);
    m_proxy.setCameraFilterEnabled(true);
    // Setting the same value again is announced again, hence two signals below.
    m_proxy.setCameraFilterEnabled(true);
    m_proxy.setEventTypeFilterEnabled(false);
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_TRUE(cameras.at(1).at(0).toBool());
    ASSERT_EQ(types.size(), 1);
    EXPECT_FALSE(types.at(0).at(0).toBool());
    // The camera filter is on with no channel chosen, yet the four rows stay until updateFilter
    // runs; then none passes.
    EXPECT_EQ(m_proxy.rowCount(), 4);
    m_proxy.updateFilter();
    EXPECT_EQ(m_proxy.rowCount(), 0);
}

TEST_F(EventListFilterProxyModelTest, SortedPriorityAlarmsComeAboveTheOthers)
{
    // Descending: the greatest first, so priority alarms, then by time.
    Add("Newer alarm", "Motion", "dev-1_1", "E5", true, 0);
    m_proxy.sort(0, Qt::DescendingOrder);
    // Garage (time 3) and Newer alarm (time 0) are the priority alarms, so both precede Hall,
    // although Hall's time is 4. Within each group the later time comes first.
    EXPECT_EQ(Shown(), QStringList({"Garage", "Newer alarm", "Hall", "Yard", "Front ABC door"}));
    m_proxy.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Shown(), QStringList({"Front ABC door", "Yard", "Hall", "Newer alarm", "Garage"}));
}

TEST_F(EventListFilterProxyModelTest, PlayedIsWrittenThroughToTheList)
{
    m_proxy.setFilterText(QStringLiteral("garage"));
    ASSERT_EQ(m_proxy.rowCount(), 1);
    // Only the played role is writable through the proxy.
    EXPECT_FALSE(m_proxy.setData(m_proxy.index(0, 0), true, EventListModel::SourceNameRole));
    EXPECT_TRUE(m_proxy.setData(m_proxy.index(0, 0), true, EventListModel::PlayedRole));
    EXPECT_TRUE(m_proxy.index(0, 0).data(EventListModel::PlayedRole).toBool());
    // Garage was the one alarm held in the list's priority block, so the count falls from 1 to 0
    // once the write has reached the source row.
    EXPECT_EQ(m_list.alertAlarmCount(), 0);
}

} // namespace
