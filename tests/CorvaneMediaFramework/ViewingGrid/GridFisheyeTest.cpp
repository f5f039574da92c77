// A fisheye camera on the real grid: the recorder's channel streams a
// 180-degree fisheye (ffmpeg's v360 of a still test pattern) through the
// GStreamer RTSP peer, the real core and the viewer's link; its channel is
// saved as a fisheye of each mount in turn. The tile's model sets the view
// mode; each dewarped picture is checked against v360's rendering of the
// same direction and field of view, and the dewarped PTZ moves steer the
// views without a PTZ request reaching the device.

#include "Controller/ControllerKpd4100.h"
#include "FisheyeReference.h"
#include "Controller/ControllerManager.h"
#include "Controller/ControllerModel.h"
#include "DecoderManager/DecoderManager.h"
#include "GridQmlFixture.h"
#include "Dewarp/ImvDewarp.h"
#include "MediaLayoutItemViewModel.h"
#include "Player/CorvaneMediaPlayer.h"
#include "Player/MediaFrameworkRegistration.h"
#include "ViewingGridRegistration.h"
#include "ViewerCoreRig.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceDeviceRequests.h>

#include <QCoreApplication>
#include <QImage>
#include <QColor>
#include <QQuickItem>
#include <QSignalSpy>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QSize>
#include <QVector>
#include <QTest>
#include <QVideoFrame>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace GridTest {
namespace {

using namespace Corvane::Media;
using Corvane::Core::DeviceChannel;
using CorvaneTest::FisheyeClip;
using CorvaneTest::Luma;

constexpr int kSide = FisheyeClip::kSide;
// Two bilinear resamplers of an H.264 picture agree this closely (the
// views measure 47..61 dB); a view turned or mirrored falls far below
// (about 12..15 dB).
constexpr double kMinPsnr = 40.0;

double Psnr(const Luma& a, int ax, int ay, const Luma& b, int w, int h)
{
    return CorvaneTest::LumaPsnr(a, ax, ay, b, w, h);
}

// Saves a luma plane beside the grid's screenshots, to be looked at.
void Save(const Luma& luma, const std::string& name)
{
    QImage image(luma.width, luma.height, QImage::Format_Grayscale8);
    for (int y = 0; y < luma.height; ++y)
        std::copy_n(&luma.bytes[size_t(y * luma.width)], luma.width, image.scanLine(y));
    image.save(QStringLiteral(CORVANE_VIEWING_GRID_SCREENSHOTS) + QStringLiteral("/fisheye_")
               + QString::fromStdString(name) + QStringLiteral(".png"));
}

// The luma of the newest picture a dewarper hands the player.
class FrameTap
{
public:
    void attach(ImvDewarp* dewarp)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (dewarp == m_dewarp)
            return;
        m_luma = Luma();
        m_dewarp = dewarp;
        if (dewarp)
            QObject::connect(dewarp, &ImvDewarp::newVideoFrame, dewarp,
                             [this, dewarp](QVideoFrame frame, qlonglong, bool) { take(dewarp, frame); },
                             Qt::DirectConnection);
    }
    Luma last(int* count = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (count)
            *count = m_count;
        return m_luma;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_luma = Luma();
    }

private:
    void take(ImvDewarp* from, QVideoFrame frame)
    {
        if (!frame.map(QAbstractVideoBuffer::ReadOnly))
            return;
        Luma luma;
        luma.width = frame.width();
        luma.height = frame.height();
        luma.bytes.resize(static_cast<size_t>(luma.width * luma.height));
        for (int y = 0; y < luma.height; ++y)
            std::copy_n(frame.bits(0) + y * frame.bytesPerLine(0), luma.width, &luma.bytes[size_t(y * luma.width)]);
        frame.unmap();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (from == m_dewarp) {
            m_luma = std::move(luma);
            ++m_count;
        }
    }

    std::mutex m_mutex;
    ImvDewarp* m_dewarp = nullptr;
    Luma m_luma;
    int m_count = 0;
};

class GridFisheye : public GridQml
{
protected:
    void SetUp() override { RegisterViewingGridTypes(); }

    // The clip: a still pattern, so that every decoded picture is the one
    // the reference is made from.
    bool makeClip() { return m_fisheye.make(); }
    Luma reference(int w, int h, double fov, double yaw, double pitch, double roll = 0)
    {
        return m_fisheye.flat(w, h, fov, yaw, pitch, roll);
    }
    Luma render(int w, int h, const std::string& output) { return m_fisheye.render(w, h, output); }

    // Saves the channel as a fisheye of `mount`; true once the cache has it.
    bool saveFisheye(CorvaneTest::ViewerCoreRig& rig, int mount)
    {
        DeviceChannel channel;
        if (!rig.bridge()->DB()->FindChannel(rig.deviceId(), rig.channelId(1), channel))
            return false;
        channel.fisheyeEnable = true;
        channel.fisheyeMount = mount;
        auto request = std::make_shared<Corvane::Core::SaveChannelsRequest>();
        request->channels.push_back(channel);
        const QCoreServiceReplyPtr reply = rig.ask(&Corvane::Core::ICoreService::SaveChannels, request);
        if (!reply || !reply->isSuccess())
            return false;
        return CorvaneTest::ViewerCoreRig::WaitFor(
            [&] {
                DeviceChannel saved;
                return rig.bridge()->DB()->FindChannel(rig.deviceId(), rig.channelId(1), saved)
                    && saved.fisheyeEnable && saved.fisheyeMount == mount;
            },
            std::chrono::seconds(10));
    }

    // The dewarped picture once a change has settled: the views move to
    // their new places over a few pictures, so two pictures in a row with
    // the same positions and (nearly) the same pixels.
    Luma nextPicture(CorvaneMediaPlayer* player)
    {
        Luma previous;
        QVector<qreal> previousPositions;
        int seen = -1;
        Luma got;
        const bool settled = QTest::qWaitFor(
            [&] {
                m_tap.attach(player->dewarper());
                int count = 0;
                Luma now = m_tap.last(&count);
                if (now.width == 0 || count == seen)
                    return false;
                seen = count;
                const QVector<qreal> positions = player->fisheyeViewPosition();
                const bool same = previous.width == now.width && previous.height == now.height
                    && positions == previousPositions
                    && Psnr(previous, 0, 0, now, now.width, now.height) > 40;
                previous = now;
                previousPositions = positions;
                got = now;
                return same;
            },
            40000);
        return settled ? got : Luma();
    }

    CorvaneTest::TempDir m_dir;
    FisheyeClip m_fisheye;
    FrameTap m_tap;
};

TEST_F(GridFisheye, ViewModesOfEachMountMatchV360AndPtzStaysOnTheClient)
{
    // OpenGL draws the video: under Xvfb with Mesa's software renderer, as
    // the grid's screenshot test.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        if (!CorvaneTest::HaveProgram("xvfb-run"))
            GTEST_SKIP() << "xvfb-run is not installed";
        std::string output;
        const int rc = CorvaneTest::RunCommand(
            "QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
            "xvfb-run -a -s '-screen 0 1600x1000x24' "
            "/proc/" + std::to_string(QCoreApplication::applicationPid()) + "/exe "
            "--gtest_filter=GridFisheye.ViewModesOfEachMountMatchV360AndPtzStaysOnTheClient",
            &output, true);
        std::printf("%s\n", output.c_str());
        EXPECT_EQ(rc, 0);
        EXPECT_NE(output.find("[       OK ] GridFisheye.ViewModesOfEachMountMatchV360AndPtzStaysOnTheClient"),
                  std::string::npos);
        return;
    }
    ASSERT_TRUE(makeClip()) << "ffmpeg could not make the fisheye clip";
    // Every picture decoded, whatever the machine's load: the overload
    // protection would go to one key frame a second while other tests keep
    // the machine busy, and each settled view waits for two new pictures.
    DecoderManager::instance()->setOverloadProtection(false);
    const std::string journal = m_dir.file("journal.jsonl");
    CorvaneTest::ViewerCoreRig::Options options;
    options.video = m_fisheye.clip();
    options.sessionKeys = 4; // dewarping may reopen the stream (profile, size)
    options.emulatorArgs = {"--journal", journal};
    CorvaneTest::ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.start()) << rig.error() << rig.logs();
    ASSERT_TRUE(rig.waitForLiveChannel(1)) << rig.error();
    ASSERT_TRUE(saveFisheye(rig, ImvDewarp::L_Ceiling));
    CorvaneMediaPlayer::setCoreLink(rig.link());
    // The USB PTZ keyboard's manager (its thread finds no device here); its
    // signals are emitted on the GUI thread as their queued delivery would.
    registerMediaFrameworkTypes();
    ControllerManager keyboard;
    contextObjects = {{QStringLiteral("gControllerManager"), &keyboard}};
    struct CloseFirst
    {
        GridFisheye* test;
        ~CloseFirst() { test->closeWindow(); }
    } closeFirst{this};

    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    call("addNewVideoChannels", QVariantList{QVariantMap{{"deviceId", QString::fromStdString(rig.deviceId())},
                                                         {"channelId", QString::fromStdString(rig.channelId(1))}}});
    ASSERT_EQ(tiles().size(), 1);
    QQuickItem* tile = tiles().first();
    auto* player = qobject_cast<CorvaneMediaPlayer*>(tile->property("player").value<QObject*>());
    auto* model = qobject_cast<MediaLayoutItemViewModel*>(tile->property("itemModel").value<QObject*>());
    ASSERT_NE(player, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->supportFisheyeDewarp(); }, 30000));
    model->setFisheyeDewarpEnable(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->dewarper() != nullptr; }, 10000));

    const char* mounts[] = {"ceiling", "wall", "ground"};
    const float axisTilt[] = {90, 0, -90};
    for (int mount : {ImvDewarp::L_Ceiling, ImvDewarp::L_Wall, ImvDewarp::L_Ground}) {
        SCOPED_TRACE(mounts[mount]);
        if (mount != ImvDewarp::L_Ceiling) {
            ASSERT_TRUE(saveFisheye(rig, mount));
            ASSERT_TRUE(QTest::qWaitFor([&] { return player->fisheyeLocation() == mount; }, 10000));
        }
        // Original: the fisheye picture as it came (no dewarper output).
        model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Original);
        EXPECT_EQ(player->fisheyeViewMode(), ImvDewarp::V_Original);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->videoSize() == QSize(kSide, kSide); }, 30000))
            << player->videoSize().width() << " status " << player->status();

        // Single: the optical axis (wall: straight ahead) at 100 degrees.
        model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Single);
        m_tap.clear();
        Luma single = nextPicture(player);
        ASSERT_GT(single.width, 0) << "no dewarped picture";
        {
            const Luma expected = reference(single.width, single.height, 100, 0, 0);
            ASSERT_EQ(expected.width, single.width);
            const double psnr = Psnr(single, 0, 0, expected, single.width, single.height);
            Save(single, std::string(mounts[mount]) + "_single");
            Save(expected, std::string(mounts[mount]) + "_single_v360");
            std::printf("%s single %dx%d (tilt %.0f): PSNR %.2f dB\n", mounts[mount], single.width, single.height,
                        axisTilt[mount], psnr);
            EXPECT_GE(psnr, kMinPsnr);
        }

        // Quad: four views, one a quarter, each v360's flat view at 100
        // degrees. A wall camera's look 30 degrees left, right, up and down
        // (yaw, pitch); a ceiling or ground camera's all look along the
        // optical axis, turned about it by their pans (ceiling -45, 45,
        // -135, 135; ground -135, 135, -45, 45), which is v360's roll: the
        // pan itself on the ceiling, the pan reversed on the ground, as the
        // two mounts see the axis from opposite sides.
        model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Quad);
        m_tap.clear();
        const Luma quad = nextPicture(player);
        ASSERT_GT(quad.width, 0);
        const int vw = quad.width / 2;
        const int vh = quad.height / 2;
        Save(quad, std::string(mounts[mount]) + "_quad");
        {
            // yaw, pitch, roll of views 1 to 4 by mount.
            const double views[3][4][3] = {{{0, 0, -45}, {0, 0, 45}, {0, 0, -135}, {0, 0, 135}},
                                           {{-30, 30, 0}, {30, 30, 0}, {-30, -30, 0}, {30, -30, 0}},
                                           {{0, 0, 135}, {0, 0, -135}, {0, 0, 45}, {0, 0, -45}}};
            for (int v = 0; v < 4; ++v) {
                const double* view = views[mount][v];
                const Luma expected = reference(vw, vh, 100, view[0], view[1], view[2]);
                ASSERT_EQ(expected.width, vw);
                const double psnr = Psnr(quad, (v % 2) * vw, (v / 2) * vh, expected, vw, vh);
                std::printf("%s quad view %d (yaw %.0f, pitch %.0f, roll %.0f): PSNR %.2f dB\n", mounts[mount], v + 1,
                            view[0], view[1], view[2], psnr);
                EXPECT_GE(psnr, kMinPsnr) << "view " << v + 1;
            }
        }

        // Panorama. A wall camera's is v360's equirectangular half sphere.
        // A ceiling or ground camera's runs once round the optical axis and
        // from the horizon 75 degrees towards the axis (ceiling: horizon at
        // the top; ground: at the bottom): half of v360's equirectangular
        // picture of 360 x 150 degrees turned so that the optical axis is
        // straight down (ceiling, pitch 90) or up (ground, pitch -90), as
        // the camera sees the room: upright and not mirrored.
        model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Panorama);
        m_tap.clear();
        const Luma panorama = nextPicture(player);
        ASSERT_GT(panorama.width, 0);
        EXPECT_GT(panorama.width, panorama.height);
        Luma expected;
        if (mount == ImvDewarp::L_Wall) {
            const double span = std::min(180.0, 180.0 * panorama.height / panorama.width);
            expected = render(panorama.width, panorama.height,
                              "output=equirect:h_fov=180:v_fov=" + std::to_string(span));
        } else {
            const bool ceiling = mount == ImvDewarp::L_Ceiling;
            const Luma sphere = render(panorama.width, 2 * panorama.height,
                                       std::string("output=equirect:h_fov=360:v_fov=150:pitch=")
                                           + (ceiling ? "90" : "-90"));
            ASSERT_EQ(sphere.width, panorama.width);
            expected = CorvaneTest::CropLuma(sphere, 0, ceiling ? panorama.height : 0, panorama.width, panorama.height);
        }
        ASSERT_EQ(expected.width, panorama.width);
        ASSERT_EQ(expected.height, panorama.height);
        const double psnr = Psnr(panorama, 0, 0, expected, panorama.width, panorama.height);
        Save(panorama, std::string(mounts[mount]) + "_panorama");
        Save(expected, std::string(mounts[mount]) + "_panorama_v360");
        std::printf("%s panorama %dx%d: PSNR %.2f dB\n", mounts[mount], panorama.width, panorama.height, psnr);
        EXPECT_GE(psnr, kMinPsnr);
    }

    // Dewarped PTZ on the wall camera's single view: 1x, a point, an area
    // and a continuous turn move the view, and its positions reach the
    // tile's model; the device hears no PTZ request.
    ASSERT_TRUE(saveFisheye(rig, ImvDewarp::L_Wall));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->fisheyeLocation() == ImvDewarp::L_Wall; }, 10000));
    model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Single);
    auto position = [&] { return player->fisheyeViewPosition(); };
    player->dewarpPtzZoom1x(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position().size() >= 3 && position()[2] == 180; }, 10000));
    player->dewarpPtzAbsZoom(1, 90);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position().size() >= 3 && std::abs(position()[2] - 90) < 0.5; }, 10000));
    const QVector<qreal> still = position();
    player->dewarpPtzContinuous(1, 40, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(position()[0] - still[0]) > 3; }, 20000)) << position()[0];
    player->dewarpPtzStop(1);
    player->dewarpPtzAbsZoom(1, 90);
    const QVector<qreal> centred = position();
    player->dewarpPtzPointMove(1, 0.8, 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position()[0] > centred[0] + 5; }, 10000)) << position()[0];
    const QVector<qreal> pointed = position();
    player->dewarpPtzAreaMove(1, 0.4, 0.4, 0.2, 0.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position()[2] < pointed[2] - 5; }, 10000)) << position()[2];
    EXPECT_EQ(model->fisheyeViewPosition().mid(0, 3), position().mid(0, 3));

    // The keyboard on the focused fisheye tile: presets 1 to 4 pick the view
    // modes through the tile's model (reported to the layout), and the
    // joystick turns the single view.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    call("focusByDirection", 0, 0);
    ASSERT_EQ(grid->property("focusedItem").value<QObject*>(), tile);
    QSignalSpy reported(grid, SIGNAL(itemsUpdated(QVariant)));
    for (int mode : {MediaLayoutItemViewModel::V_Quad, MediaLayoutItemViewModel::V_Panorama,
                     MediaLayoutItemViewModel::V_Original, MediaLayoutItemViewModel::V_Single}) {
        emit keyboard.buttonChanged(ControllerModel::PtzMode,
                                    static_cast<ControllerKpd4100::ControllerButtonAction>(ControllerKpd4100::DoPreset1 + mode));
        EXPECT_EQ(model->fisheyeViewMode(), mode);
        EXPECT_EQ(player->fisheyeViewMode(), mode);
    }
    EXPECT_EQ(reported.count(), 4);
    nextPicture(player);
    const QVector<qreal> beforeKeyboard = position();
    emit keyboard.ptzChanged(ControllerModel::PtzMode, 40, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(position()[0] - beforeKeyboard[0]) > 3; }, 20000))
        << "the joystick did not turn the view: " << position()[0];
    emit keyboard.ptzChanged(ControllerModel::PtzMode, 0, 0, 0);
    player->dewarpPtzStop(1);
    // Pushed up, the joystick turns a ceiling camera's upright view up,
    // towards the horizon: its tilt falls (from 60; the wall's view looked
    // straight ahead, near 0).
    ASSERT_TRUE(saveFisheye(rig, ImvDewarp::L_Ceiling));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->fisheyeLocation() == ImvDewarp::L_Ceiling; }, 10000));
    player->setFisheyeViewPosition({0, 60, 90});
    nextPicture(player);
    emit keyboard.ptzChanged(ControllerModel::PtzMode, 0, 40, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position()[1] > 10 && position()[1] < 55; }, 20000))
        << "the joystick did not turn the view up: tilt " << position()[1];
    emit keyboard.ptzChanged(ControllerModel::PtzMode, 0, 0, 0);
    player->dewarpPtzStop(1);
    ASSERT_TRUE(saveFisheye(rig, ImvDewarp::L_Wall));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->fisheyeLocation() == ImvDewarp::L_Wall; }, 10000));
    const std::string requests = CorvaneTest::ReadFile(journal);
    EXPECT_FALSE(requests.empty());
    EXPECT_EQ(requests.find("ptz"), std::string::npos) << requests;

    QImage shot = window->grabWindow();
    shot.save(QStringLiteral(CORVANE_VIEWING_GRID_SCREENSHOTS) + QStringLiteral("/viewing_grid_fisheye_single.png"));
    model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Quad);
    EXPECT_EQ(player->fisheyeViewMode(), ImvDewarp::V_Quad) << "the tile's player no longer follows its model";
    nextPicture(player);
    QTest::qWait(500);
    shot = window->grabWindow();
    shot.save(QStringLiteral(CORVANE_VIEWING_GRID_SCREENSHOTS) + QStringLiteral("/viewing_grid_fisheye_quad.png"));

    // A zoom target of the whole lens on the source shown as it came: the
    // target's view is the lens picture itself, whose corners see past the
    // lens. The source draws the view's outline round the lens circle, not
    // as a star through its centre.
    model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Original);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->videoSize() == QSize(kSide, kSide); }, 30000));
    QVariant target;
    QMetaObject::invokeMethod(grid, "addZoomTarget", Q_RETURN_ARG(QVariant, target),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(tile)), Q_ARG(QVariant, QRectF(0, 0, 1, 1)));
    auto* zoomTarget = qobject_cast<QQuickItem*>(target.value<QObject*>());
    ASSERT_NE(zoomTarget, nullptr);
    QQuickItem* outline = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            outline = findItem(tile, "zoomAreaOutline");
            return outline && outline->isVisible();
        },
        30000))
        << "no outline";
    const QVariantList points = zoomTarget->property("viewPortOutline").toList();
    ASSERT_EQ(points.size(), 32);
    for (int i = 0; i < 16; ++i) {
        const double r = std::hypot(points[2 * i].toDouble() - 0.5, points[2 * i + 1].toDouble() - 0.5);
        EXPECT_GT(r, 0.4) << "point " << i;
        EXPECT_LT(r, 0.51) << "point " << i;
    }
    QTest::qWait(500);
    const QImage with = window->grabWindow();
    with.save(QStringLiteral(CORVANE_VIEWING_GRID_SCREENSHOTS) + QStringLiteral("/viewing_grid_fisheye_zoom_outline.png"));
    outline->setVisible(false);
    QTest::qWait(500);
    const QImage without = window->grabWindow();
    ASSERT_EQ(with.size(), without.size());
    // The lens on screen: the content rectangle of the square picture.
    const QRectF content = tile->property("contentRect").toRectF();
    const QPointF lensCentre = tile->mapToScene(content.center()) * with.devicePixelRatio();
    const double lensRadius = std::min(content.width(), content.height()) / 2 * with.devicePixelRatio();
    ASSERT_GT(lensRadius, 50);
    int inner = 0, rim = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90)
                continue;
            const double r = std::hypot(x - lensCentre.x(), y - lensCentre.y()) / lensRadius;
            if (r < 0.7)
                ++inner;
            else if (r < 1.05)
                ++rim;
        }
    std::printf("zoom outline: %d pixels drawn on the rim, %d inside\n", rim, inner);
    EXPECT_GT(rim, int(lensRadius * 2));
    EXPECT_EQ(inner, 0);

    // A dewarped view of the source shows no zoom areas: their outlines lie
    // on the lens picture.
    QQuickItem* area = findItem(tile, "zoomArea");
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisible());
    model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Single);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !area->isVisible(); }, 5000));
    model->setFisheyeViewMode(MediaLayoutItemViewModel::V_Original);
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->isVisible(); }, 5000));

    // Without zoom areas the dewarping source still takes full-size pictures.
    ASSERT_TRUE(player->keepOriginalSize());
    call("removeOneItem", QVariant::fromValue<QObject*>(zoomTarget));
    EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(tile, "zoomArea") == nullptr; }, 5000));
    EXPECT_TRUE(player->fisheyeDewarpStatus());
    EXPECT_TRUE(player->keepOriginalSize());
}

} // namespace
} // namespace GridTest
