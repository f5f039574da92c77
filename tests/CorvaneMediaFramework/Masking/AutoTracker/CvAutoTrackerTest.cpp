// The automatic mask tracker on a worker: it follows a moving square on an
// 8-bit luma plane of every 4:2:0 layout and range, passes pictures through
// while idle, paused or in other formats, keeps only the newest waiting picture, and loses (never throws
// on) a start box without area in the picture.

#include "Masking/AutoTracker/CvAutoTracker.h"
#include "Masking/ObjectTracker.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QSize>
#include <QTest>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {
using Corvane::Media::CvAutoTracker;
using Corvane::Media::ObjectTracker;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kSide = 40;

// A textured background (fixed seed) with a bright checked square at (x, y).
QVideoFrame Picture(int x, int y, QVideoFrame::PixelFormat format = QVideoFrame::Format_YUV420P)
{
    QVideoFrame frame(kWidth * kHeight * 3 / 2, QSize(kWidth, kHeight), kWidth, format);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    uchar* bits = frame.bits();
    std::mt19937 noise(7);
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col)
            bits[row * kWidth + col] = static_cast<uchar>(60 + noise() % 40);
    for (int row = y; row < y + kSide; ++row)
        for (int col = x; col < x + kSide; ++col)
            bits[row * kWidth + col] = ((row - y) / 10 + (col - x) / 10) % 2 ? 250 : 180;
    std::memset(bits + kWidth * kHeight, 128, kWidth * kHeight / 2);
    frame.unmap();
    return frame;
}

// The same picture as 32-bit RGB (bytes B, G, R, A), grey.
QVideoFrame RgbPicture(int x, int y, QVideoFrame::PixelFormat format)
{
    const QVideoFrame yuv = Picture(x, y);
    QVideoFrame source(yuv);
    source.map(QAbstractVideoBuffer::ReadOnly);
    QVideoFrame frame(kWidth * kHeight * 4, QSize(kWidth, kHeight), kWidth * 4, format);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const uchar luma = source.bits()[i];
        uchar* pixel = frame.bits() + i * 4;
        pixel[0] = pixel[1] = pixel[2] = luma;
        pixel[3] = 255;
    }
    frame.unmap();
    source.unmap();
    return frame;
}

struct Received
{
    qlonglong time;
    bool jpeg;
    QPair<int, QRectF> result;
};

class CvAutoTrackerTest : public ::testing::Test
{
protected:
    CvAutoTrackerTest()
    {
        QObject::connect(&tracker, &CvAutoTracker::newVideoFrame, &receiver,
                         [this](const QVideoFrame&, qlonglong time, bool jpeg, QPair<int, QRectF> result) {
                             received.append({time, jpeg, result});
                         });
    }
    ~CvAutoTrackerTest() override { tracker.stop(); }

    // Pushes one picture and waits for it to come back.
    Received Push(const QVideoFrame& frame, qlonglong time, bool jpeg = false)
    {
        const int before = received.size();
        tracker.pushVideoFrame(frame, time, jpeg);
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() > before; }, 20000)) << time;
        return received.isEmpty() ? Received{-1, false, {}} : received.last();
    }

    QObject receiver;
    CvAutoTracker tracker;
    QList<Received> received;
};

QRectF Square(int x, int y)
{
    return QRectF(double(x) / kWidth, double(y) / kHeight, double(kSide) / kWidth, double(kSide) / kHeight);
}

TEST_F(CvAutoTrackerTest, FollowsAMovingSquare)
{
    tracker.start();
    EXPECT_EQ(Push(Picture(40, 60), 1000).result.first, ObjectTracker::kNotFollowing); // not started yet
    tracker.InitTracker(7, Square(40, 60));
    tracker.startTracking();
    double worst = 0;
    for (int i = 0; i <= 30; ++i) {
        const int x = 40 + i * 5;
        const int y = 60 + i * 3;
        const Received got = Push(Picture(x, y), 2000 + i * 40);
        ASSERT_EQ(got.result.first, 7) << i;
        EXPECT_EQ(got.time, 2000 + i * 40);
        const QRectF& box = got.result.second;
        const double dx = box.center().x() * kWidth - (x + kSide / 2.0);
        const double dy = box.center().y() * kHeight - (y + kSide / 2.0);
        worst = std::max(worst, std::hypot(dx, dy));
    }
    EXPECT_LT(worst, 6.0) << "the box's centre strayed from the square's";

    // Paused (a manual mask selected): pictures pass through, following nothing.
    tracker.RestTracker();
    EXPECT_EQ(Push(Picture(190, 150), 5000).result, qMakePair(ObjectTracker::kNotFollowing, QRectF()));
    EXPECT_EQ(Push(Picture(190, 150), 5040).result, qMakePair(ObjectTracker::kNotFollowing, QRectF()));
    // A new init starts again from the stored rectangle.
    tracker.InitTracker(8, Square(100, 100));
    const Received again = Push(Picture(100, 100), 6000);
    EXPECT_EQ(again.result.first, 8);
    EXPECT_NEAR(again.result.second.x() * kWidth, 100, 6);
    tracker.stopTracking();
    EXPECT_EQ(Push(Picture(100, 100), 6040).result.first, ObjectTracker::kNotFollowing);
}

// Every 4:2:0 layout is tracked on its luma plane, limited or full range
// (the JPEG flag, as pictures of MJPEG sources come), and 32-bit RGB (what a
// surface drawn without a graphics device takes) on its grey copy; other
// layouts pass through without a result. Each case tracks the square over a few
// pictures from a fresh start.
TEST_F(CvAutoTrackerTest, PicturesOf420AndRgbLayoutsInEitherRangeAreTracked)
{
    struct Case
    {
        QVideoFrame::PixelFormat format;
        bool jpeg;
        bool tracked;
    };
    const std::vector<Case> cases = {
        {QVideoFrame::Format_YUV420P, false, true}, {QVideoFrame::Format_YUV420P, true, true},
        {QVideoFrame::Format_NV12, false, true},    {QVideoFrame::Format_NV12, true, true},
        {QVideoFrame::Format_NV21, false, true},    {QVideoFrame::Format_YV12, true, true},
        {QVideoFrame::Format_IMC1, false, true},    {QVideoFrame::Format_IMC4, false, true},
        {QVideoFrame::Format_RGB32, false, true},   {QVideoFrame::Format_BGRA32, true, true},
        {QVideoFrame::Format_ARGB32, false, true},  {QVideoFrame::Format_UYVY, false, false},
        {QVideoFrame::Format_YUV422P, false, false}, {QVideoFrame::Format_RGB565, false, false},
    };
    tracker.start();
    tracker.startTracking();
    qlonglong time = 0;
    int mask = 0;
    for (const Case& c : cases) {
        ++mask;
        tracker.InitTracker(mask, Square(40, 60));
        for (int i = 0; i < 4; ++i) {
            const QVideoFrame picture = CvAutoTracker::isRgbPicture(c.format)
                                            ? RgbPicture(40 + i * 5, 60 + i * 3, c.format)
                                            : Picture(40 + i * 5, 60 + i * 3, c.format);
            const Received got = Push(picture, time += 40, c.jpeg);
            EXPECT_EQ(got.jpeg, c.jpeg);
            EXPECT_EQ(got.result.first, c.tracked ? mask : -1) << c.format << " jpeg " << c.jpeg << " picture " << i;
            if (c.tracked)
                EXPECT_NEAR(got.result.second.x() * kWidth, 40 + i * 5, 6) << c.format << " picture " << i;
        }
    }
    EXPECT_TRUE(CvAutoTracker::hasLumaPlane(QVideoFrame::Format_IMC2));
    EXPECT_TRUE(CvAutoTracker::hasLumaPlane(QVideoFrame::Format_IMC3));
    EXPECT_FALSE(CvAutoTracker::hasLumaPlane(QVideoFrame::Format_Jpeg));
    EXPECT_FALSE(CvAutoTracker::hasLumaPlane(QVideoFrame::Format_Invalid));
}

TEST_F(CvAutoTrackerTest, BoxesWithoutAreaInThePictureAreLostNotThrown)
{
    tracker.start();
    tracker.startTracking();
    const struct
    {
        QRectF rect;
        bool tracked;
    } cases[] = {
        {QRectF(1.2, 0.2, 0.1, 0.1), false},     // wholly right of the picture
        {QRectF(0.2, -0.5, 0.1, 0.2), false},    // wholly above
        {QRectF(0.3, 0.3, 0.0, 0.0), false},     // empty
        {QRectF(0.3, 0.3, -0.1, 0.1), false},    // negative
        {QRectF(0.95, 0.4, 0.3, 0.3), true},     // past the right edge: clipped
        {QRectF(-0.05, -0.05, 0.25, 0.3), true}, // past the top left: clipped
    };
    qlonglong time = 0;
    for (const auto& c : cases) {
        tracker.InitTracker(3, c.rect);
        const Received first = Push(Picture(140, 100), time += 40);
        const Received second = Push(Picture(140, 100), time += 40);
        EXPECT_EQ(first.result.first == 3, c.tracked) << c.rect.x() << "," << c.rect.y();
        EXPECT_EQ(second.result.first == 3, c.tracked) << c.rect.x() << "," << c.rect.y();
        if (!c.tracked) {
            EXPECT_TRUE(first.result.second.isNull());
        }
    }
}

TEST_F(CvAutoTrackerTest, OnlyTheNewestWaitingPictureIsTaken)
{
    // Both wait before the worker runs: only the second comes back.
    tracker.pushVideoFrame(Picture(10, 10), 1, false);
    tracker.pushVideoFrame(Picture(10, 10), 2, false);
    tracker.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 20000));
    QTest::qWait(50);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].time, 2);
}

} // namespace
