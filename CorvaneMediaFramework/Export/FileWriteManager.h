#pragma once

#include "Export/ExportParam.h"

#include <CoreLink/IMediaCoreLink.h>

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace Corvane {
class ThreadPool;
}

namespace Corvane::Media {

class ExportMediaItem;

// Runs the program's export jobs: at most 16 at once and one per device,
// the rest waiting in arrival order (a job whose device is busy lets later
// jobs of other devices pass). After the last job into a folder has gone,
// the stand-alone player is copied there so the files play on any computer,
// with the installation's public certificate in "Cert" beside it (once a
// signed export has made one), so the copy can tell its signed files apart.
// A copy that fails is announced (playerCopyFailed), not only logged.
//
// Jobs and the manager's slots live in the GUI thread; player copies run one
// at a time on the manager's own workers and read the job lists under the
// same mutex.
class FileWriteManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRunning = 16;
    static constexpr const char* kPlayerFileName = "CorvanePlayer";

    // The process's manager, made at first use.
    static FileWriteManager& instance();

    explicit FileWriteManager(QObject* parent = nullptr);
    ~FileWriteManager() override;

    // Local recordings of the players that run now; the local-recording
    // code starts one only while fewer than 16 run (see reserveLocalRecording).
    std::atomic<int> localRecordingCount{0};
    // Counts one more local recording only while fewer than 16 run (checked
    // and counted in one step); each success is matched by one
    // releaseLocalRecording.
    bool reserveLocalRecording();
    void releaseLocalRecording();

    // The core the jobs' controls talk to; none set: the players' link.
    void setCoreLink(std::shared_ptr<IMediaCoreLink> link);
    std::shared_ptr<IMediaCoreLink> coreLink() const;
    // Where the player is copied from (the program's folder by default).
    void setPlayerSourceFolder(const QString& folder);
    // The public certificate copied beside the player (the installation's,
    // SigningCertificate::DefaultLocation, by default).
    void setCertificateSource(const QString& cerPath);
    // Called for every new job before it starts (tests shorten its periods).
    void setItemSetup(std::function<void(ExportMediaItem&)> setup);

    void startExport(const ExportParam& param);
    void stopExport(Corvane::Media::ExportMediaItem* item, bool startWaiting);
    // Copies the player into `folder` on the manager's worker, never inline.
    void postCopyCorvanePlayer(const QString& folder);
    void notifyEndExport();

    int runningCount() const;
    int waitingCount() const;
    bool isRunning(const ExportMediaItem* item) const;
    // Player copies finished so far (whole files only).
    int playerCopyCount() const { return m_playerCopies.load(); }

signals:
    void exportMediaItemAdded(Corvane::Media::ExportMediaItem* item);
    void endExportAll();
    void endExport(QString fileDir);
    // The player (or its certificate) could not be copied into `folder`;
    // emitted on the manager's worker.
    void playerCopyFailed(QString folder, QString reason);

private slots:
    void onEndExport(Corvane::Media::ExportMediaItem* item, bool isFailed);

private:
    // With m_mutex held.
    void startWaitingExports();
    bool holdsLocked(const ExportMediaItem* item) const;
    void queueCopyLocked(const QString& folder);
    void copyCorvanePlayer(const QString& folder);
    void copyTrustedCertificate(const QString& folder);
    void reportCopyFailure(const QString& folder, const QString& reason);

    mutable QRecursiveMutex m_mutex;
    std::map<QByteArray, ExportMediaItem*> m_running;
    QList<ExportMediaItem*> m_waiting;
    std::shared_ptr<IMediaCoreLink> m_link;
    std::function<void(ExportMediaItem&)> m_itemSetup;
    QString m_playerSourceFolder;
    QString m_certificateSource;
    std::atomic<int> m_playerCopies{0};
    // Copies asked for and not yet run, per folder.
    std::map<QString, int> m_pendingCopies;

    struct Workers;
    std::unique_ptr<Workers> m_workers;
};

} // namespace Corvane::Media
