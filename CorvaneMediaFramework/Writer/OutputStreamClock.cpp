#include "Writer/OutputStreamClock.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace Corvane::Media {

void OutputStreamClock::reset()
{
    first = true;
    stream = nullptr;
    kind = 0;
    current = previous = lastDuration = total = 0;
}

void OutputStreamClock::bind(AVStream* outputStream, int streamKind)
{
    first = true;
    current = previous = lastDuration = total = 0;
    stream = outputStream;
    kind = streamKind;
    if (stream)
        stream->start_time = 0;
}

int64_t OutputStreamClock::setTime(int64_t t)
{
    if (first) {
        first = false;
        previous = t;
    } else {
        previous = current;
    }
    current = t;
    return t;
}

int64_t OutputStreamClock::advance(int64_t duration)
{
    lastDuration = duration;
    total += duration;
    return total;
}

} // namespace Corvane::Media
