#pragma once

#include <cstdint>

struct AVStream;

namespace Corvane::Media {

// Running presentation time of one output stream of an export file: the
// writer feeds frame timestamps and adds the durations it derives, so written
// packets get continuous, growing times even when source times jump.
class OutputStreamClock
{
public:
    void reset();
    void bind(AVStream* stream, int kind);
    void clear() { reset(); }
    int64_t setTime(int64_t t);
    int64_t advance(int64_t duration);

    bool first = true;
    AVStream* stream = nullptr;
    int kind = 0;
    int64_t current = 0;
    int64_t previous = 0;
    int64_t lastDuration = 0;
    int64_t total = 0;
};

} // namespace Corvane::Media
