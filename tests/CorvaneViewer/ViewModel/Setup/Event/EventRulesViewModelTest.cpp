// The rules table: rows and their cells, the name order, the on/off toggle
// (and what a refused one does), the deletion and the rebuilds.

#include "EventSetupFixture.h"

#include <EventRulesViewModel.h>

#include <Events/CoreRuleEvents.h>
#include <Requests/ServiceEventRequests.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace EventSetupTest {
namespace {

using Corvane::Viewer::EventRulesViewModel;

// Runs the rules table model against a fixture's core and cache, checking what it shows, what it
// sends and how it takes the answers. SetUp adds two rules to the fixture's "Night", so the rows
// start as alpha, Beta and Night, and the tests address them by those positions. Edits and
// deletions leave as requests, which are inspected after Settle, while results come back through
// resultMessage or a delivered event. A model tester stays attached throughout and aborts on a
// broken model signal.
class EventRulesViewModelTest : public EventSetupFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it provides m_bridge, used by all that follows.
        EventSetupFixture::SetUp();
        auto event = std::make_shared<SaveEventRuleEvent>();
        event->eventRule.eventRuleID = "r-alpha";
        event->eventRule.name = "alpha";
        event->eventRule.scheduleID = "s-zeta";
        EventRuleTrigger motion;
        motion.type = "MotionDetection";
        EventRuleTrigger alarm;
        alarm.type = "AlarmInput";
        // Motion is listed twice and out of order on purpose: the type cell is expected to show
        // each type once, sorted, as AlarmInput, MotionDetection.
        event->eventRule.events = {motion, alarm, motion};
        m_bridge->DB()->UpdateByEvent(event);
        // Starting from a blank rule keeps alpha's schedule and triggers out of Beta, whose action
        // list must come out empty.
        event->eventRule = EventRule();
        event->eventRule.eventRuleID = "r-beta";
        event->eventRule.name = "Beta";
        m_bridge->DB()->UpdateByEvent(event);
        m_model = std::make_unique<EventRulesViewModel>(m_bridge.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The tester is attached before the reset, so the first filling of the rows is checked as
        // well.
        m_model->reset();
    }
    void TearDown() override
    {
        // The tester watches the model, and the model was given a raw pointer to the bridge, so
        // they go in this order and before the base's teardown.
        m_tester.reset();
        m_model.reset();
        EventSetupFixture::TearDown();
    }

    QVariant Cell(int row, int column) const { return m_model->data(m_model->index(row, column)); }

    std::unique_ptr<EventRulesViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(EventRulesViewModelTest, RowsInNameOrderWithTheirLists)
{
    ASSERT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(m_model->columnCount(), 6);
    // The order ignores case; by character code "Beta" would come before "alpha".
    EXPECT_EQ(Cell(0, 3).toString(), "alpha");
    EXPECT_EQ(Cell(1, 3).toString(), "Beta");
    EXPECT_EQ(Cell(2, 3).toString(), "Night");
    EXPECT_EQ(Cell(0, 4).toStringList(), QStringList({"AlarmInput", "MotionDetection"}));
    EXPECT_TRUE(Cell(1, 5).toStringList().isEmpty());
    EXPECT_EQ(Cell(2, 5).toStringList(), QStringList({"AlertAlarm"}));
    EXPECT_TRUE(Cell(2, 2).toBool());
    EXPECT_EQ(m_model->getRuleId(2), "r-night");
    // Rows just outside either end give an empty identifier.
    EXPECT_EQ(m_model->getRuleId(-1), QString());
    EXPECT_EQ(m_model->getRuleId(m_model->rowCount()), QString());
    m_model->sort(3, Qt::DescendingOrder);
    EXPECT_EQ(m_model->getRuleId(0), "r-night");
}

TEST_F(EventRulesViewModelTest, TheToggleSendsTheWholeRuleWithOnlyTheFlagChanged)
{
    m_model->editRule(2, 2, false);
    Settle(1);
    auto saved = LastRequest<SaveEventRuleRequest>("SaveEventRule");
    ASSERT_TRUE(saved);
    // Fields the toggle did not touch are compared with the stored rule, since the request carries
    // the rule as a whole.
    const EventRule& rule = saved->eventRule;
    EXPECT_FALSE(rule.isEnabled);
    EXPECT_EQ(rule.eventRuleID, "r-night");
    EXPECT_EQ(rule.scheduleID, "s-office");
    EXPECT_EQ(rule.waitingTime, 3);
    ASSERT_EQ(rule.events.size(), 1u);
    EXPECT_EQ(rule.events[0].items.begin()->channelID, "1");
    EXPECT_TRUE(rule.alertAlarmAction.useAction);
    // The saved rule comes back as the core's event and the row follows.
    auto event = std::make_shared<SaveEventRuleEvent>();
    event->eventRule = rule;
    Deliver(event);
    EXPECT_FALSE(Cell(2, 2).toBool());
    // A rule gone from the cache sends nothing.
    m_model->editRule(-1, 2, true);
    // Valid rows are 0 to 2, so -1 and 3 lie just past both ends. The call count stays at the one
    // from the first toggle.
    m_model->editRule(3, 2, true);
    Settle(1);
    EXPECT_EQ(m_core->Calls().size(), 1u);
}

TEST_F(EventRulesViewModelTest, ARefusedToggleIsReportedAndTheRowShowsTheRule)
{
    // Set before the edit, so that the core's answer to the save is the refusal.
    m_core->SetErrorCode("SaveEventRule", ErrorCode::PermissionDenied);
    QSignalSpy results(m_model.get(), &EventRulesViewModel::resultMessage);
    // The page's toggle wrote the new state into the row before the answer.
    m_model->setCellValue(2, 2, false);
    m_model->editRule(2, 2, false);
    Settle(1);
    ASSERT_EQ(results.count(), 1);
    EXPECT_FALSE(results.at(0).at(0).toBool());
    // The row is back to the stored state, though setCellValue had switched it off and no event
    // was delivered.
    EXPECT_TRUE(Cell(2, 2).toBool());
}

TEST_F(EventRulesViewModelTest, DeletionSendsTheTickedRulesAndClearsTheTicks)
{
    QSignalSpy results(m_model.get(), &EventRulesViewModel::resultMessage);
    m_model->deleteRule(); // nothing ticked: an empty request, still a success
    Settle(1);
    ASSERT_TRUE(LastRequest<RemoveEventRulesRequest>("RemoveEventRules"));
    EXPECT_TRUE(LastRequest<RemoveEventRulesRequest>("RemoveEventRules")->ids.empty());
    ASSERT_EQ(results.count(), 1);
    EXPECT_TRUE(results.at(0).at(0).toBool());

    // The second argument is the state the box showed before the click, so false ticks the row.
    m_model->setCheckState(0, false);
    m_model->setCheckState(2, false);
    EXPECT_EQ(m_model->selectedRowCount(), 2);
    // The highlight sits on Beta, which is not being deleted, yet it is cleared along with the
    // ticks.
    m_model->setHighlightRow(1, 0);
    m_model->deleteRule();
    Settle(2);
    auto removed = LastRequest<RemoveEventRulesRequest>("RemoveEventRules");
    // The identifiers follow the row order, alpha before Night.
    EXPECT_EQ(removed->ids, (std::vector<std::string>{"r-alpha", "r-night"}));
    EXPECT_EQ(m_model->selectedRowCount(), 0);
    EXPECT_EQ(m_model->highlightRow(), -1);
    EXPECT_EQ(results.count(), 2);
}

} // namespace
} // namespace EventSetupTest
