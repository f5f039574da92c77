#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace Corvane::Media {

struct MediaSourceFrameBase;

// A file that a live stream is being recorded into on this computer. The
// media control hands it every accepted frame on the network thread; the
// writer queues and writes on its own and closes its file when destroyed.
// How many run at once is counted by FileWriteManager::localRecordingCount.
class LocalRecordingWriter
{
public:
    virtual ~LocalRecordingWriter();
    // Called on a network thread; must not block.
    virtual void write(const std::shared_ptr<MediaSourceFrameBase>& frame) = 0;
};

// Makes the writer of one recording: the file's lower-case extension
// ("mkv", "kvx"), its folder, its file name and the channel's name. Null
// when that kind of file cannot be written.
using LocalRecordingWriterFactory = std::function<std::unique_ptr<LocalRecordingWriter>(
    const QString& extension, const QString& folder, const QString& fileName, const std::string& channelName)>;

} // namespace Corvane::Media
