#pragma once

#include <string>

namespace CorvaneTest {

// A lock held across test programs: tests that use something only one of
// them can have at a time on this machine (a daemon found by its process
// name, a well-known port) take it, as CTest runs test programs side by side.
// Waits until the lock is free; released with the object.
class MachineLock
{
public:
    explicit MachineLock(const std::string& name);
    // The same lock on a file of the caller's choosing.
    struct AtPath
    {
    };
    MachineLock(AtPath, const std::string& path);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace CorvaneTest
