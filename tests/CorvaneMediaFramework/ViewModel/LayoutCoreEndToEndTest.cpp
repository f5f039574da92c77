// A layout saved by the layout model through the viewer's link and the real
// core lands in "management.sqlite" (read back with the sqlite3 program) and
// comes back identical from a core started again on the same data folder.

#include <MediaLayoutViewModel.h>
#include <OpenLayoutItem.h>
#include <Player/CorvaneMediaPlayer.h>

#include <CoreService.h>
#include <Crypto/PasswordDigest.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceMediaLink.h>
#include <Records/Layout.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <TestSupport.h>

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace Corvane;
using namespace Corvane::Media;
using Corvane::Core::Layout;
using Corvane::Core::LayoutItem;
using Corvane::Viewer::QCoreServiceMediaLink;
using Item = MediaLayoutItemViewModel;

namespace {

constexpr const char* kAdminId = "0b6f2c1e-8d4a-4f7e-9c3b-2a1d5e6f7a8b";
constexpr const char* kAdminPassword = "layout-pw";

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    return CorvaneTest::PumpEventsUntil(done, timeout);
}

// One run of the core on a data folder, with the bridge and the viewer's
// link installed as the framework's link, logged in as the administrator.
class CoreRun
{
public:
    explicit CoreRun(const std::string& folder)
    {
        Core::CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(folder);
        m_core = std::make_shared<Core::CoreService>(options);
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Start();
        m_link = std::make_shared<QCoreServiceMediaLink>(m_bridge.get());
        CorvaneMediaPlayer::setCoreLink(m_link);
    }
    ~CoreRun()
    {
        CorvaneMediaPlayer::setCoreLink(nullptr);
        m_bridge->Stop();
        m_link.reset();
        m_bridge.reset();
        m_core.reset();
    }

    bool setUpAndLogIn()
    {
        const std::string digest = PasswordDigest(kAdminId, kAdminPassword);
        auto setup = std::make_shared<Core::SetupServiceRequest>();
        setup->userID = kAdminId;
        setup->password = digest;
        QCoreServiceReplyPtr answer;
        m_bridge->RequestToCoreService(&Core::ICoreService::SetupService, &m_receiver, setup,
                                       [&](const QCoreServiceReplyPtr& reply) { answer = reply; });
        if (!WaitFor([&] { return !answer.isNull(); }))
            return false;
        QCoreServiceReplyPtr login;
        m_bridge->Login("admin", QString::fromStdString(digest), true, &m_receiver,
                        [&](const QCoreServiceReplyPtr& reply) { login = reply; });
        if (!WaitFor([&] { return !login.isNull(); }) || !login->isSuccess())
            return false;
        // The object cache is loaded when the login's full information arrives.
        return WaitFor([&] { return m_link->GetLoginId() == "admin"; });
    }

    QCoreServiceMediaLink& link() { return *m_link; }

    // Sends a request and waits for the answer; false when none or an error.
    template <class Request, class Given>
    bool Ask(void (Core::ICoreService::*operation)(const std::shared_ptr<Request>&, const ResponseHandler&),
             const std::shared_ptr<Given>& request)
    {
        QCoreServiceReplyPtr answer;
        m_bridge->RequestToCoreService(operation, &m_receiver, request,
                                       [&](const QCoreServiceReplyPtr& reply) { answer = reply; });
        return WaitFor([&] { return !answer.isNull(); }) && answer->isSuccess();
    }

private:
    std::shared_ptr<Core::CoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::shared_ptr<QCoreServiceMediaLink> m_link;
    QObject m_receiver;
};

std::string Sqlite(const std::string& database, const std::string& sql)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {QString::fromStdString(database), QString::fromStdString(sql)});
    if (!sqlite.waitForFinished(10000))
        return "sqlite3 did not finish";
    return sqlite.readAllStandardOutput().trimmed().toStdString();
}

std::map<std::string, LayoutItem> ById(const Layout& layout)
{
    std::map<std::string, LayoutItem> items;
    for (const LayoutItem& item : layout.items)
        items[item.layoutItemID] = item;
    return items;
}

void ExpectSameLayout(const Layout& a, const Layout& b)
{
    EXPECT_EQ(std::tie(a.layoutID, a.userName, a.name, a.locked, a.cellWidth, a.cellHeight, a.fillMode,
                       a.streamProfile),
              std::tie(b.layoutID, b.userName, b.name, b.locked, b.cellWidth, b.cellHeight, b.fillMode,
                       b.streamProfile));
    const auto itemsA = ById(a);
    const auto itemsB = ById(b);
    ASSERT_EQ(itemsA.size(), itemsB.size());
    for (const auto& [id, x] : itemsA) {
        const auto found = itemsB.find(id);
        ASSERT_NE(found, itemsB.end()) << id;
        const LayoutItem& y = found->second;
        EXPECT_EQ(std::tie(x.itemType, x.webpageID, x.deviceID, x.channelID, x.localResource, x.zoomTargetID),
                  std::tie(y.itemType, y.webpageID, y.deviceID, y.channelID, y.localResource, y.zoomTargetID))
            << id;
        EXPECT_EQ(std::tie(x.column, x.row, x.columnCount, x.rowCount, x.rotation),
                  std::tie(y.column, y.row, y.columnCount, y.rowCount, y.rotation))
            << id;
        EXPECT_EQ(std::tie(x.zoomTargetNX, x.zoomTargetNY, x.zoomTargetNWidth, x.zoomTargetNHeight, x.brightness,
                           x.contrast, x.imageBackground, x.imageOpacity),
                  std::tie(y.zoomTargetNX, y.zoomTargetNY, y.zoomTargetNWidth, y.zoomTargetNHeight, y.brightness,
                           y.contrast, y.imageBackground, y.imageOpacity))
            << id;
        EXPECT_EQ(std::tie(x.fisheyeDewarpEnable, x.fisheyeViewMode, x.fisheyeFileEnable, x.fisheyeFileLensType,
                           x.fisheyeFileLocation, x.fisheyeFileRollAngle, x.fillMode, x.streamProfile),
                  std::tie(y.fisheyeDewarpEnable, y.fisheyeViewMode, y.fisheyeFileEnable, y.fisheyeFileLensType,
                           y.fisheyeFileLocation, y.fisheyeFileRollAngle, y.fillMode, y.streamProfile))
            << id;
        ASSERT_EQ(x.fisheyePositions.size(), y.fisheyePositions.size()) << id;
        for (std::size_t i = 0; i < x.fisheyePositions.size(); ++i) {
            EXPECT_EQ(x.fisheyePositions[i].pan, y.fisheyePositions[i].pan);
            EXPECT_EQ(x.fisheyePositions[i].tilt, y.fisheyePositions[i].tilt);
            EXPECT_EQ(x.fisheyePositions[i].zoom, y.fisheyePositions[i].zoom);
        }
    }
}

} // namespace

TEST(LayoutCoreEndToEnd, SavedLayoutIsStoredAndComesBackAfterARestart)
{
    CorvaneTest::TempDir dir;
    const std::string folder = dir.file("core");
    std::filesystem::create_directories(folder);

    Layout sent;
    QString layoutId;
    {
        CoreRun run(folder);
        ASSERT_TRUE(run.setUpAndLogIn());
        MediaLayoutViewModel model;
        model.setName(QString::fromUtf8("Entrée nord"));
        model.setCellRatioH(120);
        model.setLayoutProfile(Item::High);
        model.addCameraItem("dev-1", "2");
        model.addLocalImageItem("file:///srv/maps/floor.png");
        auto* zoom = new Item(&model);
        zoom->setItemType(Item::ZoomTarget);
        zoom->setZoomTargetId(model.items().values().first()->itemId());
        zoom->setViewPort(QRectF(0.25, 0.25, 0.5, 0.5));
        zoom->initPosition(QRect(2, 0, 2, 2));
        model.addItem(zoom);
        auto* fisheye = new Item(&model);
        fisheye->setItemType(Item::LocalResource);
        fisheye->setLocalResource(QUrl("file:///srv/clips/lobby.mkv"));
        fisheye->setFisheyeDewarpEnable(true);
        fisheye->setFisheyeViewMode(Item::V_Quad);
        fisheye->setFisheyeViewPosition({10, 20, 1.5, -30, 40, 2.25});
        fisheye->setFileFisheyeEnable(true);
        fisheye->setFileLensType("B5");
        fisheye->setFileLensLocation(Item::L_Wall);
        fisheye->setFileFisheyeRotation(15.5f);
        fisheye->initPosition(QRect(0, 2, 1, 1));
        model.addItem(fisheye);
        layoutId = model.layoutId();
        ASSERT_TRUE(model.isNewLayout());

        // The core's save event brings the model back to "saved".
        model.saveToCoreService();
        ASSERT_TRUE(WaitFor([&] { return model.saveStatus(); }));
        EXPECT_FALSE(model.isNewLayout());
        sent = model.toLayout(false, QString());
        EXPECT_EQ(sent.userName, "admin");

        const std::string database = folder + "/management.sqlite";
        ASSERT_TRUE(std::filesystem::exists(database));
        EXPECT_EQ(Sqlite(database, "SELECT NAME, USERNAME, CELL_WIDTH, CELL_HEIGHT, STREAM_PROFILE FROM T_LAYOUT WHERE LAYOUT_ID='"
                                       + layoutId.toStdString() + "';"),
                  "Entrée nord|admin|160.0|120.0|1");
        EXPECT_EQ(Sqlite(database, "SELECT COUNT(*) FROM T_LAYOUT_ITEM WHERE LAYOUT_ID='" + layoutId.toStdString()
                                       + "';"),
                  "4");
        EXPECT_EQ(Sqlite(database, "SELECT COUNT(*) FROM T_LAYOUT_ITEM WHERE LAYOUT_ID='" + layoutId.toStdString()
                                       + "' AND ITEM_TYPE=3 AND ZOOM_TARGET_ID<>'';"),
                  "1");
    }
    {
        CoreRun run(folder);
        ASSERT_TRUE(run.setUpAndLogIn());
        Layout stored;
        ASSERT_TRUE(run.link().FindLayout(layoutId.toStdString(), stored));
        ExpectSameLayout(stored, sent);
        // And through a model, as the layout tree fills its mirror.
        MediaLayoutViewModel mirror;
        mirror.loadFromCoreService(stored);
        ExpectSameLayout(mirror.toLayout(false, QString()), sent);
        EXPECT_TRUE(mirror.saveStatus());

        // The rest of what the layout models read through the viewer's link.
        EXPECT_TRUE(run.link().IsLoginUserAdmin());
        QString name;
        ASSERT_TRUE(run.link().ItemName(OpenLayoutItem::Layout, layoutId, QString(), name));
        EXPECT_EQ(name, QString::fromUtf8("Entrée nord"));
        auto page = std::make_shared<Core::SaveWebpageRequest>();
        page->webpage.webpageID = "wp-1";
        page->webpage.name = "Gate";
        page->webpage.url = "https://gate.example/";
        ASSERT_TRUE(run.Ask(&Core::ICoreService::SaveWebpage, page));
        auto group = std::make_shared<Core::SaveGroupRequest>();
        group->group.groupID = "G1";
        group->group.name = "North";
        group->group.mappings["wp-1"] = Core::GroupMapping{"wp-1", 1};
        ASSERT_TRUE(run.Ask(&Core::ICoreService::SaveGroup, group));
        QVariantList entries;
        ASSERT_TRUE(WaitFor([&] {
            entries = mirror.getChannelsInGroup("G1");
            return !entries.isEmpty();
        }));
        const auto entry = entries.first().value<OpenLayoutItem>();
        EXPECT_EQ(entry.itemTypeId, int(OpenLayoutItem::Webpage));
        EXPECT_EQ(entry.itemId, "wp-1");
        EXPECT_EQ(entry.name, "Gate");
        Item pageItem;
        pageItem.setWebPageId("wp-1");
        EXPECT_EQ(pageItem.webPageUrl(), QUrl("https://gate.example/"));
    }
}
