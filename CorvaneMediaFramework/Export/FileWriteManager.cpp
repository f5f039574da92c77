/*
 * Schedules export jobs and brings a copy of the stand-alone player into each folder they leave. A
 * new job goes straight into the running map, keyed by device, or into the waiting list; when it
 * ends or is stopped it leaves them, a copy for its folder may be queued, and waiting jobs can
 * take the free slot. The copy runs later on a worker, looks through both lists and gives up if a
 * job for that folder is still held. One recursive mutex guards the lists, the pending counts and
 * the two source paths, but it is not held during file work, so a slow disk does not block
 * callers.
 */
#include "Export/FileWriteManager.h"

#include "Export/ExportMediaItem.h"
#include "Player/CorvaneMediaPlayer.h"

#include <Log.h>
#include <SignatureVerifier/SigningCertificate.h>
#include <ThreadPool.h>
#include <Utility/ReplacingFileWriter.h>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QMutexLocker>
#include <QSaveFile>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kFileWriteManagerTag = "[FileWriteManager] ";
constexpr qint64 kCopyBlock = 102400;
// A DER certificate is a few kilobytes; nothing larger is copied.
constexpr qint64 kMaxCertificateBytes = 64 * 1024;
} // namespace

// The strand is built from the pool's context, so the pool must stay declared before it. The
// strand is what makes copies run one after another although the pool could serve several at once;
// copyCorvanePlayer relies on that to have one writer per target.
struct FileWriteManager::Workers
{
    Workers()
        : pool(4)
        , strand(boost::asio::make_strand(pool.ioContext()))
    {
        pool.start();
    }
    ThreadPool pool;
    boost::asio::strand<boost::asio::io_context::executor_type> strand;
};

FileWriteManager& FileWriteManager::instance()
{
    // Built once even when threads race here, and destroyed during static destruction, which is
    // why the destructor has to ask whether the application object still exists.
    static FileWriteManager manager;
    return manager;
}

FileWriteManager::FileWriteManager(QObject* parent)
    : QObject(parent)
    , m_workers(std::make_unique<Workers>())
{
    // Queued calls carry the item pointer as a meta-type, looked up by the fully qualified name
    // that the signals and slots are declared with.
    qRegisterMetaType<Corvane::Media::ExportMediaItem*>("Corvane::Media::ExportMediaItem*");
}

FileWriteManager::~FileWriteManager()
{
    // A copy under way finishes before the job lists go.
    m_workers->pool.stop();
    m_workers.reset();
    QMutexLocker lock(&m_mutex);
    // Jobs still running at process exit are not waited for: once the
    // application is gone their workers may be too, so they are left to the
    // end of the process.
    if (QCoreApplication::instance()) {
        // Both lists hold raw owning pointers, so clearing them below frees nothing by itself.
        for (auto& [device, item] : m_running)
            delete item;
        qDeleteAll(m_waiting);
    }
    m_running.clear();
    m_waiting.clear();
}

// A failed exchange reloads the count, so the limit is tested again before each try. With 15
// running and two callers at once, one moves the count to 16 and the other then reads 16 and gets
// false.
bool FileWriteManager::reserveLocalRecording()
{
    int running = localRecordingCount.load();
    while (running < kMaxRunning)
        if (localRecordingCount.compare_exchange_weak(running, running + 1))
            return true;
    return false;
}

// Stops at zero, so a surplus release cannot push the count negative and let more than 16
// recordings start later.
void FileWriteManager::releaseLocalRecording()
{
    int running = localRecordingCount.load();
    while (running > 0 && !localRecordingCount.compare_exchange_weak(running, running - 1)) {
    }
}

void FileWriteManager::setCoreLink(std::shared_ptr<IMediaCoreLink> link) { m_link = std::move(link); }

std::shared_ptr<IMediaCoreLink> FileWriteManager::coreLink() const
{
    return m_link ? m_link : CorvaneMediaPlayer::coreLink();
}

void FileWriteManager::setPlayerSourceFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_playerSourceFolder = folder;
}

void FileWriteManager::setCertificateSource(const QString& cerPath)
{
    QMutexLocker lock(&m_mutex);
    m_certificateSource = cerPath;
}

void FileWriteManager::setItemSetup(std::function<void(ExportMediaItem&)> setup) { m_itemSetup = std::move(setup); }

int FileWriteManager::runningCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_running.size());
}

int FileWriteManager::waitingCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting.size();
}

// Compares addresses only and never reads through the pointer, so a stale item is a valid
// question; a waiting job gives false.
bool FileWriteManager::isRunning(const ExportMediaItem* item) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto& [device, running] : m_running)
        if (running == item)
            return true;
    return false;
}

bool FileWriteManager::holdsLocked(const ExportMediaItem* item) const
{
    // By identity only: an item no longer held may be gone already.
    for (const auto& [device, running] : m_running)
        if (running == item)
            return true;
    return m_waiting.contains(const_cast<ExportMediaItem*>(item));
}

void FileWriteManager::startExport(const ExportParam& param)
{
    QMutexLocker lock(&m_mutex);
    auto* item = new ExportMediaItem(param, coreLink());
    // Queued, so the end of a job is handled from the event loop and not inside the job's own
    // call, even if it ends while start() is still running under the mutex here.
    connect(item, &ExportMediaItem::endExport, this, &FileWriteManager::onEndExport, Qt::QueuedConnection);
    if (m_itemSetup)
        m_itemSetup(*item);
    // Announced before the job is started or parked, with the mutex held. The mutex is recursive,
    // so a slot called directly on this thread may ask the manager for its counts.
    emit exportMediaItemAdded(item);
    const QByteArray device = param.deviceId.toUtf8();
    // Both conditions must hold: a second job for a busy device waits even when only one job runs,
    // and a job for an idle device waits when 16 run.
    if (m_running.count(device) == 0 && static_cast<int>(m_running.size()) < kMaxRunning) {
        m_running[device] = item;
        item->start();
    } else {
        m_waiting.append(item);
    }
}

void FileWriteManager::startWaitingExports()
{
    // The index moves only past a skipped job, because removeAt shifts the next one into its
    // place. With device A busy and A2, B1 waiting, A2 is passed over, B1 starts, and A2 stays at
    // the head of the list.
    for (int i = 0; i < m_waiting.size() && static_cast<int>(m_running.size()) < kMaxRunning;) {
        ExportMediaItem* item = m_waiting.at(i);
        const QByteArray device = item->deviceId().toUtf8();
        if (m_running.count(device) != 0) {
            ++i;
            continue;
        }
        m_waiting.removeAt(i);
        m_running[device] = item;
        item->start();
    }
}

void FileWriteManager::onEndExport(ExportMediaItem* item, bool isFailed)
{
    QMutexLocker lock(&m_mutex);
    // A job stopped meanwhile is no longer held and has been dealt with.
    if (!item || !holdsLocked(item))
        return;
    // The item stays usable to the end of this method, since deleteLater only frees it once
    // control is back in the event loop.
    const QString fileDir = item->fileDir();
    item->deleteLater();
    // The entry is erased only if it is this very item, so another job running on the same device
    // keeps its slot.
    const auto running = m_running.find(item->deviceId().toUtf8());
    if (running != m_running.end() && running->second == item)
        m_running.erase(running);
    m_waiting.removeAll(item);
    // Queued for failed jobs too. The worker needs the mutex held here, so it sees the lists only
    // after the waiting jobs below have been moved.
    queueCopyLocked(fileDir);
    startWaitingExports();
    // Says that no job is left, not that the player has been copied: that copy cannot have begun
    // yet.
    if (m_running.empty() && m_waiting.isEmpty())
        emit endExportAll();
    if (!isFailed)
        emit endExport(fileDir);
}

// Takes a held job out at once. An end signal from it that is still queued is then ignored by
// onEndExport, because the item is no longer found in either list. With startWaiting false the
// waiting jobs stay where they are, so a caller can stop several jobs without new ones starting in
// between.
void FileWriteManager::stopExport(ExportMediaItem* item, bool startWaiting)
{
    QMutexLocker lock(&m_mutex);
    if (item && holdsLocked(item)) {
        const auto found = m_running.find(item->deviceId().toUtf8());
        if (found != m_running.end() && found->second == item) {
            item->stop();
            item->deleteLater();
            m_running.erase(found);
            queueCopyLocked(item->fileDir());
            if (startWaiting)
                startWaitingExports();
        } else if (m_waiting.removeAll(item) > 0) {
            item->deleteLater();
        }
    }
    // Reached for a null or unknown item as well, so a stop with nothing left still announces the
    // end.
    if (m_running.empty() && m_waiting.isEmpty())
        emit endExportAll();
}

void FileWriteManager::notifyEndExport() { emit endExport(QString()); }

void FileWriteManager::postCopyCorvanePlayer(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    queueCopyLocked(folder);
}

// The count goes up before the task is posted, and under the mutex, so the worker always finds its
// own request counted.
void FileWriteManager::queueCopyLocked(const QString& folder)
{
    ++m_pendingCopies[folder];
    boost::asio::post(m_workers->strand, [this, folder] { copyCorvanePlayer(folder); });
}

void FileWriteManager::copyCorvanePlayer(const QString& folder)
{
    QString sourceFolder;
    {
        QMutexLocker lock(&m_mutex);
        // A later request for the same folder copies once its jobs are gone.
        const auto pending = m_pendingCopies.find(folder);
        // Only the last of several requests does the work. Three jobs ending together in one
        // folder make the count 3; the first two tasks lower it to 2 and 1 and return, the third
        // reaches 0 and copies.
        if (pending != m_pendingCopies.end() && --pending->second > 0)
            return;
        m_pendingCopies.erase(folder);
        for (const auto& [device, item] : m_running)
            if (item->fileDir() == folder) {
                CLOG_DEBUG(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() Same Path Remain");
                return;
            }
        for (const ExportMediaItem* item : m_waiting)
            if (item->fileDir() == folder) {
                CLOG_DEBUG(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() Same Path Remain");
                return;
            }
        // Taken by value so that the long copy below runs without the mutex.
        sourceFolder = m_playerSourceFolder;
    }
    if (sourceFolder.isEmpty())
        sourceFolder = QCoreApplication::applicationDirPath();
    CLOG_DEBUG(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() copy started.");
    const QString source = sourceFolder + QLatin1Char('/') + QLatin1String(kPlayerFileName);
    const QString target = folder + QLatin1Char('/') + QLatin1String(kPlayerFileName);

    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        CLOG_ERROR(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() From file open error. {}", source.toStdString());
        reportCopyFailure(folder, QStringLiteral("the player was not found at %1 (%2)").arg(source, from.errorString()));
        return;
    }
    // Written under a temporary name and renamed over any earlier copy
    // when whole, so a failed copy never leaves a broken program behind.
    QSaveFile to(target);
    if (!to.open(QIODevice::WriteOnly)) {
        CLOG_ERROR(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() To file open error. {}", target.toStdString());
        reportCopyFailure(folder, to.errorString());
        return;
    }
    QByteArray block;
    QString failure;
    // Goes block by block: a file of 250000 bytes is written as 102400, 102400 and 45200. The
    // first error ends the loop and is kept in failure, which decides below between discarding and
    // committing.
    while (!from.atEnd()) {
        block = from.read(kCopyBlock);
        if (block.isEmpty() && from.error() != QFileDevice::NoError) {
            failure = from.errorString();
            break;
        }
        if (to.write(block) != block.size()) {
            CLOG_ERROR(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() To file Write error");
            failure = to.errorString();
            break;
        }
        // Leaves the disk to the exports still writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!failure.isEmpty()) {
        // After cancelWriting, commit discards the temporary file and leaves an earlier player at
        // the target as it was.
        to.cancelWriting();
        to.commit();
        reportCopyFailure(folder, failure);
        return;
    }
    if (!to.commit()) {
        CLOG_ERROR(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() To file Write error");
        reportCopyFailure(folder, to.errorString());
        return;
    }
    // Set after the commit, when the file has its final name. Owner may write, and everyone may
    // read and run it (0755).
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    // Comes after the player is in place. A certificate that fails is reported, yet the player
    // still counts as copied.
    copyTrustedCertificate(folder);
    ++m_playerCopies;
    CLOG_DEBUG(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() copy finished. from:{} to:{}", source.toStdString(),
               target.toStdString());
}

void FileWriteManager::copyTrustedCertificate(const QString& folder)
{
    QString certificate;
    {
        QMutexLocker lock(&m_mutex);
        certificate = m_certificateSource;
    }
    if (certificate.isEmpty())
        certificate = SigningCertificate::DefaultLocation().cerPath;
    QFile from(certificate);
    // No signed export yet: nothing to trust, and nothing to say.
    if (!from.open(QIODevice::ReadOnly))
        return;
    const QByteArray der = from.read(kMaxCertificateBytes);
    // The player trusts the public certificate beside its program file.
    const QString target = folder + QLatin1Char('/') + QLatin1String(SigningCertificate::CerName);
    QString reason;
    // The folder part of the target is made first, as the writer is given only a file path; mkpath
    // also succeeds when the folder exists.
    if (!QDir().mkpath(QFileInfo(target).path())) {
        reason = QStringLiteral("the folder %1 cannot be made").arg(QFileInfo(target).path());
    } else {
        std::string error;
        if (ReplacingFileWriter::Write(QFile::encodeName(target).toStdString(), der.constData(),
                                       static_cast<std::size_t>(der.size()), &error))
            return;
        reason = QString::fromStdString(error);
    }
    CLOG_ERROR(kFileWriteManagerTag, "FileWriteManager::copyCorvanePlayer() certificate copy error. {}: {}",
               target.toStdString(), reason.toStdString());
    reportCopyFailure(folder, reason);
}

// Its callers have released the mutex by now, so a slot connected directly may call back into the
// manager from the worker.
void FileWriteManager::reportCopyFailure(const QString& folder, const QString& reason)
{
    emit playerCopyFailed(folder, reason);
}

} // namespace Corvane::Media
