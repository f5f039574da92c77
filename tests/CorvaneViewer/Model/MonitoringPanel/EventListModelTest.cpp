// The alarm list: where received events go, the priority block held on top
// until played, the size limit, and what every change announces.

#include "PanelTestSupport.h"

#include <EventListModel.h>
#include <EventModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QVector>

#include <gtest/gtest.h>

#include <vector>

namespace {

using PanelTest::Column;

// One event: its label (the alarm name), whether it is a priority alarm and
// its time; a label starting with "P" is a priority alarm.
struct Event
{
    const char* label;
    // Only compared with other times, so small numbers do. It decides where an alarm goes once it
    // has been played.
    qlonglong time;
};

// Returns a parentless heap object for the caller to pass to the model. The label must not be
// null, since its first character is read to set the priority flag. Source and type are the same
// for each event, so a test that needs another channel has to set it afterwards.
EventModel* Make(const Event& event)
{
    auto* model = new EventModel();
    model->setAlarmName(QString::fromLatin1(event.label));
    model->setIsPriorityAlarm(event.label[0] == 'P');
    model->setUtcTime(event.time);
    model->setSourceId(QStringLiteral("dev-1_1"));
    model->setAlarmType(QStringLiteral("Motion"));
    return model;
}

// One list under a model tester that aborts on the first inconsistent signal or index. The tester
// is declared after the model, so it is destroyed first and does not outlive what it watches.
class EventListModelTest : public ::testing::Test
{
protected:
    EventListModelTest()
        : m_tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    // Inserts one at a time, so within its group the last event given ends up nearest the top.
    void Insert(const std::vector<Event>& events)
    {
        for (const Event& event : events)
            m_model.insertFirst(Make(event));
    }

    QStringList Labels() const { return Column(m_model, EventListModel::AlarmNameRole); }

    EventListModel m_model{nullptr};
    QAbstractItemModelTester m_tester;
};

TEST_F(EventListModelTest, RolesAreNumberedFromUserRoleInPropertyOrder)
{
    // Written as numbers and not as enum names, so that inserting or reordering a role shows up
    // here. The first is Qt::UserRole + 1, that is 257.
    const QHash<int, QByteArray> expected = {{257, "sourceId"},       {258, "sourceName"}, {259, "alarmType"},
                                             {260, "alarmName"},      {261, "occurrenceTime"}, {262, "utcTime"},
                                             {263, "deviceTime"},     {264, "isPriorityAlarm"}, {265, "played"}};
    EXPECT_EQ(m_model.roleNames(), expected);

    auto* event = Make({"P1", 42});
    event->setSourceName(QStringLiteral("Gate"));
    event->setOccurrenceTime(QStringLiteral("2026-12-19 08:00:00"));
    event->setDeviceTime(43);
    m_model.insertFirst(event);
    const QModelIndex row = m_model.index(0);
    const std::vector<std::pair<int, QVariant>> values = {
        {257, QStringLiteral("dev-1_1")}, {258, QStringLiteral("Gate")}, {259, QStringLiteral("Motion")},
        {260, QStringLiteral("P1")},      {261, QStringLiteral("2026-12-19 08:00:00")},
        {262, qlonglong(42)},             {263, qlonglong(43)},         {264, true}, {265, false}};
    for (const auto& [role, value] : values)
        EXPECT_EQ(m_model.data(row, role), value) << role;
    // Roles outside 257 to 265 give an invalid value, as does row 1 of a list with a single row.
    EXPECT_FALSE(m_model.data(row, Qt::DisplayRole).isValid());
    EXPECT_FALSE(m_model.data(row, 266).isValid());
    EXPECT_FALSE(m_model.data(m_model.index(1), 257).isValid());
}

TEST_F(EventListModelTest, ReceivedEventsGoBelowTheBlockAndAFullListDropsItsLastRow)
{
    struct Case
    {
        const char* name;
        // The limit applies from 1 upwards; 0 and negative values switch it off.
        int max;
        std::vector<Event> events; // inserted in this order
        QStringList rows;
        // Length of the block of priority alarms at the top, which is also the row where the next
        // ordinary event goes.
        int alertAlarmCount;
    };
    // Traced for the full block: P1, P2, P3 stand as P3, P2, P1 with a maximum of 3. N1 finds the
    // list full, so the last row, P1, goes and the count falls to 2; N1 then lands at row 2,
    // directly below P2.
    const Case cases[] = {
        {"ordinary events, newest first", 10, {{"N1", 1}, {"N2", 2}, {"N3", 3}}, {"N3", "N2", "N1"}, 0},
        {"a priority alarm goes to row 0", 10, {{"N1", 1}, {"P1", 2}, {"N2", 3}, {"P2", 4}},
         {"P2", "P1", "N2", "N1"}, 2},
        {"a full list drops its oldest ordinary row", 3, {{"P1", 1}, {"N1", 2}, {"N2", 3}, {"N3", 4}},
         {"P1", "N3", "N2"}, 1},
        {"a full block loses its last alarm to an ordinary event", 3,
         {{"P1", 1}, {"P2", 2}, {"P3", 3}, {"N1", 4}}, {"P3", "P2", "N1"}, 2},
        {"a priority alarm also drops the last row", 2, {{"N1", 1}, {"N2", 2}, {"P1", 3}}, {"P1", "N2"}, 1},
        {"a maximum of 0 keeps every row", 0, {{"P1", 1}, {"N1", 2}, {"N2", 3}, {"N3", 4}},
         {"P1", "N3", "N2", "N1"}, 1},
        {"a negative maximum keeps every row", -1, {{"N1", 1}, {"N2", 2}}, {"N2", "N1"}, 0},
    };
    for (const Case& c : cases) {
        // The same model serves each case, so rows and alarm count are emptied first, and the
        // limit is set before the insertions it has to act on.
        m_model.removeAll();
        m_model.setMaxEventCount(c.max);
        Insert(c.events);
        EXPECT_EQ(Labels(), c.rows) << c.name;
        EXPECT_EQ(m_model.alertAlarmCount(), c.alertAlarmCount) << c.name;
        EXPECT_EQ(m_model.count(), c.rows.size()) << c.name;
    }
}

TEST_F(EventListModelTest, AThousandRowsStayAThousand)
{
    m_model.setMaxEventCount(1000);
    Insert({{"P1", 0}});
    // P1 and 999 ordinary events make exactly 1000 rows. The event made at i = 1 is pushed down by
    // each later one and ends at row 999.
    for (int i = 1; i < 1000; ++i)
        m_model.insertFirst(Make({i == 1 ? "Oldest" : "N", i}));
    ASSERT_EQ(m_model.count(), 1000);
    EXPECT_EQ(m_model.at(999)->alarmName(), QStringLiteral("Oldest"));

    // Attached only after the filling, so that the spies record the one insertion that meets a
    // full list.
    QSignalSpy counted(&m_model, &EventListModel::countChanged);
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    Insert({{"Newest", 5000}});
    EXPECT_EQ(m_model.count(), 1000);
    ASSERT_EQ(removed.size(), 1);
    // Row 999 and not 1000: the last row goes before the new one is inserted, so the list does not
    // exceed its maximum even for a moment.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 999);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1); // directly below P1
    // The removal and the insertion together announce the count once, although it is 1000 again
    // afterwards.
    EXPECT_EQ(counted.size(), 1);
    EXPECT_EQ(m_model.at(1)->alarmName(), QStringLiteral("Newest"));
    EXPECT_EQ(m_model.alertAlarmCount(), 1);
}

TEST_F(EventListModelTest, AnOrdinaryEventIsDroppedWhileTheBlockFillsTheList)
{
    m_model.setMaxEventCount(3);
    Insert({{"P1", 1}, {"P2", 2}});
    // Lowering the maximum leaves both alarms in the list; the surplus is dealt with when the next
    // event arrives, and then by one row only.
    m_model.setMaxEventCount(1);
    QSignalSpy counted(&m_model, &EventListModel::countChanged);
    Insert({{"N1", 3}});
    // The last alarm made room; the event then finds the list full of
    // priority alarms and is not kept.
    EXPECT_EQ(Labels(), QStringList({"P2"}));
    // P1 was counted in the block, so dropping it takes the count from 2 to 1.
    EXPECT_EQ(m_model.alertAlarmCount(), 1);
    // The one announcement belongs to the removal of P1. The event that was not kept adds none.
    EXPECT_EQ(counted.size(), 1);
}

TEST_F(EventListModelTest, OnlyAnUnplayedAlarmOfTheBlockLeavesItToItsTimePlace)
{
    struct Case
    {
        const char* name;
        std::vector<Event> events; // inserted in this order
        // Row numbers refer to the list as it stands at that step, after the moves made by the
        // earlier ones.
        std::vector<int> marked;   // rows marked played, in turn
        QStringList rows;
        int alertAlarmCount;
    };
    // Traced for the first case: the rows are P2 (6), P1 (5), N1 (1) with a block of 2. Marking
    // row 0 shortens the block to P1, and P2 looks below it for the first row older than 6. That
    // is N1, so P2 goes directly above it. With no older row it goes to the end.
    const Case cases[] = {
        {"before the first older row", {{"N1", 1}, {"P1", 5}, {"P2", 6}}, {0}, {"P1", "P2", "N1"}, 1},
        {"among the ordinary rows by time", {{"N1", 1}, {"N2", 7}, {"P1", 5}}, {0}, {"N2", "P1", "N1"}, 0},
        {"to the end when no row is older", {{"N1", 9}, {"P1", 5}}, {0}, {"N1", "P1"}, 0},
        {"the only row leaves the block in place", {{"P1", 5}}, {0}, {"P1"}, 0},
        {"the last alarm of the block, no older row", {{"N1", 9}, {"P1", 5}, {"P2", 6}}, {1},
         {"P2", "N1", "P1"}, 1},
        {"an unplayed alarm stays held", {{"P1", 5}, {"P2", 6}}, {0}, {"P1", "P2"}, 1},
        {"an ordinary row marked played stays", {{"N1", 1}, {"N2", 2}, {"P1", 5}}, {2}, {"P1", "N2", "N1"}, 1},
        {"an alarm marked played again stays", {{"N1", 9}, {"P1", 5}, {"P2", 6}}, {0, 2}, {"P1", "N1", "P2"}, 1},
        {"every alarm played", {{"N1", 1}, {"P1", 5}, {"P2", 6}}, {0, 0}, {"P2", "P1", "N1"}, 0},
    };
    for (const Case& c : cases) {
        m_model.removeAll();
        Insert(c.events);
        // In the last case row 0 is marked twice and means another alarm each time: first P2,
        // which moves below P1, then P1, which has come up to row 0.
        for (int row : c.marked)
            EXPECT_TRUE(m_model.setData(m_model.index(row), true, EventListModel::PlayedRole)) << c.name;
        EXPECT_EQ(Labels(), c.rows) << c.name;
        EXPECT_EQ(m_model.alertAlarmCount(), c.alertAlarmCount) << c.name;
        // The block holds exactly the unplayed priority alarms.
        for (int row = 0; row < m_model.count(); ++row) {
            const EventModel* event = m_model.at(row);
            // Comparing the two conditions for equality checks both directions: no ordinary or
            // played row inside the block, and no unplayed alarm below it.
            EXPECT_EQ(row < m_model.alertAlarmCount(), event->isPriorityAlarm() && !event->played())
                << c.name << " row " << row;
        }
    }
}

TEST_F(EventListModelTest, MarkingPlayedAnnouncesTheRoleAndTheMove)
{
    Insert({{"N1", 1}, {"P1", 5}, {"P2", 6}});
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&m_model, &QAbstractItemModel::rowsMoved);
    QSignalSpy alerts(&m_model, &EventListModel::alertAlarmCountChanged);
    // Taken from row 0 beforehand, while P2 is still there; after the move row 0 holds P1.
    QSignalSpy played(m_model.at(0), &EventModel::playedChanged);
    ASSERT_TRUE(m_model.setData(m_model.index(0), true, EventListModel::PlayedRole));
    ASSERT_EQ(changed.size(), 1);
    // Still the old row: the change is announced before the move, while P2 stands at row 0.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{EventListModel::PlayedRole});
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played.at(0).at(0).toBool());
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    // The destination is counted in rows before the move: 2 means in front of N1, so P2 ends at
    // row 1.
    EXPECT_EQ(moved.at(0).at(4).toInt(), 2);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.at(0).at(0).toInt(), 1);
    // A following event goes directly below the alarm still held.
    Insert({{"N2", 7}});
    // N2 goes to row 1 because the block now holds one alarm. Its time plays no part in that.
    EXPECT_EQ(Labels(), QStringList({"P1", "N2", "P2", "N1"}));
}

TEST_F(EventListModelTest, OtherRolesAndRowsAreNotWritten)
{
    Insert({{"P1", 5}});
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // Covers a standard role, three of the list's own roles that are readable only, and 266, one
    // past the last role.
    for (int role : {int(Qt::EditRole), 257, 260, 264, 266})
        EXPECT_FALSE(m_model.setData(m_model.index(0), true, role)) << role;
    // With one row in the list, index(1) is invalid, so this write is refused like the one with a
    // default QModelIndex.
    EXPECT_FALSE(m_model.setData(m_model.index(1), true, EventListModel::PlayedRole));
    EXPECT_FALSE(m_model.setData(QModelIndex(), true, EventListModel::PlayedRole));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(m_model.at(0)->played());
    EXPECT_EQ(m_model.alertAlarmCount(), 1);
}

TEST_F(EventListModelTest, RemovingRowsKeepsTheBlockOnItsAlarms)
{
    Insert({{"N1", 1}, {"P1", 5}, {"P2", 6}});
    QSignalSpy counted(&m_model, &EventListModel::countChanged);
    // Rows outside the list are ignored and the count is not announced.
    m_model.removeAt(5);
    m_model.removeAt(-1);
    EXPECT_EQ(counted.size(), 0);
    // The rows are P2, P1, N1, so this takes the ordinary one, which lies below the block and
    // leaves its length at 2.
    m_model.removeAt(2);
    EXPECT_EQ(m_model.alertAlarmCount(), 2);
    // An alarm taken out of the block shortens it, so that the block never
    // reaches past its alarms (an event would otherwise be placed past the
    // end of the list).
    m_model.removeAt(0);
    m_model.removeAt(0);
    EXPECT_EQ(m_model.alertAlarmCount(), 0);
    // With the count back at 0 the event goes to row 0, the only valid place in an empty list.
    Insert({{"N2", 7}});
    EXPECT_EQ(Labels(), QStringList({"N2"}));

    // A count written from outside past the rows puts events at the end.
    m_model.setAlertAlarmCount(4);
    // The count says 4 but there is one row, so the insertion row is capped at 1, directly after
    // N2.
    Insert({{"N3", 8}});
    EXPECT_EQ(Labels(), QStringList({"N2", "N3"}));

    counted.clear();
    QSignalSpy alerts(&m_model, &EventListModel::alertAlarmCountChanged);
    m_model.removeAll();
    EXPECT_EQ(m_model.count(), 0);
    EXPECT_EQ(m_model.alertAlarmCount(), 0);
    EXPECT_EQ(counted.size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    // The reset to 0 also covers the count that was written from outside.
    EXPECT_EQ(alerts.at(0).at(0).toInt(), 0);
    // Also when empty already.
    m_model.removeAll();
    // Both signals are sent again although nothing changed, so receivers have to cope with a
    // repeated value.
    EXPECT_EQ(counted.size(), 2);
    EXPECT_EQ(alerts.size(), 2);
}

TEST_F(EventListModelTest, AppendAddsAtTheEnd)
{
    QSignalSpy counted(&m_model, &EventListModel::countChanged);
    // Unlike insertFirst, append keeps the order of the calls, so N1 stays above N2.
    m_model.append(Make({"N1", 1}));
    m_model.append(Make({"N2", 2}));
    // A null event adds no row and no count signal: two signals for three calls.
    m_model.append(nullptr);
    EXPECT_EQ(Labels(), QStringList({"N1", "N2"}));
    EXPECT_EQ(counted.size(), 2);
}

TEST_F(EventListModelTest, SavedChannelNamesReachTheirRows)
{
    Insert({{"N1", 1}, {"N2", 2}, {"N3", 3}});
    // The rows are N3, N2, N1, so the middle one is moved to another channel and must be left out
    // of the renaming.
    m_model.at(1)->setSourceId(QStringLiteral("dev-2_4"));
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    m_model.updateSourceName(QStringLiteral("dev-1_1"), QStringLiteral("Lobby"));
    EXPECT_EQ(Column(m_model, EventListModel::SourceNameRole), QStringList({"Lobby", "", "Lobby"}));
    // One announcement for each matching row and no range from 0 to 2, which would include the
    // untouched row between them.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed.at(1).at(2).value<QVector<int>>(), QVector<int>{EventListModel::SourceNameRole});
}

} // namespace
