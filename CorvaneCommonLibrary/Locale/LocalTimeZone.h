#pragma once

// The C library looks up the local time zone again on every local-time
// conversion when TZ is not set: one stat() of /etc/localtime each time a
// QDateTime turns into local time. The timeline's ruler, the log tables and
// the tiles' clocks do thousands of such conversions a second, and the
// look-up costs nine tenths of each. Naming the system's zone file in TZ
// makes the library read it once; Qt reads ":/etc/localtime" as the system
// zone too. A change of the system's time zone then takes effect at the next
// start of the program.

namespace Corvane {

// Sets TZ to ":/etc/localtime" when TZ is not set and that file exists;
// leaves a TZ the user set alone. Call it first thing in main(), before any
// thread starts. Returns whether TZ was set here.
bool PinLocalTimeZone();

} // namespace Corvane
