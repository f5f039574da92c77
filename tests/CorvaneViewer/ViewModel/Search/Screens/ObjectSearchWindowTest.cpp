// The AI object search page in the search window, loaded as the viewer
// loads it, over the stand-in core: a search pressed in the pane fills the
// tiles and the table; the table's double click plays the row in the page's
// playback area and its bookmark buttons open the media controller's editor
// and delete confirmation; headers sort, the channel filter narrows, a
// pressed row's best shot shows and its pin anchors it; a tile's detail
// pop-up is pinned and then follows the tile pressed on either tile page;
// the title bar's button saves the shown tiles as PNG files; hiding the
// window forgets the page's results. Screenshots are saved under Xvfb.

#include "LogTestFixture.h"

#include <BestShotItemModel.h>
#include <BestShotListModel.h>
#include <BookmarkModel.h>
#include <CorvaneStyleRegistration.h>
#include <DeviceFilterTreeSourceModel.h>
#include <DeviceSelectionTreeSourceModel.h>
#include <EventLogViewModel.h>
#include <FilterTreeRegistration.h>
#include <GridListViewModel.h>
#include <LogRegistration.h>
#include <LogTableTypes.h>
#include <MediaControllerRegistration.h>
#include <ObjectSearchRegistration.h>
#include <ObjectSearchViewModel.h>
#include <ResourceTreeRegistration.h>
#include <SearchParentWindow.h>
#include <SearchRegistration.h>
#include <SetupTreeRegistration.h>
#include <TestHookFileDialog.h>
#include <TextItemViewModel.h>
#include <TextSearchViewModel.h>
#include <ViewerRegistration.h>
#include <ViewingGridRegistration.h>
#include <WindowObjectRegistry.h>

#include <Events/DeviceAddBookmarksEvent.h>
#include <Records/Bookmark.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QuickScreens.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QtQml>

#include <memory>
#include <string>
#include <vector>

using namespace LogTest;

namespace {

using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

QCoreServiceManager* g_bridge = nullptr;

// The models the pages make in QML, on the test's bridge.
template <class Model>
class OnTestBridge : public Model
{
public:
    explicit OnTestBridge(QObject* parent = nullptr)
        : Model(g_bridge ? g_bridge : QCoreServiceManager::Instance(), parent)
    {
    }
};

std::vector<unsigned char> Jpeg(const QColor& colour)
{
    QImage picture(320, 180, QImage::Format_RGB888);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

constexpr qint64 kNewest = 1714557600000;

// The local settings the pages read: bookmarks on, thumbnails off.
class Settings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableBookmark MEMBER enableBookmark CONSTANT)
    Q_PROPERTY(bool enableThumbnail MEMBER enableThumbnail CONSTANT)

public:
    bool enableBookmark = true;
    bool enableThumbnail = false;
};

class ObjectSearchWindow : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        g_bridge = m_bridge.get();
        static bool registered = false;
        if (!registered) {
            registered = true;
            Corvane::Viewer::registerViewerTypes();
            Corvane::Viewer::RegisterCorvaneStyle();
            Corvane::Viewer::RegisterSetupTreeTypes();
            Corvane::Viewer::RegisterFilterTreeTypes();
            registerResourceTreeTypes();
            Corvane::Viewer::RegisterLogViews();
            Corvane::Viewer::RegisterSearchViews();
            Corvane::Viewer::RegisterObjectSearchTypes();
            Corvane::Media::RegisterMediaControllerTypes();
            Corvane::Media::RegisterViewingGridTypes();
            qRegisterMetaType<QSet<QString>>("QSet<QString>");
            Corvane::Viewer::RegisterLogTableMetaTypes();
            qmlRegisterType<OnTestBridge<EventLogViewModel>>("Corvane.EventLogViewModel", 1, 0, "EventLogViewModel");
            qmlRegisterType<OnTestBridge<TextSearchViewModel>>("Corvane.TextSearchViewModel", 1, 0,
                                                               "TextSearchViewModel");
            qmlRegisterType<OnTestBridge<DeviceFilterTreeSourceModel>>("Corvane.DeviceFilterTreeSourceModel", 1, 0,
                                                                       "DeviceFilterTreeSourceModel");
            qmlRegisterType<OnTestBridge<DeviceSelectionTreeSourceModel>>("Corvane.DeviceSelectionTreeSourceModel", 1,
                                                                          0, "DeviceSelectionTreeSourceModel");
            qRegisterMetaType<TextItemViewModel*>("TextItemViewModel*");
        }
        // Three cameras able to search persons; one name holds markup.
        auto event = std::make_shared<FullInfoEvent>();
        event->devices["d1"] = MakeDevice("d1", "Recorder A", {{"1", "Lobby"}, {"2", "Parking"}});
        event->devices["d2"] = MakeDevice("d2", "Recorder B", {{"1", "Gate <b>East</b>"}});
        for (auto& device : event->devices)
            for (auto& entry : device.second.channels)
                entry.second.supportPersonSearch = true;
        m_bridge->DB()->UpdateByEvent(event);
        // Each recorder answers at once with its share of six results,
        // newest first d1, d1, d2, d2, d1, d2 (the second one bookmarked).
        m_core->SetAnswer("DeviceMetaAttributeSearch", [](const std::shared_ptr<RequestBase>& base) {
            const auto& request = static_cast<const Corvane::Device::DeviceMetaAttributeSearchRequest&>(*base);
            auto response = std::make_shared<Corvane::Device::DeviceMetaAttributeSearchResponse>();
            response->deviceId = request.deviceID;
            const char* devices[] = {"d1", "d1", "d2", "d2", "d1", "d2"};
            const int channels[] = {1, 2, 1, 1, 1, 1};
            for (int i = 0; i < 6; ++i) {
                if (request.deviceID != devices[i])
                    continue;
                Corvane::Device::MetaAttribute r;
                r.deviceId = devices[i];
                r.channelId = channels[i];
                r.deviceTime = kNewest - i * 60000LL;
                r.attributeType = 0;
                r.imageUrl = "http://" + r.deviceId + "/shot/" + std::to_string(i) + ".jpg";
                r.imageWidth = 320;
                r.imageHeight = 180;
                r.objectId = 100 + i;
                r.eventLogId = "e" + std::to_string(i);
                r.personGender = {"Male"};
                r.personClothingTopColor = {i % 2 ? "Blue" : "Red"};
                if (i == 1)
                    r.bookmarkId = "bk1";
                response->results.push_back(r);
            }
            response->totalCount = static_cast<int>(response->results.size());
            return response;
        });
        // d1's pictures are red, d2's blue.
        m_core->SetAnswer("DeviceUrlSnapShot", [](const std::shared_ptr<RequestBase>& base) {
            const auto& request = static_cast<const Corvane::Device::DeviceUrlSnapShotRequest&>(*base);
            auto response = std::make_shared<Corvane::Device::DeviceUrlSnapShotResponse>();
            for (const std::string& url : request.urlList)
                response->snapShots.push_back(
                    {true, url, Jpeg(request.deviceID == "d1" ? QColor(200, 40, 40) : QColor(40, 90, 220))});
            return response;
        });
        Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("localSettingViewModel"),
                                                              [this]() -> QObject* { return &m_settings; });
        Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("objectSearchViewModel"), [this]() -> QObject* {
            m_model = new ObjectSearchViewModel(g_bridge);
            return m_model;
        });
        m_host = std::make_unique<Corvane::Viewer::SearchParentWindow>(nullptr, nullptr);
        m_modelOwner.reset(m_model);
        ASSERT_NE(m_model, nullptr);
        for (QObject* root : m_host->engine()->rootObjects())
            if (!m_window)
                m_window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
        ASSERT_NE(m_window, nullptr);
        emit m_host->eventSearchView_SetVisible(true);
        emit m_host->eventSearchView_SetSearchMenu(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        ASSERT_TRUE(WaitForGui([&] { return Shown("objectSearchButton") != nullptr; }));
        m_page = FindQuickItem(m_window, QStringLiteral("objectSearchContentView"));
        ASSERT_NE(m_page, nullptr);
    }
    void TearDown() override
    {
        if (m_host)
            emit m_host->closeAll();
        Pump();
        m_host.reset();
        m_modelOwner.reset();
        Corvane::Viewer::WindowObjectRegistry::clear();
        g_bridge = nullptr;
        LogFixture::TearDown();
    }

    // The first shown item of that name below `root` (the window when null).
    QQuickItem* Shown(const QString& name, QQuickItem* root = nullptr) const
    {
        return FindShown(root ? root : m_window->contentItem(), name);
    }
    static QQuickItem* FindShown(QQuickItem* root, const QString& name)
    {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = FindShown(child, name))
                return found;
        return nullptr;
    }
    QPoint Centre(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    bool Click(const QString& name, QQuickItem* root = nullptr)
    {
        QQuickItem* item = nullptr;
        if (!WaitForGui([&] { return (item = Shown(name, root)) != nullptr; }))
            return false;
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, Centre(item));
        return true;
    }
    bool DoubleClick(const QString& name, QQuickItem* root = nullptr)
    {
        QQuickItem* item = Shown(name, root);
        if (!item)
            return false;
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, Centre(item));
        return true;
    }
    QString Text(const QString& name, QQuickItem* root = nullptr) const
    {
        QQuickItem* item = Shown(name, root);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    void Search()
    {
        ASSERT_TRUE(Click(QStringLiteral("objectSearchButton")));
        ASSERT_TRUE(WaitForGui([&] {
            return m_model->bestShotViewModel()->bestShotListModel()->rowCount() == 6 && Shown("bestShotItem_5");
        })) << m_core->CallsOf("DeviceMetaAttributeSearch").size() << " searches, "
            << m_model->bestShotViewModel()->bestShotListModel()->rowCount() << " tiles, no result shown "
            << (Shown("objectSearchNoResult") != nullptr);
        ASSERT_TRUE(WaitForGui([&] { return !Shown("objectSearchBusyIndicator") && !Shown("objectSearchProgressText"); }));
    }
    QQuickItem* Grid() const { return FindQuickItem(m_page, QStringLiteral("objectSearchGridView")); }
    void ShowTable()
    {
        ASSERT_TRUE(Click(QStringLiteral("objectSearchView_1")));
        ASSERT_TRUE(WaitForGui([&] { return Shown(QStringLiteral("gridCell_5_2"), Grid()) != nullptr; }));
    }
    QQuickItem* Playback() const { return FindQuickItem(m_page, QStringLiteral("eventSearchPlaybackView")); }
    QObject* PlaybackParam() const
    {
        auto* grid = qvariant_cast<QQuickItem*>(Playback()->property("grid"));
        auto* tile = grid ? qvariant_cast<QObject*>(grid->property("focusedItem")) : nullptr;
        auto* player = tile ? qvariant_cast<QObject*>(tile->property("player")) : nullptr;
        return player ? qvariant_cast<QObject*>(player->property("mediaParam")) : nullptr;
    }
    Corvane::Media::BookmarkModel* Bookmarks() const
    {
        auto* controller = qvariant_cast<QQuickItem*>(Playback()->property("mediaController"));
        return controller ? qvariant_cast<Corvane::Media::BookmarkModel*>(controller->property("bookmarkModel"))
                          : nullptr;
    }
    // Both bookmark dialogs of the playback area's controller.
    QQuickItem* ControllerPart(const char* name) const
    {
        auto* controller = qvariant_cast<QQuickItem*>(Playback()->property("mediaController"));
        return controller ? controller->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    void Shot(const char* name)
    {
        if (CanGrabWindows())
            EXPECT_TRUE(SaveWindowShot(m_window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS), QString::fromLatin1(name)));
    }

    Settings m_settings;
    ObjectSearchViewModel* m_model = nullptr;
    std::unique_ptr<ObjectSearchViewModel> m_modelOwner;
    std::unique_ptr<Corvane::Viewer::SearchParentWindow> m_host;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_page = nullptr;
};

TEST_F(ObjectSearchWindow, TheTablePlaysARowAndItsBookmarkButtonsAddAndDeleteThroughThePage)
{
    Search();
    ShowTable();
    QQuickItem* grid = Grid();
    // The page shows the table with its bookmark column.
    EXPECT_TRUE(grid->property("supportBookmark").toBool());
    EXPECT_TRUE(grid->property("supportPlayback").toBool());
    ASSERT_NE(Shown("gridBookmarkButton_1", grid), nullptr);
    EXPECT_EQ(Text("gridBookmarkButton_1", grid), QString::fromUtf8("\xe2\x98\x85")); // bk1
    EXPECT_EQ(Text("gridCell_0_2", grid), "Lobby");
    EXPECT_EQ(Text("gridResultCount", grid), "6 results");

    // A double click plays the row's channel from 5 s before the object.
    EXPECT_EQ(Playback()->property("itemCount").toInt(), 0);
    ASSERT_TRUE(DoubleClick(QStringLiteral("gridCell_2_1"), grid));
    ASSERT_TRUE(WaitForGui([&] { return Playback()->property("itemCount").toInt() == 1 && PlaybackParam(); }));
    QObject* param = PlaybackParam();
    EXPECT_EQ(param->property("deviceId").toString(), "d2");
    EXPECT_EQ(param->property("channelId").toString(), "1");
    EXPECT_EQ(param->property("startTime").toLongLong(), kNewest - 2 * 60000 - 5000);
    EXPECT_TRUE(WaitForGui([&] { return Playback()->width() >= 220; })) << Playback()->width();

    // The row without bookmark opens the editor on the object's bookmark.
    ASSERT_TRUE(Click(QStringLiteral("gridBookmarkButton_3"), grid));
    QQuickItem* editor = ControllerPart("bookmarkPopupView");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return editor->isVisible(); }));
    const Corvane::Device::DeviceBookmark& edited = Bookmarks()->editedBookmark();
    EXPECT_EQ(edited.deviceID, "d2");
    EXPECT_EQ(edited.channelIDs, std::vector<std::string>{"1"});
    EXPECT_EQ(edited.eventLogID, "e3");
    EXPECT_EQ(edited.startTime, kNewest - 3 * 60000);
    EXPECT_EQ(edited.category, "AI_PERSON");
    Shot("object_search_table_bookmark");
    ASSERT_TRUE(Click(QStringLiteral("bookmarkPopupCancel")));
    ASSERT_TRUE(WaitForGui([&] { return !editor->isVisible(); }));

    // The bookmarked row asks before its bookmark goes.
    ASSERT_TRUE(Click(QStringLiteral("gridBookmarkButton_1"), grid));
    QQuickItem* confirm = ControllerPart("bookmarkDeleteConfirm");
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return confirm->isVisible(); }));
    EXPECT_EQ(Bookmarks()->id(), "bk1");
    EXPECT_EQ(Bookmarks()->deviceId(), "d1");
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchWindow.TheTablePlaysARowAndItsBookmarkButtonsAddAndDeleteThroughThePage");
}

// A recorder serves few playback users: the page the window no longer shows
// closes its streams, and keeps its results.
TEST_F(ObjectSearchWindow, AnotherPageOfTheMenuClosesThePagesPlaybackAndKeepsItsResults)
{
    Search();
    ShowTable();
    ASSERT_TRUE(DoubleClick(QStringLiteral("gridCell_0_1"), Grid()));
    ASSERT_TRUE(WaitForGui([&] { return Playback()->property("itemCount").toInt() == 1; }));
    ASSERT_TRUE(Click(QStringLiteral("eventSearchMenuButton")));
    ASSERT_TRUE(Click(QStringLiteral("contentSelectEntry_2")));
    ASSERT_TRUE(WaitForGui([&] { return Text("eventSearchTitle") == "Smart search"; }));
    EXPECT_TRUE(WaitForGui([&] { return Playback()->property("itemCount").toInt() == 0; }));
    ASSERT_TRUE(Click(QStringLiteral("eventSearchMenuButton")));
    ASSERT_TRUE(Click(QStringLiteral("contentSelectEntry_1")));
    ASSERT_TRUE(WaitForGui([&] { return Shown(QStringLiteral("gridCell_5_2"), Grid()) != nullptr; }));
    EXPECT_EQ(Playback()->property("itemCount").toInt(), 0);
    EXPECT_EQ(Text("gridResultCount", Grid()), "6 results");
}

TEST_F(ObjectSearchWindow, HeadersSortTheChannelFilterNarrowsAndThePinAnchorsTheBestShot)
{
    Search();
    ShowTable();
    QQuickItem* grid = Grid();
    EXPECT_EQ(Text("gridCell_2_2", grid), "Gate <b>East</b>"); // plain text
    EXPECT_EQ(Shown("gridCell_2_2", grid)->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(Text("gridCell_0_4", grid), "Male, Red (Top), ");
    Shot("object_search_table");
    GridListViewModel* table = m_model->gridListViewModel();
    ASSERT_TRUE(Click(QStringLiteral("tableHeader_1"), grid)); // descending at first: now ascending
    ASSERT_TRUE(WaitForGui([&] {
        return table->data(table->index(0, 1), GridListViewModel::DeviceTimeRole).toLongLong() == kNewest - 5 * 60000;
    }));
    ASSERT_TRUE(Click(QStringLiteral("tableHeader_2"), grid));
    ASSERT_TRUE(WaitForGui([&] { return Text("gridCell_0_2", grid) == "Parking"; }));
    ASSERT_TRUE(Click(QStringLiteral("tableHeader_0"), grid)); // bookmarked first
    ASSERT_TRUE(WaitForGui([&] { return table->data(table->index(0, 0), GridListViewModel::BookmarkIdRole) == "bk1"; }));

    ASSERT_TRUE(Click(QStringLiteral("tableFilter_2"), grid));
    ASSERT_TRUE(WaitForGui([&] { return Shown("treeRow_d2_1") != nullptr; }));
    QQuickItem* row = Shown("treeRow_d2_1");
    EXPECT_EQ(row->property("textFormat").toInt(), int(Qt::PlainText));
    Shot("object_search_table_channel_filter");
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, Centre(row));
    ASSERT_TRUE(WaitForGui([&] { return table->rowCount() == 3; }));
    EXPECT_EQ(Text("gridResultCount", grid), "3 results");
    QTest::keyClick(m_window, Qt::Key_Escape);
    ASSERT_TRUE(WaitForGui([&] { return !Shown("treeRow_d2_1"); }));

    // A pressed row shows its best shot (d2's are blue); the pin anchors it.
    QQuickItem* cell = Shown("gridCell_1_1", grid);
    ASSERT_NE(cell, nullptr);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, Centre(cell));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, Centre(cell));
    ASSERT_TRUE(WaitForGui([&] { return table->image().size() == QSize(320, 180) && Shown("gridPictureImage"); }));
    if (CanGrabWindows()) {
        QTest::qWait(100);
        const QColor seen = m_window->grabWindow().pixelColor(Centre(Shown("gridPictureImage")));
        EXPECT_NEAR(seen.blue(), 220, 30) << seen.name().toStdString();
        EXPECT_NEAR(seen.red(), 40, 30) << seen.name().toStdString();
    }
    Shot("object_search_table_picture");
    ASSERT_TRUE(Click(QStringLiteral("gridPicturePin")));
    ASSERT_TRUE(WaitForGui([&] { return Shown("gridAnchoredPin") != nullptr; }));
    EXPECT_TRUE(grid->property("isPopupAnchored").toBool());
    // The anchored picture stays with the table: away on the tile page,
    // back with it.
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_0")));
    ASSERT_TRUE(WaitForGui([&] { return !Shown("gridAnchoredPin"); }));
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_1")));
    ASSERT_TRUE(WaitForGui([&] { return Shown("gridAnchoredPin") != nullptr; }));
    ASSERT_TRUE(Click(QStringLiteral("gridAnchoredPin")));
    EXPECT_FALSE(grid->property("isPopupAnchored").toBool());
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchWindow.HeadersSortTheChannelFilterNarrowsAndThePinAnchorsTheBestShot");
}

TEST_F(ObjectSearchWindow, APinnedDetailFollowsThePressedTileAndItsBookmark)
{
    Search();
    QQuickItem* tiles = FindQuickItem(m_page, QStringLiteral("objectSearchTilePage"));
    ASSERT_TRUE(Click(QStringLiteral("bestShotItem_0"), tiles));
    ASSERT_TRUE(WaitForGui([&] { return Shown("bestShotPinButton") != nullptr; }));
    EXPECT_EQ(Text("bestShotDetailCamera"), "Lobby");
    ASSERT_TRUE(Click(QStringLiteral("bestShotPinButton")));
    ASSERT_TRUE(WaitForGui([&] { return Shown("anchoredBestShotDetailCamera") != nullptr && !Shown("bestShotDetailCamera"); }));
    EXPECT_EQ(Text("anchoredBestShotDetailCamera"), "Lobby");
    EXPECT_EQ(Text("anchoredBestShotBookmarkButton"), QString::fromUtf8("\xe2\x98\x86"));

    // Pressing another tile only selects it: the pinned pop-up shows it.
    ASSERT_TRUE(Click(QStringLiteral("bestShotItem_2"), tiles));
    ASSERT_TRUE(WaitForGui([&] { return Text("anchoredBestShotDetailCamera") == "Gate <b>East</b>"; }));
    EXPECT_EQ(Shown("bestShotDetailCamera"), nullptr);
    const QString time2 = m_model->bestShotViewModel()->bestShotListModel()->items()[2]->displayTime();
    EXPECT_EQ(Text("anchoredBestShotDetailTime"), time2);
    EXPECT_EQ(Text("anchoredBestShotDetailLine_1"), QString::fromUtf8("\xc2\xb7  Clothing (Top) : Red"));
    Shot("object_search_pinned_detail");

    // The device's bookmark of that result reaches the pinned pop-up; its
    // button then asks before deleting it.
    auto added = std::make_shared<Corvane::Device::DeviceAddBookmarksEvent>();
    Core::Bookmark bookmark;
    bookmark.eventLogID = "e2";
    bookmark.bookmarkID = "bk2";
    added->bookmarks.push_back(bookmark);
    m_model->onCoreServiceEventTriggered(QCoreServiceEventPtr(new QCoreServiceEvent(added)));
    ASSERT_TRUE(WaitForGui([&] { return Text("anchoredBestShotBookmarkButton") == QString::fromUtf8("\xe2\x98\x85"); }));
    ASSERT_TRUE(Click(QStringLiteral("anchoredBestShotBookmarkButton")));
    QQuickItem* confirm = ControllerPart("bookmarkDeleteConfirm");
    ASSERT_TRUE(WaitForGui([&] { return confirm->isVisible(); })) << [&] {
        std::string chain;
        for (QQuickItem* i = confirm; i; i = i->parentItem())
            chain += i->objectName().toStdString() + "(" + i->metaObject()->className() + (i->property("visible").toBool() ? " v" : " h") + ") ";
        return chain;
    }();
    EXPECT_EQ(Bookmarks()->id(), "bk2");
    ASSERT_TRUE(Click(QStringLiteral("bookmarkDeleteCancel")));

    // It is dragged within the tile page, and stays there.
    QQuickItem* drag = Shown("objectSearchAnchoredDrag");
    ASSERT_NE(drag, nullptr);
    QQuickItem* popup = drag->parentItem()->parentItem(); // the pop-up's frame
    const QPoint from = drag->mapToScene(QPointF(20, drag->height() - 6)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_window, from + QPoint(-step * 200, step * 200));
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, from + QPoint(-2000, 2000));
    QQuickItem* tilePage = FindQuickItem(m_page, QStringLiteral("objectSearchTilePage"));
    const QRectF area(tilePage->mapToScene(QPointF(0, 0)), tilePage->size());
    const QRectF where(popup->mapToScene(QPointF(0, 0)), popup->size());
    EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(where)) << where.x() << "," << where.y();

    // Away with the table, back with the flagged tiles; a page of the
    // window's menu closes it and unpins it.
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_1")));
    ASSERT_TRUE(WaitForGui([&] { return !Shown("anchoredBestShotDetailCamera"); }));
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_2")));
    ASSERT_TRUE(WaitForGui([&] { return Shown("anchoredBestShotDetailCamera") != nullptr; }));
    emit m_host->eventSearchView_SetSearchMenu(2);
    ASSERT_TRUE(WaitForGui([&] { return !Shown("anchoredBestShotDetailCamera"); }));
    emit m_host->eventSearchView_SetSearchMenu(1);
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_0")));
    ASSERT_TRUE(Click(QStringLiteral("bestShotItem_1"), tiles));
    ASSERT_TRUE(WaitForGui([&] { return Shown("bestShotDetailCamera") != nullptr; }));
    EXPECT_EQ(Shown("anchoredBestShotDetailCamera"), nullptr);
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchWindow.APinnedDetailFollowsThePressedTileAndItsBookmark");
}

TEST_F(ObjectSearchWindow, TheTitleBarSavesTheShownTilesAsPngFiles)
{
    Search();
    // No image export from the table.
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_1")));
    ASSERT_TRUE(WaitForGui([&] { return !Shown("objectSearchExportImageButton"); }));
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_0")));
    ASSERT_TRUE(Click(QStringLiteral("objectSearchExportImageButton")));
    ASSERT_TRUE(WaitForGui([] { return Corvane::TestHook::TestHookFileDialog::isOpen(); })) << "no folder dialog";
    QTemporaryDir folder;
    QString error;
    ASSERT_TRUE(Corvane::TestHook::TestHookFileDialog::choose(folder.path(), &error)) << error.toStdString();
    QStringList files;
    // Written off the GUI thread: every file is whole once it reads.
    QImage saved;
    ASSERT_TRUE(WaitForGui([&] {
        files = QDir(folder.path()).entryList(QStringList{"*.png"}, QDir::Files);
        for (const QString& file : files)
            if (QImage(folder.path() + "/" + file).isNull())
                return false;
        saved = QImage(folder.path() + "/" + files.filter(QStringLiteral("Parking_")).value(0));
        return files.size() == 6;
    })) << files.join(' ').toStdString();
    EXPECT_EQ(files.filter(QStringLiteral("Lobby_")).size(), 2) << files.join(' ').toStdString();
    ASSERT_FALSE(saved.isNull()) << files.join(' ').toStdString();
    EXPECT_NEAR(saved.pixelColor(saved.width() / 2, saved.height() / 2).red(), 200, 30);

    // The flagged page saves its own tiles: one flag, one file.
    QQuickItem* tiles = FindQuickItem(m_page, QStringLiteral("objectSearchTilePage"));
    QTest::mouseMove(m_window, Centre(Shown("bestShotItem_3", tiles)));
    ASSERT_TRUE(Click(QStringLiteral("bestShotFlagButton"), Shown("bestShotItem_3", tiles)));
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_2")));
    ASSERT_TRUE(WaitForGui([&] { return m_model->flagViewModel()->bestShotListModel()->rowCount() == 1; }));
    QTemporaryDir flagged;
    ASSERT_TRUE(Click(QStringLiteral("objectSearchExportImageButton")));
    ASSERT_TRUE(WaitForGui([] { return Corvane::TestHook::TestHookFileDialog::isOpen(); }));
    ASSERT_TRUE(Corvane::TestHook::TestHookFileDialog::choose(flagged.path(), &error)) << error.toStdString();
    ASSERT_TRUE(WaitForGui([&] { return QDir(flagged.path()).entryList(QStringList{"*.png"}, QDir::Files).size() == 1; }));
    EXPECT_TRUE(QDir(flagged.path()).entryList(QStringList{"*.png"}, QDir::Files).value(0).startsWith("Gate "))
        << QDir(flagged.path()).entryList(QStringList{"*.png"}, QDir::Files).join(QLatin1Char(' ')).toStdString();
}

TEST_F(ObjectSearchWindow, HidingTheWindowForgetsTheResultsTheirCountsAndOptions)
{
    Search();
    ASSERT_TRUE(Click(QStringLiteral("objectSearchOption_PersonClothingTopRed")));
    ASSERT_TRUE(WaitForGui([&] { return m_model->bestShotViewModel()->bestShotCount() == 3; }));
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_1")));
    ASSERT_TRUE(WaitForGui([&] { return Text("gridResultCount", Grid()) == "3 results"; }));
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_0")));

    // Minimising hides the window here.
    ASSERT_TRUE(Click(QStringLiteral("eventSearchMinimize")));
    ASSERT_TRUE(WaitForGui([&] { return !m_window->isVisible(); }));
    emit m_host->eventSearchView_SetVisible(true);
    ASSERT_TRUE(WaitForGui([&] { return m_window->isVisible() && Shown("objectSearchButton"); }));
    EXPECT_EQ(m_model->bestShotViewModel()->bestShotListModel()->rowCount(), 0);
    EXPECT_EQ(Shown("bestShotItem_0"), nullptr);
    EXPECT_EQ(Shown("objectSearchOption_PersonClothingTopRed"), nullptr);
    EXPECT_FALSE(m_model->objectSearchFilterViewModel()->isPersonClothingTopRedButtonChecked());
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_1")));
    ASSERT_TRUE(WaitForGui([&] { return Shown("gridResultCount", Grid()) != nullptr; }));
    EXPECT_EQ(Text("gridResultCount", Grid()), "0 results");
    EXPECT_TRUE(WaitForGui([&] { return Shown("gridCell_0_1", Grid()) == nullptr; }));

    // The next search shows all six, not the three of the forgotten filter.
    ASSERT_TRUE(Click(QStringLiteral("objectSearchView_0")));
    Search();
    ShowTable();
    ASSERT_TRUE(Click(QStringLiteral("tableHeader_1"), Grid()));
    ASSERT_TRUE(WaitForGui([&] { return Text("gridResultCount", Grid()) == "6 results"; }));
    Shot("object_search_after_hide");
}

} // namespace

#include "ObjectSearchWindowTest.moc"

// The pane's date and time fields show their whole text (the first digit of
// the year was cut at the window's default size).
TEST_F(ObjectSearchWindow, TheDateAndTimeFieldsShowTheirWholeText)
{
    for (const char* name : {"objectSearchFromDate", "objectSearchFromTime", "objectSearchToDate", "objectSearchToTime"}) {
        QQuickItem* field = Shown(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        ASSERT_FALSE(field->property("text").toString().isEmpty()) << name;
        const qreal room = field->width() - field->property("leftPadding").toReal() - field->property("rightPadding").toReal();
        EXPECT_LE(field->property("contentWidth").toReal(), room + 0.5)
            << name << " \"" << field->property("text").toString().toStdString() << "\" needs "
            << field->property("contentWidth").toReal() << " of " << room;
    }
    Shot("object_search_date_fields");
}
