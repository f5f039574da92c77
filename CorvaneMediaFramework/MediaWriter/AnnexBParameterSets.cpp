#include "MediaWriter/AnnexBParameterSets.h"

namespace Corvane::Media {

std::string AnnexBParameterSets(const uint8_t* data, size_t size, int32_t videoCodec)
{
    static const char kStartCode[] = {0, 0, 0, 1};
    std::string out;
    if (!data)
        return out;
    // Start of the unit after the start code at i, or 0 when none is there.
    const auto unitAt = [&](size_t i) -> size_t {
        if (i + 3 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 3;
        if (i + 4 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1)
            return i + 4;
        return 0;
    };
    size_t i = 0;
    while (i < size) {
        const size_t unit = unitAt(i);
        if (!unit) {
            ++i;
            continue;
        }
        if (unit >= size)
            break;
        bool slice = false;
        bool parameterSet = false;
        if (videoCodec == 2) {
            const int type = data[unit] & 0x1f;
            slice = type >= 1 && type <= 5;
            parameterSet = type == 7 || type == 8;
        } else {
            const int type = (data[unit] >> 1) & 0x3f;
            slice = type <= 31;
            parameterSet = type >= 32 && type <= 34;
        }
        if (slice)
            break;
        size_t next = unit;
        while (next < size && !unitAt(next))
            ++next;
        if (parameterSet) {
            size_t end = next;
            while (end > unit && data[end - 1] == 0)
                --end;
            out.append(kStartCode, sizeof kStartCode);
            out.append(reinterpret_cast<const char*>(data + unit), end - unit);
        }
        i = next;
    }
    return out;
}

} // namespace Corvane::Media
