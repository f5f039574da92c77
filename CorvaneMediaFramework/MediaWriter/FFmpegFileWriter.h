#pragma once

// Writes Matroska exports from a frame queue on a media worker. The context
// opens a file at the first usable frames, may split, and closes at the
// close request or when the writer goes.

#include "MediaWriter/FileWriterBase.h"
#include "Runnable/MediaRunnable.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace Corvane::Media {

class FFmpegFileOutContext;

class FFmpegFileWriter : public FileWriterBase, public MediaRunnable
{
    Q_OBJECT
public:
    enum ErrorCode { NoError = 0, SetupFailed = 1, FileWriteFailed = 2, Timeout = 3 };
    Q_ENUM(ErrorCode)

    explicit FFmpegFileWriter(std::shared_ptr<MediaSourceFrameQueue> queue, QObject* parent = nullptr);
    ~FFmpegFileWriter() override;

    int writerType() const override { return 1; }
    void setFilePath(const QString& fileDir, const QString& fileName);
    // Stops the export: frames still queued are dropped.
    bool close() override;
    // Ends a complete export: frames already queued are written first.
    bool finish();
    bool closed() const { return m_closed.load(); }
    QString lastFilePath() const;

protected:
    void loopTask() override { loop(); }
    void loop() override;

private:
    struct WakeLink
    {
        std::mutex mutex;
        FFmpegFileWriter* writer = nullptr;
    };

    std::unique_ptr<FFmpegFileOutContext> m_context;
    std::shared_ptr<WakeLink> m_wakeLink;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_closeRequest{false};
    std::atomic<bool> m_drainBeforeClose{false};
    std::atomic<bool> m_closed{false};
    QString m_lastFilePath;
};

} // namespace Corvane::Media
