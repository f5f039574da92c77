/*
 * Writes and reads two audit-log records as flat JSON objects, with the same member names in both
 * directions so that what is written can be read back.
 */
#include "Json/AuditLogRecords.h"

#include "Json/JsonReader.h"
#include "Json/JsonWriter.h"

namespace Corvane {

void AuditLogActionResult::Serialize(JsonWriter& writer) const
{
    writer.StartObject();
    writer.Member("isSuccess").WriteBool(isSuccess);
    writer.Member("startUtcTimeMsec").WriteInt64(startUtcTimeMsec);
    writer.Member("endUtcTimeMsec").WriteInt64(endUtcTimeMsec);
    writer.EndObject();
}

void AuditLogActionResult::Serialize(JsonReader& reader)
{
    reader.StartObject();
    // Members are looked up by name, so their order in the text does not matter. A missing one
    // sets the reader's error flag, and the fields from there on keep their values.
    reader.Member("isSuccess").ReadBool(isSuccess);
    reader.Member("startUtcTimeMsec").ReadInt64(startUtcTimeMsec);
    reader.Member("endUtcTimeMsec").ReadInt64(endUtcTimeMsec);
    reader.EndObject();
}

void AuditLogActionPeriod::Serialize(JsonWriter& writer) const
{
    writer.StartObject();
    writer.Member("startUtcTimeMsec").WriteInt64(startUtcTimeMsec);
    writer.Member("endUtcTimeMsec").WriteInt64(endUtcTimeMsec);
    writer.EndObject();
}

void AuditLogActionPeriod::Serialize(JsonReader& reader)
{
    reader.StartObject();
    reader.Member("startUtcTimeMsec").ReadInt64(startUtcTimeMsec);
    reader.Member("endUtcTimeMsec").ReadInt64(endUtcTimeMsec);
    reader.EndObject();
}

} // namespace Corvane
