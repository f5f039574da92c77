#pragma once

// A file writer takes encoded frames from a shared queue and writes them into
// files on a media worker of its own. Writers report only failures; the
// caller decides when a job is complete and then closes the writer.

#include <QObject>
#include <QString>

#include <memory>

namespace Corvane::Media {

struct MediaSourceFrameBase;
class MediaSourceFrameQueue;

class FileWriterBase : public QObject
{
    Q_OBJECT
public:
    enum ErrorCode {
        NoError = 0,
        SetupFailed = 1,
        FileWriteFailed = 2,
        Timeout = 3,
        DiskFull = 4,
        Disconnected = 5,
        EncodeFailed = 6,
    };
    Q_ENUM(ErrorCode)

    explicit FileWriterBase(std::shared_ptr<MediaSourceFrameQueue> queue, QObject* parent = nullptr);
    ~FileWriterBase() override;

    // 1 Matroska, 2 .kvx.
    virtual int writerType() const = 0;
    // Asks the worker to finish the file; frames still queued are dropped.
    virtual bool close() = 0;

    // Queues one video or audio frame; refuses frames without data or with
    // an unknown codec.
    bool write(const std::shared_ptr<MediaSourceFrameBase>& frame);

signals:
    void writeFinished(Corvane::Media::FileWriterBase::ErrorCode errorCode);
    // The file asked to close (close() or finish()) is closed; emitted on the
    // writer's worker, once per request.
    void fileClosed();

public slots:
    void onWriteFailed(QString message);

protected:
    virtual void loop() = 0;
    std::shared_ptr<MediaSourceFrameQueue> m_queue;
};

} // namespace Corvane::Media
