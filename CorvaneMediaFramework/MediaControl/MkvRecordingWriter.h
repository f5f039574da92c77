#pragma once

#include "LocalRecordingWriter.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

struct AVFormatContext;

namespace Corvane::Media {

struct VideoSourceFrame;
struct AudioSourceFrame;

// Records a device stream into a Matroska file: H.264 or H.265 video as it
// came (Annex B), G.711 sound. The file starts at the first key frame that
// carries its parameter sets; frames before it are skipped. Frames are
// queued by write() and written by a thread of its own, which closes the
// file when the writer is destroyed.
class MkvRecordingWriter : public LocalRecordingWriter
{
public:
    explicit MkvRecordingWriter(const QString& filePath);
    ~MkvRecordingWriter() override;

    void write(const std::shared_ptr<MediaSourceFrameBase>& frame) override;

    // A backlog beyond this many frames is dropped rather than held.
    static constexpr std::size_t kMaxQueued = 600;

private:
    void run();
    void writeFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);
    bool openFile(const VideoSourceFrame& keyFrame);
    void addAudioStream(const AudioSourceFrame& frame);
    void flushPending();
    void writePacket(const MediaSourceFrameBase& frame);
    void closeFile();

    const std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<MediaSourceFrameBase>> m_queue;
    bool m_quit = false;

    // Worker thread only.
    AVFormatContext* m_context = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    bool m_headerWritten = false;
    std::deque<std::shared_ptr<MediaSourceFrameBase>> m_pending;
    bool m_failed = false;
    int64_t m_firstMsec = 0;
    int64_t m_lastVideoMsec = -1;
    int64_t m_lastAudioMsec = -1;
    std::thread m_thread;
};

} // namespace Corvane::Media
