// Outside JSON text driven through a script of reader operations. The first
// byte gives the script length, the next bytes the operations, the rest is
// the text. The reader must never crash and keep its invariants after every
// step; the audit-log records must read any text without crashing.

#include "Json/AuditLogRecords.h"
#include "Json/JsonReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t scriptLength = std::min<std::size_t>(data[0] % 64, size - 1);
    const std::uint8_t* script = data + 1;
    const std::string text(reinterpret_cast<const char*>(data + 1 + scriptLength), size - 1 - scriptLength);

    Corvane::JsonReader reader(text.c_str());
    if (!reader.CheckInvariants())
        std::abort();
    bool b;
    int i;
    unsigned u;
    std::int64_t i64;
    double d;
    std::string s;
    std::size_t n = 12345;
    for (std::size_t step = 0; step < scriptLength; ++step) {
        switch (script[step] % 14) {
        case 0: reader.StartObject(); break;
        case 1: reader.Member("a"); break;
        case 2: reader.Member("b"); break;
        case 3: reader.EndObject(); break;
        case 4: reader.StartArray(&n); break;
        case 5: reader.StartArray(nullptr); break;
        case 6: reader.EndArray(); break;
        case 7: reader.ReadBool(b); break;
        case 8: reader.ReadInt(i); break;
        case 9: reader.ReadUint(u); break;
        case 10: reader.ReadInt64(i64); break;
        case 11: reader.ReadDouble(d); break;
        case 12: reader.ReadString(s); break;
        default: reader.Next(); break;
        }
        if (!reader.CheckInvariants())
            std::abort();
    }

    Corvane::JsonReader recordReader(text.c_str());
    Corvane::AuditLogActionResult result;
    result.Serialize(recordReader);
    Corvane::JsonReader periodReader(text.c_str());
    Corvane::AuditLogActionPeriod period;
    period.Serialize(periodReader);
    if (!recordReader.CheckInvariants() || !periodReader.CheckInvariants())
        std::abort();
    return 0;
}
