// Any bytes saved as a local "media file" must be read, or refused, without
// crashing the reader: open, read every packet into the queue (the queue is
// emptied as it fills), seek, and read on. The reader's worker is driven on
// this thread, with a clock that never waits.
#include "MediaSource/FFmpegReader.h"
#include "ReaderFuzzSupport.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

using namespace Corvane::Media;
using namespace ReaderFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::string path = SaveInput("fuzz_ffmpeg_reader", ".bin", data, size);
    if (path.empty())
        return 0;
    DrivenReader<FFmpegReader> reader;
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
