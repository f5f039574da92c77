/*
 * Saves event rules to the SQLite table T_EVENT_RULE, reads them back and checks both the stored
 * text and the result. Events and actions are kept as two JSON documents in the EVENT and ACTION
 * columns, so the tests also look at those columns and overwrite them through raw SQL on the same
 * database. FullRule supplies a rule with awkward values, and the ExpectSame helpers compare it
 * with what was read, field by field. The damage tests show that reading a document stops at its
 * first fault: what came before is kept, what follows stays at its default.
 */
#include "SqliteTestConnection.h"

#include <database/EventRuleTable.h>

#include <gtest/gtest.h>

#include <tuple>

using namespace Corvane::Core;

namespace {

// The device flag is the inverse of the channel flag, so two calls with equal ids can give items
// that differ in flags alone.
EventRuleItemRecord Item(const std::string& device, const std::string& channel, bool isChannel = true)
{
    EventRuleItemRecord item;
    item.isDevice = !isChannel;
    item.isChannel = isChannel;
    item.deviceID = device;
    item.channelID = channel;
    return item;
}

// Returns a tuple of references into the record, so it must be used while the record is alive. The
// flags are included because the item set treats records with equal ids as duplicates whatever
// their flags, and could hide a difference there.
auto Fields(const EventRuleItemRecord& i)
{
    return std::tie(i.isService, i.isDevice, i.isChannel, i.isAlarm, i.serviceID, i.deviceID, i.channelID, i.alarmID);
}

std::vector<EventRuleItemRecord> List(const EventRule::ItemSet& items)
{
    return {items.begin(), items.end()};
}

// Copies both sets into vectors to compare by position, which makes the iteration order part of
// the check. The size assertion leaves this helper early, so the loop cannot index past the
// shorter list; the caller carries on.
void ExpectSameItems(const EventRule::ItemSet& a, const EventRule::ItemSet& b, const char* what)
{
    const auto la = List(a);
    const auto lb = List(b);
    ASSERT_EQ(la.size(), lb.size()) << what;
    for (std::size_t i = 0; i < la.size(); ++i)
        EXPECT_TRUE(Fields(la[i]) == Fields(lb[i])) << what << " item " << i;
}

// Works for each action type through the three members they share. The layout id exists in one of
// them only, so ExpectSameRule compares it separately.
template <typename Action>
void ExpectSameAction(const Action& a, const Action& b, const char* what)
{
    EXPECT_EQ(a.useAction, b.useAction) << what;
    EXPECT_EQ(a.intervalSeconds, b.intervalSeconds) << what;
    ExpectSameItems(a.items, b.items, what);
}

void ExpectSameRule(const EventRule& a, const EventRule& b)
{
    EXPECT_EQ(a.eventRuleID, b.eventRuleID);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.isEnabled, b.isEnabled);
    EXPECT_EQ(a.scheduleID, b.scheduleID);
    EXPECT_EQ(a.waitingTime, b.waitingTime);
    // Stops before the loop could index past the end of b.events; the actions are then not
    // compared.
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].type, b.events[i].type);
        EXPECT_EQ(a.events[i].isAllItem, b.events[i].isAllItem);
        ExpectSameItems(a.events[i].items, b.events[i].items, "trigger");
    }
    ExpectSameAction(a.alertAlarmAction, b.alertAlarmAction, "alert alarm");
    ExpectSameAction(a.alarmOutputAction, b.alarmOutputAction, "alarm output");
    ExpectSameAction(a.layoutChangeAction, b.layoutChangeAction, "layout change");
    EXPECT_EQ(a.layoutChangeAction.layoutID, b.layoutChangeAction.layoutID);
    ExpectSameAction(a.emailAction, b.emailAction, "e-mail");
}

EventRule FullRule()
{
    EventRule rule;
    rule.eventRuleID = "rule-1";
    rule.name = "Night \"motion\" ' rule";
    rule.isEnabled = true;
    rule.scheduleID = "schedule-1";
    rule.waitingTime = 5000000000LL; // beyond 32 bits
    EventRule::Event motion;
    motion.type = "MotionDetection";
    motion.items.insert(Item("A", "1"));
    // Inserted after A, yet expected first when iterating, so the order comes from the set and not
    // from insertion.
    motion.items.insert(Item("B", "1"));
    motion.items.insert(Item("A", "1", false)); // same ids, other flags: the first stays
    EventRule::Event any;
    any.type = "AlarmInput";
    any.isAllItem = true;
    rule.events = {motion, any};
    rule.alertAlarmAction.useAction = true;
    rule.alertAlarmAction.intervalSeconds = 10;
    // Item cannot set the alarm fields, so a lambda builds this record in place. useAction stays
    // off for this action, which shows that its items are stored all the same.
    rule.alarmOutputAction.items.insert([] {
        EventRuleItemRecord output;
        output.isAlarm = true;
        output.deviceID = "A";
        output.alarmID = "2";
        return output;
    }());
    rule.layoutChangeAction.useAction = true;
    rule.layoutChangeAction.layoutID = "layout-9";
    rule.emailAction.useAction = true;
    // A negative interval has to come back unchanged, not clamped to zero.
    rule.emailAction.intervalSeconds = -1;
    rule.emailAction.items.insert(Item("user-1", ""));
    return rule;
}

// Compared as an exact string, so member order, the four-space indent and the absence of a final
// newline all count.
const char* DefaultActionDocument = R"({
    "alertAlarmAction": {
        "useAction": false,
        "intervalSeconds": 0,
        "items": []
    },
    "alarmOutputAction": {
        "useAction": false,
        "intervalSeconds": 0,
        "items": []
    },
    "layoutChangeAction": {
        "useAction": false,
        "intervalSeconds": 0,
        "layoutID": "",
        "items": []
    },
    "emailAction": {
        "useAction": false,
        "intervalSeconds": 0,
        "items": []
    }
})";

class EventRuleTableTest : public ::testing::Test
{
protected:
    void SetUp() override { table.CreateTable(); }

    // Expects exactly one stored rule. The map starts empty because GetAll leaves entries that are
    // already present untouched, which would hide what the row holds.
    EventRule ReadOnly()
    {
        std::map<std::string, EventRule> rules;
        table.GetAll(rules);
        EXPECT_EQ(rules.size(), 1u);
        return rules.begin()->second;
    }

    // Must be declared before the table: members are initialised in declaration order, and the
    // table takes its database from this connection.
    CorvaneTest::SqliteTestConnection connection;
    EventRuleTable table{connection.database()};
};

} // namespace

TEST_F(EventRuleTableTest, DefaultRuleDocuments)
{
    EventRule rule;
    rule.eventRuleID = "default";
    table.Save(rule);
    EXPECT_EQ(connection.Sql("SELECT EVENT FROM T_EVENT_RULE;"), "{\n    \"events\": []\n}");
    EXPECT_EQ(connection.Sql("SELECT ACTION FROM T_EVENT_RULE;"), DefaultActionDocument);
    ExpectSameRule(ReadOnly(), rule);
}

TEST_F(EventRuleTableTest, FullRuleSurvivesAReopenInItemOrder)
{
    const EventRule saved = FullRule();
    // Three insertions leave two items, since A/1 was inserted twice.
    ASSERT_EQ(saved.events[0].items.size(), 2u);
    EXPECT_EQ(saved.events[0].items.begin()->deviceID, "B"); // greatest first
    EXPECT_TRUE(saved.events[0].items.rbegin()->isChannel);  // first insertion kept
    table.Save(saved);

    const std::string event = connection.Sql("SELECT EVENT FROM T_EVENT_RULE;");
    // The item found earlier in the text was written earlier, so the stored array follows the
    // set's order.
    EXPECT_LT(event.find("\"deviceID\": \"B\""), event.find("\"deviceID\": \"A\"")) << event;

    // A second connection to the same file shows that the rule comes from the database and not
    // from state held in the first table object.
    CorvaneTest::SqliteConnection reopened(connection.path());
    EventRuleTable again(reopened.database());
    // Runs against a table that already exists and must leave its row in place.
    again.CreateTable();
    std::map<std::string, EventRule> rules;
    again.GetAll(rules);
    ASSERT_EQ(rules.size(), 1u);
    ExpectSameRule(rules["rule-1"], saved);

    EventRule replaced = saved;
    replaced.name = "replaced";
    table.Save(replaced);
    EXPECT_EQ(connection.Sql("SELECT count(*), NAME FROM T_EVENT_RULE;"), "1|replaced");
    // The map already has this key, so GetAll must keep the empty rule although the row is now
    // named "replaced".
    std::map<std::string, EventRule> held{{"rule-1", EventRule{}}};
    table.GetAll(held);
    EXPECT_TRUE(held["rule-1"].name.empty());
    table.Remove("rule-1");
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_EVENT_RULE;"), "0");
}

TEST_F(EventRuleTableTest, MalformedDocumentsReadUpToTheFirstFault)
{
    const EventRule full = FullRule();
    table.Save(full);

    // ACTION without its first member: every action stays default.
    connection.Sql("UPDATE T_EVENT_RULE SET ACTION = '{\"emailAction\": {\"useAction\": true, "
                   "\"intervalSeconds\": 3, \"items\": []}}';");
    EventRule read = ReadOnly();
    // The text says true, but reading gave up at the missing alertAlarmAction and never got to
    // this member.
    EXPECT_FALSE(read.emailAction.useAction);
    EXPECT_FALSE(read.alertAlarmAction.useAction);
    EXPECT_EQ(read.events.size(), 2u); // the other document is unaffected
    EXPECT_EQ(read.name, full.name);

    // A fraction where an integer belongs: that field and the rest stay default.
    connection.Sql("UPDATE T_EVENT_RULE SET ACTION = '{\"alertAlarmAction\": {\"useAction\": true, "
                   "\"intervalSeconds\": 5.0, \"items\": []}, \"alarmOutputAction\": {\"useAction\": true, "
                   "\"intervalSeconds\": 1, \"items\": []}}';");
    read = ReadOnly();
    // useAction precedes the faulty 5.0 and is kept. The interval falls back to 0, and
    // alarmOutputAction, which comes later, stays off although its own text is well formed.
    EXPECT_TRUE(read.alertAlarmAction.useAction);
    EXPECT_EQ(read.alertAlarmAction.intervalSeconds, 0);
    EXPECT_FALSE(read.alarmOutputAction.useAction);

    // Three triggers, the second without "isAllItem".
    connection.Sql("UPDATE T_EVENT_RULE SET EVENT = '{\"events\": ["
                   "{\"type\": \"one\", \"isAllItem\": true, \"items\": []},"
                   "{\"type\": \"two\", \"items\": []},"
                   "{\"type\": \"three\", \"isAllItem\": true, \"items\": []}]}';");
    read = ReadOnly();
    // The array length still sets the number of events. The second keeps the type read before its
    // fault; the third exists but is blank, even though its text is complete.
    ASSERT_EQ(read.events.size(), 3u);
    EXPECT_EQ(read.events[0].type, "one");
    EXPECT_TRUE(read.events[0].isAllItem);
    EXPECT_EQ(read.events[1].type, "two");
    EXPECT_FALSE(read.events[1].isAllItem);
    EXPECT_TRUE(read.events[2].type.empty());
    EXPECT_FALSE(read.events[2].isAllItem);

    // The values are spliced in as SQL literals, hence the inner quotes on each one except NULL.
    for (const char* broken : {"NULL", "''", "'no json'", "'{\"events\": {}}'"}) {
        // Restores an intact row, so no case builds on the damage of the one before.
        table.Save(full);
        connection.Sql(std::string("UPDATE T_EVENT_RULE SET EVENT = ") + broken + ";");
        read = ReadOnly();
        EXPECT_TRUE(read.events.empty()) << broken;
        EXPECT_EQ(read.waitingTime, full.waitingTime) << broken;
        EXPECT_EQ(read.layoutChangeAction.layoutID, "layout-9") << broken;
    }
}
