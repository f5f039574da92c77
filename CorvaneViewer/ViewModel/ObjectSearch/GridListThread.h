#pragma once

#include <Responses/DeviceSearchResponses.h>

#include <QMetaType>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVector>
#include <QWaitCondition>

#include <memory>
#include <vector>

class QCoreServiceDatabase;
class QCoreServiceManager;

// The worker behind the AI search's grid list: turns a whole result list
// into the table's display rows (bookmark id, date and time, channel name,
// "O"/"X" for a best shot, object properties), the distinct cameras for the
// channel filter tree, the date-and-time and channel-name row orders and the
// distinct object ids, and hands them over in one queued processCompleted.
//
// `process` copies the list on the calling (GUI) thread: the owner's list
// keeps changing under bookmark events and is emptied by a new search, so
// the worker never reads it. The signal still carries the owner's pointer,
// through which the table reads the records.
//
// Every process call gets a pass number, taken with the list under the
// mutex; the signal carries the number of the list it was built from, so
// the receiver can tell a build of an older list from the current one.
//
// Threads: process and the destructor on the owner's thread; run on the
// worker. The mutex guards the hand-over only, never a build.
class GridListThread : public QThread
{
    Q_OBJECT

public:
    // Channel names from the program's object cache.
    explicit GridListThread(QObject* parent = nullptr);
    // From `bridge`'s object cache (none: every channel is "Deleted").
    explicit GridListThread(QCoreServiceManager* bridge, QObject* parent = nullptr);
    // Lets a pass under way end and emit, then ends the thread.
    ~GridListThread() override;

    // Hands over a copy of *metaAttrs (null: an empty build); the worker
    // starts, or builds it right after its current pass. Several lists
    // handed over during one pass are built once, from the last. Returns
    // this hand-over's pass number (counting from 1).
    quint64 process(std::vector<Corvane::Device::MetaAttribute>* metaAttrs);

signals:
    void processCompleted(std::vector<Corvane::Device::MetaAttribute>* metaAttrs,
                          QSharedPointer<QVector<QVector<QVariant> > > data,
                          QSharedPointer<QVector<int> > dateTimeDescIndex,
                          QSharedPointer<QVector<int> > cameraDescIndex, QVector<QStringList> cameraList,
                          QSet<QString> eventList, quint64 pass);

protected:
    void run() override;

private:
    using Records = std::vector<Corvane::Device::MetaAttribute>;

    QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_newData = false;
    bool m_stop = false;
    Records* m_metaAttrs = nullptr;
    std::shared_ptr<const Records> m_copy;
    quint64 m_pass = 0;
    QPointer<QCoreServiceManager> m_bridge;
    // Taken from the bridge on the owner's thread with each list; the
    // worker only calls its FindChannel, which locks the cache itself.
    const QCoreServiceDatabase* m_cache = nullptr;
};

Q_DECLARE_METATYPE(std::vector<Corvane::Device::MetaAttribute>*)
