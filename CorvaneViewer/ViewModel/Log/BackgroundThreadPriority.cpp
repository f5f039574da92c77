#include "BackgroundThreadPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Corvane::Viewer {

bool LowerCurrentThreadPriority()
{
    // Under Linux a thread's nice value is its own: PRIO_PROCESS with the
    // thread id changes this thread only.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0)
        return false;
    return setpriority(PRIO_PROCESS, thread, std::min(current + BackgroundNiceStep, 19)) == 0;
}

} // namespace Corvane::Viewer
