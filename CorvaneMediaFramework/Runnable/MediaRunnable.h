#pragma once

#include <QRunnable>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Corvane::Media {

// A long-lived media worker: run() calls loopTask() again and again until
// stop() is asked, and stop() returns only once the pass that was running has
// ended. The owner deletes the object (auto-delete is off).
//
// The runnable counts as active from start() on, not only once a pool thread
// has entered run(): a stop() that comes while the runnable still waits in the
// pool's queue withdraws it, and one that comes between the hand-over and
// run() waits for that run() to see the abort request. So no loop ever begins
// on an object that stop() has already released.
class MediaRunnable : public QRunnable
{
public:
    MediaRunnable();
    ~MediaRunnable() override;

    MediaRunnable(const MediaRunnable&) = delete;
    MediaRunnable& operator=(const MediaRunnable&) = delete;

    void run() override;
    void start();
    void stop();

    bool isRunning() const { return m_running.load(); }
    bool abortRequested() const { return m_abortRequested.load(); }

protected:
    // One short pass of the worker's work; it must return regularly.
    virtual void loopTask() = 0;

    // Sleeps for at most `timeout` or until stop() or wake() is called. Idle
    // workers wait here instead of spinning.
    void idleWait(std::chrono::milliseconds timeout);
    void wake();

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_abortRequested{false};
    std::condition_variable m_cond;
    std::mutex m_mutex;
    std::condition_variable m_idleCond;
    std::mutex m_idleMutex;
    bool m_woken = false;
};

} // namespace Corvane::Media
