// The rule editor's model: a new rule's defaults, the list edits and their
// flags, a stored rule loaded back, the rule it sends, and the selection
// keys' conversion both ways.

#include "EventSetupFixture.h"

#include <AddEventRuleViewModel.h>
#include <EventRuleSelectionKey.h>

#include <Events/CoreFullInfoEvent.h>
#include <Requests/ServiceEventRequests.h>

#include <LanguageResources.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>
#include <QTranslator>

#include <utility>

namespace EventSetupTest {
namespace {

using Corvane::Viewer::AddEventRuleViewModel;
using Corvane::Viewer::EventRuleSelectionKey;

// The two isService and serviceID fields are not set here, so they keep the record's defaults. A
// comparison through Same() therefore also checks that a conversion left them alone.
EventRuleItemRecord Item(bool device, bool channel, bool alarm, const std::string& deviceId,
                         const std::string& channelId, const std::string& alarmId)
{
    EventRuleItemRecord item;
    item.isDevice = device;
    item.isChannel = channel;
    item.isAlarm = alarm;
    item.deviceID = deviceId;
    item.channelID = channelId;
    item.alarmID = alarmId;
    return item;
}

// The fields are compared one by one, because the expectations need a plain yes or no on the whole
// record. A field added to the record has to be added here as well, otherwise a difference in it
// goes unnoticed by the tests that use this helper.
bool Same(const EventRuleItemRecord& a, const EventRuleItemRecord& b)
{
    return a.isService == b.isService && a.isDevice == b.isDevice && a.isChannel == b.isChannel &&
           a.isAlarm == b.isAlarm && a.serviceID == b.serviceID && a.deviceID == b.deviceID &&
           a.channelID == b.channelID && a.alarmID == b.alarmID;
}

using AddEventRuleViewModelTest = EventSetupFixture;

// Each row is run in both directions, so a key that goes through toItem() and toKey() must come
// back unchanged. The name decides how the part after the device ID is read: "dev_3" under
// "AlarmInput" gives alarm ID "3", while "dev_5" under "MotionDetection" gives channel ID "5".
// "NetworkAlarmInput" takes both, so "dev_2_1" is channel "2" and alarm "1". "E-mail" puts a
// user's ID into deviceID and sets the alarm flag.
TEST(EventRuleSelectionKeyTest, KeysAndItemsBothWays)
{
    struct Case
    {
        const char* name;
        const char* key;
        EventRuleItemRecord item;
    } cases[] = {
        {"AlarmInput", "dev_3", Item(false, false, true, "dev", "", "3")},
        {"Alarm output", "dev_2", Item(false, false, true, "dev", "", "2")},
        {"NetworkAlarmInput", "dev_2_1", Item(false, false, true, "dev", "2", "1")},
        {"MotionDetection", "dev_5", Item(false, true, false, "dev", "5", "")},
        {"ObjectDetection.Person", "dev_7", Item(false, true, false, "dev", "7", "")},
        {"AlertAlarm", "dev_1", Item(false, true, false, "dev", "1", "")},
        {"DeviceFanStatus", "dev", Item(true, false, false, "dev", "", "")},
        {"E-mail", "user-1", Item(false, false, true, "user-1", "", "")},
    };
    for (const Case& c : cases) {
        // The trace puts the row's name into a failure message, since the two checks read the same
        // for each row.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Same(EventRuleSelectionKey::toItem(c.name, c.key), c.item));
        EXPECT_EQ(EventRuleSelectionKey::toKey(c.name, c.item), QString::fromLatin1(c.key));
    }
    // Malformed keys are kept as far as they parse.
    EXPECT_TRUE(Same(EventRuleSelectionKey::toItem("MotionDetection", "dev"), Item(false, true, false, "dev", "", "")));
    // The flag comes from the name alone, so an empty key still gives an alarm item, with its IDs
    // empty.
    EXPECT_TRUE(Same(EventRuleSelectionKey::toItem("AlarmInput", ""), Item(false, false, true, "", "", "")));
}

// In English the editor names each action and trigger in words, as the
// catalogue gives them.
TEST_F(AddEventRuleViewModelTest, NamesReadInEnglish)
{
    // This comes before the load, which takes the catalogue from a resource path and fails when
    // nothing is registered under it.
    Corvane::Viewer::initLanguageResources();
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/CorvaneLanguage/lang_en.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    AddEventRuleViewModel model(m_bridge.get());
    // The names stored in a rule are not the words shown: "AlertAlarm" reads "Priority alarm".
    // Rows such as "Alarm output", where both are equal, check that the catalogue leaves those
    // words as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"Alarm output", "Alarm output"}, {"AlertAlarm", "Priority alarm"}, {"Open layout", "Open the layout"},
        {"E-mail", "E-mail"},             {"MotionDetection", "Motion detection"},
        {"Tampering", "Tampering detection"},
    };
    for (const auto& [name, words] : cases)
        EXPECT_EQ(model.translate(QString::fromLatin1(name)).toStdString(), words) << name;
    // An installed translator serves the whole application, so it is taken out again before other
    // tests read texts. The checks above are EXPECTs, so a wrong word does not skip this step.
    QCoreApplication::removeTranslator(&english);
}

// An empty ID passed to readRule() is the way to start a new rule. The schedules and event types
// expected below come from the fixture's object cache.
TEST_F(AddEventRuleViewModelTest, ANewRuleStartsEmpty)
{
    AddEventRuleViewModel model(m_bridge.get());
    model.readRule(QString());
    EXPECT_EQ(model.duration(), 4);
    EXPECT_EQ(model.schedule(), "Always");
    EXPECT_TRUE(model.addedEventList().isEmpty());
    EXPECT_TRUE(model.addedActionList().isEmpty());
    // With nothing added, the remaining triggers are the database's full list of type names. They
    // are put in the order of the displayed words, so the expectation runs the same sort instead
    // of relying on the database's order.
    EXPECT_EQ(model.remainingEventList(), AddEventRuleViewModel::sortedByDisplayText(m_bridge->DB()->GetEventTypeNames()));
    EXPECT_EQ(model.exceptActionList(), QStringList({"Alarm output", "AlertAlarm", "Open layout", "E-mail"}));
    // The ID is made up when the rule is started. 36 characters is the length of a UUID written
    // without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(model.ruleId().size(), 36);
    // The order is by character code, where capitals come before small letters, so "Zeta" stands
    // ahead of "aardvark".
    EXPECT_EQ(model.scheduleNameList(), QStringList({"Always", "Office", "Zeta", "aardvark"}));
    // A name made of blanks and tabs counts as empty. The name is checked before the triggers:
    // both are wanting here, and the message is about the name.
    EXPECT_EQ(model.checkSave(QStringLiteral(" \t ")), "Enter the rule name.");
    EXPECT_EQ(model.checkSave(QStringLiteral("r")), "Add an event trigger.");
}

// One model goes through a series of edits, so each expectation depends on the lists left by the
// lines before it.
TEST_F(AddEventRuleViewModelTest, ListEditsKeepTheirFlags)
{
    AddEventRuleViewModel model(m_bridge.get());
    model.readRule(QString());
    // The spy is connected after readRule(), so signals from starting the rule are not in its
    // count.
    QSignalSpy added(&model, &AddEventRuleViewModel::addedEventListChanged);
    model.appendEventList(QStringLiteral("MotionDetection"));
    model.appendEventList(QStringLiteral("MotionDetection"));
    // The second append of the same name changes nothing and sends no signal, so two calls give a
    // count of 1.
    EXPECT_EQ(added.count(), 1);
    EXPECT_FALSE(model.remainingEventList().contains("MotionDetection"));
    // The flag follows the list: false with "MotionDetection" alone, true once "AlarmInput" joins
    // it, and false again after that one is removed.
    EXPECT_FALSE(model.isAvailableDuration());
    model.appendEventList(QStringLiteral("AlarmInput"));
    EXPECT_TRUE(model.isAvailableDuration());
    model.removeEventList(QStringLiteral("AlarmInput"));
    EXPECT_FALSE(model.isAvailableDuration());
    for (const char* name : {"AlarmInput", "Tampering", "Videoloss"})
        model.appendEventList(QString::fromLatin1(name));
    // "MotionDetection" is still in the list from above, so these three names bring it to four
    // distinct triggers, at which the list counts as full.
    EXPECT_TRUE(model.isFullTrigger());
    // One trigger and a name are enough for the check; no action has been added yet and the
    // message is still empty.
    EXPECT_TRUE(model.checkSave(QStringLiteral("r")).isEmpty());
    for (const QString& action : AddEventRuleViewModel::actionNames())
        model.appendActionList(action);
    EXPECT_TRUE(model.exceptActionList().isEmpty());
    EXPECT_TRUE(model.isFullAction());
}

// The stored rule is built from values that differ from a new rule's defaults, such as a waiting
// time of 5 where a new rule has 4. A field that was not loaded would therefore show up.
TEST_F(AddEventRuleViewModelTest, LoadsAStoredRule)
{
    auto event = std::make_shared<FullInfoEvent>();
    event->eventSchedules["s-office"] = MakeSchedule("s-office", "Office");
    EventRule rule;
    rule.eventRuleID = "r-1";
    rule.name = "Doors";
    // A new rule is sent as enabled, so a disabled one is needed to see at the end that saving
    // carries the stored state.
    rule.isEnabled = false;
    rule.scheduleID = "s-office";
    rule.waitingTime = 5;
    EventRuleTrigger analytics;
    analytics.type = "VideoAnalytics";
    analytics.isAllItem = true;
    EventRuleTrigger motion;
    motion.type = "MotionDetection";
    motion.items = {Channel("a", "1"), Channel("b", "2")};
    EventRuleTrigger motionAgain = motion;
    // The second trigger of the same type gets another item, so the keys read back tell which of
    // the two was used: "gone_9" must not appear among them.
    motionAgain.items = {Channel("gone", "9")};
    rule.events = {analytics, motion, motionAgain};
    rule.alarmOutputAction.useAction = true;
    rule.alarmOutputAction.intervalSeconds = -1;
    rule.alarmOutputAction.items = {Item(false, false, true, "b", "", "1")};
    rule.layoutChangeAction.useAction = true;
    // The cache has no such layout. Its ID must still come back as a pick below, so that opening a
    // rule does not silently drop what it refers to.
    rule.layoutChangeAction.layoutID = "L-removed";
    rule.emailAction.useAction = true;
    rule.emailAction.items = {Item(false, false, true, "u1", "", "")};
    event->eventRules["r-1"] = rule;
    // The cache must hold the rule before readRule() looks it up; an ID that is not found starts a
    // new rule instead.
    Seed(event);

    AddEventRuleViewModel model(m_bridge.get());
    model.readRule(QStringLiteral("r-1"));
    EXPECT_EQ(model.ruleId(), "r-1");
    EXPECT_EQ(model.ruleName(), "Doors");
    EXPECT_EQ(model.duration(), 5);
    EXPECT_EQ(model.getSchedule(), "Office");
    // Three stored triggers give two entries, because the repeated type is listed once. The order
    // is the sorted one, not the stored one, which began with "VideoAnalytics".
    EXPECT_EQ(model.addedEventList(), QStringList({"MotionDetection", "VideoAnalytics"}));
    EXPECT_EQ(model.addedActionList(), QStringList({"Alarm output", "Open layout", "E-mail"}));
    EXPECT_EQ(model.getAlarmoutDuration(), -1);
    // The interval -1 has an entry of its own in the duration list, the last one at index 5.
    EXPECT_EQ(model.alarmDurationIndex(model.getAlarmoutDuration()), 5);
    const QVariantMap keys = model.getEventGuidList();
    EXPECT_EQ(keys.value("MotionDetection").toStringList(), QStringList({"b_2", "a_1"})); // first trigger of a type
    // A trigger for all items has no keys to select. It is reported by getEventTriggerAll()
    // instead, so a caller has to read both maps to restore the picks.
    EXPECT_FALSE(keys.contains("VideoAnalytics"));
    EXPECT_EQ(keys.value("Open layout").toStringList(), QStringList({"L-removed"}));
    EXPECT_EQ(keys.value("E-mail").toStringList(), QStringList({"u1"}));
    EXPECT_TRUE(model.getEventTriggerAll().value("VideoAnalytics").toBool());
    model.removeActionList(QStringLiteral("Alarm output"));
    // Removing the action also resets its interval from -1 to 0, so adding it again does not bring
    // the old duration back.
    EXPECT_EQ(model.getAlarmoutDuration(), 0);

    // Saving keeps the stored on/off state.
    model.clearEventTree();
    model.saveRule(0);
    Settle(1);
    auto saved = LastRequest<SaveEventRuleRequest>("SaveEventRule");
    // Asserted because the next lines dereference the pointer.
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->eventRule.isEnabled);
    // The model holds the schedule by its name, "Office", and turns it back into the ID for the
    // request.
    EXPECT_EQ(saved->eventRule.scheduleID, "s-office");
}

// The edits follow the editor's sequence: lists first, then the fields, then the picks, then
// saveRule(). The request is checked field by field against them.
TEST_F(AddEventRuleViewModelTest, SendsTheRuleThePicksDescribe)
{
    AddEventRuleViewModel model(m_bridge.get());
    QSignalSpy results(&model, &AddEventRuleViewModel::resultMessage);
    model.readRule(QStringLiteral("no such rule"));
    const QString id = model.ruleId();
    // An unknown ID is not taken over; the rule gets a fresh one, and that one must reach the
    // request.
    EXPECT_NE(id, "no such rule");
    for (const char* name : {"MotionDetection", "AlarmInput", "DeviceFanStatus"})
        model.appendEventList(QString::fromLatin1(name));
    for (const char* name : {"Alarm output", "AlertAlarm", "Open layout", "E-mail"})
        model.appendActionList(QString::fromLatin1(name));
    model.setRuleName(QStringLiteral("Gate"));
    model.setDuration(3);
    model.setSchedule(QStringLiteral("Zeta"));
    // The picks are gathered anew for each save. Clearing first keeps picks from an earlier round
    // out of the rule.
    model.clearEventTree();
    // The first argument tells a trigger (true) from an action (false), and the third means all
    // items. "DeviceFanStatus" is left out on purpose, to see how a trigger without picks is
    // saved.
    model.appendEventTree(true, QStringLiteral("MotionDetection"), false, {"rec_1", "rec_2"});
    model.appendEventTree(true, QStringLiteral("AlarmInput"), true, {"rec_1"});
    model.appendEventTree(false, QStringLiteral("Alarm output"), false, {"rec_1"});
    model.appendEventTree(false, QStringLiteral("AlertAlarm"), false, {"rec_1"});
    // A rule holds one layout, so of several keys the first is taken: "L-b" here, although "L-a"
    // would sort before it.
    model.appendEventTree(false, QStringLiteral("Open layout"), false, {"L-b", "L-a"});
    model.appendEventTree(false, QStringLiteral("E-mail"), false, {"user-1"});
    // The argument becomes the alarm output's interval in seconds, checked below as 5.
    model.saveRule(5);
    Settle(1);
    auto saved = LastRequest<SaveEventRuleRequest>("SaveEventRule");
    ASSERT_TRUE(saved);
    const EventRule& rule = saved->eventRule;
    EXPECT_EQ(rule.eventRuleID, id.toStdString());
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(rule.name, "Gate");
    EXPECT_EQ(rule.scheduleID, "s-zeta");
    EXPECT_EQ(rule.waitingTime, 3);
    ASSERT_EQ(rule.events.size(), 3u);
    EXPECT_EQ(rule.events[0].type, "MotionDetection");
    EXPECT_EQ(rule.events[0].items.size(), 2u);
    EXPECT_TRUE(rule.events[1].isAllItem);
    // The key "rec_1" was passed together with the all flag; the flag wins and the items stay
    // empty.
    EXPECT_TRUE(rule.events[1].items.empty());
    // No picks handed over: saved for any device.
    EXPECT_FALSE(rule.events[2].isAllItem);
    EXPECT_TRUE(rule.events[2].items.empty());
    EXPECT_TRUE(rule.alarmOutputAction.useAction);
    EXPECT_EQ(rule.alarmOutputAction.intervalSeconds, 5);
    EXPECT_TRUE(Same(*rule.alarmOutputAction.items.begin(), Item(false, false, true, "rec", "", "1")));
    // The same key "rec_1" became alarm "1" for "Alarm output" and becomes channel "1" for
    // "AlertAlarm".
    EXPECT_TRUE(Same(*rule.alertAlarmAction.items.begin(), Item(false, true, false, "rec", "1", "")));
    EXPECT_EQ(rule.layoutChangeAction.layoutID, "L-b");
    EXPECT_TRUE(Same(*rule.emailAction.items.begin(), Item(false, false, true, "user-1", "", "")));
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toString(), "Success");

    // A schedule name that names nothing is saved as no schedule; an
    // action without picks is not used; the core's refusal is reported.
    m_core->SetErrorCode("SaveEventRule", ErrorCode::PermissionDenied);
    model.setSchedule(QStringLiteral("Removed"));
    model.clearEventTree();
    model.saveRule(0);
    // The second save is the second request, so the wait is for two; a smaller number could let
    // LastRequest() return the first rule again.
    Settle(2);
    saved = LastRequest<SaveEventRuleRequest>("SaveEventRule");
    EXPECT_TRUE(saved->eventRule.scheduleID.empty());
    // "E-mail" is still in the action list; clearing the picks alone is what turns the action off
    // in the request.
    EXPECT_FALSE(saved->eventRule.emailAction.useAction);
    ASSERT_EQ(results.count(), 2);
    EXPECT_FALSE(results.at(1).at(0).toBool());
}

// The names "b" and "B" differ only in case and must both stay in the list.
TEST_F(AddEventRuleViewModelTest, ScheduleListWithoutAlwaysStaysSorted)
{
    auto event = std::make_shared<FullInfoEvent>();
    event->eventSchedules["1"] = MakeSchedule("1", "b");
    event->eventSchedules["2"] = MakeSchedule("2", "B");
    event->eventSchedules["3"] = MakeSchedule("3", "a");
    Seed(event);
    AddEventRuleViewModel model(m_bridge.get());
    model.readRule(QString());
    // By character code "B" is 66, "a" is 97 and "b" is 98, which gives this order.
    EXPECT_EQ(model.scheduleNameList(), QStringList({"B", "a", "b"}));
}

} // namespace
} // namespace EventSetupTest
