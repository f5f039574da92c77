#include "Decoder/BandShrinker.h"

#include "Decoder/VideoScaler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstddef>

namespace Corvane::Media {
namespace {
// FFmpeg's picture structure of a whole (not field) picture.
constexpr int kWholePicture = 3;
} // namespace

void BandShrinker::install(AVCodecContext* context)
{
    context->opaque = this;
    context->get_buffer2 = &BandShrinker::onGetBuffer;
    context->draw_horiz_band = &BandShrinker::onBand;
}

void BandShrinker::configure(int sourceWidth, int sourceHeight, int format, int factor)
{
    const bool planar420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    // A group of rows gives two luma rows and one chroma row.
    const bool fits = (factor == 2 || factor == 4) && planar420 && sourceWidth > 0 && sourceHeight > 0
        && sourceWidth % (2 * factor) == 0 && sourceHeight % (2 * factor) == 0;
    const int wanted = fits ? factor : 0;
    if (wanted == m_factor && sourceWidth == m_width && sourceHeight == m_height && format == m_format)
        return;
    reset();
    m_factor = wanted;
    m_width = sourceWidth;
    m_height = sourceHeight;
    m_format = format;
}

void BandShrinker::reset()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    for (auto& slot : m_slots)
        slot = Slot();
}

int BandShrinker::onGetBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    const int result = avcodec_default_get_buffer2(context, frame, flags);
    if (result >= 0 && context->opaque) {
        auto* self = static_cast<BandShrinker*>(context->opaque);
        std::lock_guard<std::mutex> hold(self->m_mutex);
        // Never 0: 0 marks a free slot and a picture without a stamp.
        if (++self->m_stamp == 0)
            ++self->m_stamp;
        frame->opaque = reinterpret_cast<void*>(self->m_stamp);
    }
    return result;
}

void BandShrinker::onBand(AVCodecContext* context, const AVFrame* source, int*, int y, int type, int height)
{
    if (!context->opaque || type != kWholePicture || !source)
        return;
    static_cast<BandShrinker*>(context->opaque)->band(source, y, height);
}

BandShrinker::Slot* BandShrinker::claim(const AVFrame* source, int y, int height, int& first, int& end)
{
    const auto picture = reinterpret_cast<std::uintptr_t>(source->opaque);
    if (picture == 0)
        return nullptr;
    std::lock_guard<std::mutex> hold(m_mutex);
    Slot* found = nullptr;
    for (auto& slot : m_slots)
        if (slot.picture == picture)
            found = &slot;
    if (!found) {
        // A new picture takes the slot after the last one taken: the oldest,
        // as pictures are decoded one after the other.
        found = &m_slots[m_next];
        m_next = (m_next + 1) % m_slots.size();
        found->picture = picture;
        found->luma = source->data[0];
        found->out = VideoOutputFrame::allocate(m_width / m_factor, m_height / m_factor, m_format);
        found->rows.assign(static_cast<size_t>(m_height), 0);
        found->done.assign(static_cast<size_t>(m_height / (2 * m_factor)), 0);
    }
    if (!found->out)
        return nullptr;
    const int bottom = std::min(y + height, m_height);
    std::fill(found->rows.begin() + y, found->rows.begin() + bottom, 1);
    // The groups this band completes: a group may take rows of two bands
    // (the deblocking filter's border moves the bands off the group lines).
    const int rows = 2 * m_factor;
    first = y / rows;
    end = (bottom + rows - 1) / rows;
    while (first < end
           && (found->done[static_cast<size_t>(first)]
               || !std::all_of(found->rows.begin() + first * rows, found->rows.begin() + (first + 1) * rows,
                               [](uint8_t row) { return row != 0; })))
        ++first;
    while (end > first
           && (found->done[static_cast<size_t>(end - 1)]
               || !std::all_of(found->rows.begin() + (end - 1) * rows, found->rows.begin() + end * rows,
                               [](uint8_t row) { return row != 0; })))
        --end;
    // Groups between the two are inside the band: complete, and only this
    // band's (bands do not overlap).
    for (int group = first; group < end; ++group)
        found->done[static_cast<size_t>(group)] = 1;
    return found;
}

void BandShrinker::band(const AVFrame* source, int y, int height)
{
    // The decoder's picture has its coded size (1080 lines are coded as
    // 1088); the rows beyond the shown size are cropped off when it is given
    // out.
    if (m_factor == 0 || source->width < m_width || source->height < m_height || source->format != m_format
        || height <= 0 || y < 0)
        return;
    if (y >= m_height)
        return;
    int first = 0;
    int end = 0;
    Slot* slot = claim(source, y, height, first, end);
    if (!slot)
        return;
    const int rows = 2 * m_factor; // source luma rows of a group
    VideoOutputFrame& out = *slot->out;
    const int outWidth = m_width / m_factor;
    for (int group = first; group < end; ++group) {
        for (int p = 0; p < 3; ++p) {
            const int shift = p == 0 ? 0 : 1;
            const int outRows = p == 0 ? 2 : 1;
            const uint8_t* from = source->data[p] + static_cast<ptrdiff_t>(group * rows >> shift) * source->linesize[p];
            uint8_t* to = out.planes[p] + static_cast<ptrdiff_t>(group * outRows) * out.lineSizes[p];
            if (m_factor == 4)
                VideoScaler::quarterPlane(from, source->linesize[p], to, out.lineSizes[p], outWidth >> shift, outRows);
            else
                VideoScaler::halvePlane(from, source->linesize[p], to, out.lineSizes[p], outWidth >> shift, outRows);
        }
    }
}

std::shared_ptr<VideoOutputFrame> BandShrinker::take(const AVFrame* picture)
{
    const auto stamp = picture ? reinterpret_cast<std::uintptr_t>(picture->opaque) : 0;
    if (m_factor == 0 || stamp == 0)
        return {};
    std::lock_guard<std::mutex> hold(m_mutex);
    for (auto& slot : m_slots) {
        if (slot.picture != stamp)
            continue;
        Slot taken = std::move(slot);
        slot = Slot();
        // Error concealment rewrites rows after their bands went out.
        // The crop of the given-out picture must leave its top left corner
        // where the bands had it.
        const bool whole = taken.out && picture->data[0] == taken.luma && picture->width == m_width && picture->height == m_height
            && picture->format == m_format && !(picture->flags & AV_FRAME_FLAG_CORRUPT)
            && picture->decode_error_flags == 0
            && std::all_of(taken.done.begin(), taken.done.end(), [](uint8_t done) { return done != 0; });
        return whole ? std::move(taken.out) : nullptr;
    }
    return {};
}

} // namespace Corvane::Media
