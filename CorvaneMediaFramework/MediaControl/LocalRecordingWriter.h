#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Corvane::Media {

struct MediaSourceFrameBase;

// A file that a live stream is being recorded into on this computer. The
// media control hands it every accepted frame on the network thread; the
// writer queues and writes on its own and closes its file when destroyed.
class LocalRecordingWriter
{
public:
    virtual ~LocalRecordingWriter();
    // Called on a network thread; must not block.
    virtual void write(const std::shared_ptr<MediaSourceFrameBase>& frame) = 0;

    // The number of local recordings running in the process, and the most
    // there may be at once. Reserve counts one more only while fewer than
    // the limit run (checked and counted in one step, so two controls cannot
    // both take the last place); each successful Reserve is matched by one
    // Release.
    static constexpr int kMaxRunning = 16;
    static bool Reserve();
    static void Release();
    static int Running();

private:
    static std::atomic<int> s_running;
};

// Makes the writer of one recording: the file's lower-case extension
// ("mkv", "kvx"), its folder, its file name and the channel's name. Null
// when that kind of file cannot be written.
using LocalRecordingWriterFactory = std::function<std::unique_ptr<LocalRecordingWriter>(
    const QString& extension, const QString& folder, const QString& fileName, const std::string& channelName)>;

} // namespace Corvane::Media
