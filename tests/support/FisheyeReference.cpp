/*
 * FisheyeClip builds a chain of files with ffmpeg: a fisheye still, a clip repeating it, and the
 * clip's first picture decoded to raw video. render() and flat() pass that raw picture through
 * v360 and return the luma plane, so make() must have succeeded first. CropLuma and LumaPsnr then
 * compare regions of such pictures. Failures show as false or as an empty Luma.
 */
#include "FisheyeReference.h"

#include "CachedMedia.h"
#include "TestSupport.h"

#include <cmath>

namespace CorvaneTest {

double LumaPsnr(const Luma& a, int ax, int ay, const Luma& b, int w, int h)
{
    double sum = 0;
    long count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int p = a.at(ax + x, ay + y);
            const int q = b.at(x, y);
            if (p <= 16)
                continue;
            const double d = double(p) - double(q);
            sum += d * d;
            ++count;
        }
    // With no pixel of `a` above 16 nothing was compared, and the result is 99 as for identical
    // pictures.
    if (count == 0)
        return 99.0;
    // A difference of 5 in every counted pixel gives an error of 25 and about 34.2 dB; a
    // difference of 1 gives about 48.1 dB.
    const double mse = sum / double(count);
    return mse <= 1e-9 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

Luma CropLuma(const Luma& luma, int x, int y, int w, int h)
{
    Luma part;
    if (x < 0 || y < 0 || x + w > luma.width || y + h > luma.height)
        return part;
    part.width = w;
    part.height = h;
    for (int row = 0; row < h; ++row)
        part.bytes.insert(part.bytes.end(), luma.bytes.begin() + (y + row) * luma.width + x,
                          luma.bytes.begin() + (y + row) * luma.width + x + w);
    return part;
}

bool FisheyeClip::make()
{
    // Each step's output is kept for the build tree, so a test that needs the
    // clip and its references again makes none of them anew.
    const std::string still = CachedMedia("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x640:rate=1 -frames:v 1 -vf "
                                          "\"gblur=sigma=2,v360=input=e:output=fisheye:h_fov=180:v_fov=180:w="
                                              + std::to_string(kSide) + ":h=" + std::to_string(kSide)
                                              + ":interp=cubic\" {out}",
                                          ".png");
    if (still.empty())
        return false;
    // The still is decoded and converted once and repeated after that.
    m_clip = CachedMedia("ffmpeg -v error -y -framerate 10 -i " + still
                             + " -vf format=yuv420p,loop=loop=-1:size=1:start=0 -t 60 -c:v libx264 -preset "
                               "ultrafast -tune zerolatency -crf 10 -g 10 -bf 0 {out}",
                         ".mkv");
    if (m_clip.empty())
        return false;
    // The references start from the encoded clip rather than the still, so they carry the same
    // compression losses as the picture a player decodes.
    m_decoded = CachedMedia("ffmpeg -v error -y -i " + m_clip + " -frames:v 1 -f rawvideo -pix_fmt yuv420p {out}", ".yuv");
    return !m_decoded.empty();
}

Luma FisheyeClip::flat(int w, int h, double fov, double yaw, double pitch, double roll) const
{
    // Keeps pixels square: the half angle's tangent scales with h / w. At 90 degrees and 640x480,
    // tan 45 * 0.75 gives a half angle of 36.87 and a vertical view of 73.74 degrees.
    const double vfov = 2 * std::atan(std::tan(fov * M_PI / 360) * h / w) * 180 / M_PI;
    return render(w, h, "output=flat:h_fov=" + std::to_string(fov) + ":v_fov=" + std::to_string(vfov)
                            + ":yaw=" + std::to_string(yaw) + ":pitch=" + std::to_string(pitch)
                            + ":roll=" + std::to_string(roll));
}

Luma FisheyeClip::render(int w, int h, const std::string& output) const
{
    Luma luma;
    // Raw video has no header, so the size and pixel format given here must match what make()
    // wrote.
    const std::string out = CachedMedia("ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s " + std::to_string(kSide)
                                            + "x" + std::to_string(kSide) + " -i " + m_decoded
                                            + " -vf v360=input=fisheye:ih_fov=180:iv_fov=180:interp=linear:w="
                                            + std::to_string(w) + ":h=" + std::to_string(h) + ":" + output
                                            + " -f rawvideo -pix_fmt yuv420p {out}",
                                        ".yuv");
    if (out.empty())
        return luma;
    // The luma plane as it is (a grey output would stretch its range).
    const std::string bytes = ReadFile(out);
    // In yuv420p the luma plane comes first: a 320x240 picture has 115200 bytes, of which the
    // first 76800 are taken.
    if (bytes.size() < size_t(w) * size_t(h))
        return luma;
    luma.width = w;
    luma.height = h;
    luma.bytes.assign(bytes.begin(), bytes.begin() + w * h);
    return luma;
}

} // namespace CorvaneTest
