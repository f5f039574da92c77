#include "Runnable/MediaThreadPool.h"

#include "Log.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

namespace Corvane::Media::MediaThreadPool {

QThreadPool* instance()
{
    static QMutex mutex;
    static QPointer<QThreadPool> pool;
    QMutexLocker locker(&mutex);
    if (!pool && !QCoreApplication::closingDown())
        pool = new QThreadPool(); // lives until the process ends
    return pool.data();
}

void Initialize()
{
    QThreadPool* pool = instance();
    if (!pool)
        return;
    pool->setMaxThreadCount(kMaxThreadCount);
    pool->setExpiryTimeout(kExpiryTimeoutMs);
    CLOG_DEBUG(LogTag::None, "MediaThreadPool::Initialize(), maxThreadCount={}, expirytimeout={}, activeThreadCount={}",
               pool->maxThreadCount(), pool->expiryTimeout(), pool->activeThreadCount());
}

} // namespace Corvane::Media::MediaThreadPool
