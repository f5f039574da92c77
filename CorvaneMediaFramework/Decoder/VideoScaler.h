#pragma once

#include "Decoder/VideoOutputFrame.h"
#include "Decoder/VideoOutputParam.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace Corvane::Media {

// Turns decoded pictures into VideoOutputFrames of the wanted size and pixel
// format, reusing its scaling context while the parameters stay the same.
// Used by the thread of its decoder only.
//
// A 4:2:0 picture that is to shrink to half its size or less is first
// halved by averaging 2x2 blocks, or quartered by averaging 4x4 blocks in one
// pass (as often as the wanted size allows, into buffers kept from picture to
// picture); the scaling context then only does what is left, or nothing when
// the averaging already gave the wanted size.
// A tile a quarter or an eighth of a 1080p picture wide costs so a fraction
// of what an 8-tap filter over every source line costs, with the same
// anti-aliasing a box filter gives.
class VideoScaler
{
public:
    VideoScaler() = default;
    ~VideoScaler();
    VideoScaler(const VideoScaler&) = delete;
    VideoScaler& operator=(const VideoScaler&) = delete;

    // `mayShare`: a picture that needs neither resizing nor conversion may
    // come back on the decoder's own planes (VideoOutputFrame::share)
    // instead of as a copy; only for a caller that does not paint on it.
    std::shared_ptr<VideoOutputFrame> scale(const AVFrame* picture, const VideoOutputParam& param,
                                            bool mayShare = false);
    std::shared_ptr<VideoOutputFrame> copyFull(const AVFrame* picture, const VideoOutputParam& param);
    void reset();

    // The output pixel format for a wanted format and a source format.
    static int outputPixelFormat(VideoOutputFormat wanted, int sourceFormat);
    // The output size for a source size; false when the picture is not to be
    // resized (kept size, invalid wish, or a result wider than half the
    // source: the scene graph shrinks those as it draws).
    // applyMinimumReduction off gives the size without the half-width rule
    // (scale() applies it only to pictures it keeps in their own format).
    static bool scaledSize(int sourceWidth, int sourceHeight, const VideoOutputParam& param, int& outWidth,
                           int& outHeight, bool applyMinimumReduction = true);

    // Halves one 8-bit plane by averaging each 2x2 block (rounded); `width`
    // and `height` are the halved plane's.
    static void halvePlane(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                           int height);

    // Quarters one 8-bit plane by averaging each 4x4 block (rounded once);
    // `width` and `height` are the quartered plane's.
    static void quarterPlane(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                             int height);
    // Whether shrinking to a quarter or less goes through quarterPlane in one
    // pass (processors with AVX2) rather than through two halvings.
    static bool quartersInOnePass();

private:
    std::shared_ptr<VideoOutputFrame> convert(const AVFrame* picture, int outWidth, int outHeight, int outFormat,
                                              const VideoOutputParam& param, bool mayShare = false);

    SwsContext* m_context = nullptr;
    std::vector<uint8_t> m_halved[2]; // halving steps write to these in turn
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_srcFormat = -1;
    int m_outWidth = 0;
    int m_outHeight = 0;
    int m_outFormat = -1;
};

} // namespace Corvane::Media
