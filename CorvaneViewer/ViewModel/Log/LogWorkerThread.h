#pragma once

// The hand-over loop the log tables' workers share. The GUI thread hands
// over the newest result (records and removed devices); the worker takes it
// under the mutex, builds without holding it, emits, and sleeps until the
// next hand-over. A result handed over during a pass replaces any result not
// yet taken and is built right after that pass. The mutex guards only the
// pending result and the two flags.
//
// A derived worker calls stopAndWait() in its own destructor, before its
// build function is gone.

#include "BackgroundThreadPriority.h"
#include "LogTableTypes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <memory>
#include <utility>
#include <vector>

namespace Corvane::Viewer {

template <class Record>
class LogWorkerThread : public QThread
{
public:
    using Records = std::shared_ptr<std::vector<Record>>;

protected:
    explicit LogWorkerThread(QObject* parent)
        : QThread(parent)
    {
    }

    // GUI thread. Returns at once; false when the thread was started by it.
    bool handOver(DeletedDevices deletedDevices, Records records)
    {
        QMutexLocker lock(&m_mutex);
        m_pendingLogs = std::move(records);
        m_pendingDeletedDevices = std::move(deletedDevices);
        if (isRunning()) {
            m_hasNewData = true;
            m_waitCondition.wakeOne();
            return true;
        }
        start(QThread::LowPriority);
        return false;
    }

    // Lets a pass under way end and emit, then ends the thread.
    void stopAndWait()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopRequested = true;
            m_waitCondition.wakeOne();
        }
        wait();
    }

    // Worker thread: builds and emits the result of one hand-over.
    virtual void build(const DeletedDevices& deletedDevices, const Records& records) = 0;

    void run() override
    {
        // The GUI thread goes first whenever it has work.
        LowerCurrentThreadPriority();
        for (;;) {
            Records records;
            DeletedDevices deletedDevices;
            {
                QMutexLocker lock(&m_mutex);
                // Both pointers are copied here: a hand-over during the pass
                // replaces the members, never what this pass works on.
                records = std::move(m_pendingLogs);
                m_pendingLogs.reset();
                deletedDevices = m_pendingDeletedDevices;
                if (m_stopRequested)
                    return;
            }
            // A wake-up without a new result (two hand-overs taken in one
            // pass) builds nothing: the table would show an empty result.
            if (records)
                build(deletedDevices, records);
            QMutexLocker lock(&m_mutex);
            while (!m_hasNewData && !m_stopRequested)
                m_waitCondition.wait(&m_mutex);
            m_hasNewData = false;
        }
    }

private:
    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    bool m_hasNewData = false;
    bool m_stopRequested = false;
    Records m_pendingLogs;
    DeletedDevices m_pendingDeletedDevices;
};

} // namespace Corvane::Viewer
