// A fisheye camera in the real program: the camera's streams are a still
// pattern seen through a 180-degree lens (FisheyeReference), its channel is
// saved as a fisheye of each mount through the set-up window's channel
// page, and the tile's menu switches dewarping on and picks the view modes.
// Each view on screen is compared with ffmpeg's v360 rendering of the same
// direction and field of view; the tile's on-screen moves turn the view
// without a PTZ request reaching the device.

#include "DevicePeers.h"
#include "FisheyeReference.h"
#include "ResourcePanel.h"
#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QThread>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Lens#Harbour63";
// On screen the view has been drawn as RGB, scaled to the tile, and the
// tile's name label lies over the first quarter: the right views measure
// 24..44 dB against v360 here, any other direction, turn or mirror 5..12 dB
// (the dewarper's own pictures meet 40 dB in the grid's fisheye test).
constexpr double kMinPsnr = 20.0;

enum Mode { kOriginal = 0, kSingle = 1, kQuad = 2, kPanorama = 3 };
enum Mount { kCeiling = 0, kWall = 1, kGround = 2 };
const char* const kModeNames[] = {"original", "single", "quad", "panorama"};
const char* const kMountNames[] = {"ceiling", "wall", "ground"};

// The luma of a part of a window grab (studio range, as the decoder's).
Luma TileLuma(const QImage& image, const QRect& part)
{
    Luma luma;
    const QRect inside = part.intersected(image.rect());
    luma.width = inside.width();
    luma.height = inside.height();
    luma.bytes.reserve(size_t(luma.width) * size_t(luma.height));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double value = 16 + (65.481 * c.red() + 128.553 * c.green() + 24.966 * c.blue()) / 255.0;
            luma.bytes.push_back(static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L)));
        }
    return luma;
}

class FisheyeTile : public ::testing::Test
{
protected:
    static constexpr const char* kMainWindow = "corvaneViewerMainWindow";

    QJsonValue tile(const QString& property)
    {
        return m_viewer.hook()
            .send({{"cmd", "get"}, {"window", kMainWindow}, {"name", "videoItem"}, {"property", property}})
            .value("value");
    }
    // Saves the camera's channel as a fisheye of `mount` on the channel
    // page: dewarping switched on, the mount picked, Apply pressed; true
    // once the core has it and the tile's player follows.
    bool saveMount(int mount)
    {
        HookClient& hook = m_viewer.hook();
        static const char* const kMountTexts[] = {"Ceiling", "Wall", "Ground"};
        const QJsonObject setup{{"window", "setupMainView"}};
        if (!hook.get("dewarpSwitch", "checked").toBool() && !hook.click("dewarpSwitch", setup)) {
            m_why = "dewarpSwitch: " + hook.lastError().toStdString();
            return false;
        }
        if (!hook.choose("mountBox", QString::fromLatin1(kMountTexts[mount]), setup)
            || !hook.click("channelApplyButton", setup)) {
            m_why = "the channel page: " + hook.lastError().toStdString();
            return false;
        }
        const std::string sql = "SELECT FISHEYE_DEWARP_ENABLE || '|' || DB_FISHEYE_MOUNT FROM T_CHANNEL WHERE "
                                "DEVICE_ID='" + m_deviceId + "' AND CHANNEL_ID='1'";
        const std::string want = "1|" + std::to_string(mount);
        if (!HookClient::waitFor([&] { return m_viewer.query(sql) == want; }, std::chrono::seconds(30))) {
            m_why = "T_CHANNEL holds " + m_viewer.query(sql);
            return false;
        }
        if (!HookClient::waitFor(
                [&] {
                    return tile("player.supportFisheyeDewarp").toBool()
                        && tile("player.fisheyeLocation").toInt(-1) == mount;
                },
                std::chrono::seconds(60))) {
            m_why = "the tile's player did not take the mount";
            return false;
        }
        return true;
    }

    // A right click on the tile, then the menu's entries in turn (a
    // sub-menu's opener is named after it with "Item"); a menu left open
    // goes with Escape.
    bool chooseInTileMenu(const QStringList& path)
    {
        HookClient& hook = m_viewer.hook();
        if (!hook.click("videoItem", {{"window", kMainWindow}, {"button", "right"}})) {
            m_why = "right click on the tile: " + hook.lastError().toStdString();
            return false;
        }
        for (const QString& name : path) {
            if (!HookClient::waitFor([&] { return hook.shown(name); }, std::chrono::seconds(10))
                || !hook.click(name, {{"window", kMainWindow}})) {
                m_why = "tile menu entry " + name.toStdString() + ": " + hook.lastError().toStdString();
                return false;
            }
        }
        if (!HookClient::waitFor([&] { return !hook.shown("itemMenuClose"); }, std::chrono::seconds(2)))
            hook.key("videoItem", "Escape");
        return HookClient::waitFor([&] { return !hook.shown("itemMenuClose"); }, std::chrono::seconds(10));
    }

    // The view mode, chosen in the tile menu.
    bool setMode(int mode)
    {
        static const char* const entries[] = {"itemMenuFisheyeOriginal", "itemMenuFisheyeSingle", "itemMenuFisheyeQuad",
                                              "itemMenuFisheyePanorama"};
        return chooseInTileMenu({"itemMenuFisheyeViewItem", entries[mode]});
    }

    // The tile's picture once it has settled in `mode`: two grabs a second
    // apart that (nearly) agree. In window pixels of the grab.
    bool showMode(int mode, const std::string& name, Luma* out)
    {
        if (!setMode(mode))
            return false;
        if (!HookClient::waitFor([&] { return tile("player.fisheyeViewMode").toInt(-1) == mode; },
                                 std::chrono::seconds(20))) {
            m_why = "the player did not take view mode " + std::to_string(mode);
            return false;
        }
        return settled(name, out);
    }

    // The tile's picture in one grab of the main window, in the grab's
    // pixels; empty when it could not be grabbed.
    Luma grabTile(const std::string& name)
    {
        HookClient& hook = m_viewer.hook();
        const std::string path = m_viewer.screenshotPath(name);
        const int windowWidth =
            hook.send({{"cmd", "get"}, {"window", kMainWindow}, {"property", "width"}}).value("value").toInt();
        const QJsonObject at = hook.send({{"cmd", "find"}, {"window", kMainWindow}, {"name", "videoItem"}});
        const QJsonObject g = at.value("geometry").toObject();
        const QJsonObject content = tile("contentRect").toObject();
        if (!hook.send({{"cmd", "grab"}, {"window", kMainWindow}, {"path", QString::fromStdString(path)}},
                       std::chrono::seconds(90))
                 .value("ok")
                 .toBool()
            || windowWidth <= 0)
            return {};
        const QImage image(QString::fromStdString(path));
        const double scale = double(image.width()) / windowWidth;
        const QRect part(std::lround((g.value("x").toDouble() + content.value("x").toDouble()) * scale),
                         std::lround((g.value("y").toDouble() + content.value("y").toDouble()) * scale),
                         std::lround(content.value("width").toDouble() * scale),
                         std::lround(content.value("height").toDouble() * scale));
        if (part.width() < 64 || part.height() < 64)
            return {};
        return TileLuma(image, part);
    }

    // The tile's picture once two grabs a second apart (nearly) agree.
    bool settled(const std::string& name, Luma* out)
    {
        Luma previous;
        return HookClient::waitFor(
            [&] {
                Luma now = grabTile(name);
                const bool same = now.width > 0 && previous.width == now.width && previous.height == now.height
                    && LumaPsnr(previous, 0, 0, now, now.width, now.height) > 45;
                previous = now;
                if (same)
                    *out = now;
                else
                    QThread::msleep(1000);
                return same;
            },
            std::chrono::seconds(90));
    }

    // PSNR of each view of `mode` against v360 (one figure per view).
    std::vector<double> compare(int mount, int mode, const Luma& shown)
    {
        std::vector<double> psnr;
        const int w = shown.width, h = shown.height;
        if (mode == kOriginal) {
            const Luma lens = m_fisheye.render(w, h, "output=fisheye:h_fov=180:v_fov=180");
            if (lens.width == w)
                psnr.push_back(LumaPsnr(shown, 0, 0, lens, w, h));
        } else if (mode == kSingle) {
            const Luma view = m_fisheye.flat(w, h, 100, 0, 0);
            if (view.width == w)
                psnr.push_back(LumaPsnr(shown, 0, 0, view, w, h));
        } else if (mode == kQuad) {
            // yaw, pitch, roll of views 1 to 4 by mount (the grid's test).
            const double views[3][4][3] = {{{0, 0, -45}, {0, 0, 45}, {0, 0, -135}, {0, 0, 135}},
                                           {{-30, 30, 0}, {30, 30, 0}, {-30, -30, 0}, {30, -30, 0}},
                                           {{0, 0, 135}, {0, 0, -135}, {0, 0, 45}, {0, 0, -45}}};
            const int vw = w / 2, vh = h / 2;
            for (int v = 0; v < 4; ++v) {
                const double* view = views[mount][v];
                const Luma expected = m_fisheye.flat(vw, vh, 100, view[0], view[1], view[2]);
                if (expected.width == vw)
                    psnr.push_back(LumaPsnr(shown, (v % 2) * vw, (v / 2) * vh, expected, vw, vh));
            }
        } else {
            Luma expected;
            if (mount == kWall) {
                const double span = std::min(180.0, 180.0 * h / w);
                expected = m_fisheye.render(w, h, "output=equirect:h_fov=180:v_fov=" + std::to_string(span));
            } else {
                const bool ceiling = mount == kCeiling;
                const Luma sphere = m_fisheye.render(w, 2 * h, std::string("output=equirect:h_fov=360:v_fov=150:pitch=")
                                                                   + (ceiling ? "90" : "-90"));
                expected = CropLuma(sphere, 0, ceiling ? h : 0, w, h);
            }
            if (expected.width == w && expected.height == h)
                psnr.push_back(LumaPsnr(shown, 0, 0, expected, w, h));
        }
        return psnr;
    }

    ViewerSession m_viewer{"fisheye-tile"};
    FisheyeClip m_fisheye;
    std::string m_deviceId;
    std::string m_why;
};

TEST_F(FisheyeTile, ViewModesMatchV360AndPtzStaysOnTheClient)
{
    ASSERT_TRUE(m_fisheye.make()) << "ffmpeg could not make the fisheye clip";
    DevicePeers peers;
    peers.setVideo(m_fisheye.clip());
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();

    ASSERT_TRUE(m_viewer.start()) << m_viewer.error() << m_viewer.logTail();
    ASSERT_TRUE(m_viewer.acceptAgreement()) << m_viewer.error();
    ASSERT_TRUE(m_viewer.setFirstRunPassword(kPassword)) << m_viewer.error();
    ASSERT_TRUE(m_viewer.waitForView("login")) << m_viewer.error();
    ASSERT_TRUE(m_viewer.submitLogin("admin", kPassword)) << m_viewer.error();
    ASSERT_TRUE(m_viewer.waitForView("monitoring")) << m_viewer.error();
    HookClient& hook = m_viewer.hook();

    ResourcePanel panel(m_viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.cameraHttpPort())) << m_viewer.logTail(20000);
    std::vector<ResourcePanel::Row> cameras;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            cameras = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
            return cameras.size() == 1 && cameras.front().status == ResourcePanel::kNormal;
        },
        std::chrono::seconds(60)))
        << ResourcePanel::describe(panel.rows({}));
    m_deviceId = m_viewer.query("SELECT DEVICE_ID FROM T_DEVICE");
    ASSERT_FALSE(m_deviceId.empty());
    ASSERT_TRUE(hook.click(cameras.front().objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString();
    // The still picture does not move: the tile is live once it plays the
    // lens picture.
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const QJsonObject size = tile("player.videoSize").toObject();
            return size.value("width").toInt() == FisheyeClip::kSide && size.value("height").toInt() == FisheyeClip::kSide;
        },
        std::chrono::seconds(90)))
        << QJsonDocument(QJsonObject{{"size", tile("player.videoSize")}, {"status", tile("player.status")}})
               .toJson(QJsonDocument::Compact)
               .toStdString();

    // The channel page of the set-up window.
    Navigator to(m_viewer);
    ASSERT_TRUE(to.openSetupPage(Navigator::DeviceList)) << to.error();
    const QString channelRow = QStringLiteral("channelRow_") + QString::fromStdString(m_deviceId) + QStringLiteral("_1");
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.click(channelRow, {{"window", "setupMainView"}}); },
                                    std::chrono::seconds(30)))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("highProfileBox", "count").toInt() > 0; },
                                    std::chrono::seconds(30)));

    ASSERT_TRUE(saveMount(kCeiling)) << m_why;
    // Dewarping on from the tile's menu, kept in the tile's layout item.
    ASSERT_TRUE(chooseInTileMenu({"itemMenuFisheyeDewarp"})) << m_why;
    ASSERT_TRUE(HookClient::waitFor([&] { return tile("player.fisheyeDewarpStatus").toBool(); },
                                    std::chrono::seconds(30)));
    EXPECT_TRUE(tile("itemModel.fisheyeDewarpEnable").toBool());

    // Every mode of the ceiling camera; the dewarped modes of the others.
    struct Case
    {
        int mount;
        int mode;
    };
    const Case cases[] = {{kCeiling, kOriginal}, {kCeiling, kSingle}, {kCeiling, kQuad}, {kCeiling, kPanorama},
                          {kWall, kSingle},      {kWall, kQuad},      {kWall, kPanorama}, {kGround, kSingle},
                          {kGround, kQuad},      {kGround, kPanorama}};
    int mount = kCeiling;
    for (const Case& one : cases) {
        const std::string name = std::string(kMountNames[one.mount]) + "-" + kModeNames[one.mode];
        SCOPED_TRACE(name);
        if (one.mount != mount) {
            ASSERT_TRUE(saveMount(one.mount)) << m_why;
            mount = one.mount;
            // The view mode again, so that the new mount's view is drawn.
            ASSERT_TRUE(setMode(kOriginal)) << m_why;
        }
        Luma shown;
        ASSERT_TRUE(showMode(one.mode, name, &shown)) << m_why;
        const std::vector<double> psnr = compare(one.mount, one.mode, shown);
        ASSERT_FALSE(psnr.empty()) << "v360 gave no reference";
        for (std::size_t view = 0; view < psnr.size(); ++view) {
            std::printf("%s view %zu (%dx%d on screen): PSNR %.2f dB\n", name.c_str(), view + 1, shown.width,
                        shown.height, psnr[view]);
            EXPECT_GE(psnr[view], kMinPsnr) << "view " << view + 1;
        }
    }

    // Dewarped PTZ on the ground camera's single view with the tile's
    // on-screen moves: a direction held, 1x, a point clicked and an area
    // dragged each change the view; the device hears no PTZ request.
    Luma before;
    ASSERT_TRUE(showMode(kSingle, "ptz-before", &before)) << m_why;
    ASSERT_TRUE(chooseInTileMenu({"itemMenuFisheyePtz"})) << m_why;
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("fisheyePtz1x"); }, std::chrono::seconds(10)));
    // Held for about two seconds: a press, a hundred small moves, the release.
    ASSERT_TRUE(hook.send({{"cmd", "drag"}, {"window", kMainWindow}, {"name", "fisheyePtzRight"}, {"dx", 1},
                           {"steps", 100}},
                          std::chrono::seconds(60))
                    .value("ok")
                    .toBool());
    Luma turned;
    ASSERT_TRUE(settled("ptz-turned", &turned)) << m_why;
    EXPECT_LT(LumaPsnr(before, 0, 0, turned, turned.width, turned.height), 25)
        << "holding the direction button did not turn the view";
    ASSERT_TRUE(hook.click("fisheyePtz1x", {{"window", kMainWindow}})) << hook.lastError().toStdString();
    Luma after;
    ASSERT_TRUE(settled("ptz-after", &after)) << m_why;
    std::printf("after the turn and 1x: PSNR %.2f dB to the view before\n",
                LumaPsnr(before, 0, 0, after, after.width, after.height));
    // A point and an area move each turn the view again.
    const QJsonObject area = hook.send({{"cmd", "find"}, {"window", kMainWindow}, {"name", "fisheyePtzArea"}})
                                 .value("geometry")
                                 .toObject();
    const double w = area.value("width").toDouble(), h = area.value("height").toDouble();
    ASSERT_GT(w, 64);
    const std::vector<std::pair<const char*, QJsonObject>> moves = {
        {"point", {{"cmd", "click"}, {"x", 0.8 * w}, {"y", 0.5 * h}}},
        {"area", {{"cmd", "drag"}, {"x", 0.4 * w}, {"y", 0.4 * h}, {"dx", 0.2 * w}, {"dy", 0.2 * h}, {"steps", 10}}}};
    for (const auto& [kind, gesture] : moves) {
        SCOPED_TRACE(kind);
        Luma from;
        ASSERT_TRUE(settled(std::string("ptz-before-") + kind, &from)) << m_why;
        QJsonObject command = gesture;
        command.insert("window", kMainWindow);
        command.insert("name", "fisheyePtzArea");
        ASSERT_TRUE(hook.send(command).value("ok").toBool()) << hook.lastError().toStdString();
        Luma to;
        EXPECT_TRUE(HookClient::waitFor(
            [&, kind = kind] {
                return settled(std::string("ptz-") + kind, &to) && to.width == from.width
                    && LumaPsnr(from, 0, 0, to, to.width, to.height) < 25;
            },
            std::chrono::seconds(60)))
            << "the view did not move";
    }
    const std::vector<QJsonObject> journal = peers.journal("camera");
    EXPECT_FALSE(journal.empty());
    for (const QJsonObject& entry : journal)
        EXPECT_FALSE(entry.contains(QStringLiteral("ptz")))
            << QJsonDocument(entry).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(m_viewer.closeByExitDialog(std::chrono::seconds(60)), 0) << m_viewer.error();
}

} // namespace
} // namespace CorvaneTest
