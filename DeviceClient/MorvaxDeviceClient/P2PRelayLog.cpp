/*
 * Holds a log level and a callback in atomics; the level is stored and reported but filters
 * nothing.
 */
#include "P2PRelayLog.h"

#include <atomic>
#include <string>

namespace Corvane::Device {

namespace {
std::atomic<unsigned> g_level{0};
std::atomic<P2PRelayLogCallback> g_callback{nullptr};
} // namespace

void P2PRelaySetLogLevel(const char*, unsigned level, P2PRelayLogCallback callback)
{
    g_level.store(level);
    g_callback.store(callback);
}

unsigned P2PRelayLogLevel()
{
    return g_level.load();
}

void P2PRelayWriteLog(const char* line)
{
    // A single load keeps the tested pointer and the called one the same.
    auto callback = g_callback.load();
    if (!callback || !line)
        return;
    std::string copy(line); // the callback takes a mutable text
    callback(copy.data());
}

} // namespace Corvane::Device
