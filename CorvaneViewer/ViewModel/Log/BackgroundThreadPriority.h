#pragma once

// Gives the calling thread the share of the processor its name promises:
// the log tables' workers start at QThread::LowPriority, which Qt maps to no
// change at all under Linux's default scheduler (only its idle class has
// priorities), so a worker building a million rows competed with the GUI
// thread as an equal. Here the thread's nice value is raised instead (a
// thread may always lower its own priority), which leaves the worker every
// cycle the GUI thread does not want.

namespace Corvane::Viewer {

// The nice value added to the calling thread's.
constexpr int BackgroundNiceStep = 10;

// Lowers the calling thread's priority by BackgroundNiceStep (up to the
// lowest there is); false when the system refused.
bool LowerCurrentThreadPriority();

} // namespace Corvane::Viewer
