#pragma once
// A fisheye camera's picture and ffmpeg's v360 as the oracle of its
// dewarped views: a still test pattern seen through a 180-degree lens,
// encoded as a clip for an RTSP peer, and v360's renderings of the decoded
// picture (luma only) to compare a dewarper's views with.

#include <string>
#include <vector>

namespace CorvaneTest {

struct Luma
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
    unsigned char at(int x, int y) const { return bytes[static_cast<size_t>(y * width + x)]; }
};

// PSNR of `a` from (ax, ay) against `b`, over w x h pixels of `a` that show
// the lens: directions past its 180 degrees are black (16) in `a`, where
// v360 still samples the rim of the circle. 99 when nothing differs.
double LumaPsnr(const Luma& a, int ax, int ay, const Luma& b, int w, int h);

// A part of `luma`; empty when it does not lie inside.
Luma CropLuma(const Luma& luma, int x, int y, int w, int h);

class FisheyeClip
{
public:
    // The lens picture is side x side.
    static constexpr int kSide = 640;

    // A minute of the still lens picture, H.264 at 10 pictures a second (a
    // key frame a second, no B-frames; a still gains nothing from more, and
    // each picture is a whole window's frame for the renderer of the tile
    // showing it), and its first decoded picture, kept
    // for the build tree with the renderings below (CachedMedia.h); false
    // when ffmpeg fails.
    bool make();
    const std::string& clip() const { return m_clip; }

    // v360's flat view of the decoded picture at `fov` degrees across.
    Luma flat(int w, int h, double fov, double yaw, double pitch, double roll = 0) const;
    // v360's rendering with any output options ("output=equirect:...").
    Luma render(int w, int h, const std::string& output) const;

private:
    std::string m_clip;
    std::string m_decoded;
};

} // namespace CorvaneTest
