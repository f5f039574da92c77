#pragma once

#include "Decoder/VideoOutputFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct AVCodecContext;
struct AVFrame;

namespace Corvane::Media {

// Shrinks a software decoder's pictures to a tile's size band by band, while
// the decoder hands out rows it has finished (FFmpeg's draw_horiz_band): the
// rows are averaged while they are still in the processor's cache, where a
// pass over the finished picture reads it back from memory, which is most of
// the shrinking's time. Only where averaging alone gives the wanted size
// (2x2 or 4x4 blocks of a 4:2:0 picture, the same sums as VideoScaler's);
// every other picture goes to VideoScaler as before.
//
// Pictures are told apart by a number the decoder's buffer callback stamps
// on each (FFmpeg reuses buffers, and timestamps may repeat). Each picture in
// progress has a slot: its output frame and which row groups are done. A
// picture is taken out complete, or not at all (a group without its band, a
// picture error concealment touched, one whose slot was reused): the caller
// then shrinks the whole picture itself.
//
// Threads: bands come from the decoder's threads (slice threads may decode
// two slices of one picture at once: each band writes its own rows and
// flags); configure, take and reset come from the decoder's owner, never
// while the decoder decodes. Not with frame threads (several pictures in
// flight at once); the decoder only installs it without them.
class BandShrinker
{
public:
    // Installs the callbacks on a context not yet opened (its opaque and its
    // get_buffer2 become this object's).
    void install(AVCodecContext* context);

    // The shrinking wanted for the next pictures: `factor` 2 or 4 for
    // pictures of sourceWidth x sourceHeight in `format` (off for any other
    // factor, size or format).
    void configure(int sourceWidth, int sourceHeight, int format, int factor);
    bool enabled() const { return m_factor != 0; }

    // The shrunk picture of `picture` (a frame the decoder gave out), or
    // null when it was not shrunk whole here.
    std::shared_ptr<VideoOutputFrame> take(const AVFrame* picture);
    void reset();

    // FFmpeg's callbacks.
    static void onBand(AVCodecContext* context, const AVFrame* source, int offset[], int y, int type, int height);
    static int onGetBuffer(AVCodecContext* context, AVFrame* frame, int flags);

private:
    struct Slot
    {
        std::uintptr_t picture = 0; // the buffer callback's stamp, 0 when free
        const uint8_t* luma = nullptr; // where the bands saw the picture's first row
        std::shared_ptr<VideoOutputFrame> out;
        std::vector<uint8_t> rows; // per source row: handed out by the decoder
        std::vector<uint8_t> done; // per group of rows: shrunk, or being shrunk by a band
    };

    void band(const AVFrame* source, int y, int height);
    // The slot of the band's picture (a new one for a new picture), and the
    // groups of rows [first, end) the band completes, which it is to shrink.
    Slot* claim(const AVFrame* source, int y, int height, int& first, int& end);

    std::mutex m_mutex; // guards the slots and their bookkeeping, not the pixels
    std::array<Slot, 8> m_slots;
    size_t m_next = 0; // the slot a new picture takes
    std::uintptr_t m_stamp = 0;
    int m_factor = 0;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
};

} // namespace Corvane::Media
