#pragma once

// Lock-out of repeated failed logins, per login id as typed. The fifth
// failure in a row locks the id for 30 seconds, and every later failure
// sets a fresh 30-second lock: the count only goes back to nothing on a
// successful login. The table lives in memory only, so a restart empties it.
//
// Touched on the core's command strand only; no lock of its own.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Corvane::Core {

struct LoginLockInfo
{
    // Seconds since 1970 (UTC) at which the current lock ends; 0 while no
    // lock has been set.
    std::int64_t timeStamp = 0;
    // Failed logins counted for the id.
    std::int16_t blocked = 0;
};

class LoginLockout
{
public:
    // Whole seconds of the wall clock since 1970 (UTC).
    using Clock = std::function<std::int64_t()>;

    static constexpr std::int16_t FailuresToLock = 5;
    static constexpr std::int64_t LockSeconds = 30;

    // Without a clock: the C library's time().
    LoginLockout();
    explicit LoginLockout(Clock clock);

    void SetClock(Clock clock);
    std::int64_t Now() const;

    // The seconds to report with AccountBlocked when the id is locked now
    // (the end of the lock minus now, plus one); nothing otherwise. Asking
    // counts nothing.
    std::optional<std::int32_t> LockedSeconds(const std::string& loginId) const;
    // Counts one failed login for the id, and locks it from the fifth on.
    void CountFailure(const std::string& loginId);
    // A successful login: the id starts again from nothing.
    void Clear(const std::string& loginId);

    const LoginLockInfo* Find(const std::string& loginId) const;
    const std::map<std::string, LoginLockInfo>& Entries() const { return m_locks; }

private:
    Clock m_clock;
    std::map<std::string, LoginLockInfo> m_locks;
};

} // namespace Corvane::Core
