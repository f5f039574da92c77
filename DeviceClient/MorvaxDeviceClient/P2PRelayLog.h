#pragma once

// Our own stand-in for the log entry of the P2P relay library, which is not
// available on this platform. It keeps the level and the callback so that
// whatever relay code we run (and the tests) can write lines through it.

#include <functional>

namespace Corvane::Device {

using P2PRelayLogCallback = void (*)(char* line);

// tag: always empty in this system; level: passed through unchanged.
void P2PRelaySetLogLevel(const char* tag, unsigned level, P2PRelayLogCallback callback);
unsigned P2PRelayLogLevel();
// Writes one line through the installed callback, if any.
void P2PRelayWriteLog(const char* line);

} // namespace Corvane::Device
