/*
 * Steps the countdown of alarm outputs by hand and compares the exact on and off calls it makes.
 * Adding an action switches its outputs and, for a timed action, stores a countdown; each check
 * call is one step, and the step that ends a countdown switches off the outputs nothing else
 * holds. An interval of N seconds ends at step N + 1, so 3 seconds take four steps. The fixture's
 * handler records every call in a list, which the tests empty between phases so that each
 * comparison covers one phase only.
 */
#include <AlarmOutActionManager.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;

namespace {

// One recorded call of the switch handler, comparable as a whole so that a test checks order,
// target and direction at once.
struct Switch
{
    std::string deviceID;
    std::string alarmOutputID;
    bool on = false;
    bool operator==(const Switch& other) const
    {
        return std::tie(deviceID, alarmOutputID, on) == std::tie(other.deviceID, other.alarmOutputID, other.on);
    }
};

// Lets GoogleTest print a failed comparison as "dev-1/1 on" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Switch& s)
{
    return out << s.deviceID << "/" << s.alarmOutputID << (s.on ? " on" : " off");
}

EventRuleItemRecord Output(const std::string& deviceID, const std::string& alarmID)
{
    EventRuleItemRecord item;
    item.isDevice = true;
    item.isAlarm = true;
    item.deviceID = deviceID;
    item.alarmID = alarmID;
    return item;
}

// The interval picks the behaviour: above 0 is timed, 0 switches off, -1 switches on and stays on,
// and other negative values switch on and end at the first step.
EventRule::AlarmOutputAction Action(std::int64_t seconds, EventRule::ItemSet items)
{
    EventRule::AlarmOutputAction action;
    action.useAction = true;
    action.intervalSeconds = seconds;
    action.items = std::move(items);
    return action;
}

// Captures the debug lines of the manager for the duration of a test.
class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>(
            "alarm-out-capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream));
        logger->set_pattern("%v");
        // spdlog loggers start at info level, which would drop the debug lines the tests compare.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // Gives the default logger back before m_stream is destroyed, as the capture's sink writes to
    // that stream.
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(m_stream.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::shared_ptr<spdlog::logger> m_previous;
    std::ostringstream m_stream;
};

struct AlarmOutActionManagerTest : ::testing::Test
{
    AlarmOutActionManagerTest()
    {
        // The handler writes to this fixture's list through the captured this. It runs within
        // AddAction and CheckActions, so results can be read as soon as those calls return.
        manager->SetAlarmOutputSwitchHandler(
            [this](const std::string& deviceID, const std::string& alarmOutputID, bool on) {
                switches.push_back({deviceID, alarmOutputID, on});
            });
    }

    // Returns the calls recorded so far and leaves the list empty. Called without using the
    // result, it just discards the switch-on calls of the setup.
    std::vector<Switch> TakeSwitches() { return std::exchange(switches, {}); }

    std::shared_ptr<AlarmOutActionManager> manager = std::make_shared<AlarmOutActionManager>();
    std::vector<Switch> switches;
};

TEST_F(AlarmOutActionManagerTest, ThreeSecondsCountThreeTwoOneZeroThenSwitchOff)
{
    LogCapture log;
    manager->AddAction("rule-a", Action(3, {Output("dev-1", "1"), Output("dev-2", "4")}));
    // Item sets iterate the greatest id first.
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-2", "4", true}, {"dev-1", "1", true}}));

    // The countdown starts at 4 for 3 seconds, so three steps bring it to 1 and switch nothing.
    for (int step = 0; step < 3; ++step) {
        manager->CheckActions();
        EXPECT_TRUE(switches.empty()) << "step " << step;
    }
    manager->CheckActions(); // the (N + 1)-th step
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-2", "4", false}, {"dev-1", "1", false}}));
    EXPECT_EQ(manager->ActionCount(), 0u);
    manager->CheckActions();
    EXPECT_TRUE(switches.empty());

    // The four steps log 3, 2, 1 and 0, which is one less than the steps left before each of them.
    // The fifth call adds no line, as no action is stored any more.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "AlarmOutActionManager:: eventRuleID(rule-a)",
                               "AlarmOutActionManager:: eventRuleID(rule-a), intervalSeconds(3)",
                               "AlarmOutActionManager:: eventRuleID(rule-a), intervalSeconds(2)",
                               "AlarmOutActionManager:: eventRuleID(rule-a), intervalSeconds(1)",
                               "AlarmOutActionManager:: eventRuleID(rule-a), intervalSeconds(0)",
                           }));
}

TEST_F(AlarmOutActionManagerTest, FiringAgainRestartsTheCountdownWithoutSwitching)
{
    manager->AddAction("rule-a", Action(3, {Output("dev-1", "1")}));
    TakeSwitches();
    manager->CheckActions();
    manager->CheckActions();
    // Started at 3 + 1 = 4, less the two steps taken.
    EXPECT_EQ(manager->RemainingSteps("rule-a"), 2);

    manager->AddAction("rule-a", Action(3, {Output("dev-1", "1")}));
    EXPECT_TRUE(switches.empty());
    // Back to the full 4 rather than 2 + 4: firing again replaces the remaining steps. The output
    // is already on, so no second switch call is made.
    EXPECT_EQ(manager->RemainingSteps("rule-a"), 4);
    for (int step = 0; step < 3; ++step)
        manager->CheckActions();
    EXPECT_TRUE(switches.empty());
    manager->CheckActions();
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "1", false}}));
}

TEST_F(AlarmOutActionManagerTest, LatchAndOffSwitchOncePerItemAndStoreNothing)
{
    struct Case
    {
        std::int64_t seconds;
        bool on;
    };
    // Both cases run on the same manager, so the 0 case switches off the very outputs that the -1
    // case left on.
    for (const Case c : {Case{-1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.seconds);
        LogCapture log;
        manager->AddAction("rule-a", Action(c.seconds, {Output("dev-1", "1"), Output("dev-1", "2")}));
        EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "2", c.on}, {"dev-1", "1", c.on}}));
        // Neither kind stores a countdown, which is why the five steps below switch nothing.
        EXPECT_EQ(manager->ActionCount(), 0u);
        EXPECT_TRUE(log.Lines().empty());
        for (int step = 0; step < 5; ++step)
            manager->CheckActions();
        EXPECT_TRUE(switches.empty());
    }
}

TEST_F(AlarmOutActionManagerTest, OtherNegativeValuesEndAtTheFirstStep)
{
    manager->AddAction("rule-a", Action(-5, {Output("dev-1", "1")}));
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "1", true}}));
    // Only -1 means stay on. With -5 the stored countdown is already due, so a single step ends
    // it.
    manager->CheckActions();
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "1", false}}));
    EXPECT_EQ(manager->ActionCount(), 0u);
}

TEST_F(AlarmOutActionManagerTest, EmptyItemSetIsStillCountedDown)
{
    manager->AddAction("rule-a", Action(1, {}));
    // The count is kept even with no outputs to switch: 1 + 1 = 2 steps, after which the action is
    // removed without any call.
    EXPECT_EQ(manager->RemainingSteps("rule-a"), 2);
    manager->CheckActions();
    manager->CheckActions();
    EXPECT_EQ(manager->ActionCount(), 0u);
    EXPECT_TRUE(switches.empty());
}

TEST_F(AlarmOutActionManagerTest, SharedOutputStaysOnUntilTheLastRuleEnds)
{
    manager->AddAction("rule-a", Action(1, {Output("dev-1", "1"), Output("dev-1", "2")}));
    manager->AddAction("rule-b", Action(3, {Output("dev-1", "1")}));
    TakeSwitches();

    // rule-a starts with 2 steps and rule-b with 4. After these two steps rule-a is done and
    // rule-b has 2 left, so only output 2, which rule-a alone held, goes off.
    manager->CheckActions();
    manager->CheckActions(); // rule-a ends; dev-1/1 is still rule-b's
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "2", false}}));
    EXPECT_EQ(manager->ActionCount(), 1u);

    manager->CheckActions();
    manager->CheckActions(); // rule-b ends
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "1", false}}));

    // Two rules ending at the same step switch the shared output off once.
    manager->AddAction("rule-a", Action(2, {Output("dev-1", "1")}));
    manager->AddAction("rule-b", Action(2, {Output("dev-1", "1")}));
    TakeSwitches();
    // Both countdowns start at 2 + 1 = 3 and reach the end in the same third step.
    for (int step = 0; step < 3; ++step)
        manager->CheckActions();
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "1", false}}));
}

TEST_F(AlarmOutActionManagerTest, LatchedOutputOutlivesATimedRuleUntilSwitchedOff)
{
    // An interval of -1 stores no countdown, yet the manager remembers that the output is latched;
    // that memory is what stops rule-b from switching it off below.
    manager->AddAction("siren-on", Action(-1, {Output("dev-1", "1")}));
    manager->AddAction("rule-b", Action(1, {Output("dev-1", "1")}));
    TakeSwitches();
    manager->CheckActions();
    manager->CheckActions();
    EXPECT_TRUE(switches.empty());
    // rule-b has ended after its 1 + 1 steps, and the latch is not counted as an action.
    EXPECT_EQ(manager->ActionCount(), 0u);

    // Once a rule switches it off, a timed rule ends it again.
    manager->AddAction("siren-off", Action(0, {Output("dev-1", "1")}));
    // The interval 0 before this cleared the latch, so rule-b is now the only holder and its end
    // switches the output off.
    manager->AddAction("rule-b", Action(1, {Output("dev-1", "1")}));
    TakeSwitches();
    manager->CheckActions();
    manager->CheckActions();
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "1", false}}));
}

TEST_F(AlarmOutActionManagerTest, EditedRuleFiringAgainLeavesNoOutputOnWithoutAnEnd)
{
    manager->AddAction("rule-a", Action(5, {Output("dev-1", "1"), Output("dev-1", "2")}));
    manager->AddAction("rule-b", Action(5, {Output("dev-1", "2")}));
    TakeSwitches();
    manager->CheckActions();

    // rule-a now names outputs 2 and 3: 3 goes on, 1 goes off, 2 (on and
    // also rule-b's) is left alone.
    manager->AddAction("rule-a", Action(5, {Output("dev-1", "2"), Output("dev-1", "3")}));
    // Output 1 must go off here: the new item set no longer names it, so no later step would end
    // it. The new output is switched on before the old one goes off.
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-1", "3", true}, {"dev-1", "1", false}}));
    // The edited action starts over at 5 + 1, although one step of the old countdown had already
    // passed.
    EXPECT_EQ(manager->RemainingSteps("rule-a"), 6);
}

TEST_F(AlarmOutActionManagerTest, TimedOutputsAreHandedOverAtStop)
{
    manager->AddAction("rule-a", Action(10, {Output("dev-1", "1"), Output("dev-2", "1")}));
    manager->AddAction("rule-b", Action(20, {Output("dev-1", "1")}));
    manager->AddAction("latched", Action(-1, {Output("dev-3", "1")}));
    manager->AddAction("rule-c", Action(20, {Output("dev-3", "1")}));
    TakeSwitches();

    // dev-1/1 is held by two rules but is listed once, and dev-3/1 is left out because it is
    // latched. The list runs in ascending order, unlike the item sets.
    EXPECT_EQ(manager->TakeTimedOutputs(), (std::vector<AlarmOutActionManager::Output>{{"dev-1", "1"}, {"dev-2", "1"}}));
    EXPECT_EQ(manager->ActionCount(), 0u);
    EXPECT_TRUE(manager->TakeTimedOutputs().empty());
    manager->CheckActions();
    // Handing the outputs over calls no switch handler and forgets the countdowns, so switching
    // them off is up to the caller.
    EXPECT_TRUE(switches.empty());
}

TEST_F(AlarmOutActionManagerTest, ExtremeIntervalsFromAStoredRuleDoNotOverflow)
{
    // N + 1 does not fit for the greatest int64 value, so the start has to be capped there.
    manager->AddAction("huge", Action(std::numeric_limits<std::int64_t>::max(), {Output("dev-1", "1")}));
    manager->AddAction("tiny", Action(std::numeric_limits<std::int64_t>::min(), {Output("dev-2", "1")}));
    TakeSwitches();
    manager->CheckActions();
    EXPECT_EQ(TakeSwitches(), (std::vector<Switch>{{"dev-2", "1", false}}));
    // Starting from the capped maximum, one step leaves max - 1. The smallest value is treated
    // like -5 above and ends at that same step.
    EXPECT_EQ(manager->RemainingSteps("huge"), std::numeric_limits<std::int64_t>::max() - 1);
}

TEST_F(AlarmOutActionManagerTest, WorksWithoutASwitchHandler)
{
    // Built apart from the fixture because no handler may be set on it; both the direct switch and
    // the countdown must work without one.
    auto bare = std::make_shared<AlarmOutActionManager>();
    bare->AddAction("rule-a", Action(0, {Output("dev-1", "1")}));
    bare->AddAction("rule-a", Action(1, {Output("dev-1", "1")}));
    bare->CheckActions();
    bare->CheckActions();
    EXPECT_EQ(bare->ActionCount(), 0u);
}

} // namespace
