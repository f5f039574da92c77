// Any bytes saved as a local "media file" must be read, or refused, without
// crashing the reader: open, read every packet into the queue (the queue is
// emptied as it fills), seek, and read on. The reader's worker is driven on
// this thread, with a clock that never waits.
#include "Media/MediaSourceFrameQueue.h"
#include "MediaSource/FFmpegReader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    reader.open(QString::fromStdString(path));
    for (int i = 0; i < 200; ++i) {
        reader.pass();
        if (i == 100)
            reader.seek(500, 1);
        if (reader.frameQueue()->size() > 50)
            reader.frameQueue()->clear();
        if (!reader.frameQueue()->checkInvariants())
            std::abort();
    }
    reader.close();
    reader.pass();
    return 0;
}
