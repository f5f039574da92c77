// An operator's first hour with the real program, steps 1 to 5, in order on
// one data folder: the tests of this suite share one viewer and run in the
// order written (the program runs them in one process, see CMakeLists.txt).
// A step whose predecessor did not finish is skipped.

#include "DevicePeers.h"
#include "TilePictures.h"
#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

// A step needs every step before it (GTEST_SKIP returns from the test
// itself only when written in its body).
#define NEED_STEP(step)                                                                                            \
    if (s_done < (step))                                                                                           \
    GTEST_SKIP() << "step " << (step) << " did not finish"

constexpr const char* kAdminPassword = "Harbor#Light73";

class OperatorFirstHour : public ::testing::Test
{
protected:
    struct TreeRow
    {
        QString objectName;
        QString name;
        int type = 0;
        int status = 0;
    };

    // Resource tree item types and statuses (CorvaneItemType, CorvaneItemStatus).
    static constexpr int kDevice = 3;
    static constexpr int kCamera = 4;
    static constexpr int kChannel = 5;
    static constexpr int kNormal = 1;
    static constexpr int kGroup = 2;
    static inline const std::set<int> kFolderTypes{kGroup, kDevice};
    static inline const std::set<int> kChannelTypes{kCamera, kChannel};

    static void SetUpTestSuite() { s_viewer = std::make_unique<ViewerSession>("first-hour"); }
    static void TearDownTestSuite()
    {
        s_viewer.reset();
        s_peers.reset();
    }

    // Steps finished so far; a step needs all before it.
    static int s_done;
    static std::unique_ptr<ViewerSession> s_viewer;
    static std::unique_ptr<DevicePeers> s_peers;
    // The rows dragged onto the grid: the camera and the recorder's channels.
    static std::vector<TreeRow> s_channels;

    // The monitoring view's device-registration shortcut, its "Add Device"
    // entry, the window's Manual tab. False when the program has no such
    // shortcut.
    bool openManualRegistration()
    {
        HookClient& hook = s_viewer->hook();
        if (!HookClient::waitFor([&] { return hook.shown("shortcutDeviceRegisterButton"); }, std::chrono::seconds(5)))
            return false;
        EXPECT_TRUE(hook.click("shortcutDeviceRegisterButton")) << hook.lastError().toStdString();
        EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown("shortcutAddDeviceItem"); }, std::chrono::seconds(10)));
        EXPECT_TRUE(hook.click("shortcutAddDeviceItem")) << hook.lastError().toStdString();
        EXPECT_TRUE(HookClient::waitFor([&] { return s_viewer->windowShown("deviceRegisterView"); },
                                        std::chrono::seconds(20)))
            << "the Add Device window did not open";
        EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown("manualTabButton"); }, std::chrono::seconds(10)));
        EXPECT_TRUE(hook.click("manualTabButton")) << hook.lastError().toStdString();
        EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown("manualDiscoveryPageView"); }, std::chrono::seconds(10)))
            << "the Manual tab shows no manual registration page";
        return true;
    }

    // The manual page: IPv4 address, port, the device's ID and password,
    // "Register", and the result banner.
    bool registerByAddress(int httpPort)
    {
        HookClient& hook = s_viewer->hook();
        const QString page = QStringLiteral("manualDiscoveryPageView/");
        const std::pair<const char*, QString> fields[] = {{"startIpField", QStringLiteral("127.0.0.1")},
                                                          {"portField", QString::number(httpPort)},
                                                          {"idField", QString::fromLatin1(DevicePeers::kUser)},
                                                          {"passwordField", QString::fromLatin1(DevicePeers::kPassword)}};
        for (const auto& [field, text] : fields)
            if (!hook.set(page + field, "text", QString()) || !hook.type(page + field, text)) {
                ADD_FAILURE() << "could not type into " << field << ": " << hook.lastError().toStdString();
                return false;
            }
        if (!hook.click(page + "registerButton")) {
            ADD_FAILURE() << "could not press Register: " << hook.lastError().toStdString();
            return false;
        }
        const bool answered = HookClient::waitFor(
            [&] {
                const QString result = hook.get("manualDiscoveryPageView", "resultText").toString();
                return result == QLatin1String("Register completed") || result == QLatin1String("Register failed");
            },
            std::chrono::seconds(90));
        const QString result = hook.get("manualDiscoveryPageView", "resultText").toString();
        if (result == QLatin1String("Register completed"))
            return true;
        s_viewer->screenshot("registration-failed-" + std::to_string(httpPort), "deviceRegisterView");
        ADD_FAILURE() << (answered ? "the page says: " + result.toStdString() : std::string("no answer"))
                      << "; message: " << hook.get("manualDiscoveryPageView", "messageText").toString().toStdString()
                      << "\nthe program's log:\n" << s_viewer->logTail(20000);
        return false;
    }

    // The shown rows of the resource tree of the given types (all: empty).
    std::vector<TreeRow> treeRows(const std::set<int>& types)
    {
        HookClient& hook = s_viewer->hook();
        std::vector<TreeRow> rows;
        const QJsonArray names = hook.send({{"cmd", "names"}, {"name", "resourceView"}}).value("names").toArray();
        for (const QJsonValue& name : names) {
            const QString objectName = name.toString();
            if (!objectName.startsWith(QLatin1String("resourceRow_")))
                continue;
            TreeRow row{objectName, hook.get(objectName, "info.displayName").toString(),
                        hook.get(objectName, "info.itemType").toInt(), hook.get(objectName, "info.itemStatus").toInt()};
            if (types.empty() || types.count(row.type))
                rows.push_back(row);
        }
        return rows;
    }

    static std::string describe(const std::vector<TreeRow>& rows)
    {
        std::string text = "tree rows:";
        for (const TreeRow& row : rows)
            text += " [" + row.name.toStdString() + " type " + std::to_string(row.type) + " status "
                + std::to_string(row.status) + "]";
        return text;
    }

    // The grid's video tiles, in window coordinates.
    std::vector<QRect> tiles()
    {
        std::vector<QRect> found;
        for (int index = 0; index < 64; ++index) {
            const QJsonObject reply =
                s_viewer->hook().send({{"cmd", "find"}, {"name", "videoItem"}, {"index", index}});
            if (!reply.value("found").toBool() || !reply.value("visible").toBool())
                break;
            const QJsonObject g = reply.value("geometry").toObject();
            found.push_back(QRectF(g.value("x").toDouble(), g.value("y").toDouble(), g.value("width").toDouble(),
                                   g.value("height").toDouble())
                                .toRect());
        }
        return found;
    }

    // A spot of the grid, relative to its mouse area, that no tile covers:
    // the corners first, then a coarse scan.
    std::optional<QPoint> emptyGridPoint()
    {
        const QJsonObject area = s_viewer->hook().send({{"cmd", "find"}, {"name", "gridMouseArea"}});
        const QJsonObject g = area.value("geometry").toObject();
        const QRect grid = QRectF(g.value("x").toDouble(), g.value("y").toDouble(), g.value("width").toDouble(),
                                  g.value("height").toDouble())
                               .toRect();
        if (grid.isEmpty())
            return std::nullopt;
        const std::vector<QRect> all = tiles();
        const auto free = [&](const QPoint& local) {
            const QPoint window = grid.topLeft() + local;
            return std::none_of(all.begin(), all.end(), [&](const QRect& tile) { return tile.contains(window); });
        };
        const int w = grid.width();
        const int h = grid.height();
        for (const QPoint& corner : {QPoint(3, 3), QPoint(w - 4, 3), QPoint(3, h - 4), QPoint(w - 4, h - 4)})
            if (free(corner))
                return corner;
        for (int y = 3; y < h; y += 16)
            for (int x = 3; x < w; x += 16)
                if (free(QPoint(x, y)))
                    return QPoint(x, y);
        return std::nullopt;
    }

    // The shown rows of the layout tree of one type, named by their path
    // under the tree (camera rows of a layout share their names with the
    // resource tree's).
    std::vector<TreeRow> layoutRows(int type, const QString& under = QStringLiteral("layoutView"))
    {
        HookClient& hook = s_viewer->hook();
        std::vector<TreeRow> rows;
        const QJsonArray names = hook.send({{"cmd", "names"}, {"name", under}}).value("names").toArray();
        for (const QJsonValue& name : names) {
            if (!name.toString().startsWith(QLatin1String("resourceRow_")))
                continue;
            const QString path = QStringLiteral("layoutView/") + name.toString();
            TreeRow row{path, hook.get(path, "info.displayName").toString(), hook.get(path, "info.itemType").toInt(),
                        hook.get(path, "info.itemStatus").toInt()};
            if (row.type == type)
                rows.push_back(row);
        }
        return rows;
    }
    std::optional<TreeRow> layoutRow(int type, const QString& name)
    {
        for (const TreeRow& row : layoutRows(type))
            if (row.name == name)
                return row;
        return std::nullopt;
    }
    // The rows shown under a layout's row (it opened first).
    int itemRowsOf(const TreeRow& layout)
    {
        HookClient& hook = s_viewer->hook();
        if (!hook.get(layout.objectName, "expanded").toBool())
            hook.click(layout.objectName, {{"x", hook.get(layout.objectName, "depth").toInt() * 16 + 8}, {"y", 12}});
        int count = 0;
        const QJsonArray names = hook.send({{"cmd", "names"}, {"name", layout.objectName}}).value("names").toArray();
        for (const QJsonValue& name : names)
            count += name.toString().startsWith(QLatin1String("resourceRow_")) ? 1 : 0;
        return count;
    }
    int tabCount()
    {
        return s_viewer->hook()
            .send({{"cmd", "get"}, {"context", "layoutNavigationViewModel"}, {"property", "layoutTabModel.count"}})
            .value("value")
            .toInt(-1);
    }
    QString tabText(int index)
    {
        return s_viewer->hook().get(QStringLiteral("layoutTab_%1/layoutTabText").arg(index), "text").toString();
    }
    // Drags a resource-tree row onto the shown grid, at a fifth of its width
    // per index.
    bool dropOnGrid(const QString& rowName, int index)
    {
        HookClient& hook = s_viewer->hook();
        // After a restart the resource tree's groups are closed.
        const QString row = QStringLiteral("resourceView/") + rowName;
        if (!hook.shown(row))
            hook.send({{"cmd", "invoke"}, {"name", "resourceView"}, {"method", "expandAll"}, {"args", QJsonArray()}});
        EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown(row); }, std::chrono::seconds(10))) << "no row " << row.toStdString();
        const QJsonObject area = hook.send({{"cmd", "find"}, {"name", "gridDropArea"}}).value("geometry").toObject();
        const QJsonObject drag{{"cmd", "drag"},
                               {"name", row},
                               {"x", 60},
                               {"y", 12},
                               {"to", "gridDropArea"},
                               {"toX", area.value("width").toDouble() * (0.1 + 0.2 * index)},
                               {"toY", area.value("height").toDouble() / 2},
                               {"steps", 20}};
        const QJsonObject reply = hook.send(drag);
        EXPECT_TRUE(reply.value("ok").toBool()) << reply.value("error").toString().toStdString() << "\n"
                                                << s_viewer->logTail(6000);
        return reply.value("ok").toBool();
    }
    // Opens a menu with a right click on `item` and waits until `entry` can
    // be clicked (the window drew the menu once, so its entries are placed).
    bool openMenu(const QString& item, const QString& menu, const QString& entry, const std::string& picture)
    {
        HookClient& hook = s_viewer->hook();
        if (!hook.click(item, {{"button", "right"}, {"x", 40}, {"y", 12}}))
            return false;
        if (!HookClient::waitFor([&] { return hook.shown(entry) && hook.get(menu, "opened").toBool(); },
                                 std::chrono::seconds(10)))
            return false;
        return s_viewer->screenshot(picture);
    }

    // The text of the status overlay a tile shows ("" while it only shows
    // its busy indicator); none when the tile shows no overlay.
    std::optional<QString> overlayText(const QRect& tile)
    {
        for (int index = 0; index < 64; ++index) {
            const QJsonObject reply =
                s_viewer->hook().send({{"cmd", "find"}, {"name", "videoItem/errorStatus"}, {"index", index}});
            if (!reply.value("found").toBool() || !reply.value("visible").toBool())
                return std::nullopt;
            const QJsonObject g = reply.value("geometry").toObject();
            if (tile.contains(QPointF(g.value("x").toDouble() + g.value("width").toDouble() / 2,
                                      g.value("y").toDouble() + g.value("height").toDouble() / 2)
                                  .toPoint()))
                return s_viewer->hook()
                    .send({{"cmd", "get"}, {"name", "videoItem/errorStatus"}, {"index", index}, {"property", "text"}})
                    .value("value")
                    .toString();
        }
        return std::nullopt;
    }

    // Two grabs a second apart until every tile moves and shows the
    // pattern's colours.
    bool waitForLiveTiles(std::chrono::milliseconds timeout)
    {
        const std::string first = s_viewer->screenshotPath("probe-a");
        const std::string second = s_viewer->screenshotPath("probe-b");
        const int windowWidth = s_viewer->hook().windowProperty("width").toInt();
        return HookClient::waitFor(
            [&] {
                const std::vector<QRect> all = tiles();
                if (all.empty() || !s_viewer->hook().grab(QString::fromStdString(first)))
                    return false;
                QThread::msleep(1000);
                if (!s_viewer->hook().grab(QString::fromStdString(second)))
                    return false;
                const QImage a(QString::fromStdString(first));
                const QImage b(QString::fromStdString(second));
                m_why.clear();
                bool live = true;
                for (std::size_t index = 0; index < all.size(); ++index) {
                    const TileVerdict verdict = CompareTile(a, b, all[index], windowWidth);
                    m_why += "tile " + std::to_string(index) + ": " + verdict.describe().toStdString() + "; ";
                    live = live && verdict.live();
                }
                return live;
            },
            timeout);
    }

    std::string m_why;
};

int OperatorFirstHour::s_done = 0;
std::unique_ptr<ViewerSession> OperatorFirstHour::s_viewer;
std::unique_ptr<DevicePeers> OperatorFirstHour::s_peers;
std::vector<OperatorFirstHour::TreeRow> OperatorFirstHour::s_channels;

// 1: the end-user agreement, the administrator's password on the first-run
// screen, the login; the monitoring view shows.
TEST_F(OperatorFirstHour, Step1_AgreementFirstRunPasswordAndLogin)
{
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.screenshot("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error() << " login error: "
                                                  << viewer.waitForLoginError(std::chrono::seconds(1)).toStdString();
    ASSERT_TRUE(viewer.screenshot("monitoring")) << viewer.error();

    // Minimized from the header and brought back as the task bar does it,
    // the window is Windowed again: it moves and resizes, and that is the
    // mode saved for the next login.
    HookClient& hook = viewer.hook();
    constexpr int kWindowed = 0;
    constexpr int kMinimized = 2;
    ASSERT_TRUE(hook.click("minimizeButton")) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.windowProperty("viewerMode").toInt(-1) == kMinimized; },
                                    std::chrono::seconds(10)));
    const QJsonObject restored = hook.send({{"cmd", "invoke"}, {"method", "showNormal"}, {"args", QJsonArray()}});
    ASSERT_TRUE(restored.value("ok").toBool()) << restored.value("error").toString().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.windowProperty("viewerMode").toInt(-1) == kWindowed; },
                                    std::chrono::seconds(10)))
        << "the window stayed in mode " << hook.windowProperty("viewerMode").toInt(-1);
    EXPECT_EQ(hook.windowProperty("lastViewerMode").toInt(-1), kMinimized);
    const QJsonObject saved = hook.send({{"cmd", "get"}, {"context", "mainViewModel"}, {"property", "viewerMode"}});
    // The hook names the view model's mode by its enumerator.
    EXPECT_EQ(saved.value("value").toString(), QStringLiteral("Windowed"))
        << saved.value("error").toString().toStdString();
    EXPECT_TRUE(hook.get("resize_right", "enabled").toBool()) << hook.lastError().toStdString();
    ASSERT_TRUE(viewer.screenshot("restored")) << viewer.error();
    s_done = 1;
}

// 2: the manual registration screen registers the emulator camera and a
// 4-channel emulator recorder by address; both appear connected in the
// resource tree.
TEST_F(OperatorFirstHour, Step2_RegisterCameraAndRecorderByAddress)
{
    NEED_STEP(1);
    HookClient& hook = s_viewer->hook();
    if (!openManualRegistration())
        GTEST_SKIP() << "the monitoring view has no device-registration shortcut (shortcutDeviceRegisterButton) "
                        "that opens the Add Device window";
    ASSERT_FALSE(HasFailure());
    s_peers = std::make_unique<DevicePeers>();
    ASSERT_TRUE(s_peers->start()) << s_peers->error() << s_peers->logs();
    ASSERT_TRUE(s_viewer->screenshot("registration-manual-page", "deviceRegisterView")) << s_viewer->error();
    ASSERT_TRUE(registerByAddress(s_peers->cameraHttpPort())) << s_viewer->error() << " "
        << hook.get("manualDiscoveryPageView", "messageText").toString().toStdString() << s_peers->logs();
    ASSERT_TRUE(s_viewer->screenshot("registration-camera", "deviceRegisterView")) << s_viewer->error();
    ASSERT_TRUE(registerByAddress(s_peers->recorderHttpPort())) << s_viewer->error() << " "
        << hook.get("manualDiscoveryPageView", "messageText").toString().toStdString() << s_peers->logs();
    ASSERT_TRUE(s_viewer->screenshot("registration-recorder", "deviceRegisterView")) << s_viewer->error();
    ASSERT_TRUE(hook.click("deviceRegisterCloseButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !s_viewer->windowShown("deviceRegisterView"); },
                                    std::chrono::seconds(10)));

    // Both devices connected in the tree: their rows opened by their arrows
    // (groups, then devices), the camera's channel and the recorder's four
    // channels connected.
    std::vector<TreeRow> channels;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            for (const TreeRow& row : treeRows(kFolderTypes))
                if (!hook.get(row.objectName, "expanded").toBool())
                    hook.click(row.objectName, {{"x", hook.get(row.objectName, "depth").toInt() * 16 + 8}, {"y", 12}});
            channels = treeRows(kChannelTypes);
            int connected = 0;
            for (const TreeRow& row : channels)
                connected += row.status == kNormal ? 1 : 0;
            return connected >= 1 + DevicePeers::kRecorderChannels;
        },
        std::chrono::seconds(60)))
        << describe(treeRows({}));
    ASSERT_TRUE(s_viewer->screenshot("resource-tree")) << s_viewer->error();
    s_channels = channels;

    // The camera renamed through its row's menu: the tree shows the new name
    // once the core has stored it.
    const auto camera = std::find_if(channels.begin(), channels.end(),
                                     [](const TreeRow& row) { return row.name.startsWith("camera"); });
    ASSERT_NE(camera, channels.end()) << describe(channels);
    ASSERT_TRUE(hook.click(camera->objectName, {{"button", "right"}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return hook.shown("resourceMenuRename") && hook.get("resourceContextMenu", "opened").toBool(); },
        std::chrono::seconds(10)));
    // The menu is open as soon as it is asked to, but its entries are placed
    // when the window next draws: until then several of them claim the same
    // spot, and a click there may land on another entry (it did in most runs
    // of a fast build). The picture draws the window first, as an operator
    // sees the menu before choosing from it.
    ASSERT_TRUE(s_viewer->screenshot("camera-menu")) << s_viewer->error();
    ASSERT_TRUE(hook.click("resourceMenuRename")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("renameField"); }, std::chrono::seconds(10)))
        << "menu opened: " << hook.get("resourceContextMenu", "opened").toBool()
        << ", rename dialog opened: " << hook.get("renameDialog", "opened").toBool();
    ASSERT_TRUE(hook.type("renameField", "Front door")) << hook.lastError().toStdString();
    ASSERT_TRUE(s_viewer->screenshot("rename-camera")) << s_viewer->error();
    ASSERT_TRUE(hook.click("renameOk")) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get(camera->objectName, "info.displayName").toString() == "Front door"; },
        std::chrono::seconds(20)))
        << hook.get(camera->objectName, "info.displayName").toString().toStdString();
    s_done = 2;
}

// 3: a new layout with the camera and the recorder's four channels dragged
// onto the grid (the last one double-clicked); each tile shows the moving
// pattern, from the low stream; a tile enlarged shows the high stream.
TEST_F(OperatorFirstHour, Step3_LayoutWithFiveLiveTiles)
{
    NEED_STEP(2);
    HookClient& hook = s_viewer->hook();
    ASSERT_TRUE(hook.shown("gridDropArea")) << "the monitoring view shows no viewing grid";
    const QJsonObject area = hook.send({{"cmd", "find"}, {"name", "gridDropArea"}}).value("geometry").toObject();
    const double width = area.value("width").toDouble();
    const double height = area.value("height").toDouble();
    ASSERT_EQ(s_channels.size(), 1u + DevicePeers::kRecorderChannels);
    // All but the last dragged, each onto its own spot of the grid, left to
    // right; the last one added by a double click on its row.
    for (std::size_t index = 0; index + 1 < s_channels.size(); ++index) {
        const QJsonObject drag{{"cmd", "drag"},         {"name", s_channels[index].objectName},
                               {"x", 60},               {"y", 12},
                               {"to", "gridDropArea"},  {"toX", width * (0.1 + 0.2 * index)},
                               {"toY", height / 2},     {"steps", 20}};
        const QJsonObject reply = hook.send(drag);
        ASSERT_TRUE(reply.value("ok").toBool()) << reply.value("error").toString().toStdString();
    }
    ASSERT_TRUE(HookClient::waitFor([&] { return tiles().size() + 1 == s_channels.size(); }, std::chrono::seconds(20)))
        << tiles().size() << " tiles after the drags";
    ASSERT_TRUE(hook.click(s_channels.back().objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tiles().size() == s_channels.size(); }, std::chrono::seconds(20)))
        << tiles().size() << " tiles on the grid";
    ASSERT_TRUE(waitForLiveTiles(std::chrono::seconds(60))) << m_why;
    ASSERT_TRUE(s_viewer->screenshot("five-live-tiles")) << s_viewer->error();

    // A tile double-clicked fills the grid and switches to the high stream;
    // double-clicked again it shrinks back to the low one.
    const auto pictureOf = [&](int index) {
        const QJsonObject size = hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", index},
                                            {"property", "player.videoSize"}})
                                     .value("value")
                                     .toObject();
        return QSize(size.value("width").toInt(), size.value("height").toInt());
    };
    const QSize low(DevicePeers::kLowWidth, DevicePeers::kLowHeight);
    const QSize high(DevicePeers::kHighWidth, DevicePeers::kHighHeight);
    const auto describeSize = [](const QSize& size) {
        return std::to_string(size.width()) + "x" + std::to_string(size.height());
    };
    ASSERT_TRUE(HookClient::waitFor([&] { return pictureOf(0) == low; }, std::chrono::seconds(30)))
        << "a small tile shows " << describeSize(pictureOf(0));
    ASSERT_TRUE(hook.click("videoItem", {{"index", 0}, {"double", true}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return pictureOf(0) == high; }, std::chrono::seconds(60)))
        << "the enlarged tile shows " << describeSize(pictureOf(0)) << ", profile "
        << hook.get("videoItem", "player.videoProfile").toString().toStdString() << s_viewer->logTail();
    ASSERT_TRUE(s_viewer->screenshot("enlarged-tile")) << s_viewer->error();
    ASSERT_TRUE(hook.click("videoItem", {{"index", 0}, {"double", true}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tiles().size() == s_channels.size() && pictureOf(0) == low; },
                                    std::chrono::seconds(60)))
        << "the tile shrunk back shows " << describeSize(pictureOf(0));
    ASSERT_TRUE(waitForLiveTiles(std::chrono::seconds(60))) << m_why;
    s_done = 3;
}

// 4: the layout saved, the program closed with exit code 0 and started
// again: after the login the same layout and tiles come back live.
TEST_F(OperatorFirstHour, Step4_SavedLayoutComesBackAfterRestart)
{
    NEED_STEP(3);
    HookClient& hook = s_viewer->hook();
    // The layout's menu belongs to the grid's empty space: a right click on
    // a tile opens the tile's menu instead. Where the tiles lie depends on
    // where each drop landed while the grid was still fitting the previous
    // one, so no fixed spot is sure to be empty.
    const std::optional<QPoint> empty = emptyGridPoint();
    ASSERT_TRUE(empty.has_value()) << "no empty spot on the grid";
    ASSERT_TRUE(hook.click("gridMouseArea", {{"button", "right"}, {"x", empty->x()}, {"y", empty->y()}}))
        << hook.lastError().toStdString();
    // Clicked only once the menu has opened: before that its items may not
    // have been laid out yet, and the click would land on another one.
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return hook.shown("menuSaveLayout") && hook.get("layoutMenu", "opened").toBool(); },
        std::chrono::seconds(10)))
        << "the tile menu opened instead: " << hook.get("itemMenu", "opened").toBool();
    ASSERT_TRUE(hook.click("menuSaveLayout")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("layoutNameField"); }, std::chrono::seconds(10)))
        << "no name asked; \"Save Layout\" enabled: " << hook.get("menuSaveLayout", "enabled").toBool();
    ASSERT_TRUE(hook.type("layoutNameField", "First hour")) << hook.lastError().toStdString();
    ASSERT_TRUE(s_viewer->screenshot("layout-save-dialog")) << s_viewer->error();
    ASSERT_TRUE(hook.click("layoutNameOk")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !hook.shown("layoutNameField"); }, std::chrono::seconds(10)))
        << hook.get("layoutNameError", "text").toString().toStdString();

    ASSERT_EQ(s_viewer->closeByExitDialog(), 0) << s_viewer->error() << s_viewer->logTail();
    ASSERT_TRUE(s_viewer->start()) << s_viewer->error() << s_viewer->logTail();
    // "Auto login" was left unticked: the login screen comes first.
    ASSERT_TRUE(s_viewer->submitLogin("admin", kAdminPassword)) << s_viewer->error();
    ASSERT_TRUE(s_viewer->waitForView("monitoring")) << s_viewer->error();
    ASSERT_TRUE(s_viewer->screenshot("after-restart")) << s_viewer->error();
    // The saved window arrangement reopens the layout once the login's
    // information has arrived.
    ASSERT_TRUE(HookClient::waitFor([&] { return tiles().size() == s_channels.size(); }, std::chrono::seconds(60)))
        << tiles().size() << " tiles after the restart" << s_viewer->logTail();
    ASSERT_TRUE(waitForLiveTiles(std::chrono::seconds(60))) << m_why;
    ASSERT_TRUE(s_viewer->screenshot("restored-layout")) << s_viewer->error();
    s_done = 4;
}

// 5: the camera's stream stalls: its tile shows the video-loss overlay. The
// stream stays away while the program reopens the session by itself (after
// the video-loss period) and that open fails; once the stream is back, the
// next reopen brings live video again, without the operator doing anything.
TEST_F(OperatorFirstHour, Step5_StreamDropShowsOverlayThenRecovers)
{
    NEED_STEP(4);
    HookClient& hook = s_viewer->hook();
    // The camera's tile: the one whose device is not the recorder's.
    const std::vector<QRect> all = tiles();
    int camera = -1;
    std::map<QString, int> perDevice;
    std::vector<QString> deviceOf;
    for (std::size_t index = 0; index < all.size(); ++index) {
        const QString device = hook.send({{"cmd", "get"}, {"name", "videoItem"}, {"index", int(index)},
                                          {"property", "itemModel.deviceId"}}).value("value").toString();
        deviceOf.push_back(device);
        ++perDevice[device];
    }
    for (std::size_t index = 0; index < deviceOf.size(); ++index)
        if (perDevice[deviceOf[index]] == 1)
            camera = static_cast<int>(index);
    ASSERT_GE(camera, 0) << "no tile of the camera";
    const QRect cameraTile = all.at(camera);
    const auto shown = [&] { return overlayText(cameraTile).value_or("no overlay").toStdString(); };
    const auto shows = [&](const char* text) {
        return [this, &cameraTile, text] { return overlayText(cameraTile) == QString::fromLatin1(text); };
    };
    ASSERT_FALSE(overlayText(cameraTile)) << "the camera's tile shows " << shown();

    s_peers->setCameraStalled(true);
    ASSERT_TRUE(HookClient::waitFor(shows("Live Video Loss"), std::chrono::seconds(60)))
        << "the camera's tile shows " << shown();
    ASSERT_TRUE(s_viewer->screenshot("stream-dropped")) << s_viewer->error();
    // The video-loss reopen (30 s) finds the stream still away: its open
    // times out.
    ASSERT_TRUE(HookClient::waitFor(shows("Media session disconnected"), std::chrono::seconds(120)))
        << "the camera's tile shows " << shown();
    s_peers->setCameraStalled(false);
    ASSERT_TRUE(HookClient::waitFor([&] { return !overlayText(cameraTile); }, std::chrono::seconds(60)))
        << "the camera's tile still shows " << shown();
    ASSERT_TRUE(waitForLiveTiles(std::chrono::seconds(60))) << m_why;
    ASSERT_EQ(tiles().size(), all.size());
    ASSERT_TRUE(s_viewer->screenshot("stream-back")) << s_viewer->error();
    s_done = 5;
}

// 6: a new layout from the layout tree's menu, renamed "Lobby" with F2,
// opened in a tab of its own, four cameras dropped there play; saved from
// its tab's menu. After a restart and login "Lobby" has four items in the
// tree and is the window's second tab again.
TEST_F(OperatorFirstHour, Step6_LobbyLayoutFromTheLayoutTree)
{
    NEED_STEP(5);
    HookClient& hook = s_viewer->hook();
    constexpr int kLayoutRoot = 6;
    constexpr int kLayout = 7;
    std::vector<TreeRow> roots;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(roots = layoutRows(kLayoutRoot)).empty(); }, std::chrono::seconds(10)));
    const std::size_t layoutsBefore = layoutRows(kLayout).size();
    ASSERT_TRUE(openMenu(roots.front().objectName, "layoutTreeRootMenu", "layoutRootMenuNewLayout", "layout-root-menu"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("layoutRootMenuNewLayout")) << hook.lastError().toStdString();
    std::optional<TreeRow> fresh;
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return layoutRows(kLayout).size() == layoutsBefore + 1 && (fresh = layoutRow(kLayout, "Layout")); },
        std::chrono::seconds(20)))
        << describe(layoutRows(kLayout));

    // F2 on the selected row names it.
    ASSERT_TRUE(hook.click(fresh->objectName, {{"x", 60}, {"y", 12}})) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.key("layoutView", "F2")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("renameField"); }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook.set("renameField", "text", QString()));
    ASSERT_TRUE(hook.type("renameField", "Lobby")) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("renameOk")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get(fresh->objectName, "info.displayName").toString() == "Lobby"; },
                                    std::chrono::seconds(20)));

    // Opened in a second tab; four cameras dropped there play.
    const int tabsBefore = tabCount();
    ASSERT_TRUE(hook.click(fresh->objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString() << "\n" << s_viewer->logTail(40000);
    ASSERT_TRUE(HookClient::waitFor([&] { return tabCount() == tabsBefore + 1 && tabText(tabsBefore) == "Lobby"; },
                                    std::chrono::seconds(10)))
        << tabCount() << " tabs, the last one " << tabText(tabCount() - 1).toStdString();
    ASSERT_TRUE(tiles().empty()) << "the new tab shows the first tab's tiles";
    for (int index = 0; index < 4; ++index)
        ASSERT_TRUE(dropOnGrid(s_channels[index + 1].objectName, index));
    ASSERT_TRUE(HookClient::waitFor([&] { return tiles().size() == 4; }, std::chrono::seconds(20))) << tiles().size();
    ASSERT_TRUE(waitForLiveTiles(std::chrono::seconds(60))) << m_why;
    EXPECT_EQ(tabText(tabsBefore), QStringLiteral("* Lobby"));
    ASSERT_TRUE(s_viewer->screenshot("lobby-unsaved")) << s_viewer->error();
    ASSERT_TRUE(openMenu(QStringLiteral("layoutTab_%1").arg(tabsBefore), "layoutTabMenu", "tabMenuSaveLayout",
                         "tab-menu"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("tabMenuSaveLayout")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabText(tabsBefore) == "Lobby"; }, std::chrono::seconds(20)))
        << tabText(tabsBefore).toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return itemRowsOf(*fresh) == 4; }, std::chrono::seconds(20)))
        << itemRowsOf(*fresh);
    ASSERT_TRUE(s_viewer->screenshot("lobby-tree-and-tabs")) << s_viewer->error();

    // After a restart: both tabs come back, "Lobby" second, with its four
    // items in the tree.
    ASSERT_EQ(s_viewer->closeByExitDialog(), 0) << s_viewer->error() << s_viewer->logTail();
    ASSERT_TRUE(s_viewer->start()) << s_viewer->error() << s_viewer->logTail();
    ASSERT_TRUE(s_viewer->submitLogin("admin", kAdminPassword)) << s_viewer->error();
    ASSERT_TRUE(s_viewer->waitForView("monitoring")) << s_viewer->error();
    std::optional<TreeRow> lobby;
    ASSERT_TRUE(HookClient::waitFor([&] { return (lobby = layoutRow(kLayout, "Lobby")).has_value(); },
                                    std::chrono::seconds(30)));
    ASSERT_TRUE(HookClient::waitFor([&] { return itemRowsOf(*lobby) == 4; }, std::chrono::seconds(20)))
        << itemRowsOf(*lobby);
    ASSERT_TRUE(HookClient::waitFor([&] { return tabCount() == 2; }, std::chrono::seconds(30))) << tabCount();
    ASSERT_TRUE(hook.click(lobby->objectName, {{"double", true}, {"x", 60}, {"y", 12}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("layoutTabArea", "currentIndex").toInt() == 1; },
                                    std::chrono::seconds(10)));
    EXPECT_EQ(tabCount(), 2);
    EXPECT_EQ(tabText(1), QStringLiteral("Lobby"));
    ASSERT_TRUE(HookClient::waitFor([&] { return tiles().size() == 4; }, std::chrono::seconds(30))) << tiles().size();
    ASSERT_TRUE(waitForLiveTiles(std::chrono::seconds(60))) << m_why;
    ASSERT_TRUE(s_viewer->screenshot("lobby-after-restart")) << s_viewer->error();
    s_done = 6;
}

// 7: "Close other tabs" and Ctrl+W leave one new "Layout" tab; an edit of
// "Lobby" marks its tab and its tree row, and closing the tab unsaved gives
// the tree its stored items back.
TEST_F(OperatorFirstHour, Step7_TabRules)
{
    NEED_STEP(6);
    HookClient& hook = s_viewer->hook();
    constexpr int kLayout = 7;
    ASSERT_TRUE(openMenu("layoutTab_1", "layoutTabMenu", "tabMenuCloseOthers", "tab-menu-close-others"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("tabMenuCloseOthers")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabCount() == 1 && tabText(0) == "Lobby"; }, std::chrono::seconds(10)));
    ASSERT_TRUE(hook.key("layoutView", "Ctrl+W")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabCount() == 1 && tabText(0) == "Layout"; }, std::chrono::seconds(10)))
        << tabText(0).toStdString();
    EXPECT_TRUE(tiles().empty());

    // "Lobby" again, a fifth camera dropped: "* " on the tab, "*" in the tree.
    const std::optional<TreeRow> lobby = layoutRow(kLayout, "Lobby");
    ASSERT_TRUE(lobby.has_value());
    ASSERT_TRUE(hook.click(lobby->objectName, {{"double", true}, {"x", 60}, {"y", 12}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabCount() == 2 && tiles().size() == 4; }, std::chrono::seconds(20)));
    ASSERT_TRUE(dropOnGrid(s_channels[0].objectName, 4));
    ASSERT_TRUE(HookClient::waitFor([&] { return tiles().size() == 5; }, std::chrono::seconds(20)));
    ASSERT_TRUE(HookClient::waitFor([&] { return tabText(1) == "* Lobby"; }, std::chrono::seconds(10)))
        << tabText(1).toStdString();
    const QString rowText = lobby->objectName + QStringLiteral("/resourceRowText");
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get(rowText, "text").toString() == "*Lobby" && itemRowsOf(*lobby) == 5; },
                                    std::chrono::seconds(10)))
        << hook.get(rowText, "text").toString().toStdString() << ", " << itemRowsOf(*lobby) << " items";
    ASSERT_TRUE(s_viewer->screenshot("lobby-edited")) << s_viewer->error();

    // Closed without saving: the tree shows the stored layout again.
    ASSERT_TRUE(hook.click("layoutTab_1/layoutTabClose")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabCount() == 1; }, std::chrono::seconds(10)));
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get(rowText, "text").toString() == "Lobby" && itemRowsOf(*lobby) == 4; },
                                    std::chrono::seconds(10)))
        << hook.get(rowText, "text").toString().toStdString() << ", " << itemRowsOf(*lobby) << " items";
    ASSERT_TRUE(s_viewer->screenshot("lobby-closed-unsaved")) << s_viewer->error();
    s_done = 7;
}

// 8: the camera disconnected from its row's menu: the row shows it
// disconnected; "Connect" brings it back.
TEST_F(OperatorFirstHour, Step8_DisconnectAndConnectFromTheResourceMenu)
{
    NEED_STEP(7);
    HookClient& hook = s_viewer->hook();
    const QString camera = QStringLiteral("resourceView/") + s_channels.front().objectName;
    if (!hook.shown(camera))
        hook.send({{"cmd", "invoke"}, {"name", "resourceView"}, {"method", "expandAll"}, {"args", QJsonArray()}});
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(camera); }, std::chrono::seconds(10)));
    const auto status = [&] { return hook.get(camera, "info.itemStatus").toInt(); };
    ASSERT_EQ(status(), kNormal);

    ASSERT_TRUE(openMenu(camera, "resourceContextMenu", "resourceMenuDisconnect", "camera-menu-disconnect"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("resourceMenuDisconnect")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return status() != kNormal; }, std::chrono::seconds(30)))
        << "status " << status();
    // Left disconnected: the status stays, no reconnect follows by itself.
    QThread::msleep(3000);
    EXPECT_NE(status(), kNormal);
    ASSERT_TRUE(s_viewer->screenshot("camera-disconnected")) << s_viewer->error();

    ASSERT_TRUE(openMenu(camera, "resourceContextMenu", "resourceMenuConnect", "camera-menu-connect"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("resourceMenuConnect")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return status() == kNormal; }, std::chrono::seconds(60)))
        << "status " << status();
    s_done = 8;
}

// 9: a sequence of three layouts (five seconds each) made in the sequence
// editor from the layout tree's menu: stored with its dwell times and order,
// it cycles in its own tab, and an edit renames it and starts it again.
TEST_F(OperatorFirstHour, Step9_SequenceCyclesAndRestartsAfterAnEdit)
{
    NEED_STEP(8);
    HookClient& hook = s_viewer->hook();
    constexpr int kSequenceRoot = 8;
    constexpr int kSequence = 9;
    std::vector<TreeRow> roots;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(roots = layoutRows(kSequenceRoot)).empty(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(openMenu(roots.front().objectName, "sequenceTreeRootMenu", "sequenceRootMenuNewSequence",
                         "sequence-root-menu"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("sequenceRootMenuNewSequence")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return s_viewer->windowShown("sequenceAddView"); }, std::chrono::seconds(20)));
    // It opens centred over the operator's window (the largest one shown),
    // not at the screen's corner.
    {
        QJsonObject editor, main;
        const auto area = [](const QJsonObject& r) {
            return r.value("width").toDouble() * r.value("height").toDouble();
        };
        for (const QJsonValue& value : hook.send({{"cmd", "windows"}}).value("windows").toArray()) {
            const QJsonObject window = value.toObject();
            if (!window.value("visible").toBool())
                continue;
            const QJsonObject geometry = window.value("geometry").toObject();
            if (window.value("objectName").toString() == QLatin1String("sequenceAddView"))
                editor = geometry;
            else if (main.isEmpty() || area(geometry) > area(main))
                main = geometry;
        }
        ASSERT_FALSE(editor.isEmpty());
        ASSERT_FALSE(main.isEmpty());
        const auto centre = [](const QJsonObject& r, const char* at, const char* size) {
            return r.value(at).toDouble() + r.value(size).toDouble() / 2;
        };
        EXPECT_NEAR(centre(editor, "x", "width"), centre(main, "x", "width"), 40)
            << QJsonDocument(editor).toJson().toStdString() << QJsonDocument(main).toJson().toStdString();
        EXPECT_NEAR(centre(editor, "y", "height"), centre(main, "y", "height"), 40);
        EXPECT_GT(editor.value("x").toDouble(), 0);
    }
    // The editor's window need not be the active one: the name is set.
    ASSERT_TRUE(hook.set("sequenceNameField", "text", QStringLiteral("Tour"))) << hook.lastError().toStdString();
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(hook.click("sequenceAddStep")) << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(QStringLiteral("sequenceLayout%1").arg(step)); },
                                        std::chrono::seconds(10)));
    }
    ASSERT_TRUE(s_viewer->screenshot("sequence-editor", "sequenceAddView")) << s_viewer->error();
    ASSERT_TRUE(hook.click("sequenceAddViewOk")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !s_viewer->windowShown("sequenceAddView"); }, std::chrono::seconds(20)))
        << hook.get("sequenceAddViewMessage", "text").toString().toStdString();
    std::optional<TreeRow> tour;
    ASSERT_TRUE(HookClient::waitFor([&] { return (tour = layoutRow(kSequence, "Tour")).has_value(); },
                                    std::chrono::seconds(20)));

    // Stored as the editor showed it: five seconds, in order.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {QString::fromStdString(s_viewer->folder() + "/public/Documents/CorvaneViewer/management.sqlite"),
                  QStringLiteral("SELECT DELAY_MS || ':' || WORK_ORDER FROM T_SEQUENCE_ITEM ORDER BY WORK_ORDER;")});
    ASSERT_TRUE(sqlite.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"5:0", "5:1", "5:2"}))
        << sqlite.readAllStandardError().toStdString();

    // Opened in its tab, it moves on after five seconds.
    const QString uuid = tour->objectName.mid(QStringLiteral("layoutView/resourceRow_").size());
    const QString page = QStringLiteral("layoutTabPage_") + uuid;
    const int tabsBefore = tabCount();
    ASSERT_TRUE(hook.click(tour->objectName, {{"double", true}, {"x", 60}, {"y", 12}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabCount() == tabsBefore + 1 && tabText(tabsBefore) == "Tour"; },
                                    std::chrono::seconds(10)));
    EXPECT_EQ(hook.get(page, "position").toInt(), 0);
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get(page, "position").toInt() == 1; }, std::chrono::seconds(15)));
    ASSERT_TRUE(s_viewer->screenshot("sequence-playing")) << s_viewer->error();

    // Edited from its menu's settings button: renamed, from the start.
    ASSERT_TRUE(openMenu(tour->objectName, "sequenceTreeMenu", "menuQuickSettings", "sequence-menu"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("menuQuickSettings")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return s_viewer->windowShown("sequenceAddView"); }, std::chrono::seconds(20)));
    // It opens centred over the operator's window (the largest one shown),
    // not at the screen's corner.
    {
        QJsonObject editor, main;
        const auto area = [](const QJsonObject& r) {
            return r.value("width").toDouble() * r.value("height").toDouble();
        };
        for (const QJsonValue& value : hook.send({{"cmd", "windows"}}).value("windows").toArray()) {
            const QJsonObject window = value.toObject();
            if (!window.value("visible").toBool())
                continue;
            const QJsonObject geometry = window.value("geometry").toObject();
            if (window.value("objectName").toString() == QLatin1String("sequenceAddView"))
                editor = geometry;
            else if (main.isEmpty() || area(geometry) > area(main))
                main = geometry;
        }
        ASSERT_FALSE(editor.isEmpty());
        ASSERT_FALSE(main.isEmpty());
        const auto centre = [](const QJsonObject& r, const char* at, const char* size) {
            return r.value(at).toDouble() + r.value(size).toDouble() / 2;
        };
        EXPECT_NEAR(centre(editor, "x", "width"), centre(main, "x", "width"), 40)
            << QJsonDocument(editor).toJson().toStdString() << QJsonDocument(main).toJson().toStdString();
        EXPECT_NEAR(centre(editor, "y", "height"), centre(main, "y", "height"), 40);
        EXPECT_GT(editor.value("x").toDouble(), 0);
    }
    // The editor's window need not be the active one: the name is set.
    ASSERT_TRUE(hook.set("sequenceNameField", "text", QStringLiteral("Night tour"))) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("sequenceAddViewOk")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return tabText(tabsBefore) == "Night tour"; }, std::chrono::seconds(20)))
        << tabText(tabsBefore).toStdString();
    EXPECT_EQ(hook.get(page, "position").toInt(), 0);
    ASSERT_TRUE(s_viewer->screenshot("sequence-renamed")) << s_viewer->error();
    s_done = 9;
}

} // namespace
} // namespace CorvaneTest
