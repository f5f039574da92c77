/*
 * Turns an audit record's type and JSON detail into a translated sentence, and tells whether that
 * type concerns the service, a device or a channel. Both lookups compare the type text exactly,
 * one through a table and the other through a chain of comparisons, so a new type has to be
 * entered in both. The sentence helpers open a fresh reader on the detail and pull its members in
 * a fixed order. Since a failed read leaves the later members at their defaults, that order
 * decides how much of a damaged detail still shows.
 */
#include "AuditLogDetail.h"

#include "LogTableText.h"

#include <Json/JsonReader.h>
#include <Locale/QLocaleManager.h>

#include <cstdint>
#include <cstring>

namespace Corvane::Viewer {

std::string ChangeTypeToString(ChangeType type)
{
    return Corvane::Core::AuditOperationWord(static_cast<int>(type));
}

ChangeType StringToChangeType(const std::string& word)
{
    // Searching through the forward function keeps both directions on one set of words. A word
    // with a code above 5 would end as Updated until this bound is raised.
    for (int value = 1; value <= 5; ++value)
        if (word == Corvane::Core::AuditOperationWord(value))
            return static_cast<ChangeType>(value);
    return ChangeType::Updated;
}

namespace {

struct TypeRule
{
    const char* name;
    AuditTarget target;
};

// The spelling, capitals included, has to equal the record's type and the literals in
// AuditDescription(). A type entered only there would have a sentence but no row.
const TypeRule kTypes[] = {
    {"User Login", AuditTarget::Service},
    {"Backup Settings", AuditTarget::Service},
    {"Restore Settings", AuditTarget::Service},
    {"Initialize Settings", AuditTarget::Service},
    {"Log Settings", AuditTarget::Service},
    {"User Settings", AuditTarget::Service},
    {"User Group Settings", AuditTarget::Service},
    {"Event Rule Settings", AuditTarget::Service},
    {"Schedule Settings", AuditTarget::Service},
    {"Device Settings", AuditTarget::Device},
    {"Channel Settings", AuditTarget::Channel},
    {"Device Status", AuditTarget::Device},
    {"PTZ Control", AuditTarget::Channel},
    {"Watching Live", AuditTarget::Channel},
    {"Watching Playback", AuditTarget::Channel},
    {"Exporting Video", AuditTarget::Channel},
    {"Software upgrade", AuditTarget::Service},
};

// The members of one detail, read in the order given; each keeps its
// default once the reader has failed.
class Detail
{
public:
    explicit Detail(const std::string& json)
        : m_reader(json.c_str())
    {
        m_reader.StartObject();
    }

    bool Bool(const char* name)
    {
        // The outcome of the read is not checked, so the value set beforehand is what the caller
        // gets when the member cannot be read.
        bool value = false;
        m_reader.Member(name).ReadBool(value);
        return value;
    }
    std::int64_t Int64(const char* name)
    {
        std::int64_t value = 0;
        m_reader.Member(name).ReadInt64(value);
        return value;
    }
    QString Text(const char* name, const char* fallback = "")
    {
        // A caller's fallback also stands in once an earlier member has failed, not just when this
        // one is missing.
        std::string value = fallback;
        m_reader.Member(name).ReadString(value);
        return QString::fromStdString(value);
    }

private:
    Corvane::JsonReader m_reader;
};

QString TimeText(std::int64_t msec)
{
    // Zero is what Int64() leaves for an unreadable time, so such a time shows as "-" instead of a
    // date at the start of the epoch.
    return msec > 0 ? Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(msec) : QStringLiteral("-");
}

QString PeriodSentence(const std::string& detail, const char* sentence)
{
    Detail reader(detail);
    // With an unreadable start the end keeps its default too and both show "-"; with only the end
    // unreadable the start is still shown.
    const std::int64_t start = reader.Int64("startUtcTimeMsec");
    const std::int64_t end = reader.Int64("endUtcTimeMsec");
    // The two-argument arg() fills both places in one pass, so the text put in for %1 is not
    // itself searched for %2.
    return Linguist(sentence).arg(TimeText(start), TimeText(end));
}

QString SuccessSentence(const std::string& detail, const char* success, const char* failure)
{
    Detail reader(detail);
    // An unreadable "isSuccess" counts as false and so picks the failure sentence.
    return Linguist(reader.Bool("isSuccess") ? success : failure);
}

// Picks one of three sentences by the "operationType" word and puts the member called nameKey into
// it; a null nameKey means the sentences have no %1. With "operationType" Added and "userName"
// kim, the user sentences give "User(kim) is added.". If "operationType" is missing, the name read
// after it stays empty as well, giving "User() is updated.".
QString ChangeSentence(const std::string& detail, const char* nameKey, const char* added, const char* removed,
                       const char* updated)
{
    Detail reader(detail);
    const ChangeType change = StringToChangeType(reader.Text("operationType", "Updated").toStdString());
    const QString name = nameKey ? reader.Text(nameKey) : QString();
    // Words other than Added and Removed, such as Connect or Fail, end in the updated sentence.
    const char* sentence = change == ChangeType::Added ? added : change == ChangeType::Removed ? removed : updated;
    // arg() is left out for a sentence without a place marker, because Qt logs a warning when it
    // finds none to fill.
    return nameKey ? Linguist(sentence).arg(name) : Linguist(sentence);
}

bool Is(const std::string& type, const char* name)
{
    return type == name;
}

} // namespace

// Leaves target untouched when it returns false, so a caller may read it only after true.
bool AuditTargetOf(const std::string& actionType, AuditTarget& target)
{
    for (const TypeRule& rule : kTypes) {
        if (actionType == rule.name) {
            target = rule.target;
            return true;
        }
    }
    return false;
}

QString AuditDescription(const std::string& type, const std::string& detail)
{
    if (Is(type, "User Login")) {
        Detail reader(detail);
        // Read first, so a detail without it counts as a failed login, whatever times follow.
        const bool success = reader.Bool("isSuccess");
        const std::int64_t start = reader.Int64("startUtcTimeMsec");
        const std::int64_t end = reader.Int64("endUtcTimeMsec");
        if (!success)
            return Linguist("User login failed.");
        // A login whose end was not stored still gets this sentence, with "-" as its EndTime.
        return Linguist("User login. StartTime: %1 , EndTime: %2").arg(TimeText(start), TimeText(end));
    }
    if (Is(type, "Backup Settings"))
        return SuccessSentence(detail, "System configuration has been backed up.",
                               "System configuration failed to back up.");
    if (Is(type, "Restore Settings"))
        return SuccessSentence(detail, "System configuration has been restored.",
                               "System configuration failed to restore.");
    if (Is(type, "Initialize Settings"))
        return SuccessSentence(detail, "System configuration has been reset.", "System configuration failed to reset.");
    // A known type without a sentence: its records do get a row, with an empty description.
    if (Is(type, "Log Settings"))
        return QString();
    if (Is(type, "User Settings"))
        return ChangeSentence(detail, "userName", "User(%1) is added.", "User(%1) is deleted.", "User(%1) is updated.");
    if (Is(type, "User Group Settings"))
        return ChangeSentence(detail, "userGroupName", "User group(%1) is added.", "User group(%1) is deleted.",
                              "User group(%1) is updated.");
    if (Is(type, "Event Rule Settings"))
        return ChangeSentence(detail, "eventRuleName", "EventRule(%1) is added.", "EventRule(%1) is deleted.",
                              "EventRule(%1) is updated.");
    if (Is(type, "Schedule Settings"))
        return ChangeSentence(detail, "scheduleName", "Schedule(%1) is added.", "Schedule(%1) is deleted.",
                              "Schedule(%1) is updated.");
    if (Is(type, "Device Settings"))
        return ChangeSentence(detail, nullptr, "Device is added.", "Device is deleted.", "Device is updated.");
    if (Is(type, "Channel Settings"))
        return ChangeSentence(detail, nullptr, "Channel is added.", "Channel is deleted.", "Channel is updated.");
    if (Is(type, "Device Status")) {
        Detail reader(detail);
        // Compared as plain text, since StringToChangeType() would turn an unknown word into
        // Updated. Here a missing word reads as Connect and anything but Connect as a
        // disconnection.
        const bool connect = reader.Text("operationType", "Connect") == QLatin1String("Connect");
        return Linguist(connect ? "Connect Device." : "Disconnect Device.");
    }
    if (Is(type, "PTZ Control"))
        return PeriodSentence(detail, "PTZcontrol occurred from %1 to %2.");
    if (Is(type, "Watching Live"))
        return PeriodSentence(detail, "User watched live video from %1 to %2.");
    if (Is(type, "Watching Playback"))
        return PeriodSentence(detail, "User played video from %1 to %2.");
    if (Is(type, "Exporting Video"))
        return PeriodSentence(detail, "Exported from %1 to %2.");
    if (Is(type, "Software upgrade"))
        return Linguist("Software upgrade is tried");
    return QString();
}

} // namespace Corvane::Viewer
