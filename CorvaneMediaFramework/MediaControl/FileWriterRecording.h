#pragma once

#include "LocalRecordingWriter.h"

#include <QString>

#include <memory>
#include <string>

namespace Corvane::Media {

class FileWriterBase;
class MediaSourceFrameQueue;

// A local recording written by the export writers: Matroska (.mkv) or the
// signed container (.kvx, with the channel's name). The file is named
// after the times of its first and last picture, like an export. Frames
// are queued on the network thread; the writer's own worker writes them,
// and the recording's end writes what is still queued before the file is
// closed.
class FileWriterRecording : public LocalRecordingWriter
{
public:
    // Null when `extension` names no writer.
    static std::unique_ptr<FileWriterRecording> Create(const QString& extension, const QString& folder,
                                                       const QString& fileName, const std::string& channelName);
    ~FileWriterRecording() override;

    void write(const std::shared_ptr<MediaSourceFrameBase>& frame) override;

    // How long the end may take to write the queue and close the file.
    static constexpr int kFinishBoundMsec = 10000;

private:
    FileWriterRecording() = default;

    std::shared_ptr<MediaSourceFrameQueue> m_queue;
    std::unique_ptr<FileWriterBase> m_writer;
};

} // namespace Corvane::Media
