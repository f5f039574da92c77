/*
 * Sets TZ only when it is unset and the zone file is readable, then has tzset() load it.
 */
#include "LocalTimeZone.h"

#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace Corvane {

bool PinLocalTimeZone()
{
    static const char kSystemZone[] = "/etc/localtime";
    if (std::getenv("TZ") != nullptr || ::access(kSystemZone, R_OK) != 0)
        return false;
    if (::setenv("TZ", ":/etc/localtime", 0) != 0)
        return false;
    ::tzset();
    return true;
}

} // namespace Corvane
