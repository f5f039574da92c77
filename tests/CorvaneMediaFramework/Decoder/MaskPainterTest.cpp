// Masks burnt into YUV 4:2:0 pictures: the colour table and rounding, solid
// and mosaic, inside and outside the rectangles, and pictures it must leave
// alone.

#include "Decoder/MaskPainter.h"
#include "Decoder/VideoOutputFrame.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QVideoFrame>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {
using Corvane::Media::MaskPainter;
using Corvane::Media::VideoOutputFrame;

// A picture whose every sample differs from its neighbours' (a pattern, so a
// painted sample always shows).
std::shared_ptr<VideoOutputFrame> Picture(int width, int height, int format = AV_PIX_FMT_YUV420P)
{
    auto frame = VideoOutputFrame::allocate(width, height, format);
    // Values run from 20 to 219, so the luma fills 16 (black) and 235 (white) never occur in an
    // unpainted picture. The pattern depends on position and plane alone, which lets a second
    // Picture of the same size serve as the untouched original. Whole lines are filled, up to the
    // line size rather than the width.
    for (int p = 0; p < frame->planeCount; ++p) {
        // Chroma rows round up, so an odd height still has its last chroma row filled.
        const int rows = p == 0 ? height : (height + 1) / 2;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < frame->lineSizes[p]; ++x)
                frame->planes[p][y * frame->lineSizes[p] + x] = static_cast<uint8_t>((x * 7 + y * 13 + p * 50) % 200 + 20);
    }
    return frame;
}

// Copies bufferSize bytes from the start of the first plane, so it relies on the planes lying in
// one block and follows any change a test makes to bufferSize.
std::vector<uint8_t> Bytes(const VideoOutputFrame& frame)
{
    return std::vector<uint8_t>(frame.planes[0], frame.planes[0] + frame.bufferSize);
}

// Coordinates count samples of the plane itself: luma (192, 108) has its chroma at (96, 54).
// Nothing is checked against the bounds.
uint8_t At(const VideoOutputFrame& frame, int plane, int x, int y)
{
    return frame.planes[plane][y * frame.lineSizes[plane] + x];
}

// Samples of one plane inside [x0, x1) x [y0, y1) that equal `value`, as a share.
double ShareEqual(const VideoOutputFrame& frame, int plane, int x0, int y0, int x1, int y1, int value)
{
    int equal = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            equal += At(frame, plane, x, y) == value;
    // Exactly 1.0 when all samples match, so callers can compare without a tolerance. The
    // rectangle must not be empty, or this divides zero by zero.
    return double(equal) / double((x1 - x0) * (y1 - y0));
}

TEST(MaskPainter, DefaultsAndLimits)
{
    MaskPainter painter;
    EXPECT_EQ(painter.paintType(), MaskPainter::Solid);
    EXPECT_TRUE(painter.include());
    EXPECT_EQ(painter.red(), 255);
    EXPECT_EQ(painter.green(), 255);
    EXPECT_EQ(painter.blue(), 255);
    EXPECT_EQ(painter.mosaicCellSize(), 5);
    EXPECT_EQ(painter.scale(), 1.0f);
    // The fill is kept unrounded; white lands in the picture as 235.
    EXPECT_NEAR(painter.fillY(), 235.045, 1e-9);

    // Sizes are held to 5 through 50. One painter goes through all rows, so -3 after 200 also
    // shows that a low value gives 5 instead of keeping the 50 set before.
    const struct
    {
        int set;
        int got;
    } cells[] = {{2, 5}, {4, 5}, {5, 5}, {20, 20}, {50, 50}, {51, 50}, {200, 50}, {-3, 5}};
    for (const auto& c : cells) {
        painter.setMosaicCellSize(c.set);
        EXPECT_EQ(painter.mosaicCellSize(), c.got) << c.set;
    }
    // Scales above 0 and up to 1 are taken as they are; zero, negative, larger and NaN values read
    // back as 1.
    const struct
    {
        float set;
        float got;
    } scales[] = {{0.0f, 1.0f},  {1.5f, 1.0f}, {-0.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                  {0.5f, 0.5f}, {1.0f, 1.0f}, {0.01f, 0.01f}};
    for (const auto& c : scales) {
        painter.setScale(c.set);
        EXPECT_EQ(painter.scale(), c.got) << c.set;
    }
}

TEST(MaskPainter, RoundsToEven)
{
    // The finite cases fit dropping the fraction and then moving an odd number up by one: 2.6
    // becomes 2 and stays, 3.2 becomes 3 and then 4, -1.2 becomes -1 and then 0. This is not the
    // nearest even number, which for -1.2 would be -2. Infinity and NaN give 0.
    const struct
    {
        float f;
        int even;
    } cases[] = {
        {2.4f, 2}, {2.6f, 2}, {3.2f, 4}, {3.7f, 4}, {0.0f, 0},    {0.4f, 0},   {0.5f, 0},    {1.0f, 2},
        {1.5f, 2}, {2.0f, 2}, {2.5f, 2}, {5.5f, 6}, {192.0f, 192}, {-1.2f, 0}, {-2.6f, -2},  {1919.9f, 1920},
        {std::numeric_limits<float>::infinity(), 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskPainter::roundToEven(c.f), c.even) << c.f;
}

TEST(MaskPainter, ColourTableGivesTheFillSamples)
{
    // Greys such as white and black have both chroma samples at 128; the other rows tell U and V
    // apart, so swapped planes would fail.
    const struct
    {
        const char* rgb;
        int y, u, v;
    } colours[] = {
        {"#FFFFFF", 235, 128, 128}, {"#000000", 16, 128, 128}, {"#CC601A", 119, 81, 180},
        {"#496621", 89, 102, 120},  {"#8A0000", 51, 108, 189}, {"#3FC6AE", 149, 137, 70},
        {"#00D1FF", 146, 179, 33},
    };
    for (const auto& c : colours) {
        const QColor colour(QString::fromLatin1(c.rgb));
        MaskPainter painter;
        painter.setColor(colour.red(), colour.green(), colour.blue());
        // A fresh pattern for each colour, so no sample can pass because the colour before left it
        // there.
        auto frame = Picture(8, 8);
        painter.paintOutputFrame(*frame, {QRectF(0, 0, 1, 1)});
        EXPECT_EQ(ShareEqual(*frame, 0, 0, 0, 8, 8, c.y), 1.0) << c.rgb;
        EXPECT_EQ(ShareEqual(*frame, 1, 0, 0, 4, 4, c.u), 1.0) << c.rgb;
        EXPECT_EQ(ShareEqual(*frame, 2, 0, 0, 4, 4, c.v), 1.0) << c.rgb;
    }
}

TEST(MaskPainter, SolidFillsTheEvenRectangleAndItsHalfInTheChroma)
{
    auto frame = Picture(1920, 1080);
    auto before = Picture(1920, 1080);
    MaskPainter painter;
    painter.setColor(0, 0, 0);
    // 0.1 and 0.2 of 1920 x 1080 are 192, 108, 384 and 216, all even, so the chroma rectangle is
    // exactly half with no sample shared across its edge.
    painter.paintOutputFrame(*frame, {QRectF(0.1, 0.1, 0.2, 0.2)});
    // Luma (192, 108) 384 x 216, chroma (96, 54) 192 x 108, nothing else.
    EXPECT_EQ(ShareEqual(*frame, 0, 192, 108, 576, 324, 16), 1.0);
    EXPECT_EQ(ShareEqual(*frame, 1, 96, 54, 288, 162, 128), 1.0);
    EXPECT_EQ(ShareEqual(*frame, 2, 96, 54, 288, 162, 128), 1.0);
    // Everything else is as it was.
    for (int p = 0; p < 3; ++p) {
        // Halves the luma bounds for the chroma planes: 192 to 96, 576 to 288, 108 to 54, 324 to
        // 162.
        const int shift = p == 0 ? 0 : 1;
        for (int y = 0; y < (1080 >> shift); ++y)
            for (int x = 0; x < (1920 >> shift); ++x) {
                const bool inside = x >= (192 >> shift) && x < (576 >> shift) && y >= (108 >> shift)
                                    && y < (324 >> shift);
                if (!inside) {
                    // An assertion that ends the test at the first difference; the three planes
                    // hold over three million samples, and each could otherwise report its own
                    // failure.
                    ASSERT_EQ(At(*frame, p, x, y), At(*before, p, x, y)) << p << ":" << x << "," << y;
                }
            }
    }
    // The nearest column to the left, the first one to the right and the first row below. The
    // pattern never holds 16, so that value here would mean the fill ran over.
    EXPECT_NE(At(*frame, 0, 191, 108), 16);
    EXPECT_NE(At(*frame, 0, 576, 200), 16);
    EXPECT_NE(At(*frame, 0, 300, 324), 16);

    // Include mode without rectangles leaves the picture as it was.
    auto untouched = Picture(64, 32);
    painter.paintOutputFrame(*untouched, {});
    EXPECT_EQ(Bytes(*untouched), Bytes(*Picture(64, 32)));
}

TEST(MaskPainter, MosaicCellsScaleAndNeverFallBelowTwo)
{
    MaskPainter painter;
    painter.setPaintType(MaskPainter::Mosaic);
    painter.setMosaicCellSize(20);
    painter.setScale(0.5f); // 10-pixel cells of the picture
    auto frame = Picture(80, 80);
    painter.paintOutputFrame(*frame, {QRectF(0.25, 0.25, 0.5, 0.5)}); // (20, 20) 40 x 40
    // Forty columns shrink to four, enlarged back by nearest neighbour:
    // each 10 x 10 cell is one value, and neighbouring cells differ.
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 4; ++cx) {
            const int x0 = 20 + cx * 10;
            const int y0 = 20 + cy * 10;
            EXPECT_EQ(ShareEqual(*frame, 0, x0, y0, x0 + 10, y0 + 10, At(*frame, 0, x0, y0)), 1.0) << cx << cy;
        }
    // Counts distinct values along one row of the first cell row. Unpainted, these 40 samples
    // would all differ, as the pattern steps by 7 modulo 200; four cells leave four values.
    QSet<int> rowValues;
    for (int x = 20; x < 60; ++x)
        rowValues.insert(At(*frame, 0, x, 25));
    EXPECT_EQ(rowValues.size(), 4);
    // Chroma: the 20 x 20 region in two 10-sample cells a side... of 10
    // pixels of chroma: 20 / 10 = 2 columns.
    QSet<int> chromaValues;
    // Row 12 lies in the chroma region, which runs from 10 to 30 both ways. The cell stays 10
    // samples wide here and is not halved with the plane, or there would be four values.
    for (int x = 10; x < 30; ++x)
        chromaValues.insert(At(*frame, 1, x, 12));
    EXPECT_EQ(chromaValues.size(), 2);
    // Outside the region nothing moved.
    EXPECT_EQ(At(*frame, 0, 19, 30), At(*Picture(80, 80), 0, 19, 30));
    // Columns 19 and 60 are the direct neighbours of the region, which covers 20 up to but not
    // including 60.
    EXPECT_EQ(At(*frame, 0, 60, 30), At(*Picture(80, 80), 0, 60, 30));

    // A 16-pixel-wide region (15 rounds to 16) in 10-pixel cells: 1.6
    // columns, so two.
    auto narrow = Picture(100, 20);
    // The painter still has cell size 20 and scale 0.5 from above. The region covers columns 20 to
    // 35, which would show 16 values if it were left unpainted.
    painter.paintOutputFrame(*narrow, {QRectF(0.2, 0.0, 0.15, 1.0)});
    QSet<int> narrowValues;
    for (int x = 20; x < 36; ++x)
        narrowValues.insert(At(*narrow, 0, x, 5));
    EXPECT_EQ(narrowValues.size(), 2);
}

TEST(MaskPainter, ExcludeMasksEverythingOutsideTheRectangles)
{
    MaskPainter painter;
    painter.setInclude(false);
    painter.setColor(0x8A, 0, 0);
    auto whole = Picture(32, 16);
    // Without rectangles nothing is spared, so the whole picture is masked; in include mode the
    // same empty list paints nothing.
    painter.paintOutputFrame(*whole, {});
    EXPECT_EQ(ShareEqual(*whole, 0, 0, 0, 32, 16, 51), 1.0);
    EXPECT_EQ(ShareEqual(*whole, 1, 0, 0, 16, 8, 108), 1.0);
    EXPECT_EQ(ShareEqual(*whole, 2, 0, 0, 16, 8, 189), 1.0);

    const auto original = Picture(32, 16);
    auto frame = Picture(32, 16);
    // The second rectangle lies wholly outside the picture. It must neither open another gap in
    // the mask nor spoil the first one.
    painter.paintOutputFrame(*frame, {QRectF(0.25, 0.25, 0.5, 0.5), QRectF(5, 5, 1, 1)}); // (8, 4) 16 x 8
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
            if (inside)
                EXPECT_EQ(At(*frame, 0, x, y), At(*original, 0, x, y)) << x << "," << y;
            else
                EXPECT_EQ(At(*frame, 0, x, y), 51) << x << "," << y;
        }
    // Chroma (4, 2) belongs to luma (8, 4), the first spared corner; one sample further left is
    // already masked.
    EXPECT_EQ(At(*frame, 1, 4, 2), At(*original, 1, 4, 2));
    EXPECT_EQ(At(*frame, 1, 3, 2), 108);

    // Mosaic outside, the inside as it was.
    painter.setPaintType(MaskPainter::Mosaic);
    // The scale is still the default 1, so cells are 8 pixels wide, and the first one fills the
    // top left corner checked below.
    painter.setMosaicCellSize(8);
    auto mosaic = Picture(64, 32);
    const auto mosaicOriginal = Picture(64, 32);
    painter.paintOutputFrame(*mosaic, {QRectF(0.5, 0.5, 0.5, 0.5)});
    EXPECT_EQ(ShareEqual(*mosaic, 0, 0, 0, 8, 8, At(*mosaic, 0, 0, 0)), 1.0);
    for (int y = 16; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            ASSERT_EQ(At(*mosaic, 0, x, y), At(*mosaicOriginal, 0, x, y));
}

TEST(MaskPainter, BadRectanglesAndLinesLongerThanThePicture)
{
    MaskPainter painter;
    painter.setColor(0, 0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In turn: right of the picture, left of it (the rectangle ends at -0.2), no width, negative
    // width, a NaN position and values far beyond an int. The NaN one must be dropped as a whole,
    // although roundToEven alone gives 0 for NaN.
    const QList<QRectF> outside = {QRectF(1.2, 0.1, 0.2, 0.2), QRectF(-0.5, 0.1, 0.3, 0.3),
                                   QRectF(0.1, 0.1, 0.0, 0.5),  QRectF(0.1, 0.1, -0.3, 0.5),
                                   QRectF(nan, 0.1, 0.2, 0.2),  QRectF(1e30, 1e30, 1e30, 1e30)};
    auto frame = Picture(32, 16);
    painter.paintOutputFrame(*frame, outside);
    EXPECT_EQ(Bytes(*frame), Bytes(*Picture(32, 16)));
    // Huge on the other side: clipped to the whole picture.
    painter.paintOutputFrame(*frame, {QRectF(-1e30, -1e30, 3e30, 3e30)});

    // Lines of 32 bytes for a 30-pixel picture: a rectangle past the right
    // edge is clipped to the line length, not to the picture width.
    auto padded = Picture(32, 8);
    // Changes the width alone; the lines keep their 32 bytes, the last two now being padding.
    padded->width = 30;
    // 0.5 of 30 is 15, rounded to 16, so the rectangle would end at 40 before it is clipped to 32.
    painter.paintOutputFrame(*padded, {QRectF(0.8, 0.0, 0.5, 0.5)}); // x 24, 16 wide: up to 32
    EXPECT_EQ(ShareEqual(*padded, 0, 24, 0, 32, 4, 16), 1.0);
    EXPECT_EQ(ShareEqual(*padded, 1, 12, 0, 16, 2, 128), 1.0);
    EXPECT_NE(At(*padded, 0, 23, 0), 16);
}

TEST(MaskPainter, PicturesItMustNotPaintAreLeftAlone)
{
    MaskPainter painter;
    painter.setColor(0, 0, 0);
    const QList<QRectF> all = {QRectF(0, 0, 1, 1)};
    // YUVJ420P has the same three-plane layout as YUV420P but full-range samples, so the format
    // itself has to be checked and not just the number of planes. NV12 has two planes, BGRA one.
    for (int format : {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_NV12, AV_PIX_FMT_BGRA}) {
        auto frame = Picture(16, 8, format);
        const auto before = Bytes(*frame);
        painter.paintOutputFrame(*frame, all);
        EXPECT_EQ(Bytes(*frame), before) << format;
    }
    // Not three planes, nothing mapped, or a data size shorter than the
    // luma: nothing is painted and nothing is read past the planes.
    auto twoPlanes = Picture(16, 8);
    twoPlanes->planeCount = 2;
    auto empty = Picture(16, 8);
    empty->bufferSize = 0;
    auto shortData = Picture(16, 8);
    // 128 bytes cover the luma and no chroma; even the luma must then stay unpainted.
    shortData->bufferSize = 16 * 8;
    for (auto* frame : {twoPlanes.get(), empty.get(), shortData.get()}) {
        const auto before = Bytes(*frame);
        painter.paintOutputFrame(*frame, all);
        EXPECT_EQ(Bytes(*frame), before);
    }
    // A data size that claims more chroma rows than the picture has paints
    // no more than the picture's own.
    auto longData = Picture(16, 8);
    const int64_t real = longData->bufferSize;
    // Claims 640 bytes where 16 x 8 in 4:2:0 takes 192 without padding, so row counts worked out
    // from the size alone would run past the planes.
    longData->bufferSize = 16 * 40;
    painter.paintOutputFrame(*longData, all);
    longData->bufferSize = real;
    EXPECT_EQ(ShareEqual(*longData, 1, 0, 0, 8, 4, 128), 1.0);
}

TEST(MaskPainter, VideoFramesArePaintedOnlyInYuv420p)
{
    MaskPainter painter;
    painter.setColor(0x00, 0xD1, 0xFF);
    const QList<QRectF> all = {QRectF(0, 0, 1, 1)};
    {
        const int w = 16, h = 8;
        // Unpadded 4:2:0 in 192 bytes: luma from 0, U from 128, V from 160.
        QVideoFrame frame(w * h * 3 / 2, QSize(w, h), w, QVideoFrame::Format_YUV420P);
        ASSERT_TRUE(frame.map(QAbstractVideoBuffer::WriteOnly));
        std::memset(frame.bits(), 0, size_t(frame.mappedBytes()));
        // Unmapped before painting, because Qt does not map a frame again while it is mapped for
        // writing.
        frame.unmap();
        painter.paintVideoFrame(frame, all);
        ASSERT_TRUE(frame.map(QAbstractVideoBuffer::ReadOnly));
        const uchar* bits = frame.bits();
        // The three values are those of #00D1FF in the colour table; the buffer was zeroed, so
        // they can only come from the painter.
        EXPECT_EQ(bits[0], 146);
        EXPECT_EQ(bits[w * h - 1], 146);
        EXPECT_EQ(bits[w * h], 179);          // first U
        EXPECT_EQ(bits[w * h * 5 / 4], 33);   // first V
        EXPECT_EQ(bits[w * h * 3 / 2 - 1], 33);
        frame.unmap();
    }
    const struct
    {
        QVideoFrame::PixelFormat format;
        int bytes;
        int line;
    } others[] = {{QVideoFrame::Format_NV12, 16 * 8 * 3 / 2, 16}, {QVideoFrame::Format_BGRA32, 16 * 8 * 4, 64}};
    // Every byte starts as 7, so a single painted sample in any plane or channel breaks the
    // comparison.
    for (const auto& c : others) {
        QVideoFrame frame(c.bytes, QSize(16, 8), c.line, c.format);
        ASSERT_TRUE(frame.map(QAbstractVideoBuffer::WriteOnly));
        std::memset(frame.bits(), 7, size_t(frame.mappedBytes()));
        frame.unmap();
        painter.paintVideoFrame(frame, all);
        ASSERT_TRUE(frame.map(QAbstractVideoBuffer::ReadOnly));
        const QByteArray after(reinterpret_cast<const char*>(frame.bits()), frame.mappedBytes());
        EXPECT_EQ(after, QByteArray(frame.mappedBytes(), 7)) << c.format;
        frame.unmap();
    }
    // A default-constructed frame has no buffer to map; the call has to return without touching
    // it, and the test passes by getting past this point.
    QVideoFrame invalid;
    painter.paintVideoFrame(invalid, all);
}

} // namespace
