// The layout model: defaults, what each change does to saveStatus, items,
// save and save as, the core's events, copies between views and the files
// a layout accepts.

#include "FakeLayoutLink.h"

#include <MediaLayoutViewModel.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreFullInfoEvent.h>
#include <Events/CoreLayoutEvents.h>
#include <Events/CoreViewerEvents.h>
#include <TestSupport.h>

#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Corvane::Media;
using Corvane::Core::Layout;
using Corvane::Core::LayoutItem;
using Item = MediaLayoutItemViewModel;
using Model = MediaLayoutViewModel;

namespace {

class LayoutModelTest : public LayoutTest::LayoutFixture
{
protected:
    // Lets queued answers and deferred deletes run.
    static void drain()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    static Layout storedLayout(const std::string& id)
    {
        Layout layout;
        layout.layoutID = id;
        layout.name = "Lobby";
        layout.userName = "operator";
        layout.locked = true;
        layout.cellWidth = 160.9f;
        layout.cellHeight = 90.5f;
        layout.fillMode = 1;
        layout.streamProfile = 2;
        LayoutItem camera;
        camera.layoutItemID = "cam";
        camera.itemType = 0;
        camera.deviceID = "dev-1";
        camera.channelID = "1";
        LayoutItem zoom;
        zoom.layoutItemID = "zoom";
        zoom.itemType = 3;
        zoom.zoomTargetID = "cam";
        zoom.column = 1;
        layout.items = {camera, zoom};
        return layout;
    }

    template <class Event>
    void deliver(const std::function<void(Event&)>& fill)
    {
        auto event = std::make_shared<Event>();
        fill(*event);
        link->Deliver(event);
    }
};

} // namespace

TEST_F(LayoutModelTest, FreshModel)
{
    Model model;
    EXPECT_EQ(model.layoutId(), model.uuid());
    EXPECT_TRUE(model.saveStatus());
    EXPECT_TRUE(model.isNewLayout());
    EXPECT_EQ(model.cellRatioW(), 160);
    EXPECT_EQ(model.cellRatioH(), 90);
    EXPECT_EQ(model.maxVideoItems(), 64);
    EXPECT_EQ(model.maxWebItems(), 8);
    EXPECT_EQ(model.loginId(), "operator");
    EXPECT_FALSE(model.userAdmin());
    EXPECT_EQ(link->LivingSubscribers(), 1);
    Model temporary(nullptr, false);
    EXPECT_EQ(link->LivingSubscribers(), 1);
    link->layouts[model.layoutId().toStdString()] = Layout();
    EXPECT_FALSE(model.isNewLayout());
}

TEST_F(LayoutModelTest, LimitsComeFromTheLocalSettings)
{
    QTemporaryDir dir;
    {
        QSettings file(dir.filePath("viewer_settings.ini"), QSettings::IniFormat);
        file.setValue("Main/MaxLayoutVideoItems", 16);
        file.setValue("Main/MaxLayoutWebItems", 2);
    }
    Corvane::QLocalSettings settings(dir.filePath("viewer_settings.ini"), QSettings::IniFormat, nullptr,
                                     dir.filePath("machine-id"));
    settings.loadSetting();
    link->settings = &settings;
    Model model;
    EXPECT_EQ(model.maxVideoItems(), 16);
    EXPECT_EQ(model.maxWebItems(), 2);
}

TEST_F(LayoutModelTest, SaveStatusEffects)
{
    struct Row
    {
        const char* change;
        std::function<void(Model&, Item&)> apply;
        bool saved; // saveStatus afterwards (it starts true)
    };
    const std::vector<Row> rows = {
        {"name", [](Model& m, Item&) { m.setName("New"); }, false},
        {"name unchanged", [](Model& m, Item&) { m.setName(m.name()); }, true},
        {"locked", [](Model& m, Item&) { m.setLocked(true); }, false},
        {"cellRatioW", [](Model& m, Item&) { m.setCellRatioW(120); }, false},
        {"cellRatioH", [](Model& m, Item&) { m.setCellRatioH(120); }, false},
        {"layoutId", [](Model& m, Item&) { m.setLayoutId("x"); }, true},
        {"ownerId", [](Model& m, Item&) { m.setOwnerId("x"); }, true},
        {"viewingGridViewModel", [](Model& m, Item&) { m.setViewingGridViewModel(true); }, true},
        {"videoStatus", [](Model& m, Item&) { m.setVideoStatus(true); }, true},
        {"layoutFillMode on a loaded camera", [](Model& m, Item&) { m.setLayoutFillMode(Item::Stretch); }, true},
        {"layoutProfile on a loaded camera", [](Model& m, Item&) { m.setLayoutProfile(Item::High); }, true},
        {"loaded item moves", [](Model& m, Item&) { m.item("cam")->setColumn(7); }, true},
        {"addItem", [](Model& m, Item& i) { m.addItem(&i); }, false},
        {"added item moves", [](Model& m, Item& i) { m.addItem(&i); m.setSaveStatus(true); i.setColumn(9); }, false},
        {"added item's lock only", [](Model& m, Item& i) { m.addItem(&i); m.setSaveStatus(true); i.setLocked(true); }, true},
        {"removeItem", [](Model& m, Item&) { m.removeItem("cam"); }, false},
        {"removeItem without the flag", [](Model& m, Item&) { m.removeItem("cam", false); }, true},
        {"removeItem unknown", [](Model& m, Item&) { m.removeItem("nobody"); }, true},
        {"syncPropertyUpdatdLayout of an equal layout", [](Model& m, Item&) { m.syncPropertyUpdatdLayout(&m); }, false},
        {"save", [](Model& m, Item&) { m.setName("x"); m.saveToCoreService(); m.setSaveStatus(true); m.saveToCoreService(); }, true},
        {"isMaskingMode", [](Model& m, Item&) { m.setIsMaskingMode(true); }, true},
    };
    for (const Row& row : rows) {
        Model model;
        model.loadFromCoreService(storedLayout("L1"));
        model.setLocked(false);
        model.setSaveStatus(true);
        Item item;
        row.apply(model, item);
        drain();
        EXPECT_EQ(model.saveStatus(), row.saved) << row.change;
    }
}

TEST_F(LayoutModelTest, WritesWithTheCurrentValueSignalNothingButMaskingMode)
{
    Model model;
    QSignalSpy name(&model, &Model::nameChanged);
    QSignalSpy masking(&model, &Model::isMaskingModeChanged);
    model.setName("");
    model.setIsMaskingMode(false);
    EXPECT_EQ(name.count(), 0);
    EXPECT_EQ(masking.count(), 1);
}

TEST_F(LayoutModelTest, LayoutWideSettingsReachTheItemsThatShowVideo)
{
    Model model;
    model.addCameraItem("dev-1", "1");
    model.addLocalVideoItem("file:///v/a.mp4");
    model.addLocalImageItem("file:///v/a.png");
    model.addWebpageItem("wp-1");
    model.setSaveStatus(true);
    model.setLayoutFillMode(Item::Stretch);
    model.setLayoutProfile(Item::Low);
    model.setLocked(true);
    model.setVideoStatus(true);
    for (Item* item : model.items()) {
        const bool video = item->itemType() == Item::Camera || item->itemType() == Item::LocalResource;
        EXPECT_EQ(item->itemFillMode() == Item::Stretch, video) << item->itemType();
        EXPECT_EQ(item->itemProfile() == Item::Low, item->itemType() == Item::Camera) << item->itemType();
        EXPECT_TRUE(item->locked());
        EXPECT_TRUE(item->videoStatus());
    }
}

TEST_F(LayoutModelTest, NewItemsArePlacedAndOwned)
{
    Model model;
    model.addCameraItem("dev-1", "1");
    model.addCameraItem("dev-1", "1");
    model.addWebpageItem("wp-1");
    ASSERT_EQ(model.items().size(), 3);
    QList<QPoint> cells;
    for (Item* item : model.items()) {
        EXPECT_EQ(item->parent(), &model);
        cells << QPoint(item->column(), item->row());
    }
    std::sort(cells.begin(), cells.end(), [](QPoint a, QPoint b) { return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x()); });
    EXPECT_EQ(cells, QList<QPoint>({{0, 0}, {1, 0}, {0, 1}}));

    // An item lent by QML is only referenced: removing it does not delete it.
    Item lent;
    model.addItem(&lent);
    model.addItem(&lent); // already there: neither added nor deleted
    EXPECT_EQ(model.items().size(), 4);
    model.removeItem(lent.itemId());
    EXPECT_EQ(model.items().size(), 3);
    lent.setColumn(5);
    EXPECT_FALSE(model.saveStatus());

    QQmlListProperty<Item> list = model.layoutItems();
    EXPECT_EQ(list.count(&list), 3);
}

TEST_F(LayoutModelTest, SaveSendsTheLayoutAndSetsTheOwnerFirst)
{
    Model model;
    model.setName("Front");
    model.addCameraItem("dev-1", "1");
    QSignalSpy owner(&model, &Model::ownerIdChanged);
    model.saveToCoreService();
    ASSERT_EQ(link->saved.size(), 1u);
    const Layout& sent = link->saved[0]->layout;
    EXPECT_EQ(owner.count(), 1);
    EXPECT_EQ(model.ownerId(), "operator");
    EXPECT_EQ(sent.userName, "operator");
    EXPECT_EQ(sent.layoutID, model.layoutId().toStdString());
    EXPECT_EQ(sent.name, "Front");
    EXPECT_EQ(sent.cellWidth, 160.0f);
    ASSERT_EQ(sent.items.size(), 1u);
    EXPECT_EQ(sent.items.front().deviceID, "dev-1");
    drain();
    EXPECT_EQ(link->answered, 1);
    EXPECT_FALSE(model.saveStatus()); // only the core's event makes it true
}

TEST_F(LayoutModelTest, SaveAsCopiesUnderNewIdsAndRemapsZoomTargets)
{
    Model model;
    model.loadFromCoreService(storedLayout("L1"));
    Item orphan(&model);
    orphan.setItemType(Item::ZoomTarget);
    orphan.setZoomTargetId("gone");
    model.addItem(&orphan);

    model.saveAsToCoreService("Copy");
    ASSERT_EQ(link->saved.size(), 1u);
    const Layout& sent = link->saved[0]->layout;
    EXPECT_NE(sent.layoutID, "L1");
    EXPECT_EQ(sent.name, "Copy");
    EXPECT_FALSE(sent.locked);
    EXPECT_EQ(sent.userName, "operator");
    ASSERT_EQ(sent.items.size(), 3u);
    std::string cameraId;
    for (const LayoutItem& record : sent.items) {
        EXPECT_NE(record.layoutItemID, "cam");
        EXPECT_NE(record.layoutItemID, "zoom");
        EXPECT_EQ(record.layoutItemID.size(), 36u);
        if (record.itemType == 0)
            cameraId = record.layoutItemID;
    }
    for (const LayoutItem& record : sent.items) {
        if (record.itemType != 3)
            continue;
        if (record.layoutItemID == "" || record.zoomTargetID.empty())
            continue;
        EXPECT_EQ(record.zoomTargetID, cameraId);
    }
    int remapped = 0, emptied = 0;
    for (const LayoutItem& record : sent.items) {
        if (record.itemType == 3)
            (record.zoomTargetID.empty() ? emptied : remapped)++;
    }
    EXPECT_EQ(remapped, 1);
    EXPECT_EQ(emptied, 1);
    // The model itself stays the original.
    EXPECT_EQ(model.layoutId(), "L1");
    EXPECT_EQ(model.name(), "Lobby");
    EXPECT_TRUE(model.item("zoom"));
}

TEST_F(LayoutModelTest, LoadFromTheCore)
{
    Model model;
    model.setLayoutFillMode(Item::Stretch);
    model.addCameraItem("old", "1");
    QPointer<Item> old = model.items().values().first();
    Layout layout = storedLayout("L1");
    layout.fillMode = 9;    // out of range: kept
    layout.streamProfile = 5;
    LayoutItem duplicate = layout.items.front();
    duplicate.deviceID = "dev-2";
    layout.items.push_back(duplicate); // same id: the later wins
    QSignalSpy name(&model, &Model::nameChanged);
    model.loadFromCoreService(layout);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(name.count(), 0);
    EXPECT_EQ(model.name(), "Lobby");
    EXPECT_EQ(model.layoutId(), "L1");
    EXPECT_EQ(model.ownerId(), "operator");
    EXPECT_TRUE(model.locked());
    EXPECT_EQ(model.cellRatioW(), 160);
    EXPECT_EQ(model.cellRatioH(), 90);
    EXPECT_EQ(model.layoutFillMode(), Item::Stretch);
    EXPECT_EQ(model.layoutProfile(), Item::Auto);
    ASSERT_EQ(model.items().size(), 2);
    EXPECT_EQ(model.item("cam")->deviceId(), "dev-2");
    EXPECT_TRUE(model.item("zoom")->locked());
    EXPECT_TRUE(model.saveStatus());
}

TEST_F(LayoutModelTest, SaveLayoutEventReloadsTheMirrorAndGivesTheGridATemporaryModel)
{
    Model mirror;
    mirror.loadFromCoreService(storedLayout("L1"));
    mirror.setName("edited");
    Model grid;
    grid.setViewingGridViewModel(true);
    grid.loadFromCoreService(storedLayout("L1"));
    grid.setName("edited");
    QSignalSpy updated(&grid, &Model::layoutModelUpdated);
    QPointer<Model> temporary;
    QString temporaryName;
    int temporaryItems = 0;
    QObject::connect(&grid, &Model::layoutModelUpdated, [&](Model* model) {
        temporary = model;
        temporaryName = model->name();
        temporaryItems = model->items().size();
    });

    Layout other = storedLayout("L2");
    deliver<Corvane::Core::SaveLayoutEvent>([&](auto& e) { e.layout = other; });
    EXPECT_EQ(mirror.name(), "edited");
    EXPECT_EQ(updated.count(), 0);

    Layout saved = storedLayout("L1");
    saved.name = "Saved";
    saved.items.pop_back();
    QSignalSpy mirrorName(&mirror, &Model::nameChanged);
    deliver<Corvane::Core::SaveLayoutEvent>([&](auto& e) { e.layout = saved; });
    EXPECT_EQ(mirror.name(), "Saved");
    EXPECT_EQ(mirrorName.count(), 0);
    EXPECT_EQ(mirror.items().size(), 1);
    EXPECT_TRUE(mirror.saveStatus());

    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(temporaryName, "Saved");
    EXPECT_EQ(temporaryItems, 1);
    EXPECT_EQ(grid.name(), "edited"); // the grid copies, it is not reloaded
    EXPECT_FALSE(temporary.isNull());
    EXPECT_EQ(link->LivingSubscribers(), 2); // the temporary is not subscribed
    drain();
    EXPECT_TRUE(temporary.isNull());

    // Several layouts saved at once.
    saved.name = "Batch";
    deliver<Corvane::Core::SaveLayoutsEvent>([&](auto& e) { e.layouts = {{"L1", saved}, {"L2", other}}; });
    EXPECT_EQ(mirror.name(), "Batch");
    EXPECT_EQ(updated.count(), 2);
    EXPECT_EQ(temporaryName, "Batch");
    drain();
}

TEST_F(LayoutModelTest, GridOnlyEvents)
{
    Model grid;
    grid.setViewingGridViewModel(true);
    Model mirror;
    QSignalSpy gridPages(&grid, &Model::webpageSaved);
    QSignalSpy mirrorPages(&mirror, &Model::webpageSaved);
    QSignalSpy cameras(&grid, &Model::cameraRemoved);
    QSignalSpy devices(&grid, &Model::deviceRemoved);
    QSignalSpy login(&grid, &Model::loginIdChanged);
    QSignalSpy admin(&grid, &Model::userAdminChanged);

    deliver<Corvane::Core::SaveWebpageEvent>([](auto& e) { e.webpage.webpageID = "wp-7"; });
    ASSERT_EQ(gridPages.count(), 1);
    EXPECT_EQ(gridPages.at(0).at(0).toString(), "wp-7");
    EXPECT_EQ(mirrorPages.count(), 0);

    Corvane::Core::DeviceChannel on, off;
    on.deviceID = off.deviceID = "dev-1";
    on.channelID = "1";
    on.use = true;
    off.channelID = "2";
    deliver<Corvane::Core::SaveChannelsEvent>([&](auto& e) { e.channels = {on, off}; });
    ASSERT_EQ(cameras.count(), 1);
    EXPECT_EQ(cameras.at(0).at(0).value<QList<QString>>(), QList<QString>({"dev-1_2"}));
    deliver<Corvane::Core::RemoveDevicesEvent>([](auto& e) { e.deviceIDs = {"dev-1", "dev-2"}; });
    ASSERT_EQ(devices.count(), 1);
    EXPECT_EQ(devices.at(0).at(0).value<QList<QString>>(), QList<QString>({"dev-1", "dev-2"}));

    // A saved layout does not follow removed channels.
    link->layouts[grid.layoutId().toStdString()] = Layout();
    deliver<Corvane::Core::SaveChannelsEvent>([&](auto& e) { e.channels = {off}; });
    EXPECT_EQ(cameras.count(), 1);

    link->loginId = "admin";
    link->admin = true;
    deliver<Corvane::Core::FullInfoEvent>([](auto&) {});
    EXPECT_EQ(grid.loginId(), "admin");
    EXPECT_TRUE(grid.userAdmin());
    EXPECT_EQ(login.count(), 1);
    EXPECT_EQ(admin.count(), 1);
    EXPECT_EQ(mirror.loginId(), "operator");
}

TEST_F(LayoutModelTest, VerifyResultsReachMatchingLocalItems)
{
    Model model;
    model.addLocalVideoItem("file:///x/a.kvx");
    model.addLocalVideoItem("file:///x/b.kvx");
    Item* a = nullptr;
    for (Item* item : model.items())
        if (item->localResource() == QUrl("file:///x/a.kvx"))
            a = item;
    ASSERT_TRUE(a);
    const std::tuple<QString, int, QString> rows[] = {
        {"file:///x/a.kvx", 0, ""},
        {"file:///x/a.kvx", 4, "Authenticated"},
        {"file:///x/a.kvx", 9, "Unknown"},
        {"/x/a.kvx", 5, "Unknown"}, // without the scheme: no match
        {"file:///x/a.kvx", 6, "Not signed"},
    };
    for (const auto& [path, result, text] : rows) {
        model.updateVerifyResult(path, result);
        EXPECT_EQ(a->verifiedInfo(), text) << path.toStdString() << " " << result;
    }
    deliver<Corvane::Core::UpdateVerifyResultEvent>([](auto& e) {
        e.filePath = "file:///x/a.kvx";
        e.result = 7;
    });
    EXPECT_EQ(a->verifiedInfo(), "Verifying");
}

TEST_F(LayoutModelTest, SyncSlotsMirrorAnotherView)
{
    Model grid;
    grid.addCameraItem("dev-1", "1");
    Item* source = grid.items().values().first();
    Model mirror;
    mirror.setSaveStatus(true);

    QObject notAnItem;
    mirror.syncAddedItems({QVariant::fromValue(source), QVariant::fromValue(&notAnItem), QVariant(5)});
    ASSERT_EQ(mirror.items().size(), 1);
    Item* copy = mirror.item(source->itemId());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->parent(), &mirror);
    EXPECT_EQ(copy->deviceId(), "dev-1");
    EXPECT_FALSE(mirror.saveStatus());
    mirror.syncAddedItems({QVariant::fromValue(source)}); // already there
    EXPECT_EQ(mirror.items().size(), 1);

    mirror.setSaveStatus(true);
    source->setRotation(180);
    Item stranger;
    mirror.syncUpdatedItems({QVariant::fromValue(source), QVariant::fromValue(&stranger)});
    EXPECT_EQ(copy->rotation(), 180);
    EXPECT_FALSE(mirror.saveStatus());

    grid.setName("Renamed");
    grid.setCellRatioH(120);
    mirror.setSaveStatus(true);
    mirror.syncPropertyUpdatdLayout(&grid);
    EXPECT_EQ(mirror.name(), "Renamed");
    EXPECT_EQ(mirror.cellRatioH(), 120);
    EXPECT_EQ(mirror.layoutId(), grid.layoutId());
    EXPECT_FALSE(mirror.saveStatus());

    QPointer<Item> gone = copy;
    mirror.syncRemovedItems({source->itemId(), "unknown"});
    EXPECT_TRUE(mirror.items().isEmpty());
    EXPECT_TRUE(gone.isNull());
}

TEST_F(LayoutModelTest, AcceptableUrls)
{
    Model model;
    const std::tuple<const char*, bool, bool, bool> rows[] = {
        // url, accepted, accepted in masking mode, video
        {"file:///v/a.KVX", true, true, true},
        {"file:///v/a.qel", true, true, true},
        {"file:///v/a.png", true, false, false},
        {"file:///v/a.JPeG", true, false, false},
        {"file:///v/a.svg", true, false, false},
        {"file:///v/a.bmp", true, false, false},
        {"file:///v/a.gif", true, false, true},
        {"file:///v/a.mkv", true, false, true},
        {"file:///v/a.Mp4", true, false, true},
        {"file:///v/a.avi", true, false, true},
        {"file:///v/a.mov", true, false, true},
        {"file:///v/a.webm", true, false, true},
        {"file:///v/a.txt", false, false, false},
        {"file:///v/kvx", false, false, false},
        {"https://host/a.kvx", false, false, false},
        {"", false, false, false},
    };
    for (const auto& [url, accepted, masking, video] : rows) {
        model.setIsMaskingMode(false);
        EXPECT_EQ(model.isAcceptableUrl(QUrl(url)), accepted) << url;
        EXPECT_EQ(model.isVideoFile(QUrl(url)), video) << url;
        model.setIsMaskingMode(true);
        EXPECT_EQ(model.isAcceptableUrl(QUrl(url)), masking) << url;
    }
}
