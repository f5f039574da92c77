#pragma once

#include "Decoder/MaskPainter.h"
#include "Masking/MaskItem.h"
#include "MediaControl/MediaControlBase.h"
#include "MediaWriter/FileWriterBase.h"
#include "MediaWriter/KvxFileParam.h"
#include "Runnable/MediaRunnable.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Corvane::Media {

class DecoderManager;
class FileReaderBase;
class IMediaClock;
class MediaSourceFrameQueue;
class VideoDecoder;
class VideoEncoder;
class VideoOutputFrame;
struct VideoSourceFrame;

// Writes a masked copy of a time range of one of our own files (.kvx, or a
// legacy .qel backup): the reader's frames are decoded, the masks painted in,
// the pictures encoded again as H.264 and written with the audio unchanged
// into "<name>(Masked).kvx" or ".mkv" in the chosen folder. The object lives
// in the GUI thread; its loop runs on the media pool and holds the lock only
// to take requests and settings, not while it decodes or encodes.
//
// One end is reported per job through writeFinished: NoError once the range
// (end + 1000 ms) is passed or the file has given nothing for 64 passes in a
// row, and only after the writer has written every queued frame and closed
// its file (a .kvx whose signature was asked for but not made is
// FileWriteFailed); SetupFailed for an unusable output name, a reader that
// cannot open the file or a source password it does not accept; EncodeFailed
// after 31 pictures in a row that would not encode; the writer's own code
// for a write failure. A stop by the user (requestStop) reports nothing; the
// writer closes the file written so far.
class MaskingTranscoder : public QObject, public MediaRunnable
{
    Q_OBJECT
public:
    enum SourceKind { ExportContainer = 0, LegacyBackup = 1 };

    static constexpr qint64 kStopTimeMarginMsec = 1000;
    // The reader starts at the first key frame at or after the time it is
    // sent to: it is sent this far before the range's start, so that the
    // picture at the start can be decoded. What lies before the start is
    // decoded (the decoder needs it) but not written.
    static constexpr qint64 kSeekLeadMsec = 10000;
    static constexpr int kIdlePassesToEnd = 64;
    static constexpr int kEncodeFailuresToEnd = 31;
    static constexpr std::chrono::milliseconds kDefaultPasswordTimeout{3000};

    // `decoderManager` null: the process-wide one; `readerClock` empty: the
    // monotonic clock (tests give their own of both).
    explicit MaskingTranscoder(int sourceKind, QObject* parent = nullptr, DecoderManager* decoderManager = nullptr,
                               std::shared_ptr<IMediaClock> readerClock = {});
    ~MaskingTranscoder() override;

    void setMaskItems(const QList<MaskItem>& items);
    // The transcoder paints at scale 1: mosaic cells have their nominal size.
    void setPainter(const MaskPainter& painter);
    void setWriterParam(const KvxFileParam& param);
    // Sets the job; the worker opens at its next pass. `sourcePassword` is
    // handed to the reader only when the file asks for one.
    void setSourceParam(qint64 durationMsec, qint64 startTime, qint64 endTime, const QString& sourcePath,
                        const QString& outputFolder, const QString& outputName, const QString& sourcePassword);
    void requestStop();
    // How long the reader may leave a handed-over password unanswered (it
    // does not answer a wrong one) before the job ends with SetupFailed.
    void setPasswordTimeout(std::chrono::milliseconds timeout) { m_passwordTimer.setInterval(timeout); }

    // The encoder's bit rate for a source of `fileBytes` over `durationMsec`:
    // its average rounded down to a multiple of 2 048 000 plus one step; 0
    // (the encoder's default) when either is not positive.
    static int64_t bitRateFor(qint64 fileBytes, qint64 durationMsec);
    // "Export.kvx" gives "Export(Masked).kvx"; empty without an extension.
    static QString maskedFileName(const QString& fileName);
    // Percent of the range done at `timeMsec`: at least 1, at most 100.
    static int progressOf(qint64 timeMsec, qint64 startTime, qint64 stopTime);

    // The file written, once the job ended with NoError.
    QString outputFilePath() const;

signals:
    void progressChanged(int progress);
    void writeFinished(Corvane::Media::FileWriterBase::ErrorCode errorCode);

public slots:
    void onReaderOpenResult(Corvane::Media::MediaControlBase::Error error);
    void onWriteFinished(Corvane::Media::FileWriterBase::ErrorCode errorCode);

protected:
    void loopTask() override;

private:
    struct Report
    {
        bool due = false;
        FileWriterBase::ErrorCode code = FileWriterBase::NoError;
    };

    // All under m_mutex.
    void openLocked(Report& report);
    bool initializeFileWriter(const QString& folder, const QString& fileName);
    // Ends the job once; NoError is reported when the writer has closed.
    void endLocked(FileWriterBase::ErrorCode code, Report& report);
    void emitReport(const Report& report);
    void onWriterClosed();
    void onPasswordTimeout();
    // Worker only: decodes and paints one picture; false when none results.
    bool decodeVideoFrame(const std::shared_ptr<VideoSourceFrame>& frame);

    mutable std::mutex m_mutex;
    // Settings and requests (m_mutex).
    qint64 m_startTime = 0;
    qint64 m_stopTime = 0;
    qint64 m_durationMsec = 0;
    QString m_sourcePath;
    QString m_outputFolder;
    QString m_outputName;
    QString m_sourcePassword; // in memory only, never logged
    KvxFileParam m_writerParam;
    QList<MaskItem> m_maskItems;
    MaskPainter m_painter;
    bool m_openRequest = false;
    bool m_stopRequest = false;
    // Job state (m_mutex).
    int m_seekSerial = 0;
    bool m_opened = false;
    int m_idleCount = 0;
    int m_failureCount = 0;
    int m_lastProgress = 0;
    bool m_ended = false;
    bool m_awaitingClose = false;
    bool m_writerFailed = false;
    bool m_passwordGiven = false;
    int m_videoFramesWritten = 0;
    QString m_outputFilePath;

    std::unique_ptr<FileReaderBase> m_reader;
    std::shared_ptr<MediaSourceFrameQueue> m_readerQueue;
    std::shared_ptr<MediaSourceFrameQueue> m_writerQueue;
    std::unique_ptr<FileWriterBase> m_writer;
    // The worker's alone.
    std::unique_ptr<VideoDecoder> m_decoder;
    std::unique_ptr<VideoEncoder> m_encoder;
    std::shared_ptr<VideoOutputFrame> m_picture;
    QList<MaskItem> m_workMasks;
    MaskPainter m_workPainter;
    // GUI thread.
    QTimer m_passwordTimer;
};

} // namespace Corvane::Media
