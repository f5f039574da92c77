#pragma once

#include "MediaControlBase.h"

#include "CorvaneMediaParam.h"
#include "MediaWriter/FileWriterBase.h"

#include <CoreLink/IMediaCoreLink.h>

#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Corvane::Media {

struct MediaSourceFrameBase;
class MediaSourceFrameQueue;
class SafeMediaSourceFrameHandler;

// The media control of one export job: opens the backup stream of a
// recorded range through the core, hands every video and sound frame to a
// file writer (.mkv or .kvx, chosen by the file name), reports progress from
// the frames' times and decides when the export has ended.
//
// An export ends once: the first of progress 100, the device ending the
// stream, silence for the receive period, too little free space, the
// device going away, or the writer failing decides the outcome, and
// writeFinished is emitted for it alone. A complete export lets the writer
// write what is queued and close its file before it reports; an export
// that never received a picture ends Timeout, and a .kvx whose signature
// was asked for but not made ends FileWriteFailed (the file is kept).
//
// Threads: GUI thread, except the frame method (network thread), which only
// queues frames, counts progress and posts the end to the GUI thread.
class ExportMediaControl : public MediaControlBase
{
    Q_OBJECT
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)

public:
    // Free space of a folder in MiB (-1 when it cannot be read).
    using FreeSpaceQuery = std::function<std::int64_t(const QString& folder)>;
    static constexpr std::int64_t kMinFreeMbytes = 50;

    ExportMediaControl(QObject* parent, std::shared_ptr<IMediaCoreLink> link);
    ~ExportMediaControl() override;

    int progress() const { return m_progress.load(); }
    FileWriterBase* fileWriter() const { return m_fileWriter.get(); }
    // The file name the writer was given (with the device's name).
    QString exportFileName() const { return m_exportFileName; }

    // The silence after which the stream counts as ended (10 s); tests
    // shorten it. Takes effect at the next open.
    void setReceiveTimeoutMsec(int msec) { m_receiveTimeoutMsec = msec; }
    void setFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }
    // A signing certificate other than the installation's own, for the
    // next initializeFileWriter; empty restores the own one.
    void setSigningCertificate(const QString& pfxPath, const QString& password)
    {
        m_certificatePath = pfxPath;
        m_certificatePassword = password;
    }

    // Percent of [startTime, endTime] reached by a frame at `frameTime`,
    // 1..100; a range of no length is complete.
    static int ProgressOf(qint64 startTime, qint64 endTime, qint64 frameTime);

signals:
    void progressChanged(int progress);
    void writeFinished(Corvane::Media::FileWriterBase::ErrorCode errorCode);

public slots:
    Corvane::Media::FrameSourceBase* source() const override { return nullptr; }
    void open() override;
    void close() override;
    void setSpeed(float, qlonglong) override {}
    void seek(qlonglong) override {}
    void play(qlonglong) override {}
    void pause() override {}
    void step(bool, qlonglong) override {}

    void setExportParam(Corvane::Media::CorvaneMediaParam::StreamType streamType, QString deviceId, QString channeId,
                        int trackId, qlonglong startTime, qlonglong endTime);
    void initializeFileWriter(QString fileDir, QString fileName, bool usePassword, QString password,
                              bool useDigitalSignature);
    void onWriteFinished(Corvane::Media::FileWriterBase::ErrorCode errorCode);
    void onReceiveTimerTimeout();

private:
    void onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event);
    // Network thread (through the gate).
    void onMediaSourceFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);
    void setProgress(int progress);
    // Any thread: the first call decides the outcome; the rest are ignored.
    void endExport(FileWriterBase::ErrorCode code);
    // GUI thread: closes the stream and the writer and reports.
    void completeEnd(FileWriterBase::ErrorCode code);
    void onWriterClosed();
    void closeStream();
    // Asks the writer once to close its file: `finish` writes what is
    // queued first, else it is dropped.
    void closeWriter(bool finish);
    void report(FileWriterBase::ErrorCode code);

    std::shared_ptr<IMediaCoreLink> m_link;
    std::shared_ptr<MediaSourceFrameQueue> m_frameQueue;
    std::shared_ptr<SafeMediaSourceFrameHandler> m_safeHandler;
    // What the frame handler reaches: the control while it lives and has
    // not ended. Cleared under the lock, so a frame being handed over on a
    // network thread finishes before the writer or the control goes.
    struct FrameGate
    {
        std::mutex mutex;
        ExportMediaControl* owner = nullptr;
    };
    std::shared_ptr<FrameGate> m_frameGate;
    std::unique_ptr<FileWriterBase> m_fileWriter;
    QTimer m_receiveTimer;
    int m_receiveTimeoutMsec = 10000;
    FreeSpaceQuery m_freeSpace;

    std::atomic<int> m_progress{0};
    std::atomic<int> m_isReceiving{0};
    std::atomic<bool> m_ended{false};
    std::atomic<std::int64_t> m_videoFrames{0};
    bool m_streamOpen = false;
    bool m_awaitingWriterClose = false;
    bool m_writerCloseAsked = false;
    bool m_finishFailed = false;
    bool m_reported = false;
    bool m_useDigitalSignature = false;
    QString m_exportFolder;
    QString m_exportFileName;
    QString m_certificatePath;
    QString m_certificatePassword;
    QMetaObject::Connection m_eventConnection;
};

} // namespace Corvane::Media
