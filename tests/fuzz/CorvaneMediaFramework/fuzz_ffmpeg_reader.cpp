// Any bytes saved as a local "media file" must be read, or refused, without
// crashing the reader: open, read every packet into the queue (the queue is
// emptied as it fills), seek, and read on. The reader's worker is driven on
// this thread, with a clock that never waits.
#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"
#include "MediaSource/FFmpegReader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

using namespace Corvane::Media;

namespace {

class NoWaitClock final : public IMediaClock
{
public:
    int64_t nowNs() const override { return m_now += 1000000; }
    void waitUntil(WakeSignal& signal, int64_t) override
    {
        std::lock_guard<std::mutex> lock(signal.mutex);
        signal.raised = false;
    }

private:
    mutable int64_t m_now = 0;
};

class DrivenReader final : public FFmpegReader
{
public:
    DrivenReader()
        : FFmpegReader(std::make_shared<NoWaitClock>())
    {
    }
    void pass() { loopTask(); }
};

std::string tempPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/fuzz_ffmpeg_reader_" + std::to_string(::getpid()) + ".bin";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::string path = tempPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    DrivenReader reader;
    // The inputs are small; FFmpeg's probe defaults (5 MB, 5 s of streams)
    // only slow each run down.
    reader.setProbeLimits(64 * 1024, 200000);
    reader.open(QString::fromStdString(path));
    // Passes until the file has been read to its end and started again,
    // then once more after a seek (at most 64): every start again re-creates
    // the demuxer's parsers, the costliest part of a pass, and more rounds
    // of a small file find nothing new. Frames are taken out as a frame
    // source would.
    const auto queue = reader.frameQueue();
    int64_t lastVideoMsec = INT64_MIN;
    int restarts = 0;
    bool sought = false;
    for (int i = 0; i < 64; ++i) {
        reader.pass();
        std::shared_ptr<MediaSourceFrameBase> frame;
        while (queue->pop(frame)) {
            if (frame && frame->getMediaType() == static_cast<int32_t>(MediaType::Video)) {
                if (frame->timestampMsec < lastVideoMsec)
                    ++restarts;
                lastVideoMsec = frame->timestampMsec;
            }
            if (!queue->checkInvariants())
                std::abort();
        }
        if (!sought && (restarts > 0 || i >= 32)) {
            reader.seek(500, 1);
            sought = true;
            restarts = 0;
            lastVideoMsec = INT64_MIN;
        } else if (sought && restarts > 0) {
            break;
        }
    }
    reader.close();
    reader.pass();
    return 0;
}
