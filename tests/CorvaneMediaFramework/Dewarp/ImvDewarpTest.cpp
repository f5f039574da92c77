#include "Dewarp/ImvDewarp.h"
#include "Runnable/MediaThreadPool.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSize>
#include <QVector>
#include <QVideoFrame>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace Corvane::Media;
using namespace std::chrono_literals;

namespace {

// A frame of the given format filled with one byte value per plane.
QVideoFrame makeFrame(int w, int h, QVideoFrame::PixelFormat format, unsigned char fill = 90)
{
    int bytes = 0, line = w;
    switch (format) {
    case QVideoFrame::Format_BGRA32:
    case QVideoFrame::Format_RGB32: bytes = w * h * 4, line = w * 4; break;
    case QVideoFrame::Format_NV12:
    case QVideoFrame::Format_YUV420P: bytes = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2); break;
    default: bytes = w * h * 3, line = w * 3; break;
    }
    QVideoFrame frame(bytes, QSize(w, h), line, format);
    if (frame.map(QAbstractVideoBuffer::WriteOnly)) {
        std::memset(frame.bits(), fill, static_cast<size_t>(bytes));
        frame.unmap();
    }
    return frame;
}

// Collects what the dewarper emits, on the loop's thread.
struct Recorder
{
    std::mutex mutex;
    std::vector<QVideoFrame> frames;
    std::vector<bool> jpeg;
    std::vector<int> setups;
    std::vector<QVector<qreal>> positions;
    std::vector<QVector<qreal>> viewPorts;

    void attach(ImvDewarp& dewarp)
    {
        QObject::connect(&dewarp, &ImvDewarp::newVideoFrame, &dewarp,
                         [this](QVideoFrame f, qlonglong, bool j) {
                             std::lock_guard<std::mutex> lock(mutex);
                             frames.push_back(f);
                             jpeg.push_back(j);
                         },
                         Qt::DirectConnection);
        QObject::connect(&dewarp, &ImvDewarp::setupResult, &dewarp,
                         [this](int code) {
                             std::lock_guard<std::mutex> lock(mutex);
                             setups.push_back(code);
                         },
                         Qt::DirectConnection);
        QObject::connect(&dewarp, &ImvDewarp::fisheyeViewPositionChanged, &dewarp,
                         [this](QVector<qreal> p) {
                             std::lock_guard<std::mutex> lock(mutex);
                             positions.push_back(p);
                         },
                         Qt::DirectConnection);
        QObject::connect(&dewarp, &ImvDewarp::fisheyeViewPortChanged, &dewarp,
                         [this](QVector<qreal> p) {
                             std::lock_guard<std::mutex> lock(mutex);
                             viewPorts.push_back(p);
                         },
                         Qt::DirectConnection);
    }
    size_t frameCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
    QVideoFrame lastFrame()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.empty() ? QVideoFrame() : frames.back();
    }
    // Positions come just after their frame: wait for them.
    bool waitPositions(const QVector<qreal>& expected);
    QVector<qreal> lastPositions()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return positions.empty() ? QVector<qreal>() : positions.back();
    }
};

template <typename Pred>
bool waitFor(Pred pred, std::chrono::milliseconds bound = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool Recorder::waitPositions(const QVector<qreal>& expected)
{
    return waitFor([&] { return lastPositions() == expected; }, 2000ms);
}

// Pushes one frame and waits until the dewarper answered it.
QVideoFrame pushAndWait(ImvDewarp& dewarp, Recorder& recorder, const QVideoFrame& frame, bool jpeg = false)
{
    const size_t before = recorder.frameCount();
    dewarp.pushVideoFrame(frame, 1000, jpeg);
    if (!waitFor([&] { return recorder.frameCount() > before; }))
        return QVideoFrame();
    return recorder.lastFrame();
}

class ImvDewarpTest : public ::testing::Test
{
protected:
    void SetUp() override { MediaThreadPool::Initialize(); }
};

} // namespace

TEST(ImvDewarpGeometry, OutputSizes)
{
    struct Case
    {
        int inW, inH, dispW, dispH;
        double ratio;
        int mode, location, outW, outH;
    };
    const Case cases[] = {
        {2560, 2560, 1920, 1080, 1.0, ImvDewarp::V_Single, ImvDewarp::L_Ceiling, 1920, 1080},
        {2560, 2560, 1920, 1080, 1.0, ImvDewarp::V_Panorama, ImvDewarp::L_Ceiling, 1920, 1080},
        {2560, 2560, 1920, 1080, 1.0, ImvDewarp::V_Original, ImvDewarp::L_Ceiling, 1080, 1080},
        {2560, 2560, 1920, 1080, 1.0, ImvDewarp::V_Panorama, ImvDewarp::L_Wall, 1920, 1080},
        // Larger than the input: fitted into it, then raised to a multiple of 4.
        {1000, 1000, 1920, 1080, 1.0, ImvDewarp::V_Single, ImvDewarp::L_Ceiling, 1000, 564},
        {1000, 1000, 1080, 1920, 1.0, ImvDewarp::V_Single, ImvDewarp::L_Ceiling, 564, 1000},
        {2560, 2560, 641, 361, 1.5, ImvDewarp::V_Quad, ImvDewarp::L_Wall, 964, 544},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ImvDewarp::calculateOutSize(c.inW, c.inH, c.dispW, c.dispH, c.ratio, c.mode, c.location, w, h);
        EXPECT_EQ(w, c.outW) << c.mode << "/" << c.location << " " << c.dispW;
        EXPECT_EQ(h, c.outH) << c.mode << "/" << c.location << " " << c.dispW;
    }
}

TEST(ImvDewarpGeometry, PanTakesTheShortWayOnlyOnAFullCircle)
{
    EXPECT_FLOAT_EQ(ImvDewarp::calcuateDistance(170, -170, -180, 180), 20);
    EXPECT_FLOAT_EQ(ImvDewarp::calcuateDistance(-170, 170, -180, 180), -20);
    EXPECT_FLOAT_EQ(ImvDewarp::calcuateDistance(80, -80, -90, 90), -160);
    EXPECT_FLOAT_EQ(ImvDewarp::calcuateDistance(10, 80, 0, 90), 70);
}

TEST(ImvDewarpGeometry, UnknownLensTypesUseTheDefaultCode)
{
    int rows = 0;
    const ImvDewarp::LensRow* table = ImvDewarp::lensTable(rows);
    ASSERT_EQ(rows, 9);
    EXPECT_STREQ(table[6].lensCode, table[8].lensCode);
    EXPECT_STREQ(table[7].lensCode, table[8].lensCode);
    int marked = 0;
    for (int i = 0; i < rows; ++i)
        marked += table[i].fullResetup ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_STREQ(ImvDewarp::lensCodeOf("no such camera"), table[8].lensCode);
    EXPECT_STREQ(ImvDewarp::lensCodeOf(QString(table[0].lensType).toLower()), table[8].lensCode); // case counts
    EXPECT_STREQ(ImvDewarp::lensCodeOf(table[0].lensType), table[0].lensCode);
}

TEST_F(ImvDewarpTest, DewarpsEachColourFormatAndKeepsTheRange)
{
    for (const auto format : {QVideoFrame::Format_YUV420P, QVideoFrame::Format_NV12, QVideoFrame::Format_BGRA32}) {
        SCOPED_TRACE(static_cast<int>(format));
        Recorder recorder; // outlives the dewarper, whose loop writes into it
        ImvDewarp dewarp;
        recorder.attach(dewarp);
        dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Quad, "unknown lens", 1.0, 640, 360, false, 0);
        dewarp.start();
        const QVideoFrame out = pushAndWait(dewarp, recorder, makeFrame(512, 512, format), true);
        ASSERT_TRUE(out.isValid());
        EXPECT_EQ(out.size(), QSize(512, 288));
        EXPECT_EQ(out.pixelFormat(), format);
        EXPECT_TRUE(recorder.jpeg.back());
        EXPECT_EQ(recorder.setups, std::vector<int>{0});
        // The middle of every quarter shows the picture, not the fill.
        QVideoFrame mapped = out;
        ASSERT_TRUE(mapped.map(QAbstractVideoBuffer::ReadOnly));
        const int bpp = format == QVideoFrame::Format_BGRA32 ? 4 : 1;
        for (const auto& p : {std::pair{128, 72}, std::pair{384, 72}, std::pair{128, 216}, std::pair{384, 216}})
            EXPECT_EQ(mapped.bits(0)[p.second * mapped.bytesPerLine(0) + p.first * bpp], 90);
        mapped.unmap();
        // Quad reports four views.
        EXPECT_EQ(recorder.lastPositions().size(), 0); // only moves and mode changes report
        dewarp.setViewMode(ImvDewarp::V_Single);
        pushAndWait(dewarp, recorder, makeFrame(512, 512, format));
        EXPECT_TRUE(recorder.waitPositions({0, 90, 100}));
    }
}

TEST_F(ImvDewarpTest, OriginalPassesTheFrameUnlessRotated)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Original, "", 1.0, 640, 360, false, 0);
    dewarp.start();
    const QVideoFrame input = makeFrame(256, 256, QVideoFrame::Format_YUV420P);
    QVideoFrame out = pushAndWait(dewarp, recorder, input);
    EXPECT_EQ(out, input); // the same buffer
    dewarp.setRotation(30);
    out = pushAndWait(dewarp, recorder, input);
    ASSERT_TRUE(out.isValid());
    EXPECT_NE(out, input);
    EXPECT_EQ(out.size(), QSize(144, 144)); // 640 x 360 fitted into 256 wide, then square like the input
}

TEST_F(ImvDewarpTest, BadInputPassesThroughOrIsIgnored)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Wall, "cam", ImvDewarp::V_Quad, "CFE-5080", 1.0, 640, 360, false, 0);
    dewarp.start();

    // A packed picture cannot be dewarped: the set-up fails and the frame is
    // shown as it came, trying again with the next one.
    const QVideoFrame rgb = makeFrame(256, 256, QVideoFrame::Format_RGB24);
    EXPECT_EQ(pushAndWait(dewarp, recorder, rgb), rgb);
    EXPECT_EQ(pushAndWait(dewarp, recorder, rgb), rgb);
    ASSERT_EQ(recorder.setups.size(), 2u);
    EXPECT_NE(recorder.setups[0], 0);

    // Too small for the engine: its code comes back, the frame passes.
    const QVideoFrame tiny = makeFrame(32, 32, QVideoFrame::Format_YUV420P);
    EXPECT_EQ(pushAndWait(dewarp, recorder, tiny), tiny);
    EXPECT_EQ(recorder.setups.back(), 10);

    // A supported frame sets up; a resolution change carries on.
    QVideoFrame out = pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P));
    EXPECT_EQ(recorder.setups.back(), 0);
    EXPECT_EQ(out.size(), QSize(512, 288));
    out = pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P));
    ASSERT_TRUE(out.isValid());
    EXPECT_EQ(out.size(), QSize(640, 360));

    // Position vectors of 4 or 15 values are ignored; 9 set views 1..3.
    dewarp.ptzStop(1);
    for (const int length : {4, 15}) {
        dewarp.setViewPosition(QVector<qreal>(length, 10.0));
        ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    }
    dewarp.setViewPosition({10, 5, 60, 20, 6, 70, 30, 7, 80});
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    // The next move reports all four views: 1..3 as set, 4 as it was.
    dewarp.ptzAbsZoom(4, 90);
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    EXPECT_TRUE(recorder.waitPositions({10, 5, 60, 20, 6, 70, 30, 7, 80, 30, -30, 90}));
    // An empty one restores the defaults.
    dewarp.setViewPosition({});
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    EXPECT_TRUE(recorder.waitPositions({-30, 30, 100, 30, 30, 100, -30, -30, 100, 30, -30, 100}));

    // Points, areas and viewports that are not numbers, and absurd output
    // sizes, change nothing and crash nothing.
    dewarp.ptzPointMove(1, std::nan(""), 0.5);
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.ptzAreaMove(1, 0.1, 1e30, 0.2, 0.2);
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.setViewPort(QRectF(std::nan(""), 0, 1, 1));
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.setFisheyeDewarpOutputParam(-5, 0);
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.setFisheyeDewarpOutputParam(640, 360);

    // A new lens type re-runs the whole set-up.
    const size_t setups = recorder.setups.size();
    dewarp.setFisheyeParam("another lens", ImvDewarp::L_Ceiling);
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(800, 600, QVideoFrame::Format_YUV420P)).isValid());
    // Its result may come just after the frame.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        return recorder.setups.size() == setups + 1;
    }));
}

TEST_F(ImvDewarpTest, MarkedLensRebuildsOnAResolutionChange)
{
    int rows = 0;
    const ImvDewarp::LensRow* table = ImvDewarp::lensTable(rows);
    QString marked;
    for (int i = 0; i < rows; ++i)
        if (table[i].fullResetup)
            marked = table[i].lensType;
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Single, marked, 1.0, 320, 180, false, 0);
    dewarp.start();
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_NV12)).isValid());
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(640, 640, QVideoFrame::Format_NV12)).isValid());
    EXPECT_EQ(recorder.setups, (std::vector<int>{0, 0}));
}

TEST_F(ImvDewarpTest, MovesAnimateAndWrapTheShortWay)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Single, "", 1.0, 320, 180, false, 0);
    dewarp.start();
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.setViewPosition({170, 40, 90});
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    // Stopping while nothing moves changes nothing.
    dewarp.ptzStop(1);
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    // (a later frame: whatever the stop reported would have come before it)
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    EXPECT_TRUE(recorder.lastPositions().isEmpty());

    // A point right of the middle turns the view; the animation runs on the
    // last frame without new input and ends at the target within ~300 ms.
    dewarp.ptzZoom1x(1);
    ASSERT_TRUE(waitFor([&] {
        const QVector<qreal> p = recorder.lastPositions();
        return p == QVector<qreal>{0, 0, 180};
    }, 2000ms));
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_GE(recorder.positions.size(), 3u); // intermediate steps were shown
    // From 170 to 0 the pan went down, through 85 or so, never past 180.
    for (const auto& p : recorder.positions)
        EXPECT_TRUE(p[0] >= -0.01 && p[0] <= 170.01) << p[0];
}

// A ceiling or ground camera's views stand upright, so the horizon lies
// above a ceiling view's middle and below a ground view's: a point there
// turns the view round but keeps its tilt once it would come within 45
// degrees of the horizon; a point on the other side tilts towards the axis.
TEST_F(ImvDewarpTest, PointMovesTowardsTheHorizonKeepTheTilt)
{
    struct Case
    {
        int location;
        float startTilt, y;
        bool keepsTilt;
    };
    const Case cases[] = {{ImvDewarp::L_Ceiling, 60, 0.05f, true},
                          {ImvDewarp::L_Ceiling, 60, 0.95f, false},
                          {ImvDewarp::L_Ground, -60, 0.95f, true},
                          {ImvDewarp::L_Ground, -60, 0.05f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "location " << c.location << " y " << c.y);
        Recorder recorder; // outlives the dewarper, whose loop writes into it
        ImvDewarp dewarp;
        recorder.attach(dewarp);
        dewarp.initialize(c.location, "cam", ImvDewarp::V_Single, "", 1.0, 320, 180, false, 0);
        dewarp.start();
        ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
        dewarp.setViewPosition({0, c.startTilt, 90});
        ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
        dewarp.ptzPointMove(1, 0.6, c.y);
        // The move ends with the exact target, reported before the end is
        // counted.
        ASSERT_TRUE(waitFor([&] { return dewarp.finishedAbsoluteMoves() == 1; }, 20000ms));
        const QVector<qreal> p = recorder.lastPositions();
        ASSERT_EQ(p.size(), 3);
        EXPECT_GT(p[0], 5);
        if (c.keepsTilt)
            EXPECT_FLOAT_EQ(p[1], c.startTilt);
        else
            EXPECT_GT(std::abs(p[1]), std::abs(c.startTilt) + 10);
        EXPECT_FLOAT_EQ(p[2], 90);
    }
}

TEST_F(ImvDewarpTest, ContinuousMoveTurnsBySpeedPerSecond)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Single, "", 1.0, 320, 180, false, 0);
    dewarp.start();
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.setViewPosition({170, 40, 90});
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    const auto began = std::chrono::steady_clock::now();
    dewarp.ptzContinuous(1, 100, 0, 0);
    // Held for 300 ms once the view has begun to turn: on a loaded machine
    // the loop may take the request late.
    ASSERT_TRUE(waitFor([&] {
        const QVector<qreal> p = recorder.lastPositions();
        return p.size() == 3 && p[0] != 170;
    })) << "the view never turns";
    std::this_thread::sleep_for(300ms);
    dewarp.ptzStop(1);
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The turn's last picture may still be on its way: read the view once
    // it has stood still for nine animation intervals.
    QVector<qreal> p;
    ASSERT_TRUE(waitFor([&] {
        p = recorder.lastPositions();
        std::this_thread::sleep_for(300ms);
        return recorder.lastPositions() == p;
    })) << "the view keeps turning after the stop";
    ASSERT_EQ(p.size(), 3);
    // 170 + about 30 degrees (100 a second), wrapped past 180.
    ASSERT_LT(p[0], 0);
    const double turned = p[0] + 360 - 170;
    EXPECT_GT(turned, 25);
    // No longer than from the ask to the stop, and the loop's next look.
    EXPECT_LT(turned, 100 * held + 10);
}

TEST_F(ImvDewarpTest, ViewPortGivesTheReferenceViewAndItsOutline)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Quad, "", 1.0, 320, 180, true, 0);
    EXPECT_EQ(dewarp.mediaName(), "cam(Zoom)");
    dewarp.setViewPort(QRectF(0.4, 0.4, 0.2, 0.2));
    dewarp.start();
    const QVideoFrame out = pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P));
    ASSERT_TRUE(out.isValid());
    EXPECT_EQ(dewarp.appliedViewMode(), ImvDewarp::V_Single);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        return !recorder.viewPorts.empty();
    }));
    std::lock_guard<std::mutex> lock(recorder.mutex);
    ASSERT_EQ(recorder.viewPorts.size(), 1u);
    const QVector<qreal>& outline = recorder.viewPorts.back();
    ASSERT_EQ(outline.size(), 32);
    // The outline lies around the asked rectangle, near the centre.
    for (int i = 0; i < 32; ++i) {
        EXPECT_GT(outline[i], 0.3);
        EXPECT_LT(outline[i], 0.7);
    }
}

// Views whose edges see past the lens: their outline keeps 16 points on or
// inside the lens circle, going once round the view without falling back
// onto its centre (which drew the outline as a star).
TEST_F(ImvDewarpTest, OutlinesOfViewsLeavingTheLensStayOnTheLens)
{
    struct Case
    {
        const char* name;
        int location;
        QRectF viewPort;
    };
    const Case cases[] = {
        {"whole lens from the ceiling", ImvDewarp::L_Ceiling, QRectF(0, 0, 1, 1)},
        {"ceiling, a corner past the rim", ImvDewarp::L_Ceiling, QRectF(0, 0, 0.4, 0.4)},
        {"whole lens on a wall", ImvDewarp::L_Wall, QRectF(0, 0, 1, 1)},
        {"wall, at the rim", ImvDewarp::L_Wall, QRectF(0.75, 0.05, 0.25, 0.3)},
        {"ground, a corner past the rim", ImvDewarp::L_Ground, QRectF(0.6, 0.6, 0.4, 0.4)},
        {"whole lens on the ground", ImvDewarp::L_Ground, QRectF(0, 0, 1, 1)},
    };
    const double pixel = 1.0 / 512;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder; // outlives the dewarper, whose loop writes into it
        ImvDewarp dewarp;
        recorder.attach(dewarp);
        dewarp.initialize(c.location, "cam", ImvDewarp::V_Single, "", 1.0, 320, 180, true, 0);
        dewarp.setViewPort(c.viewPort);
        dewarp.start();
        ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            return !recorder.viewPorts.empty();
        }));
        std::lock_guard<std::mutex> lock(recorder.mutex);
        const QVector<qreal> outline = recorder.viewPorts.back();
        ASSERT_EQ(outline.size(), 32);
        double mx = 0, my = 0;
        for (int i = 0; i < 16; ++i) {
            mx += outline[2 * i] / 16;
            my += outline[2 * i + 1] / 16;
        }
        bool leftTheView = false;
        double turned = 0;
        int sign = 0;
        for (int i = 0; i < 16; ++i) {
            const double x = outline[2 * i], y = outline[2 * i + 1];
            EXPECT_LE(std::hypot(x - 0.5, y - 0.5), 0.5 + 2 * pixel) << "point " << i;
            EXPECT_GT(std::hypot(x - mx, y - my), 0.03) << "point " << i << " falls onto the centre";
            if (std::hypot(x - 0.5, y - 0.5) > 0.5 - 3 * pixel)
                leftTheView = true;
            const double nx = outline[(2 * i + 2) % 32], ny = outline[(2 * i + 3) % 32];
            const double step = std::remainder(std::atan2(ny - my, nx - mx) - std::atan2(y - my, x - mx), 2 * M_PI);
            turned += step;
            const int s = step > 1e-9 ? 1 : step < -1e-9 ? -1 : 0;
            if (s != 0) {
                EXPECT_TRUE(sign == 0 || s == sign) << "the outline turns back at point " << i;
                sign = s;
            }
        }
        EXPECT_TRUE(leftTheView) << "the case does not reach the lens circle";
        EXPECT_NEAR(std::abs(turned), 2 * M_PI, 1e-6);
    }
}

TEST_F(ImvDewarpTest, SleepHoldsFramesUntilWoken)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Single, "", 1.0, 320, 180, false, 0);
    dewarp.start();
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.sleep(true);
    std::this_thread::sleep_for(50ms);
    const size_t before = recorder.frameCount();
    dewarp.pushVideoFrame(makeFrame(512, 512, QVideoFrame::Format_YUV420P), 2000, false);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(recorder.frameCount(), before);
    dewarp.sleep(false);
    EXPECT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
}

// What is asked while asleep is carried out on waking: a view mode and a
// lens change sent meanwhile take effect with the first frame after it.
TEST_F(ImvDewarpTest, RequestsMadeAsleepTakeEffectOnWaking)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Single, "", 1.0, 320, 180, false, 0);
    dewarp.start();
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.sleep(true);
    std::this_thread::sleep_for(50ms); // the loop takes the sleep within 33 ms
    dewarp.setFisheyeParam("another lens", ImvDewarp::L_Wall);
    dewarp.setViewMode(ImvDewarp::V_Quad);
    dewarp.pushVideoFrame(makeFrame(512, 512, QVideoFrame::Format_YUV420P), 2000, false);
    std::this_thread::sleep_for(100ms); // several sleeping passes
    const size_t setups = [&] {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        return recorder.setups.size();
    }();
    dewarp.sleep(false);
    // The wall camera's four default views, from the new lens's set-up.
    EXPECT_TRUE(recorder.waitPositions({-30, 30, 100, 30, 30, 100, -30, -30, 100, 30, -30, 100}))
        << "the quad view of the wall camera was not applied on waking";
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.setups.size(), setups + 1);
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_EQ(recorder.frames.back().size(), QSize(320, 180));
}

// A joystick let go sends speeds of 0: the view stops, nothing is rendered
// again without new input, and a 1x or point move then runs to its end, as
// it does while a turn is held.
TEST_F(ImvDewarpTest, ZeroSpeedIsAStop)
{
    Recorder recorder; // outlives the dewarper, whose loop writes into it
    ImvDewarp dewarp;
    recorder.attach(dewarp);
    dewarp.initialize(ImvDewarp::L_Ceiling, "cam", ImvDewarp::V_Single, "", 1.0, 320, 180, false, 0);
    dewarp.start();
    ASSERT_TRUE(pushAndWait(dewarp, recorder, makeFrame(512, 512, QVideoFrame::Format_YUV420P)).isValid());
    dewarp.ptzContinuous(1, 40, 0, 0);
    std::this_thread::sleep_for(100ms);
    dewarp.ptzContinuous(1, 0, 0, 0);
    // The turn's last ticks may still be on their way on a loaded machine:
    // first a pause of nine animation intervals without a picture, which a
    // move that kept rendering (a picture each interval) never gives.
    ASSERT_TRUE(waitFor([&] {
        const size_t seen = recorder.frameCount();
        std::this_thread::sleep_for(300ms);
        return recorder.frameCount() == seen;
    })) << "a zero-speed move keeps rendering";
    const size_t before = recorder.frameCount();
    std::this_thread::sleep_for(200ms); // six animation intervals
    EXPECT_EQ(recorder.frameCount(), before) << "a zero-speed move keeps rendering";

    dewarp.ptzZoom1x(1);
    ASSERT_TRUE(waitFor([&] { return dewarp.finishedAbsoluteMoves() == 1; }, 5000ms))
        << "a 1x move after a zero-speed move never ends";
    EXPECT_TRUE(recorder.waitPositions({0, 0, 180}));

    dewarp.ptzContinuous(1, 10, 0, 0);
    dewarp.ptzPointMove(1, 0.8, 0.5);
    EXPECT_TRUE(waitFor([&] { return dewarp.finishedAbsoluteMoves() == 2; }, 5000ms))
        << "a point move while a turn is held never ends";
    dewarp.ptzStop(1);
}
