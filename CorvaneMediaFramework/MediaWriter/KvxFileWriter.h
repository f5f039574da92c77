#pragma once

// Writes the system's own container (.kvx) from a frame queue on a media
// worker: Wait -> InitializeStart (parameters given) -> WriteFrames (file
// created at the first queued frame) -> FileClose -> Finished. A split
// returns to InitializeStart; a failed creation ends in Finished.

#include "MediaWriter/FileWriterBase.h"
#include "MediaWriter/KvxFileParam.h"
#include "Runnable/MediaRunnable.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace Corvane::Media {

class KvxFileOutContext;

class KvxFileWriter : public FileWriterBase, public MediaRunnable
{
    Q_OBJECT
public:
    enum FileWriteStatus { Wait = 0, InitializeStart = 1, WriteFrames = 2, FileClose = 3, Finished = 4 };
    Q_ENUM(FileWriteStatus)

    explicit KvxFileWriter(std::shared_ptr<MediaSourceFrameQueue> queue, QObject* parent = nullptr);
    ~KvxFileWriter() override;

    int writerType() const override { return 2; }
    void setFileParam(const QString& fileDir, const QString& fileName, const KvxFileParam& param);
    // Stops the export: frames still queued are dropped.
    bool close() override;
    // Ends a complete export: frames already queued are written first.
    bool finish();

    FileWriteStatus status() const { return m_status.load(); }
    // Final path of the last finished file; empty before.
    QString lastFilePath() const;
    bool signatureMissing() const;

public slots:
    void onFileSplitRequest();

protected:
    void loopTask() override { loop(); }
    void loop() override;

private:
    std::unique_ptr<KvxFileOutContext> m_context;
    mutable std::mutex m_mutex;
    std::atomic<FileWriteStatus> m_status{Wait};
    bool m_drainBeforeClose = false;
    // A file is open in the context (worker only).
    bool m_fileOpen = false;
    QString m_lastFilePath;
    bool m_signatureMissing = false;
};

} // namespace Corvane::Media
