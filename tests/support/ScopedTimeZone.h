#pragma once

// Runs a stretch of a test in one time zone: TZ set (or unset, for null) and
// the C library told, then TZ as it was put back at the end of the scope.

#include <optional>
#include <string>

namespace CorvaneTest {

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

} // namespace CorvaneTest
