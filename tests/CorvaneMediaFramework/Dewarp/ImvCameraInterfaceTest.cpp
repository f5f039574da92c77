#include "Dewarp/ImvCameraInterface.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::Media;

namespace {

// A planar 4:2:0 picture in one block, as a raw video file holds it.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;

    Picture(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2)), 0) {}
    IMV_Buffer buffer()
    {
        IMV_Buffer b;
        b.width = b.frameWidth = static_cast<unsigned long>(width);
        b.height = b.frameHeight = static_cast<unsigned long>(height);
        b.data = bytes.data();
        return b;
    }
};

double lumaPsnr(const unsigned char* a, const unsigned char* b, int count)
{
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / count;
    return mse <= 1e-9 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

constexpr int kFisheyeSide = 1024;
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 360;

// The fisheye picture: ffmpeg's test pattern, softened so that two bilinear
// resamplers can agree, turned into a 180-degree equidistant fisheye by v360.
std::string makeFisheye(const CorvaneTest::TempDir& dir)
{
    const std::string path = dir.file("fisheye.yuv");
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=2048x1024:rate=1 -frames:v 1 -vf "
                            "\"gblur=sigma=1.5,v360=input=e:output=fisheye:h_fov=180:v_fov=180:w="
        + std::to_string(kFisheyeSide) + ":h=" + std::to_string(kFisheyeSide)
        + ":interp=cubic,format=yuv420p\" -f rawvideo " + path;
    return CorvaneTest::RunCommand(cmd) == 0 ? path : std::string();
}

} // namespace

// Views of a wall camera against ffmpeg's own fisheye-to-flat rendering of the
// same direction and field of view. The two resamplers differ in their
// filtering, so a close match, not an equal one, is asked for: 40 dB of luma
// PSNR (they agree at 46..54 dB; a view turned about the wrong axis order
// scores about 18 dB).
TEST(ImvCameraInterface, ViewsMatchFfmpegV360)
{
    if (!CorvaneTest::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing";
    CorvaneTest::TempDir dir;
    const std::string fisheye = makeFisheye(dir);
    ASSERT_FALSE(fisheye.empty());
    Picture input(kFisheyeSide, kFisheyeSide);
    const std::string raw = CorvaneTest::ReadFile(fisheye);
    ASSERT_EQ(raw.size(), input.bytes.size());
    std::copy(raw.begin(), raw.end(), input.bytes.begin());

    // Our pan and tilt against v360's yaw and pitch; a ceiling camera's tilt
    // 90 and a ground camera's tilt -90 look along the optical axis.
    struct Case
    {
        unsigned long mount;
        float pan, tilt, fov, yaw, pitch;
    };
    const unsigned long wall = IMV_CameraInterface::WallMount;
    const Case cases[] = {{wall, 0, 0, 90, 0, 0},
                          {wall, 40, 0, 90, 40, 0},
                          {wall, -35, 20, 70, -35, 20},
                          {wall, 20, -30, 100, 20, -30},
                          {wall, 45, 25, 60, 45, 25},
                          {IMV_CameraInterface::CeilingMount, 0, 90, 120, 0, 0},
                          {IMV_CameraInterface::GroundMount, 0, -90, 80, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " tilt " << c.tilt << " fov " << c.fov);
        Picture output(kViewWidth, kViewHeight);
        IMV_Buffer in = input.buffer();
        IMV_Buffer out = output.buffer();
        IMV_CameraInterface engine;
        ASSERT_EQ(engine.SetLens("E180A"), 0);
        ASSERT_EQ(engine.SetVideoParams(&in, &out, IMV_CameraInterface::Yuv420Planar,
                                        IMV_CameraInterface::PerspectiveView, c.mount),
                  0);
        ASSERT_EQ(engine.SetFiltering(2), 0);
        ASSERT_EQ(engine.SetPosition(c.pan, c.tilt, c.fov, 0, 1), 0);
        ASSERT_EQ(engine.Update(), 0);

        const double vfov = 2 * std::atan(std::tan(c.fov * M_PI / 360) * kViewHeight / kViewWidth) * 180 / M_PI;
        const std::string reference = dir.file("view.yuv");
        const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s "
            + std::to_string(kFisheyeSide) + "x" + std::to_string(kFisheyeSide) + " -i " + fisheye
            + " -vf v360=input=fisheye:ih_fov=180:iv_fov=180:output=flat:interp=linear:w=" + std::to_string(kViewWidth)
            + ":h=" + std::to_string(kViewHeight) + ":h_fov=" + std::to_string(c.fov) + ":v_fov="
            + std::to_string(vfov) + ":yaw=" + std::to_string(c.yaw) + ":pitch=" + std::to_string(c.pitch)
            + " -f rawvideo " + reference;
        ASSERT_EQ(CorvaneTest::RunCommand(cmd), 0);
        const std::string expected = CorvaneTest::ReadFile(reference);
        ASSERT_EQ(expected.size(), output.bytes.size());
        const double psnr = lumaPsnr(output.bytes.data(), reinterpret_cast<const unsigned char*>(expected.data()),
                                     kViewWidth * kViewHeight);
        std::printf("view pan %.0f tilt %.0f fov %.0f: PSNR %.2f dB\n", c.pan, c.tilt, c.fov, psnr);
        EXPECT_GE(psnr, 40.0);
    }
}

// A ceiling camera looks down and a ground camera up. The scene is an
// equirectangular picture (ffmpeg's test pattern, softened); v360 films it
// with a 180-degree fisheye pointed at the floor or at the sky, and each of
// our views towards the horizon must show what v360's own flat view of the
// scene shows in that direction: upright and not mirrored. So must the
// panorama, once round the axis from the horizon 75 degrees towards it (a
// part of v360's equirectangular picture of the scene). They agree at
// 44..58 dB; a view turned upside down or mirrored scores 4..14 dB.
TEST(ImvCameraInterface, CeilingAndGroundViewsShowTheSceneUpright)
{
    if (!CorvaneTest::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg missing";
    CorvaneTest::TempDir dir;
    const std::string scene = dir.file("scene.yuv");
    ASSERT_EQ(CorvaneTest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=2048x1024:rate=1 -frames:v 1 "
                                      "-vf gblur=sigma=2,format=yuv420p -f rawvideo " + scene),
              0);
    struct Case
    {
        unsigned long mount;
        float pan, tilt, fov; // a field of view of 0: the panorama
    };
    const unsigned long ceiling = IMV_CameraInterface::CeilingMount;
    const unsigned long ground = IMV_CameraInterface::GroundMount;
    const Case cases[] = {{ceiling, 0, 45, 80},    {ceiling, 60, 35, 60}, {ceiling, -120, 50, 90},
                          {ceiling, 170, 70, 70},  {ceiling, 0, 0, 0},    {ground, 0, -45, 80},
                          {ground, 60, -35, 60},   {ground, -120, -50, 90}, {ground, 170, -70, 70},
                          {ground, 0, 0, 0}};
    unsigned long madeFor = 99;
    Picture input(kFisheyeSide, kFisheyeSide);
    for (const Case& c : cases) {
        const bool onCeiling = c.mount == ceiling;
        SCOPED_TRACE(testing::Message() << (onCeiling ? "ceiling" : "ground") << " pan " << c.pan << " tilt "
                                        << c.tilt << " fov " << c.fov);
        if (madeFor != c.mount) {
            const std::string fisheye = dir.file("fisheye.yuv");
            ASSERT_EQ(CorvaneTest::RunCommand("ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 2048x1024 -i "
                                              + scene + " -vf v360=input=e:output=fisheye:h_fov=180:v_fov=180:w="
                                              + std::to_string(kFisheyeSide) + ":h=" + std::to_string(kFisheyeSide)
                                              + ":interp=cubic:pitch=" + (onCeiling ? "-90" : "90")
                                              + " -f rawvideo " + fisheye),
                      0);
            const std::string raw = CorvaneTest::ReadFile(fisheye);
            ASSERT_EQ(raw.size(), input.bytes.size());
            std::copy(raw.begin(), raw.end(), input.bytes.begin());
            madeFor = c.mount;
        }
        Picture output(kViewWidth, kViewHeight);
        IMV_Buffer in = input.buffer();
        IMV_Buffer out = output.buffer();
        IMV_CameraInterface engine;
        ASSERT_EQ(engine.SetLens("E180A"), 0);
        const bool panorama = c.fov == 0;
        ASSERT_EQ(engine.SetVideoParams(&in, &out, IMV_CameraInterface::Yuv420Planar,
                                        panorama ? IMV_CameraInterface::PanoramaView
                                                 : IMV_CameraInterface::PerspectiveView,
                                        c.mount),
                  0);
        ASSERT_EQ(engine.SetFiltering(2), 0);
        if (!panorama) {
            ASSERT_EQ(engine.SetPosition(c.pan, c.tilt, c.fov, 0, 1), 0);
        }
        ASSERT_EQ(engine.Update(), 0);

        // The ceiling's tilt counts down from the horizon, the ground's up.
        const double vfov = 2 * std::atan(std::tan(c.fov * M_PI / 360) * kViewHeight / kViewWidth) * 180 / M_PI;
        const std::string reference = dir.file("view.yuv");
        auto render = [&](const std::string& extra) {
            // The panorama's rows: the lower half of a sphere of 150 degrees
            // from the ceiling, the upper half from the ground.
            const std::string filter = panorama
                ? "v360=input=e:output=e:h_fov=360:v_fov=150:interp=linear:w=" + std::to_string(kViewWidth)
                    + ":h=" + std::to_string(2 * kViewHeight) + ",crop=" + std::to_string(kViewWidth) + ":"
                    + std::to_string(kViewHeight) + ":0:" + (onCeiling ? std::to_string(kViewHeight) : "0")
                    + (extra == ":roll=180" ? ",vflip,hflip" : extra == ":h_flip=1" ? ",hflip" : "")
                : "v360=input=e:output=flat:interp=linear:w=" + std::to_string(kViewWidth)
                    + ":h=" + std::to_string(kViewHeight) + ":h_fov=" + std::to_string(c.fov) + ":v_fov="
                    + std::to_string(vfov) + ":yaw=" + std::to_string(c.pan) + ":pitch=" + std::to_string(-c.tilt)
                    + extra;
            const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 2048x1024 -i " + scene
                + " -vf " + filter + " -f rawvideo " + reference;
            EXPECT_EQ(CorvaneTest::RunCommand(cmd), 0);
            const std::string expected = CorvaneTest::ReadFile(reference);
            EXPECT_EQ(expected.size(), output.bytes.size());
            if (expected.size() != output.bytes.size())
                return 0.0;
            return lumaPsnr(output.bytes.data(), reinterpret_cast<const unsigned char*>(expected.data()),
                            kViewWidth * kViewHeight);
        };
        const double upright = render("");
        const double turned = render(":roll=180");
        const double mirrored = render(":h_flip=1");
        std::printf("%s pan %.0f tilt %.0f fov %.0f: PSNR %.2f dB (upside down %.2f, mirrored %.2f)\n",
                    onCeiling ? "ceiling" : "ground", c.pan, c.tilt, c.fov, upright, turned, mirrored);
        EXPECT_GE(upright, 40.0);
        EXPECT_GT(upright, turned + 10);
        EXPECT_GT(upright, mirrored + 10);
    }
}

TEST(ImvCameraInterface, TablesAreRebuiltOnlyWhenAPositionChanges)
{
    Picture input(256, 256), output(128, 96);
    IMV_Buffer in = input.buffer(), out = output.buffer();
    IMV_CameraInterface engine;
    ASSERT_EQ(engine.SetVideoParams(&in, &out, IMV_CameraInterface::Yuv420Planar, IMV_CameraInterface::QuadView,
                                    IMV_CameraInterface::CeilingMount),
              0);
    ASSERT_EQ(engine.Update(), 0);
    ASSERT_EQ(engine.Update(), 0);
    EXPECT_EQ(engine.tableBuilds(), 1);
    float pan, tilt, zoom;
    ASSERT_EQ(engine.GetPosition(pan, tilt, zoom, 2), 0);
    ASSERT_EQ(engine.SetPosition(pan, tilt, zoom, 0, 2), 0); // the same place
    ASSERT_EQ(engine.Update(), 0);
    EXPECT_EQ(engine.tableBuilds(), 1);
    ASSERT_EQ(engine.SetPosition(5, 0, 0, 1, 2), 0);
    ASSERT_EQ(engine.Update(), 0);
    EXPECT_EQ(engine.tableBuilds(), 2);
    // A new output picture of the same size is only re-pointed.
    Picture other(128, 96);
    out.data = other.bytes.data();
    ASSERT_EQ(engine.Update(), 0);
    EXPECT_EQ(engine.tableBuilds(), 2);
}

TEST(ImvCameraInterface, PointMappingsAgreeWithTheViews)
{
    Picture input(512, 512), output(200, 100);
    IMV_Buffer in = input.buffer(), out = output.buffer();
    IMV_CameraInterface engine;
    ASSERT_EQ(engine.SetVideoParams(&in, &out, IMV_CameraInterface::Yuv420Planar,
                                    IMV_CameraInterface::PerspectiveView, IMV_CameraInterface::CeilingMount),
              0);
    // The default ceiling view looks along the optical axis: the centre.
    int x = 0, y = 0;
    ASSERT_EQ(engine.GetInputVideoPointFromPosition(0, 90, x, y), 0);
    EXPECT_NEAR(x, 256, 1);
    EXPECT_NEAR(y, 256, 1);
    // The horizon lies on the lens circle.
    ASSERT_EQ(engine.GetInputVideoPointFromPosition(0, 0, x, y), 0);
    EXPECT_NEAR(std::hypot(x - 256.0, y - 256.0), 256, 1.5);

    ASSERT_EQ(engine.SetPosition(30, 50, 60, 0, 1), 0);
    float pan = 0, tilt = 0, zoom = 0;
    ASSERT_EQ(engine.GetPositionFromOutputVideoPoint(100, 50, pan, tilt), 0);
    EXPECT_NEAR(pan, 30, 0.5);
    EXPECT_NEAR(tilt, 50, 0.5);
    // The view stands upright: its top looks towards the horizon.
    ASSERT_EQ(engine.GetPositionFromOutputVideoPoint(100, 5, pan, tilt), 0);
    EXPECT_NEAR(pan, 30, 0.5);
    EXPECT_LT(tilt, 40);
    // A polygon of the whole view keeps the view; its middle half halves the
    // field of view's tangent.
    const int xs[4] = {0, 0, 199, 199}, ys[4] = {0, 99, 99, 0};
    ASSERT_EQ(engine.GetPositionFromOutputVideoPolygon(4, xs, ys, pan, tilt, zoom), 0);
    EXPECT_NEAR(zoom, 60, 1);
    const int hx[4] = {50, 50, 150, 150}, hy[4] = {25, 75, 75, 25};
    ASSERT_EQ(engine.GetPositionFromOutputVideoPolygon(4, hx, hy, pan, tilt, zoom), 0);
    EXPECT_NEAR(zoom, 2 * std::atan(std::tan(30 * M_PI / 180) / 2) * 180 / M_PI, 1);
    // An input polygon around the centre of the lens looks down the axis.
    const int ix[4] = {206, 206, 306, 306}, iy[4] = {206, 306, 306, 206};
    ASSERT_EQ(engine.GetPositionFromInputVideoPolygon(4, ix, iy, 200, 100, pan, tilt, zoom), 0);
    EXPECT_NEAR(tilt, 90, 0.5);
    EXPECT_NEAR(zoom, 100.0 / 256 * 90, 1);
    // Positions are held to the zoom limits and the mount's ranges.
    ASSERT_EQ(engine.SetZoomLimits(20, 180), 0);
    ASSERT_EQ(engine.SetPosition(190, -10, 500, 0, 1), 0);
    ASSERT_EQ(engine.GetPosition(pan, tilt, zoom, 1), 0);
    EXPECT_FLOAT_EQ(pan, -170);
    EXPECT_FLOAT_EQ(tilt, 0);
    EXPECT_FLOAT_EQ(zoom, 180);
}

TEST(ImvCameraInterface, RefusesWhatItCannotRead)
{
    Picture input(256, 256), output(64, 64), tiny(32, 32);
    IMV_Buffer in = input.buffer(), out = output.buffer(), small = tiny.buffer(), empty;
    IMV_CameraInterface engine;
    EXPECT_EQ(engine.Update(), IMV_CameraInterface::NotSetUp);
    EXPECT_EQ(engine.SetLens("E999A"), IMV_CameraInterface::UnknownLens);
    EXPECT_EQ(engine.SetLens(nullptr), IMV_CameraInterface::UnknownLens);
    EXPECT_EQ(engine.SetVideoParams(&in, &out, 99, 0, 1), IMV_CameraInterface::UnsupportedColorFormat);
    EXPECT_EQ(engine.SetVideoParams(&in, &empty, 11, 0, 1), IMV_CameraInterface::InvalidBuffer);
    EXPECT_EQ(engine.SetVideoParams(&small, &out, 11, 0, 1), IMV_CameraInterface::ResolutionTooSmall);
    EXPECT_EQ(engine.SetVideoParams(&in, &out, 11, 7, 1), IMV_CameraInterface::InvalidArgument);
    EXPECT_EQ(engine.SetPosition(0, 0, 90, 0, 1), IMV_CameraInterface::NotSetUp);
    ASSERT_EQ(engine.SetVideoParams(&in, &out, 11, 0, 1), 0);
    EXPECT_EQ(engine.SetPosition(0, 0, 90, 0, 5), IMV_CameraInterface::InvalidArgument);
    EXPECT_EQ(engine.SetPosition(NAN, 0, 90, 0, 1), IMV_CameraInterface::InvalidArgument);
    EXPECT_EQ(engine.SetPrivateSTG("other"), IMV_CameraInterface::UnknownSetting);
    EXPECT_EQ(engine.SetPrivateSTG("marks_disable"), 0);
    EXPECT_TRUE(engine.marksDisabled());
    unsigned char markers[128] = {};
    int size = 1;
    EXPECT_NE(engine.GetMarkersInfo("RPL", markers, &size), 0);
    // A descriptor re-pointed at nothing is refused by Update, not read.
    out.data = nullptr;
    EXPECT_EQ(engine.Update(), IMV_CameraInterface::InvalidBuffer);
    EXPECT_STREQ(IMV_CameraInterface::GetErrorString(IMV_CameraInterface::ResolutionTooSmall),
                 "input resolution too small");
    EXPECT_STREQ(IMV_CameraInterface::GetErrorString(12345), "unknown error");
}
