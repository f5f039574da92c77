/*
 * Persists event rules in a SQLite table, with the simple fields in columns of their own and the
 * nested parts in two JSON texts, one for events and one for actions. Save builds both texts from
 * the rule, and GetAll parses them back into a new rule for each row. The write and read helpers
 * come in pairs that must agree on member names and nesting. The connection is borrowed, and the
 * table has to exist before rows are used.
 */
#include "EventRuleTable.h"

#include "ManagementTableSupport.h"

#include <Json/JsonReader.h>
#include <Json/JsonWriter.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstddef>
#include <type_traits>

namespace Corvane::Core {

namespace {
const QString kEventRuleTableName = QStringLiteral("T_EVENT_RULE");
// GetAll addresses these columns by index, with EVENT at 5 and ACTION at 6, so their order is part
// of the reading code.
const QString kEventRuleTableCreate = QStringLiteral(
    "CREATE TABLE [T_EVENT_RULE]( [EVENT_RULE_ID] VARCHAR(40) PRIMARY KEY,[NAME] TEXT,"
    "[IS_ENABLED] BOOLEAN NOT NULL DEFAULT 1,[SCHEDULE_ID] VARCHAR(40),[WAITING_TIME] INTEGER,"
    "[EVENT] TEXT,[ACTION] TEXT)");

std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}

// ---- writing ----

void WriteItems(JsonWriter& writer, const EventRule::ItemSet& items)
{
    // Events and actions share this list form, so a member added here appears in both documents
    // and needs its counterpart in ReadItems.
    writer.Member("items").StartArray();
    for (const auto& item : items) {
        writer.StartObject();
        writer.Member("isService").WriteBool(item.isService);
        writer.Member("isDevice").WriteBool(item.isDevice);
        writer.Member("isChannel").WriteBool(item.isChannel);
        writer.Member("isAlarm").WriteBool(item.isAlarm);
        writer.Member("serviceID").WriteString(item.serviceID);
        writer.Member("deviceID").WriteString(item.deviceID);
        writer.Member("channelID").WriteString(item.channelID);
        writer.Member("alarmID").WriteString(item.alarmID);
        writer.EndObject();
    }
    writer.EndArray();
}

// One template serves the four action types. The layoutID line is discarded at compile time for
// types other than LayoutChangeAction, so those need no such member; a plain `if` would not
// compile for a type without it.
template <typename Action>
void WriteAction(JsonWriter& writer, const char* name, const Action& action)
{
    writer.Member(name).StartObject();
    writer.Member("useAction").WriteBool(action.useAction);
    writer.Member("intervalSeconds").WriteInt64(action.intervalSeconds);
    if constexpr (std::is_same_v<Action, EventRule::LayoutChangeAction>)
        writer.Member("layoutID").WriteString(action.layoutID);
    WriteItems(writer, action.items);
    writer.EndObject();
}

// ---- reading ----

void ReadItems(JsonReader& reader, EventRule::ItemSet& items)
{
    // Stays 0 unless StartArray sets it, so a missing list adds no items.
    std::size_t size = 0;
    reader.Member("items").StartArray(&size);
    for (std::size_t i = 0; i < size && !reader.HasError(); ++i) {
        // A new record for each pass keeps values of the previous item from carrying over.
        EventRuleItemRecord item;
        reader.StartObject();
        reader.Member("isService").ReadBool(item.isService);
        reader.Member("isDevice").ReadBool(item.isDevice);
        reader.Member("isChannel").ReadBool(item.isChannel);
        reader.Member("isAlarm").ReadBool(item.isAlarm);
        reader.Member("serviceID").ReadString(item.serviceID);
        reader.Member("deviceID").ReadString(item.deviceID);
        reader.Member("channelID").ReadString(item.channelID);
        reader.Member("alarmID").ReadString(item.alarmID);
        reader.EndObject();
        // Checked after EndObject, so an item enters the set only when all of its members were
        // read without error. Items read before a fault stay in the set.
        if (!reader.HasError())
            items.insert(std::move(item));
    }
    reader.EndArray();
}

// Counterpart of WriteAction: the names and the LayoutChangeAction case must match it. Values are
// read straight into `action`, so what was read before a fault remains.
template <typename Action>
void ReadAction(JsonReader& reader, const char* name, Action& action)
{
    reader.Member(name).StartObject();
    reader.Member("useAction").ReadBool(action.useAction);
    reader.Member("intervalSeconds").ReadInt64(action.intervalSeconds);
    if constexpr (std::is_same_v<Action, EventRule::LayoutChangeAction>)
        reader.Member("layoutID").ReadString(action.layoutID);
    ReadItems(reader, action.items);
    reader.EndObject();
}
} // namespace

EventRuleTable::EventRuleTable(QSqlDatabase* database)
    : m_database(database)
{
}

void EventRuleTable::CreateTable()
{
    CreateTableIfMissing(m_database, kEventRuleTableName, kEventRuleTableCreate);
}

// Gives {"events": [{"type": .., "isAllItem": .., "items": [..]}]}. A rule without events still
// gets an empty list, so the document has the same outer shape for ReadEventDocument.
std::string EventRuleTable::WriteEventDocument(const EventRule& rule)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("events").StartArray();
    for (const auto& event : rule.events) {
        writer.StartObject();
        writer.Member("type").WriteString(event.type);
        writer.Member("isAllItem").WriteBool(event.isAllItem);
        WriteItems(writer, event.items);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return writer.GetString();
}

// Each action is a named member of one object and is written even when useAction is false, so its
// interval and items survive being switched off.
std::string EventRuleTable::WriteActionDocument(const EventRule& rule)
{
    JsonWriter writer;
    writer.StartObject();
    WriteAction(writer, "alertAlarmAction", rule.alertAlarmAction);
    WriteAction(writer, "alarmOutputAction", rule.alarmOutputAction);
    WriteAction(writer, "layoutChangeAction", rule.layoutChangeAction);
    WriteAction(writer, "emailAction", rule.emailAction);
    writer.EndObject();
    return writer.GetString();
}

void EventRuleTable::ReadEventDocument(const std::string& json, EventRule& rule)
{
    // The reader is given the string's own buffer, so `json` has to stay alive until the function
    // ends; the temporaries passed by GetAll do, as they last for the full call.
    JsonReader reader(json.c_str());
    std::size_t size = 0;
    reader.StartObject();
    reader.Member("events").StartArray(&size);
    // The list is resized only once the array has opened without error; otherwise the rule's
    // events stay as they were.
    if (!reader.HasError())
        rule.events.resize(size);
    for (std::size_t i = 0; i < size && !reader.HasError(); ++i) {
        // Filled in place, unlike the items: with three events and a fault in the second, the list
        // still holds three entries, the third with its default values. The reference stays valid
        // because the list is not resized inside the loop.
        EventRule::Event& event = rule.events[i];
        reader.StartObject();
        reader.Member("type").ReadString(event.type);
        reader.Member("isAllItem").ReadBool(event.isAllItem);
        ReadItems(reader, event.items);
        reader.EndObject();
    }
    reader.EndArray();
    reader.EndObject();
}

// Reads into the actions the rule already holds, so the caller passes a fresh rule if it wants
// defaults where the text gives no value.
void EventRuleTable::ReadActionDocument(const std::string& json, EventRule& rule)
{
    JsonReader reader(json.c_str());
    reader.StartObject();
    ReadAction(reader, "alertAlarmAction", rule.alertAlarmAction);
    ReadAction(reader, "alarmOutputAction", rule.alarmOutputAction);
    ReadAction(reader, "layoutChangeAction", rule.layoutChangeAction);
    ReadAction(reader, "emailAction", rule.emailAction);
    reader.EndObject();
}

void EventRuleTable::GetAll(std::map<std::string, EventRule>& rules)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_EVENT_RULE]"));
    while (query.next()) {
        // Declared inside the loop, so events and actions of one row cannot leak into the next.
        EventRule rule;
        rule.eventRuleID = Text(query.value(0));
        rule.name = Text(query.value(1));
        rule.isEnabled = query.value(2).toBool();
        rule.scheduleID = Text(query.value(3));
        rule.waitingTime = query.value(4).toLongLong();
        ReadEventDocument(Text(query.value(5)), rule);
        ReadActionDocument(Text(query.value(6)), rule);
        // An ID already in the map keeps its present rule, because emplace does not overwrite. The
        // key is copied before the rule is moved from.
        rules.emplace(rule.eventRuleID, std::move(rule));
    }
}

void EventRuleTable::Remove(const std::string& ruleID)
{
    // Events and actions live in the same row, so this one DELETE removes the whole rule. An
    // unknown ID deletes nothing.
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_EVENT_RULE] WHERE EVENT_RULE_ID=?"));
    query.addBindValue(Text(ruleID));
    ExecOrThrow(query);
}

void EventRuleTable::Save(const EventRule& rule)
{
    QSqlQuery query(*m_database);
    // REPLACE drops the old row and inserts a new one, so both JSON texts are written in full each
    // time; there is no partial update of a rule.
    PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_EVENT_RULE] (EVENT_RULE_ID,NAME,IS_ENABLED,"
                                         "SCHEDULE_ID,WAITING_TIME,EVENT,ACTION) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(Text(rule.eventRuleID));
    query.addBindValue(Text(rule.name));
    query.addBindValue(rule.isEnabled);
    query.addBindValue(Text(rule.scheduleID));
    // The explicit qlonglong avoids an ambiguous QVariant conversion where the 64-bit type is
    // long, and GetAll reads the value back with toLongLong.
    query.addBindValue(QVariant::fromValue<qlonglong>(rule.waitingTime));
    query.addBindValue(Text(WriteEventDocument(rule)));
    query.addBindValue(Text(WriteActionDocument(rule)));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
