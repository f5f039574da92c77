/*
 * Counts failed logins per login id and locks an id for LockSeconds once its count reaches
 * FailuresToLock. CountFailure records a failure, LockedSeconds reports the time left, and Clear
 * forgets the id. The end of a lock does not reset the count; Clear does.
 */
#include "LoginLockout.h"

#include <Log.h>

#include <ctime>
#include <limits>

namespace Corvane::Core {

namespace {

std::int64_t WallClockSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

LoginLockout::LoginLockout()
    : LoginLockout(Clock())
{
}

LoginLockout::LoginLockout(Clock clock)
{
    SetClock(std::move(clock));
}

void LoginLockout::SetClock(Clock clock)
{
    // An empty clock falls back to the wall clock, so Now can call m_clock without a test.
    m_clock = clock ? std::move(clock) : Clock(WallClockSeconds);
}

std::int64_t LoginLockout::Now() const
{
    return m_clock();
}

std::optional<std::int32_t> LoginLockout::LockedSeconds(const std::string& loginId) const
{
    const auto found = m_locks.find(loginId);
    if (found == m_locks.end())
        return std::nullopt;
    const LoginLockInfo& info = found->second;
    const std::int64_t now = Now();
    CLOG_INFO(LogTag::Service, "Account id={} now={} timeStamp={} blocked={}", loginId, now, info.timeStamp,
              info.blocked);
    // timeStamp is the end of the lock: an end of 1010 read at 1000 gives 11, and at 1010 the id
    // is free.
    if (now < info.timeStamp && info.blocked >= FailuresToLock)
        return static_cast<std::int32_t>(info.timeStamp - now + 1);
    return std::nullopt;
}

void LoginLockout::CountFailure(const std::string& loginId)
{
    const auto found = m_locks.find(loginId);
    if (found == m_locks.end()) {
        m_locks.emplace(loginId, LoginLockInfo{0, 1});
        return;
    }
    LoginLockInfo& info = found->second;
    const std::int64_t now = Now();
    // The count stops at its largest value: wrapping round to a negative
    // count would end the lock-out for good after enough attempts.
    if (info.blocked < std::numeric_limits<std::int16_t>::max())
        ++info.blocked;
    // A failure during a lock moves its end later, and one after it locks the id again at once.
    if (info.blocked >= FailuresToLock)
        info.timeStamp = now + LockSeconds;
    CLOG_INFO(LogTag::Service, "Lock id={} timeStamp={} blocked={}", loginId, info.timeStamp, info.blocked);
}

void LoginLockout::Clear(const std::string& loginId)
{
    m_locks.erase(loginId);
}

const LoginLockInfo* LoginLockout::Find(const std::string& loginId) const
{
    const auto found = m_locks.find(loginId);
    return found == m_locks.end() ? nullptr : &found->second;
}

} // namespace Corvane::Core
