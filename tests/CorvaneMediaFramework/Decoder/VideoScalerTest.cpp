/*
 * Runs VideoScaler on FFmpeg frames made by makePicture() and checks the size, pixel format,
 * samples and plane ownership of the results. The size and format rules are tables of cases, the
 * block averaging is compared with a plain recomputation, and the sharing tests follow plane
 * pointers from the AVFrame through VideoOutputFrame into CorvaneVideoBuffer and QVideoFrame.
 * Order matters in those last tests: a buffer gets its frame before its pixel format is read, and
 * bits are read between map() and unmap().
 */
#include "Decoder/CorvaneVideoBuffer.h"
#include "Decoder/VideoScaler.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::Media;

namespace {

struct FrameDeleter
{
    // av_frame_free wants the address of a pointer and sets that pointer to null; here it is the
    // by-value parameter, so unique_ptr's own copy is not touched. Freeing the frame drops its
    // reference to the planes, which live on while another reference exists.
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Gives a reference-counted picture, or an empty pointer if the buffers cannot be had. Size and
// format must be set before av_frame_get_buffer, which works out the planes from them.
FramePtr makePicture(int width, int height, AVPixelFormat format)
{
    FramePtr frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    // Stops at the first missing plane. Whole lines are written, padding included, and the planes
    // after the first get height / 2 rows, as 4:2:0 has them. The p * 40 offset tells the planes
    // apart: their first samples are 0, 40 and 80.
    for (int p = 0; p < 4 && frame->data[p]; ++p)
        for (int y = 0; y < (p == 0 ? height : height / 2); ++y)
            for (int x = 0; x < frame->linesize[p]; ++x)
                frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(x + y + p * 40);
    return frame;
}

} // namespace

TEST(VideoScaler, SizeRules)
{
    struct Case
    {
        int srcW, srcH;
        VideoOutputParam param;
        int outW, outH;
    };
    // The expected widths follow from rounding the wish up to a multiple of 16 and taking the
    // height from the source's shape: 500 becomes 512, and 512 * 720 / 1280 = 288, whatever height
    // was asked for. In the two portrait cases the fourth value sets the height instead: 960 of
    // 1920 rows is half, which gives 1080 / 2 = 540 columns. A leading true or a zero width keeps
    // the source size.
    const Case cases[] = {
        {1920, 1080, {false, 640, 360, 0, VideoOutputFormat::Auto}, 640, 360},
        {1920, 1080, {false, 1600, 900, 0, VideoOutputFormat::Auto}, 1920, 1080}, // more than half: the scene graph shrinks it
        {1920, 1080, {false, 995, 584, 0, VideoOutputFormat::Auto}, 1920, 1080},  // 1008 wide would be more than half
        {1920, 1080, {false, 960, 540, 0, VideoOutputFormat::Auto}, 960, 540},    // exactly half: averaged here
        {1080, 1920, {false, 640, 360, 1280, VideoOutputFormat::Auto}, 1080, 1920}, // 720 of 1080 wide
        {1080, 1920, {false, 640, 360, 960, VideoOutputFormat::Auto}, 540, 960},
        {1280, 720, {false, 500, 300, 0, VideoOutputFormat::Auto}, 512, 288},
        {1920, 1080, {true, 640, 360, 0, VideoOutputFormat::Auto}, 1920, 1080},
        {1920, 1080, {false, 0, 360, 0, VideoOutputFormat::Auto}, 1920, 1080},
    };
    // One scaler serves the whole table, so a result must not depend on the sizes that went
    // through it before.
    VideoScaler scaler;
    for (const auto& c : cases) {
        auto picture = makePicture(c.srcW, c.srcH, AV_PIX_FMT_YUV420P);
        ASSERT_TRUE(picture);
        auto out = scaler.scale(picture.get(), c.param);
        ASSERT_TRUE(out) << c.srcW << "x" << c.srcH;
        EXPECT_EQ(out->width, c.outW) << c.srcW << "x" << c.srcH << " want " << c.param.width;
        EXPECT_EQ(out->height, c.outH) << c.srcW << "x" << c.srcH << " want " << c.param.width;
        EXPECT_EQ(out->pixelFormat, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(out->planeCount, 3);
    }
}

// A picture converted to another format is written anew anyway, so it is
// shrunk to the wished size in the same pass, also by less than half.
TEST(VideoScaler, AConvertedPictureShrinksInTheSamePass)
{
    struct Case
    {
        VideoOutputParam param;
        int outW, outH;
        AVPixelFormat out;
    };
    // Wishing for 995 gives 1008 columns, and 1008 * 1080 / 1920 = 567 rows, raised to the even
    // 568. Asking for YUV420P is no conversion for this source, so the more-than-half rule still
    // applies and the picture stays 1920x1080. With the leading true the format changes but the
    // size does not.
    const Case cases[] = {
        {{false, 1600, 900, 0, VideoOutputFormat::BGRA}, 1600, 900, AV_PIX_FMT_BGRA},
        {{false, 995, 584, 0, VideoOutputFormat::BGRA}, 1008, 568, AV_PIX_FMT_BGRA},
        {{false, 1600, 900, 0, VideoOutputFormat::NV12}, 1600, 900, AV_PIX_FMT_NV12},
        {{false, 1600, 900, 0, VideoOutputFormat::YUV420P}, 1920, 1080, AV_PIX_FMT_YUV420P}, // kept as decoded
        {{true, 1600, 900, 0, VideoOutputFormat::BGRA}, 1920, 1080, AV_PIX_FMT_BGRA},
    };
    VideoScaler scaler;
    auto picture = makePicture(1920, 1080, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(picture);
    for (const auto& c : cases) {
        auto out = scaler.scale(picture.get(), c.param);
        ASSERT_TRUE(out) << c.param.width;
        EXPECT_EQ(out->width, c.outW) << c.param.width << " " << int(c.param.format);
        EXPECT_EQ(out->height, c.outH) << c.param.width << " " << int(c.param.format);
        EXPECT_EQ(out->pixelFormat, c.out);
    }
}

TEST(VideoScaler, PixelFormatRules)
{
    struct Case
    {
        AVPixelFormat source;
        VideoOutputFormat wanted;
        AVPixelFormat out;
        QVideoFrame::PixelFormat qt;
    };
    // Auto leaves YUVJ420P alone, since Qt's YUV420P format already stands for it, and turns 4:2:2
    // into 4:2:0. The two explicit wishes convert.
    const Case cases[] = {
        {AV_PIX_FMT_YUVJ420P, VideoOutputFormat::Auto, AV_PIX_FMT_YUVJ420P, QVideoFrame::Format_YUV420P},
        {AV_PIX_FMT_YUV422P, VideoOutputFormat::Auto, AV_PIX_FMT_YUV420P, QVideoFrame::Format_YUV420P},
        {AV_PIX_FMT_YUV420P, VideoOutputFormat::NV12, AV_PIX_FMT_NV12, QVideoFrame::Format_NV12},
        {AV_PIX_FMT_YUV420P, VideoOutputFormat::BGRA, AV_PIX_FMT_BGRA, QVideoFrame::Format_BGRA32},
    };
    VideoScaler scaler;
    for (const auto& c : cases) {
        auto picture = makePicture(320, 240, c.source);
        ASSERT_TRUE(picture);
        // The leading true rules out resizing, so the zero sizes do not matter and only the pixel
        // format can change.
        auto out = scaler.scale(picture.get(), VideoOutputParam{true, 0, 0, 0, c.wanted});
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelFormat, c.out);
        EXPECT_EQ(CorvaneVideoBuffer::toQtPixelFormat(out->pixelFormat), c.qt);
    }
    // A format without a Qt counterpart in the mapping must come back as invalid and not as some
    // near match.
    EXPECT_EQ(CorvaneVideoBuffer::toQtPixelFormat(AV_PIX_FMT_YUV444P), QVideoFrame::Format_Invalid);
}

TEST(VideoScaler, HalvingRoundsTheMeanOfEachBlock)
{
    // The fixed seed makes a failure repeatable. The widths lie on, just beside and between
    // multiples of 16, so code that works in blocks meets full blocks, leftovers and rows shorter
    // than a block.
    std::mt19937 random(7);
    for (int width : {1, 15, 16, 17, 33, 48, 71}) {
        SCOPED_TRACE(width);
        // The stride is five bytes more than the samples used in a row, so code that steps by 2 *
        // width instead of the stride reads the wrong samples.
        const int stride = 2 * width + 5;
        std::vector<uint8_t> source(static_cast<size_t>(stride) * 6);
        for (auto& byte : source)
            byte = static_cast<uint8_t>(random());
        std::vector<uint8_t> target(static_cast<size_t>(width) * 3);
        // The closing width and height are those of the target: three rows are made from the six
        // source rows. The target is packed, so its stride equals its width.
        VideoScaler::halvePlane(source.data(), stride, target.data(), width, width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const auto at = [&](int dx, int dy) { return source[(2 * y + dy) * stride + 2 * x + dx]; };
                // Adding 2 before dividing by 4 rounds halves up: a block sum of 6, mean 1.5,
                // gives 8 / 4 = 2, while a sum of 5 gives 7 / 4 = 1. The bytes are promoted to
                // int, so the sum cannot overflow.
                ASSERT_EQ(target[y * width + x], (at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4)
                    << x << "," << y;
            }
    }
}

// The one-pass quartering (the wide steps and the plain tail) gives each
// 4x4 block's mean rounded once.
TEST(VideoScaler, QuarteringRoundsTheMeanOfEachBlock)
{
    std::mt19937 random(5);
    for (int width : {1, 7, 31, 32, 33, 64, 95, 130}) {
        SCOPED_TRACE(width);
        const int stride = 4 * width + 3;
        std::vector<uint8_t> source(static_cast<size_t>(stride) * 12);
        for (auto& byte : source)
            byte = static_cast<uint8_t>(random());
        std::vector<uint8_t> target(static_cast<size_t>(width) * 3);
        VideoScaler::quarterPlane(source.data(), stride, target.data(), width, width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                // Starting at 8, half of 16, rounds the mean to nearest. Rounding once differs
                // from halving twice: if the four 2x2 sums are 2, 2, 0 and 0, two halvings give 1,
                // 1, 0, 0 and then 1, but here (4 + 8) / 16 = 0.
                int sum = 8;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        sum += source[(4 * y + dy) * stride + 4 * x + dx];
                ASSERT_EQ(target[y * width + x], sum / 16) << x << "," << y;
            }
    }
}

// Shrinking to half or less goes through the block halving: a flat colour
// stays flat whatever is left for the scaling context (a rest of the size,
// a pixel format), and a quarter-size picture holds each 4x4 block's mean.
TEST(VideoScaler, ShrinkingKeepsColoursAndBlockMeans)
{
    struct Case
    {
        int srcW, srcH;
        VideoOutputFormat format;
        int wantW, wantH;
        int outW, outH;
    };
    // 480 of 1920 is a quarter, which block averaging can reach alone; 640 of 1920 is a third, so
    // something is left after one halving. 240 of 640 columns would give 135 rows, and the
    // expected height is the even 136.
    const Case cases[] = {
        {1920, 1080, VideoOutputFormat::Auto, 480, 270, 480, 270}, {1920, 1080, VideoOutputFormat::Auto, 640, 360, 640, 360},
        {640, 360, VideoOutputFormat::Auto, 240, 135, 240, 136},   {1920, 1080, VideoOutputFormat::BGRA, 480, 270, 480, 270},
        {1280, 720, VideoOutputFormat::NV12, 320, 180, 320, 180},
    };
    VideoScaler scaler;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + " to " + std::to_string(c.wantW));
        auto picture = makePicture(c.srcW, c.srcH, AV_PIX_FMT_YUV420P);
        ASSERT_TRUE(picture);
        // One value for each of the Y, U and V planes. The fill covers the padding too, so reading
        // past the visible width would not change the colour.
        const uint8_t flat[] = {120, 80, 200};
        for (int p = 0; p < 3; ++p)
            std::fill_n(picture->data[p], picture->linesize[p] * (p == 0 ? c.srcH : c.srcH / 2), flat[p]);
        auto out = scaler.scale(picture.get(), VideoOutputParam{false, c.wantW, c.wantH, 0, c.format});
        ASSERT_TRUE(out);
        ASSERT_EQ(out->width, c.outW);
        ASSERT_EQ(out->height, c.outH);
        for (int p = 0; p < out->planeCount; ++p) {
            const int rows = p == 0 ? c.outH : c.outH / 2;
            const int bytes = out->lineSizes[p];
            // Planar: one value a plane; NV12 and BGRA repeat every 2 or 4 bytes.
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < bytes; ++x) {
                    // Each byte is compared with the first row's byte at the same place in a group
                    // of four, which is the same channel in each of the layouts used. This proves
                    // evenness, not the colour itself.
                    ASSERT_NEAR(out->planes[p][y * bytes + x], out->planes[p][x % 4], 1) << p << ":" << x << "," << y;
                }
            }
        }
        // The absolute value is checked only for Auto, where plane 0 is still luma; in BGRA its
        // first byte is blue.
        if (c.format == VideoOutputFormat::Auto) {
            EXPECT_NEAR(out->planes[0][0], 120, 1);
        }
    }

    // Block means of a noisy picture, within the rounding of two halvings.
    std::mt19937 random(11);
    auto picture = makePicture(1920, 1080, AV_PIX_FMT_YUV420P);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < picture->linesize[p] * (p == 0 ? 1080 : 540); ++i)
            picture->data[p][i] = static_cast<uint8_t>(random());
    // 480x270 is exactly a quarter each way, so each output sample answers to one 4x4 source
    // block, in the chroma planes too (960x540 to 240x135).
    auto out = scaler.scale(picture.get(), VideoOutputParam{false, 480, 270, 0, VideoOutputFormat::Auto});
    ASSERT_TRUE(out);
    for (int p = 0; p < 3; ++p) {
        const int width = p == 0 ? 480 : 240;
        const int height = p == 0 ? 270 : 135;
        // Steps of 7 and 5 take a sample of the blocks instead of testing them all.
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 5) {
                int sum = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        sum += picture->data[p][(4 * y + dy) * picture->linesize[p] + 4 * x + dx];
                // One halving can lie up to 0.5 above the true mean, so two can lie 1.0 above it.
                // With 2x2 sums of 2, 2, 6 and 6 the first gives 1, 1, 2, 2 and the second 2,
                // where the true mean is 16 / 16 = 1.
                ASSERT_NEAR(out->planes[p][y * out->lineSizes[p] + x], sum / 16.0, 1.0) << p << ":" << x << "," << y;
            }
    }
}

// A picture that needs no resizing or conversion is handed on on the
// decoder's own planes when the caller allows it, and those planes outlive
// the decoder's frame for as long as the picture or Qt's buffer holds them.
TEST(VideoScaler, FullSizePicturesShareTheDecodersPlanes)
{
    VideoScaler scaler;
    const VideoOutputParam keep{true, 0, 0, 0, VideoOutputFormat::Auto};
    auto picture = makePicture(64, 48, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(picture);
    auto copy = scaler.scale(picture.get(), keep);
    ASSERT_TRUE(copy);
    // Without the third argument the result has planes of its own, even though nothing had to be
    // changed.
    EXPECT_NE(copy->planes[0], picture->data[0]);
    auto shared = scaler.scale(picture.get(), keep, true);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->planes[0], picture->data[0]);
    EXPECT_EQ(shared->planes[2], picture->data[2]);
    EXPECT_EQ(shared->planeCount, 3);
    EXPECT_EQ(shared->lineSizes[0], picture->linesize[0]);
    // A shared picture keeps the decoder's line sizes, so its data size counts their padding: 48
    // luma rows and 24 rows in each chroma plane.
    EXPECT_EQ(shared->dataSize(), picture->linesize[0] * 48 + (picture->linesize[1] + picture->linesize[2]) * 24);
    // Row 23, column 31 is the last sample of the 32x24 chroma plane. The value and the plane's
    // address are saved now, because picture is gone when they are compared.
    const uint8_t sample = picture->data[1][picture->linesize[1] * 23 + 31];
    uint8_t* const plane1 = picture->data[1];
    picture.reset(); // the decoder moves on

    auto* buffer = new CorvaneVideoBuffer();
    buffer->setFrame(shared);
    // From here only the buffer keeps the planes alive, so the mapped reads below depend on its
    // hold alone.
    shared.reset();
    // QVideoFrame takes ownership of the buffer, which is why it is created with new and never
    // deleted here.
    QVideoFrame video(buffer, QSize(64, 48), buffer->pixelFormat());
    ASSERT_TRUE(video.map(QAbstractVideoBuffer::ReadOnly));
    EXPECT_EQ(video.bits(1), plane1);
    EXPECT_EQ(video.bits(1)[video.bytesPerLine(1) * 23 + 31], sample);
    video.unmap();

    // A picture that is resized is never shared.
    auto other = makePicture(640, 480, AV_PIX_FMT_YUV420P);
    auto scaled = scaler.scale(other.get(), VideoOutputParam{false, 320, 240, 0, VideoOutputFormat::Auto}, true);
    ASSERT_TRUE(scaled);
    // Sharing was allowed in this call, but a halved picture needs planes of its own.
    EXPECT_FALSE(scaled->shared);
    EXPECT_EQ(scaled->width, 320);
}

TEST(VideoScaler, CopyFullKeepsTheSourceSizeAndPlane4IsNull)
{
    VideoScaler scaler;
    auto picture = makePicture(640, 480, AV_PIX_FMT_YUV420P);
    // The 320x240 wish is exactly half and scale() would follow it; copyFull must ignore it.
    auto out = scaler.copyFull(picture.get(), VideoOutputParam{false, 320, 240, 0, VideoOutputFormat::Auto});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 640);
    EXPECT_EQ(out->height, 480);
    EXPECT_EQ(out->data(0)[5], picture->data[0][5]);
    EXPECT_EQ(out->data(4), nullptr);
    // 640 * 480 * 3 / 2 = 460800 bytes leaves no room for padding, so the copy's lines are packed.
    EXPECT_EQ(out->dataSize(), 640 * 480 * 3 / 2);
}

// 1 << 30 still fits an int, so both sides reach allocate as positive numbers; it is their
// product, 2^60 luma samples, that cannot be had.
TEST(VideoScaler, ImpossibleAllocationGivesAnEmptyResult)
{
    // A size av_image_alloc refuses: the scaler answers empty instead of
    // scaling into null planes.
    EXPECT_FALSE(VideoOutputFrame::allocate(1 << 30, 1 << 30, AV_PIX_FMT_YUV420P));
}

TEST(CorvaneVideoBuffer, SetFrameTakesThePlanesOverWithoutACopy)
{
    auto frame = VideoOutputFrame::allocate(64, 32, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(frame);
    frame->timestamp = 1234;
    // The addresses are saved first, because setFrame empties the frame's own plane pointers.
    uint8_t* const plane0 = frame->planes[0];
    uint8_t* const plane2 = frame->planes[2];
    auto* buffer = new CorvaneVideoBuffer();
    buffer->setFrame(frame);
    EXPECT_EQ(frame->planes[0], nullptr);
    QVideoFrame video(buffer, QSize(64, 32), buffer->pixelFormat());
    ASSERT_TRUE(video.map(QAbstractVideoBuffer::ReadOnly));
    EXPECT_EQ(video.bits(0), plane0);
    EXPECT_EQ(video.bits(2), plane2);
    EXPECT_EQ(video.planeCount(), 3);
    // 64 * 32 luma bytes plus half as many for chroma make 3072.
    EXPECT_EQ(video.mappedBytes(), 64 * 32 * 3 / 2);
    video.unmap();
    // The raw pointer is still valid here, since video owns the buffer and is in scope.
    EXPECT_EQ(buffer->timestamp(), 1234);

    auto kept = VideoOutputFrame::allocate(64, 32, AV_PIX_FMT_YUV420P);
    // A marker byte, to show that the copy below has the contents and not just the layout.
    kept->planes[0][7] = 99;
    // This buffer can live on the stack because no QVideoFrame is given ownership of it.
    CorvaneVideoBuffer copy;
    copy.copyFrame(kept);
    EXPECT_NE(kept->planes[0], nullptr);
    int bytes = 0;
    int lines[4] = {};
    uchar* data[4] = {};
    // map() returns the number of planes and fills the line sizes and plane pointers. The source
    // must keep its planes, and the mapped ones must lie elsewhere.
    EXPECT_EQ(copy.map(QAbstractVideoBuffer::ReadOnly, &bytes, lines, data), 3);
    EXPECT_NE(data[0], kept->planes[0]);
    EXPECT_EQ(data[0][7], 99);
}
