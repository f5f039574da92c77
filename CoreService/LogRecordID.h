#pragma once

// Ids of the log entries the service writes (event, system and audit logs).

#include <string>

namespace Corvane::Core {

// A random (version 4) UUID in its 36-character text form. Drawn from a
// per-thread 64-bit Mersenne Twister that the operating system's random source
// seeds once: device alarms become log entries by the thousand per second,
// and one system call per id showed as a sixth of the event hub's time.
// The ids only have to be unique, not unguessable.
std::string NewLogRecordID();

} // namespace Corvane::Core
