/*
 * Fixes the JSON form of the two audit log records and how they are read back. Each record has a
 * Serialize that takes either a JsonWriter or a JsonReader, so the tests write a record to text,
 * compare or reread it, and check what remains when reading fails part way.
 */
#include "Json/AuditLogRecords.h"
#include "Json/JsonReader.h"
#include "Json/JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using Corvane::AuditLogActionPeriod;
using Corvane::AuditLogActionResult;
using Corvane::JsonReader;
using Corvane::JsonWriter;

template <typename Record>
std::string Write(const Record& record)
{
    JsonWriter writer;
    record.Serialize(writer);
    return writer.GetString();
}

TEST(AuditLogRecords, ResultText)
{
    // The start time is not set, so the 0 in the expected text is the record's initial value.
    AuditLogActionResult result;
    result.isSuccess = true;
    result.endUtcTimeMsec = 250;
    EXPECT_EQ(Write(result),
              "{\n"
              "    \"isSuccess\": true,\n"
              "    \"startUtcTimeMsec\": 0,\n"
              "    \"endUtcTimeMsec\": 250\n"
              "}");
}

TEST(AuditLogRecords, PeriodText)
{
    AuditLogActionPeriod period;
    period.startUtcTimeMsec = 1700000000123;
    period.endUtcTimeMsec = 1700000009999;
    EXPECT_EQ(Write(period),
              "{\n"
              "    \"startUtcTimeMsec\": 1700000000123,\n"
              "    \"endUtcTimeMsec\": 1700000009999\n"
              "}");
}

TEST(AuditLogRecords, RoundTrip)
{
    // The ends of the 64-bit range reveal a detour through double, which cannot hold the highest
    // value exactly.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    const std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    for (const AuditLogActionResult& in : {AuditLogActionResult{true, 0, 250}, AuditLogActionResult{false, lowest, highest}}) {
        // The target starts with values that differ from the input in each member, so a member
        // that was not read cannot pass unnoticed.
        AuditLogActionResult out{!in.isSuccess, 1, 2};
        // The string from Write() is gone after this statement, so the reader must not need the
        // text once its constructor has returned.
        JsonReader reader(Write(in).c_str());
        out.Serialize(reader);
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(out.isSuccess, in.isSuccess);
        EXPECT_EQ(out.startUtcTimeMsec, in.startUtcTimeMsec);
        EXPECT_EQ(out.endUtcTimeMsec, in.endUtcTimeMsec);
    }
    const AuditLogActionPeriod in{lowest, highest};
    AuditLogActionPeriod out;
    JsonReader reader(Write(in).c_str());
    out.Serialize(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(out.startUtcTimeMsec, in.startUtcTimeMsec);
    EXPECT_EQ(out.endUtcTimeMsec, in.endUtcTimeMsec);
}

// A record is used as far as it was read: members before the fault keep what
// was read, the rest keep their initial values.
TEST(AuditLogRecords, PartlyReadRecord)
{
    AuditLogActionResult result;
    // The second member has the wrong type. The third is a valid 9 but is expected to stay 0,
    // because reading stops at the first fault.
    JsonReader reader(R"({"isSuccess": true, "startUtcTimeMsec": "soon", "endUtcTimeMsec": 9})");
    result.Serialize(reader);
    EXPECT_TRUE(reader.HasError());
    EXPECT_TRUE(result.isSuccess);
    EXPECT_EQ(result.startUtcTimeMsec, 0);
    EXPECT_EQ(result.endUtcTimeMsec, 0);
}

} // namespace
