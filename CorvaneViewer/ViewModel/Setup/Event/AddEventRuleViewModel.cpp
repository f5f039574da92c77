/*
 * Turns a stored event rule into the lists, flags and pick keys an editor screen works with, and
 * builds a rule record from them again to send to the core. readRule fills the state from the
 * cache; the append and remove methods then change the added lists, and such a change also
 * refreshes the limit flags and the names still on offer. Picks take two separate ways: those read
 * from the cache go out through getEventGuidList and getEventTriggerAll, while saveRule reads the
 * ones handed in through appendEventTree. The screen therefore has to hand its picks in before it
 * calls saveRule.
 */
#include "AddEventRuleViewModel.h"

#include "EventRuleSelectionKey.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/EventRule.h>
#include <Records/EventSchedule.h>
#include <Requests/ServiceEventRequests.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace Corvane::Viewer {

namespace {

// The actions' names are also their catalogue keys: the editor shows each
// through the lookup ("Open layout" reads "Open the layout").
const QString kAlarmOutput = QString::fromLatin1(QT_TRANSLATE_NOOP("CorvaneLinguist", "Alarm output"));
const QString kAlertAlarm = QString::fromLatin1(QT_TRANSLATE_NOOP("CorvaneLinguist", "AlertAlarm"));
const QString kOpenLayout = QString::fromLatin1(QT_TRANSLATE_NOOP("CorvaneLinguist", "Open layout"));
const QString kEmail = QString::fromLatin1(QT_TRANSLATE_NOOP("CorvaneLinguist", "E-mail"));
// Compared with the schedule names from the database, so it has to match the stored spelling and
// is kept as a plain, untranslated literal.
const QString kAlways = QStringLiteral("Always");

// The alarm output duration box, in entry order: "Off", 5, 10, 20 and 30
// seconds, "Continuous".
const int kAlarmDurations[] = {0, 5, 10, 20, 30, -1};

// A text with no entry in the loaded catalogue comes back unchanged, so a name from the database
// can be passed in even when no translation exists.
QString Translated(const QString& text)
{
    return QCoreApplication::translate("CorvaneLinguist", text.toUtf8().constData());
}

// Counterpart of InsertItems. Both directions hand the trigger or action name to
// EventRuleSelectionKey, so a key has to be read back under the name it was made with.
QStringList KeysOf(const QString& name, const Core::EventRule::ItemSet& items)
{
    QStringList keys;
    for (const Core::EventRuleItemRecord& item : items)
        keys << EventRuleSelectionKey::toKey(name, item);
    return keys;
}

// Adds to the set without clearing it; saveRule passes the sets of a rule it has just constructed.
void InsertItems(const QString& name, const AddEventRuleViewModel::EventTreeEntry& entry,
                 Core::EventRule::ItemSet& items)
{
    for (const QString& key : entry.keys)
        items.insert(EventRuleSelectionKey::toItem(name, key));
}

} // namespace

AddEventRuleViewModel::AddEventRuleViewModel(QObject* parent)
    : AddEventRuleViewModel(QCoreServiceManager::Instance(), parent)
{
}

// The bridge is kept as a plain pointer and may be null: readRule then returns before touching any
// state, and saveRule stops before sending.
AddEventRuleViewModel::AddEventRuleViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
}

// The order here is the order in which recomputeExcept offers the actions. The list is built once,
// on the first call, and shared by later calls.
const QStringList& AddEventRuleViewModel::actionNames()
{
    static const QStringList names = {kAlarmOutput, kAlertAlarm, kOpenLayout, kEmail};
    return names;
}

// Sorting pairs of (display text, name) gives the order by text and uses the name to break ties,
// so two names with the same translation still come out in a fixed order. QString's own comparison
// goes by character code and not by locale rules, so "Zone" sorts before "alarm".
QStringList AddEventRuleViewModel::sortedByDisplayText(const QStringList& names)
{
    std::vector<std::pair<QString, QString>> pairs;
    pairs.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names)
        pairs.emplace_back(Translated(name), name);
    std::sort(pairs.begin(), pairs.end());
    QStringList sorted;
    for (const auto& pair : pairs)
        sorted << pair.second;
    return sorted;
}

void AddEventRuleViewModel::setRuleId(const QString& ruleId)
{
    if (m_ruleId == ruleId)
        return;
    m_ruleId = ruleId;
    emit ruleIdChanged();
}

void AddEventRuleViewModel::setRuleName(const QString& ruleName)
{
    if (m_ruleName == ruleName)
        return;
    m_ruleName = ruleName;
    emit ruleNameChanged();
}

void AddEventRuleViewModel::setDuration(int duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    emit durationChanged(duration);
}

void AddEventRuleViewModel::setSchedule(const QString& schedule)
{
    if (m_schedule == schedule)
        return;
    m_schedule = schedule;
    emit scheduleChanged();
}

// Writes the flag and fires its signal only on a real change, so callers can pass a freshly
// computed condition after each list change without causing needless updates. The flag is already
// written when the signal fires, so a slot reads the new value.
void AddEventRuleViewModel::setFlag(bool& flag, bool value, void (AddEventRuleViewModel::*signal)())
{
    if (flag == value)
        return;
    flag = value;
    emit(this->*signal)();
}

// Uses the database without a check; readRule has made sure of the bridge and the database before
// it calls this.
void AddEventRuleViewModel::fillOfferedLists()
{
    m_eventList = sortedByDisplayText(m_bridge->DB()->GetEventTypeNames());
    m_actionList = actionNames();
}

// Fills two views of the schedules: the map from id to name, which saveRule searches backwards,
// and the sorted names for the box. Like fillOfferedLists it relies on readRule's check of the
// database.
void AddEventRuleViewModel::setScheduleNameList()
{
    m_scheduleNameMap.clear();
    m_scheduleNameList.clear();
    for (const auto& [id, schedule] : m_bridge->DB()->GetEventSchedules()) {
        const QString name = QString::fromStdString(schedule.name);
        m_scheduleNameMap.insert(QString::fromStdString(id), name);
        m_scheduleNameList << name;
    }
    std::sort(m_scheduleNameList.begin(), m_scheduleNameList.end());
    // "Always" heads the box; without it the list stays as sorted.
    const int always = m_scheduleNameList.indexOf(kAlways);
    // Index 0 needs no move, and -1 means there is no such schedule. With "Always" at index 2, the
    // two names before it shift down by one and keep their order.
    if (always > 0)
        m_scheduleNameList.move(always, 0);
}

// Keeps the order of m_eventList, so a removed type returns to its sorted place and not to the
// end. The result is compared first, so an unchanged list sends no signal.
void AddEventRuleViewModel::recomputeRemaining()
{
    QStringList remaining;
    for (const QString& name : m_eventList)
        if (!m_addedEventList.contains(name))
            remaining << name;
    if (remaining == m_remainingEventList)
        return;
    m_remainingEventList = remaining;
    emit remainingEventListChanged();
}

// Same scheme as recomputeRemaining, for the actions, in the order of actionNames.
void AddEventRuleViewModel::recomputeExcept()
{
    QStringList except;
    for (const QString& name : m_actionList)
        if (!m_addedActionList.contains(name))
            except << name;
    if (except == m_exceptActionList)
        return;
    m_exceptActionList = except;
    emit exceptActionListChanged();
}

// Common tail of each change to the added trigger types; m_addedEventList must already hold the
// new content. With the present limits, the second type makes the waiting time available and the
// fourth sets the full flag; going back to one type clears both.
void AddEventRuleViewModel::afterEventListChange()
{
    emit addedEventListChanged();
    setFlag(m_isFullTrigger, m_addedEventList.size() >= kMaxTriggers, &AddEventRuleViewModel::isFullTriggerChanged);
    setFlag(m_isAvailableDuration, m_addedEventList.size() >= kWaitingTimeFrom,
            &AddEventRuleViewModel::isAvailableDurationChanged);
    recomputeRemaining();
}

void AddEventRuleViewModel::afterActionListChange()
{
    emit addedActionListChanged();
    setFlag(m_isFullAction, m_addedActionList.size() >= kMaxActions, &AddEventRuleViewModel::isFullActionChanged);
    recomputeExcept();
}

// Replaces the whole list, and does nothing for an equal one. In that case the remaining list is
// not refreshed either, which is why readRule calls recomputeRemaining itself.
void AddEventRuleViewModel::setAddedEventList(const QStringList& list)
{
    if (list == m_addedEventList)
        return;
    m_addedEventList = list;
    afterEventListChange();
}

void AddEventRuleViewModel::setAddedActionList(const QStringList& list)
{
    if (list == m_addedActionList)
        return;
    m_addedActionList = list;
    afterActionListChange();
}

// An empty or unknown id prepares a new rule; a known one is loaded. Without a bridge or database
// the earlier state stays as it was.
void AddEventRuleViewModel::readRule(const QString& ruleId)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    // Picks handed over for the previously edited rule must not end up in this one, since saveRule
    // looks them up by name alone.
    m_eventTriggerMap.clear();
    m_eventActionMap.clear();
    // The container is held in a local variable, so the iterator and the reference to the rule
    // taken from it stay valid until the method ends.
    const auto rules = m_bridge->DB()->GetEventRules();
    const auto found = ruleId.isEmpty() ? rules.end() : rules.find(ruleId.toStdString());
    // The offered lists have to be in place before the added lists are set, because the remaining
    // names are worked out from both. The schedule map is likewise needed below to turn the rule's
    // schedule id into a name.
    fillOfferedLists();
    setScheduleNameList();
    m_eventGuidList.clear();
    m_eventTriggerAll.clear();

    if (found == rules.end()) {
        // The id is made here and not on saving, so repeated saves of the same new rule carry the
        // same id.
        m_ruleId = QCoreServiceManager::newUuid();
        m_scheduleId.clear();
        m_isEnabled = true;
        setFlag(m_isFullTrigger, false, &AddEventRuleViewModel::isFullTriggerChanged);
        setFlag(m_isAvailableDuration, false, &AddEventRuleViewModel::isAvailableDurationChanged);
        setDuration(kNewRuleWaitingTime);
        setRuleName(QString());
        setAddedEventList({});
        setAddedActionList({});
        // Needed although the setters above may have done it: with an added list that was already
        // empty they return early, while the offered names may have just been loaded for the first
        // time.
        recomputeRemaining();
        recomputeExcept();
        setSchedule(kAlways);
        m_alarmoutDuration = 0;
        CLOG_INFO(LogTag::None, "AddEventRuleViewModel::readRule new rule {}", m_ruleId.toStdString());
        return;
    }

    const Core::EventRule& rule = found->second;
    // A rule can hold several triggers of one type, but the editor shows each type once. The set
    // drops the repeats and yields the types in byte order of their names.
    std::set<std::string> types;
    for (const Core::EventRuleTrigger& trigger : rule.events) {
        const QString type = QString::fromStdString(trigger.type);
        types.insert(trigger.type);
        // The first trigger of a type decides whether the type counts as "all items"; later ones
        // of the same type do not change it.
        if (!m_eventTriggerAll.contains(type))
            m_eventTriggerAll.insert(type, trigger.isAllItem);
        // A type that covers all items gets no key list here, so a reader has to look at
        // m_eventTriggerAll as well. Otherwise the keys come from the first trigger of the type
        // that names its items.
        if (!trigger.isAllItem && !m_eventGuidList.contains(type))
            m_eventGuidList.insert(type, KeysOf(type, trigger.items));
    }
    QStringList actions;
    m_alarmoutDuration = 0;
    if (rule.alarmOutputAction.useAction) {
        actions << kAlarmOutput;
        m_eventGuidList.insert(kAlarmOutput, KeysOf(kAlarmOutput, rule.alarmOutputAction.items));
        m_alarmoutDuration = static_cast<int>(rule.alarmOutputAction.intervalSeconds);
    }
    if (rule.alertAlarmAction.useAction) {
        actions << kAlertAlarm;
        m_eventGuidList.insert(kAlertAlarm, KeysOf(kAlertAlarm, rule.alertAlarmAction.items));
    }
    if (rule.layoutChangeAction.useAction) {
        actions << kOpenLayout;
        // The layout action stores a single layout id, so its list holds one entry and the id
        // itself serves as the key.
        m_eventGuidList.insert(kOpenLayout, {QString::fromStdString(rule.layoutChangeAction.layoutID)});
    }
    if (rule.emailAction.useAction) {
        actions << kEmail;
        m_eventGuidList.insert(kEmail, KeysOf(kEmail, rule.emailAction.items));
    }
    m_ruleId = QString::fromStdString(rule.eventRuleID);
    setRuleName(QString::fromStdString(rule.name));
    m_scheduleId = QString::fromStdString(rule.scheduleID);
    m_schedule = m_scheduleNameMap.value(m_scheduleId);
    m_isEnabled = rule.isEnabled;
    setDuration(static_cast<int>(rule.waitingTime));
    QStringList sortedTypes;
    for (const std::string& type : types)
        sortedTypes << QString::fromStdString(type);
    setAddedEventList(sortedTypes);
    // Repeated for the case where the rule has the same types as the one edited before and
    // setAddedEventList returned early.
    recomputeRemaining();
    setAddedActionList(actions);
    recomputeExcept();
    CLOG_INFO(LogTag::None, "AddEventRuleViewModel::readRule {} m_addedEventList {}", m_ruleId.toStdString(),
              m_addedEventList.join(QLatin1Char(',')).toStdString());
}

// Builds the record from the current properties and the two pick maps, then sends it. The answer
// arrives later through resultMessage, so returning from here does not mean that the rule was
// stored. checkSave is not called here; that is up to the caller.
void AddEventRuleViewModel::saveRule(int alarmDuration)
{
    Core::EventRule rule;
    rule.eventRuleID = m_ruleId.toStdString();
    rule.name = m_ruleName.toStdString();
    rule.isEnabled = m_isEnabled;
    // The screen knows the schedule by name only, so the id is searched anew at each save. If no
    // schedule has that name, the id stays empty.
    m_scheduleId.clear();
    for (auto it = m_scheduleNameMap.cbegin(); it != m_scheduleNameMap.cend(); ++it) {
        if (it.value() == m_schedule) {
            m_scheduleId = it.key();
            break;
        }
    }
    rule.scheduleID = m_scheduleId.toStdString();
    rule.waitingTime = m_duration;
    for (const QString& name : m_addedEventList) {
        Core::EventRuleTrigger trigger;
        trigger.type = name.toStdString();
        // A type for which no picks were handed over is still saved, with the record's default for
        // isAllItem and no items added.
        const auto entry = m_eventTriggerMap.find(trigger.type);
        if (entry != m_eventTriggerMap.end()) {
            trigger.isAllItem = entry->second.isAll;
            if (!entry->second.isAll)
                InsertItems(name, entry->second, trigger.items);
        }
        rule.events.push_back(std::move(trigger));
    }
    for (const QString& name : m_addedActionList) {
        // Unlike a trigger, an action without handed-over picks is left out of the rule, even
        // though it stands in the added list.
        const auto found = m_eventActionMap.find(name.toStdString());
        if (found == m_eventActionMap.end())
            continue;
        const EventTreeEntry& entry = found->second;
        if (name == kAlarmOutput) {
            rule.alarmOutputAction.useAction = true;
            rule.alarmOutputAction.intervalSeconds = alarmDuration;
            InsertItems(name, entry, rule.alarmOutputAction.items);
        } else if (name == kAlertAlarm) {
            rule.alertAlarmAction.useAction = true;
            InsertItems(name, entry, rule.alertAlarmAction.items);
        } else if (name == kOpenLayout) {
            rule.layoutChangeAction.useAction = true;
            // The record has room for one layout, so if several keys were handed over, the last in
            // set order is the one that stays.
            for (const QString& key : entry.keys)
                rule.layoutChangeAction.layoutID = key.toStdString();
        } else {
            rule.emailAction.useAction = true;
            InsertItems(kEmail, entry, rule.emailAction.items);
        }
    }
    CLOG_INFO(LogTag::None, "AddEventRuleViewModel::saveRule m_addedEventList {} actions {}",
              m_addedEventList.join(QLatin1Char(',')).toStdString(),
              m_addedActionList.join(QLatin1Char(',')).toStdString());
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::SaveEventRuleRequest>();
    request->eventRule = std::move(rule);
    m_bridge->RequestToCoreService(&Core::ICoreService::SaveEventRule, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       if (code == ErrorCode::Success)
                                           emit resultMessage(true, QStringLiteral("Success"));
                                       else
                                           emit resultMessage(false, QString::fromStdString(ErrorCodeToString(code)));
                                   });
}

// First step before saving: clear, then one appendEventTree for each added type and action, then
// saveRule. Without it, entries from an earlier attempt would still be there for names that are
// not handed over again.
void AddEventRuleViewModel::clearEventTree()
{
    m_eventTriggerMap.clear();
    m_eventActionMap.clear();
}

// A second call for the same name replaces the earlier entry instead of adding to it, so the
// complete selection has to come in one call. Repeated keys collapse in the set.
void AddEventRuleViewModel::appendEventTree(bool isTrigger, const QString& event, bool isAll, const QStringList& items)
{
    EventTreeEntry entry;
    entry.isAll = isAll;
    for (const QString& key : items)
        entry.keys.insert(key);
    (isTrigger ? m_eventTriggerMap : m_eventActionMap)[event.toStdString()] = std::move(entry);
}

void AddEventRuleViewModel::appendEventList(const QString& event)
{
    if (m_addedEventList.contains(event))
        return;
    m_addedEventList << event;
    afterEventListChange();
}

// Drops the picks and the "all items" mark with the type, so adding it again in the same session
// starts without them.
void AddEventRuleViewModel::removeEventList(const QString& event)
{
    if (!m_addedEventList.contains(event))
        return;
    m_addedEventList.removeAll(event);
    afterEventListChange();
    m_eventTriggerMap.erase(event.toStdString());
    m_eventTriggerAll.remove(event);
}

void AddEventRuleViewModel::appendActionList(const QString& event)
{
    if (m_addedActionList.contains(event))
        return;
    m_addedActionList << event;
    afterActionListChange();
}

void AddEventRuleViewModel::removeActionList(const QString& event)
{
    if (!m_addedActionList.contains(event))
        return;
    m_addedActionList.removeAll(event);
    afterActionListChange();
    m_eventActionMap.erase(event.toStdString());
    // The duration belongs to the action: once the action is removed, getAlarmoutDuration gives 0,
    // which the box shows as "Off".
    if (event == kAlarmOutput)
        m_alarmoutDuration = 0;
}

// Copies the lists into a variant map that script code can read. Trigger types and actions share
// this one map, keyed by name.
QVariantMap AddEventRuleViewModel::getEventGuidList() const
{
    QVariantMap map;
    for (auto it = m_eventGuidList.cbegin(); it != m_eventGuidList.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariantMap AddEventRuleViewModel::getEventTriggerAll() const
{
    QVariantMap map;
    for (auto it = m_eventTriggerAll.cbegin(); it != m_eventTriggerAll.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QString AddEventRuleViewModel::translate(const QVariant& display) const
{
    return Translated(display.toString());
}

// The name is passed in because the typed text may not have reached m_ruleName yet. All white
// space is removed before the test, so a name of blanks counts as missing, while the name itself
// is not altered. A rule without actions passes.
QString AddEventRuleViewModel::checkSave(const QString& name) const
{
    QString compact = name;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    if (compact.isEmpty())
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Enter the rule name."));
    if (m_addedEventList.isEmpty())
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Add an event trigger."));
    return {};
}

QVariantList AddEventRuleViewModel::alarmDurationValues() const
{
    QVariantList values;
    for (const int value : kAlarmDurations)
        values << value;
    return values;
}

// Inverse of alarmDurationValues: 10 gives index 2 and -1 gives index 5, while a stored 7 is not
// in the list and gives 0.
int AddEventRuleViewModel::alarmDurationIndex(int seconds) const
{
    for (int i = 0; i < static_cast<int>(std::size(kAlarmDurations)); ++i)
        if (kAlarmDurations[i] == seconds)
            return i;
    return 0; // any other value shows "Off"
}

// The two alarm input names are tested before the device check, so they get their own pickers
// whatever that check says. Names that match no test end up with the channel picker.
QString AddEventRuleViewModel::pickerKind(const QString& name) const
{
    if (name == QLatin1String("AlarmInput"))
        return QStringLiteral("alarmIn");
    if (name == QLatin1String("NetworkAlarmInput"))
        return QStringLiteral("networkAlarmIn");
    if (EventRuleSelectionKey::isDeviceSystemTrigger(name))
        return QStringLiteral("device");
    if (name == kAlarmOutput)
        return QStringLiteral("alarmOut");
    if (name == kOpenLayout)
        return QStringLiteral("layout");
    if (name == kEmail)
        return QStringLiteral("email");
    return QStringLiteral("channel");
}

} // namespace Corvane::Viewer
