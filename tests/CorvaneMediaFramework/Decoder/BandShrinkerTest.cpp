#include "Decoder/BandShrinker.h"
#include "Decoder/VideoScaler.h"
#include "Media/VideoSourceFrame.h"

#include "../Support/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstring>
#include <functional>

using namespace Corvane::Media;
using namespace CorvaneMediaTest;

namespace {

// Decodes a B-frame clip on one thread with the shrinker installed and
// configured to `factor`; `check` gets each picture the decoder gives out.
void decodeWith(BandShrinker& shrinker, int factor, const std::function<void(AVFrame*)>& check)
{
    const std::string path = Fixture("bands-unit.h264", "-f lavfi -i testsrc2=size=320x176:rate=25:duration=1 -c:v "
                                                        "libx264 -profile:v high -bf 2 -g 10 -pix_fmt yuv420p");
    ASSERT_FALSE(path.empty());
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    shrinker.install(context);
    shrinker.configure(320, 176, AV_PIX_FMT_YUV420P, factor);
    ASSERT_EQ(avcodec_open2(context, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (const auto& source : VideoPackets(path)) {
        packet->data = source->data.get();
        packet->size = static_cast<int>(source->dataSize);
        ASSERT_EQ(avcodec_send_packet(context, packet), 0);
        while (avcodec_receive_frame(context, frame) == 0)
            check(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

bool samePlanes(const VideoOutputFrame& a, const VideoOutputFrame& b)
{
    if (a.width != b.width || a.height != b.height || a.pixelFormat != b.pixelFormat)
        return false;
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? a.height : a.height / 2;
        const int bytes = p == 0 ? a.width : a.width / 2;
        for (int y = 0; y < rows; ++y)
            if (std::memcmp(a.planes[p] + y * a.lineSizes[p], b.planes[p] + y * b.lineSizes[p], bytes) != 0)
                return false;
    }
    return true;
}

} // namespace

// Every picture comes out whole and equal to the scaler's shrinking of the
// decoded picture, at half and at a quarter of its sides.
TEST(BandShrinker, EveryPictureEqualsTheScalersShrinking)
{
    for (int factor : {2, 4}) {
        SCOPED_TRACE(factor);
        BandShrinker shrinker;
        VideoScaler scaler;
        int pictures = 0;
        decodeWith(shrinker, factor, [&](AVFrame* frame) {
            const auto banded = shrinker.take(frame);
            ASSERT_TRUE(banded) << "picture " << pictures;
            // The scaler quarters in one pass only with the wide steps; two
            // halvings round twice.
            const auto whole = scaler.scale(frame, VideoOutputParam{false, 320 / factor, 176 / factor, 0,
                                                                    VideoOutputFormat::Auto});
            ASSERT_TRUE(whole);
            if (factor == 2 || VideoScaler::quartersInOnePass()) {
                EXPECT_TRUE(samePlanes(*banded, *whole)) << "picture " << pictures;
            }
            ++pictures;
        });
        EXPECT_GE(pictures, 23);
    }
}

// Nothing comes out where the bands cannot have made the picture: another
// factor, a picture error concealment touched or flagged corrupt, a frame
// the shrinker never stamped, a picture taken twice.
TEST(BandShrinker, GivesNothingForPicturesItCannotVouchFor)
{
    BandShrinker off;
    EXPECT_FALSE((off.configure(320, 176, AV_PIX_FMT_YUV420P, 3), off.enabled()));
    EXPECT_FALSE((off.configure(320, 176, AV_PIX_FMT_NV12, 2), off.enabled()));
    EXPECT_FALSE((off.configure(324, 176, AV_PIX_FMT_YUV420P, 4), off.enabled()));
    EXPECT_TRUE((off.configure(320, 176, AV_PIX_FMT_YUV420P, 4), off.enabled()));

    BandShrinker shrinker;
    int picture = 0;
    decodeWith(shrinker, 2, [&](AVFrame* frame) {
        switch (picture++ % 4) {
        case 0: {
            frame->flags |= AV_FRAME_FLAG_CORRUPT;
            EXPECT_FALSE(shrinker.take(frame));
            break;
        }
        case 1: {
            frame->decode_error_flags = FF_DECODE_ERROR_CONCEALMENT_ACTIVE;
            EXPECT_FALSE(shrinker.take(frame));
            break;
        }
        case 2: {
            void* stamp = frame->opaque;
            frame->opaque = nullptr;
            EXPECT_FALSE(shrinker.take(frame));
            frame->opaque = stamp;
            break;
        }
        default:
            EXPECT_TRUE(shrinker.take(frame));
            EXPECT_FALSE(shrinker.take(frame));
        }
    });
    EXPECT_GE(picture, 20);
}
