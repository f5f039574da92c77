/*
 * Builds audit log entries and the JSON detail text they carry. A caller makes the detail with one
 * of the detail functions, then passes it with an action name and a time to MakeAuditLog, which
 * adds a fresh id. ReadUtcTimeRange goes the other way and takes the period back out of a detail
 * text.
 */
#include "LogManagerAuditRecords.h"

#include "LogRecordID.h"

#include <Json/AuditLogRecords.h>
#include <Json/JsonReader.h>
#include <Json/JsonWriter.h>


namespace Corvane::Core {

std::string NewAuditLogID()
{
    return NewLogRecordID();
}

std::string AuditOperationWord(int operationType)
{
    // 0 has no case of its own and shares the default with unknown values, so 0 and 9 both give
    // "Updated".
    switch (operationType) {
    case 1: return "Added";
    case 2: return "Removed";
    case 3: return "Connect";
    case 4: return "Disconnect";
    case 5: return "Fail";
    default: return "Updated";
    }
}

std::string AuditOperationDetail(int operationType)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("operationType").WriteString(AuditOperationWord(operationType));
    writer.EndObject();
    return writer.GetString();
}

std::string AuditOperationDetail(int operationType, const char* nameKey, const std::string& name)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("operationType").WriteString(AuditOperationWord(operationType));
    // The key must differ from "operationType", or the object would hold that key twice. Type 2
    // with key "name" and value "Lobby" gives "Removed" and "Lobby".
    writer.Member(nameKey).WriteString(name);
    writer.EndObject();
    return writer.GetString();
}

std::string AuditSuccessDetail(bool isSuccess)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("isSuccess").WriteBool(isSuccess);
    writer.EndObject();
    return writer.GetString();
}

std::string AuditLoginDetail(bool isSuccess, std::int64_t start, std::int64_t end)
{
    JsonWriter writer;
    AuditLogActionResult{isSuccess, start, end}.Serialize(writer);
    return writer.GetString();
}

std::string AuditPeriodDetail(std::int64_t start, std::int64_t end)
{
    JsonWriter writer;
    AuditLogActionPeriod{start, end}.Serialize(writer);
    return writer.GetString();
}

std::string AuditPeriodDetail(std::int64_t start, std::int64_t end, std::uint32_t trackID)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("startUtcTimeMsec").WriteInt64(start);
    writer.Member("endUtcTimeMsec").WriteInt64(end);
    writer.Member("trackID").WriteUint(trackID);
    writer.EndObject();
    return writer.GetString();
}

UtcTimeRange ReadUtcTimeRange(const std::string& detail)
{
    JsonReader reader(detail.c_str());
    AuditLogActionPeriod period;
    period.Serialize(reader);
    // A failed read could leave the period partly filled, so it is dropped whole and both times
    // are 0.
    if (reader.HasError())
        return {};
    return {period.startUtcTimeMsec, period.endUtcTimeMsec};
}

std::optional<std::string> MediaAuditAction(int streamType)
{
    switch (streamType) {
    case 1:
    case 2: return std::string(AuditAction::WatchingLive);
    case 3:
    case 4: return std::string(AuditAction::WatchingPlayback);
    case 5:
    case 6: return std::string(AuditAction::ExportingVideo);
    // Unlike AuditOperationWord, an unknown type gets no fallback text, so the caller must test
    // the result before building an entry.
    default: return std::nullopt;
    }
}

AuditLog MakeAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                      const std::string& actionType, std::int64_t createTime, AuditItemType itemType,
                      const std::string& itemID, const std::string& parentID, const std::string& detail)
{
    AuditLog log;
    log.auditLogID = NewAuditLogID();
    log.sessionID = sessionID;
    log.userName = userName;
    log.host = host;
    log.actionType = actionType;
    log.createTime = createTime;
    log.itemType = static_cast<std::uint32_t>(itemType);
    log.itemID = itemID;
    log.parentID = parentID;
    // The field action holds the JSON detail; the name of the action is in actionType.
    log.action = detail;
    return log;
}

} // namespace Corvane::Core
