#pragma once

class QThreadPool;

namespace Corvane::Media {

// The one pool every media worker runs on. It is a QThreadPool of its own
// (not the global instance) so that long-lived workers never starve Qt's
// short tasks.
namespace MediaThreadPool {

// The pool, created on first use; null while the application shuts down and
// no pool exists yet.
QThreadPool* instance();

// Sizes the pool so that every worker gets a thread of its own and lets idle
// threads end after 30 s. Called once before any media object exists.
void Initialize();

inline constexpr int kMaxThreadCount = 10240;
inline constexpr int kExpiryTimeoutMs = 30000;

} // namespace MediaThreadPool
} // namespace Corvane::Media
