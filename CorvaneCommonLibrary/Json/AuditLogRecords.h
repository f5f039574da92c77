#pragma once

// Parameter parts of audit-log entries, kept as JSON text in the log
// database. Times are UTC milliseconds since 1970.

#include <cstdint>

namespace Corvane {

class JsonReader;
class JsonWriter;

// An action that succeeds or fails (a login, for example).
struct AuditLogActionResult
{
    bool isSuccess = false;
    std::int64_t startUtcTimeMsec = 0;
    std::int64_t endUtcTimeMsec = 0;

    void Serialize(JsonWriter& writer) const;
    void Serialize(JsonReader& reader);
};

// An action that lasts a while (a PTZ control session, for example).
struct AuditLogActionPeriod
{
    std::int64_t startUtcTimeMsec = 0;
    std::int64_t endUtcTimeMsec = 0;

    void Serialize(JsonWriter& writer) const;
    void Serialize(JsonReader& reader);
};

} // namespace Corvane
