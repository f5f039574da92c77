/*
 * Swaps TZ for one scope; the optional tells a variable that was unset from an empty one, and
 * tzset() makes the C library reread it.
 */
#include "ScopedTimeZone.h"

#include <cstdlib>
#include <ctime>

namespace CorvaneTest {

ScopedTimeZone::ScopedTimeZone(const char* zone)
{
    if (const char* old = std::getenv("TZ"))
        m_previous = old;
    if (zone)
        ::setenv("TZ", zone, 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_previous)
        ::setenv("TZ", m_previous->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace CorvaneTest
