#include "Runnable/MediaRunnable.h"

#include "Log.h"
#include "Runnable/MediaThreadPool.h"

#include <QThreadPool>

namespace Corvane::Media {

MediaRunnable::MediaRunnable()
{
    setAutoDelete(false);
}

MediaRunnable::~MediaRunnable()
{
    if (!m_abortRequested.load())
        stop();
}

void MediaRunnable::start()
{
    if (m_abortRequested.load())
        m_abortRequested = false;
    QThreadPool* pool = MediaThreadPool::instance();
    if (!pool)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running.load())
            return; // already queued or running: one loop per object
        m_running = true;
    }
    if (!pool->tryStart(this)) {
        CLOG_WARN(LogTag::None, "MediaRunnable::start(), no more active thread, active={}", pool->activeThreadCount());
        pool->start(this, 0);
    }
    CLOG_DEBUG(LogTag::None, "MediaRunnable::start(), active={} m_abortRequested={}", pool->activeThreadCount(),
               m_abortRequested.load());
}

void MediaRunnable::run()
{
    m_running = true;
    while (!m_abortRequested.load())
        loopTask();
    // Notify under the lock: once stop() sees m_running false it may destroy
    // this object, so nothing here may touch it after the unlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_cond.notify_one();
}

void MediaRunnable::stop()
{
    m_abortRequested = true;
    wake();
    QThreadPool* pool = MediaThreadPool::instance();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Still waiting in the pool's queue: take it back, it never ran.
    if (m_running.load() && pool && pool->tryTake(this))
        m_running = false;
    m_cond.wait(lock, [this] { return !m_running.load(); });
    CLOG_DEBUG(LogTag::None, "MediaRunnable::stop() end, active={} m_abortRequested={}",
               pool ? pool->activeThreadCount() : 0, m_abortRequested.load());
}

void MediaRunnable::idleWait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_idleMutex);
    m_idleCond.wait_for(lock, timeout, [this] { return m_woken || m_abortRequested.load(); });
    m_woken = false;
}

void MediaRunnable::wake()
{
    std::lock_guard<std::mutex> lock(m_idleMutex);
    m_woken = true;
    m_idleCond.notify_all();
}

} // namespace Corvane::Media
