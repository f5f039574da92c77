// The schedule page's model: "Always" first whatever the order, the
// highlight mirrored by a reversed sort, tick boxes, the refused saves and
// deletions, the saved text, and the rebuilds the core's events cause.

#include "EventSetupFixture.h"

#include <EventScheduleViewModel.h>

#include <Events/CoreRuleEvents.h>
#include <Requests/ServiceEventRequests.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace EventSetupTest {
namespace {

using Corvane::Viewer::EventScheduleViewModel;

// Drives the schedule model through its rows, its highlighted schedule and its requests, over the
// four schedules the fixture provides. SetUp fills the rows and highlights the first, so the tests
// start with "Always" loaded and aardvark, Office and Zeta at rows 1 to 3. Refusals made by the
// model itself are checked at once and must leave the core without a call; accepted saves and
// deletions are read from the request after Settle. Events delivered from the core then show how
// the rows and the loaded schedule follow.
class EventScheduleViewModelTest : public EventSetupFixture
{
protected:
    void SetUp() override
    {
        EventSetupFixture::SetUp();
        m_model = std::make_unique<EventScheduleViewModel>(m_bridge.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_model->reset();
        // Comes after the reset, as there is no row to highlight before it. Highlighting also
        // loads the schedule, which is why scheduleName() gives "Always" without a further call.
        m_model->setHighlightRow(0);
    }
    void TearDown() override
    {
        // Taken down in reverse order of creation: the tester refers to the model, and the model
        // to the fixture's bridge.
        m_tester.reset();
        m_model.reset();
        EventSetupFixture::TearDown();
    }

    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < m_model->rowCount(); ++row)
            names << m_model->getScheduleName(row);
        return names;
    }

    std::unique_ptr<EventScheduleViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(EventScheduleViewModelTest, AlwaysHeadsEveryOrderAndAReversedSortMirrorsTheHighlight)
{
    // The names sort without regard to case, which alone would put "aardvark" before "Always"; the
    // first row is therefore pinned and not merely sorted there.
    EXPECT_EQ(Names(), QStringList({"Always", "aardvark", "Office", "Zeta"}));
    EXPECT_EQ(m_model->scheduleName(), "Always");
    m_model->setHighlightRow(1);
    m_model->sort(EventScheduleViewModel::NameColumn, Qt::DescendingOrder);
    EXPECT_EQ(Names(), QStringList({"Always", "Zeta", "Office", "aardvark"}));
    // Rows 1 to 3 swap ends while row 0 stays, so with four rows the highlight moves from 1 to 4 -
    // 1 = 3 and remains on the same schedule.
    EXPECT_EQ(m_model->highlightRow(), 3);
    EXPECT_EQ(m_model->scheduleName(), "aardvark");
    EXPECT_TRUE(m_model->data(m_model->index(3, 2), EventScheduleViewModel::HighlightRole).toBool());
}

TEST_F(EventScheduleViewModelTest, AlwaysCannotBeTicked)
{
    QSignalSpy counted(m_model.get(), &EventScheduleViewModel::selectedRowCountChanged);
    // A refused tick returns false and emits no count change, so the page is not told of a change
    // that did not happen.
    EXPECT_FALSE(m_model->setCheckState(0, false));
    EXPECT_EQ(counted.count(), 0);
    EXPECT_TRUE(m_model->setCheckState(2, false));
    EXPECT_EQ(m_model->selectedRowCount(), 1);
    // Here the argument is the wanted state, whereas setCheckState takes the state shown before
    // the click. Three of the four rows end up ticked, as "Always" is passed over.
    EXPECT_TRUE(m_model->setAllCheckState(true));
    EXPECT_EQ(m_model->selectedRowCount(), 3);
    EXPECT_FALSE(m_model->data(m_model->index(0, 1)).toBool());
    EXPECT_TRUE(m_model->setCheckState(1, true)); // the box showed ticked: untick
    EXPECT_EQ(m_model->selectedRowCount(), 2);
}

TEST_F(EventScheduleViewModelTest, DuplicateNamesAreRefusedBeforeAnythingIsSent)
{
    QSignalSpy results(m_model.get(), &EventScheduleViewModel::resultMessage);
    // The refusal arrives within the call, so no Settle is needed. takeFirst empties the spy,
    // which lets each round expect a count of one.
    for (const char* name : {"Office", "Always"}) {
        m_model->addSchedule(QString::fromLatin1(name));
        ASSERT_EQ(results.count(), 1) << name;
        EXPECT_EQ(results.takeFirst().at(1).toString(), "Exist schedule name");
    }
    EXPECT_TRUE(m_core->Calls().empty());
    // The same name under its own identifier is no duplicate; the new
    // schedule has a fresh version-4 identifier and every hour on.
    m_model->addSchedule(QStringLiteral("office"));
    Settle(1);
    auto saved = LastRequest<SaveEventScheduleRequest>("SaveEventSchedule");
    ASSERT_TRUE(saved);
    const QString id = QString::fromStdString(saved->eventSchedule.scheduleID);
    // 32 hexadecimal digits and 4 dashes make 36 characters. The version digit opens the third
    // group, at index 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id.at(14), '4');
    for (const int dash : {8, 13, 18, 23})
        EXPECT_EQ(id.at(dash), '-');
    EXPECT_EQ(saved->eventSchedule.schedule, std::string(192, '1'));
    ASSERT_EQ(results.count(), 1);
    EXPECT_TRUE(results.takeFirst().at(0).toBool());
}

TEST_F(EventScheduleViewModelTest, ASaveWritesExactly192Hours)
{
    // Each case pairs the text from the page with the 192 characters that must be sent. The index
    // is day times 24 plus hour, with Monday as day 0, so Sunday 23 is 6 * 24 + 23 = 167, and 24
    // more characters follow it.
    struct Case
    {
        QString text;
        std::string expected;
    } cases[] = {
        // Monday 8 and 9 on.
        {QString(8, '0') + "11" + QString(182, '0'), std::string(8, '0') + "11" + std::string(182, '0')},
        {"1", "1" + std::string(191, '0')},                           // missing hours: off
        {QString(200, '1'), std::string(192, '1')},                  // extra hours: dropped
        {"x1?", "01" + std::string(190, '0')},                        // not '1': off
        {QString(167, '0') + "1", std::string(167, '0') + "1" + std::string(24, '0')}, // Sunday 23
    };
    // Settle is given the running total of calls, not the calls of one round, so the counter lives
    // outside the loop.
    std::size_t calls = 0;
    for (const Case& c : cases) {
        m_model->editSchedule(3, c.text); // Zeta
        Settle(++calls);
        auto saved = LastRequest<SaveEventScheduleRequest>("SaveEventSchedule");
        ASSERT_TRUE(saved);
        // A save changes the hours alone; identifier and name must come through unchanged.
        EXPECT_EQ(saved->eventSchedule.scheduleID, "s-zeta");
        EXPECT_EQ(saved->eventSchedule.name, "Zeta");
        EXPECT_EQ(saved->eventSchedule.schedule, c.expected) << c.text.toStdString();
    }
}

TEST_F(EventScheduleViewModelTest, ASchedulesInUseIsNotDeletedNorAnyOther)
{
    QSignalSpy results(m_model.get(), &EventScheduleViewModel::resultMessage);
    m_model->setCheckState(2, false); // Office, used by the rule "Night"
    m_model->setCheckState(3, false); // Zeta
    // One schedule in use holds back the whole deletion: Zeta is free, but no request goes out for
    // it either.
    m_model->deleteSchedule();
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.takeFirst().at(1).toString(), "Used Schedule");
    EXPECT_TRUE(m_core->Calls().empty());

    // True means the box showed ticked, so this unticks Office. Zeta's tick survived the refusal
    // and needs no second call.
    m_model->setCheckState(2, true);
    m_model->deleteSchedule();
    Settle(1);
    auto removed = LastRequest<RemoveEventSchedulesRequest>("RemoveEventSchedules");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->ids, std::vector<std::string>{"s-zeta"});
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toString(), "Success");
}

TEST_F(EventScheduleViewModelTest, RebuildsOnTheCoresEvents)
{
    QSignalSpy exist(m_model.get(), &EventScheduleViewModel::exist);
    QSignalSpy deleted(m_model.get(), &EventScheduleViewModel::deleted);
    // The name is set before the event arrives, and exist then carries the row at which the
    // schedule of that name was placed.
    m_model->setScheduleName(QStringLiteral("Lunch"));
    auto saved = std::make_shared<SaveEventScheduleEvent>();
    saved->eventSchedule = MakeSchedule("s-lunch", "Lunch", '0');
    Deliver(saved);
    ASSERT_EQ(exist.count(), 1);
    EXPECT_EQ(exist.at(0).at(0).toInt(), 2); // Always, aardvark, Lunch, ...
    EXPECT_EQ(m_model->getScheduleName(2), "Lunch");

    // The rows are now Always, aardvark, Lunch, Office and Zeta, so this highlights Office, which
    // the removal spares. The loaded schedule still goes back to "Always" afterwards.
    m_model->setHighlightRow(3);
    auto removed = std::make_shared<RemoveEventSchedulesEvent>();
    removed->eventScheduleIDs = {"s-lunch", "s-zeta"};
    Deliver(removed);
    // Two schedules leave in one event, and deleted is emitted once for both.
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(Names(), QStringList({"Always", "aardvark", "Office"}));
    EXPECT_EQ(m_model->scheduleGuid(), "s-always");
    EXPECT_EQ(m_model->scheduleTable(), QString(192, '1'));
}

TEST_F(EventScheduleViewModelTest, ReadScheduleLoadsOrEmpties)
{
    // Loads by identifier instead of by row. Office has all its hours off, so its table is 192
    // zeros, which differs from the empty table that an empty identifier leaves behind.
    m_model->readSchedule(QStringLiteral("s-office"));
    EXPECT_EQ(m_model->scheduleName(), "Office");
    EXPECT_EQ(m_model->scheduleTable(), QString(192, '0'));
    m_model->readSchedule(QString());
    EXPECT_TRUE(m_model->scheduleGuid().isEmpty());
    EXPECT_TRUE(m_model->scheduleTable().isEmpty());
    // The row lookup gives an empty identifier on both sides of the valid range.
    EXPECT_EQ(m_model->getScheduleId(-1), QString());
    EXPECT_EQ(m_model->getScheduleId(m_model->rowCount()), QString());
}

} // namespace
} // namespace EventSetupTest
