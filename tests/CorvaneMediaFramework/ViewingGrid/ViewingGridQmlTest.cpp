// The real QML viewing grid in an offscreen window: drops, limits, the edit
// guard, overlaps after a mouse move, zoom areas on rotated sources, the
// tile overlays and naming a layout before it is locked.

#include "DragItemListModel.h"
#include "GridQmlFixture.h"
#include "LayoutItemTypes.h"
#include "MediaLayoutItemViewModel.h"
#include "Player/CorvaneMediaPlayer.h"

#include <Requests/ServiceLayoutRequests.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <set>
#include <string>

namespace GridTest {
namespace {

using namespace Corvane::Media;

QVariantMap Channel(const QString& device, const QString& channel)
{
    return QVariantMap{{"deviceId", device}, {"channelId", channel}};
}

QVariantList Channels(int count, int first = 0)
{
    QVariantList out;
    for (int i = first; i < first + count; ++i)
        out << Channel(QStringLiteral("dev%1").arg(i), QStringLiteral("1"));
    return out;
}

MediaLayoutItemViewModel* ModelOf(QQuickItem* tile)
{
    return qobject_cast<MediaLayoutItemViewModel*>(tile->property("itemModel").value<QObject*>());
}

TEST_F(GridQml, DroppedCamerasAndWebPageFillASquareFromTheDropCell)
{
    // A tree item being dragged: an internal drag carrying the drop list.
    ASSERT_NO_FATAL_FAILURE(load(1280, 720, QStringLiteral(R"(
        DragItemListModel { id: dragList; objectName: "dragList" }
        Rectangle {
            id: dragSource; objectName: "dragSource"; width: 4; height: 4
            Drag.source: dragList; Drag.hotSpot.x: 2; Drag.hotSpot.y: 2
            function dropAt(x, y) { dragSource.x = x - 2; dragSource.y = y - 2; Drag.active = true
                                    var r = Drag.drop(); Drag.active = false; return r }
        })")));
    auto* dragList = window->findChild<DragItemListModel*>(QStringLiteral("dragList"));
    ASSERT_NE(dragList, nullptr);
    for (const char* key : {"devA_1", "devB_1", "devC_1"})
        dragList->append(QString::fromLatin1(key), LayoutItemTypes::TreeCamera);
    dragList->append(QStringLiteral("page1"), LayoutItemTypes::TreeWebPage);
    fixView(); // cells of 160 x 90 px from the window's corner
    QSignalSpy added(grid, SIGNAL(itemsAdded(QVariant)));

    QVariant dropped;
    const QPoint at = cellCentre(2, 1);
    QMetaObject::invokeMethod(item("dragSource"), "dropAt", Q_RETURN_ARG(QVariant, dropped), Q_ARG(QVariant, at.x()),
                              Q_ARG(QVariant, at.y()));

    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().toList().size(), 4);
    std::set<std::pair<int, int>> cells;
    int webTiles = 0;
    for (QQuickItem* tile : tiles()) {
        const QRect r = cellsOf(tile);
        EXPECT_EQ(r.size(), QSize(1, 1));
        cells.insert({r.x(), r.y()});
        webTiles += ModelOf(tile)->itemType() == MediaLayoutItemViewModel::Webpage;
    }
    EXPECT_EQ(cells, (std::set<std::pair<int, int>>{{2, 1}, {3, 1}, {2, 2}, {3, 2}}));
    EXPECT_EQ(webTiles, 1);
    EXPECT_EQ(layout()->items().size(), 4);
}

TEST_F(GridQml, SixtyThreeVideosAndAGroupOfThreeGiveTheLimitMessage)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(63));
    ASSERT_EQ(tiles().size(), 63);
    QSignalSpy added(grid, SIGNAL(itemsAdded(QVariant)));

    QVariantList group;
    for (int i = 0; i < 3; ++i)
        group << QVariantMap{{"itemTypeId", 0}, {"itemId", QStringLiteral("grp%1").arg(i)}, {"subId", "1"}};
    call("addOpenItems", group, false, 0, 0);

    EXPECT_EQ(tiles().size(), 64);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().toList().size(), 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("A maximum of 64 videos can be added on a layout."));
}

TEST_F(GridQml, DeleteOnASharedLayoutIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(2));
    ASSERT_EQ(tiles().size(), 2);
    layout()->setOwnerId(QStringLiteral("someoneElse")); // the login user is "operator"
    EXPECT_TRUE(grid->property("isShared").toBool());
    QSignalSpy removed(grid, SIGNAL(itemsRemoved(QVariant)));

    QTest::mouseClick(window.get(), Qt::LeftButton, {}, cellCentre(0, 0));
    QTest::keyClick(window.get(), Qt::Key_Delete);

    EXPECT_EQ(lastMessage(), QStringLiteral("Shared layout can not be edited."));
    EXPECT_EQ(tiles().size(), 2);
    EXPECT_EQ(removed.count(), 0);

    // The owner's own layout: Delete removes the focused tile.
    layout()->setOwnerId(QStringLiteral("operator"));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, cellCentre(0, 0));
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(tiles().size(), 1);
}

TEST_F(GridQml, MovingABigItemOntoACameraPushesTheCameraAway)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(2)); // (0,0) and (1,0)
    auto list = tiles();
    ASSERT_EQ(list.size(), 2);
    QQuickItem* camera = list[0];
    QQuickItem* big = list[1];
    ModelOf(big)->setColumn(2);
    ModelOf(big)->setColumnCount(2);
    ModelOf(big)->setRowCount(2);
    fixView(0.5); // 80 x 45 px cells
    QSignalSpy updated(grid, SIGNAL(itemsUpdated(QVariant)));

    // Drag the 2 x 2 item two columns left, from its centre.
    const QPoint from = cellCentre(3, 1) - QPoint(40, 22);
    const QPoint to = from - QPoint(160, 0);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window.get(), from - QPoint(40 * step, 0));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);

    EXPECT_EQ(cellsOf(big), QRect(0, 0, 2, 2));
    EXPECT_EQ(cellsOf(camera), QRect(2, 0, 1, 1));
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.first().first().toList().size(), 2);
    EXPECT_FALSE(ModelOf(camera)->invalid());
}

TEST_F(GridQml, ZoomAreasFollowTheSourcesRotation)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(1));
    ASSERT_EQ(tiles().size(), 1);
    QQuickItem* source = tiles().front();
    ModelOf(source)->setRotation(90);
    call("fitAndMediaCheck", false);

    // A stored (0, 0, .5, .5) on a source turned by 90 is drawn over the
    // lower left quarter of the picture.
    QVariant target;
    QMetaObject::invokeMethod(grid, "addZoomTarget", Q_RETURN_ARG(QVariant, target),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(source)),
                              Q_ARG(QVariant, QRectF(0, 0, 0.5, 0.5)));
    auto* zoomTarget = qobject_cast<QQuickItem*>(target.value<QObject*>());
    ASSERT_NE(zoomTarget, nullptr);
    EXPECT_EQ(ModelOf(zoomTarget)->zoomTargetId(), ModelOf(source)->itemId());
    EXPECT_EQ(ModelOf(zoomTarget)->rotation(), 90);
    auto* area = findItem(source, "zoomArea");
    ASSERT_NE(area, nullptr);
    const QRectF content = source->property("contentRect").toRectF();
    ASSERT_GT(content.width(), 0);
    EXPECT_NEAR(area->x() - content.x(), 0, 1e-6);
    EXPECT_NEAR(area->y() - content.y(), content.height() / 2, 1e-6);
    EXPECT_NEAR(area->width(), content.width() / 2, 1e-6);
    EXPECT_NEAR(area->height(), content.height() / 2, 1e-6);

    // Dragging the frame onto the left edge is refused; a small move inside
    // is stored normalised for the rotation.
    QSignalSpy updated(grid, SIGNAL(itemsUpdated(QVariant)));
    const QPointF centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, centre.toPoint());
    QTest::mouseMove(window.get(), (centre + QPointF(-20, 0)).toPoint());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, (centre + QPointF(-20, 0)).toPoint());
    EXPECT_EQ(ModelOf(zoomTarget)->viewPort(), QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(updated.count(), 0);

    QTest::mousePress(window.get(), Qt::LeftButton, {}, centre.toPoint());
    QTest::mouseMove(window.get(), (centre + QPointF(content.width() / 4, -content.height() / 4)).toPoint());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {},
                        (centre + QPointF(content.width() / 4, -content.height() / 4)).toPoint());
    // Now over the middle of the picture; turned back by 90 that is
    // (0.25, 0.25, 0.5, 0.5) of the unrotated picture.
    const QRectF moved = ModelOf(zoomTarget)->viewPort();
    EXPECT_NEAR(moved.x(), 0.25, 0.01);
    EXPECT_NEAR(moved.y(), 0.25, 0.01);
    EXPECT_NEAR(moved.width(), 0.5, 1e-6);
    EXPECT_GE(updated.count(), 1);

    // Rotating the source turns its zoom targets too; removing the source
    // removes them with it in one itemsRemoved.
    call("rotateItem", QVariant::fromValue<QObject*>(source), 180);
    EXPECT_EQ(ModelOf(zoomTarget)->rotation(), 180);
    QSignalSpy removed(grid, SIGNAL(itemsRemoved(QVariant)));
    call("removeOneItem", QVariant::fromValue<QObject*>(source));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().first().toList().size(), 2);
}

TEST_F(GridQml, ZoomAreasShowWithTheSourcesOverlayOrTheirTargetsControls)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(1));
    ASSERT_EQ(tiles().size(), 1);
    QQuickItem* source = tiles().front();
    QVariant target;
    QMetaObject::invokeMethod(grid, "addZoomTarget", Q_RETURN_ARG(QVariant, target),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(source)),
                              Q_ARG(QVariant, QRectF(0.2, 0.2, 0.3, 0.3)));
    auto* zoomTarget = qobject_cast<QQuickItem*>(target.value<QObject*>());
    ASSERT_NE(zoomTarget, nullptr);
    QQuickItem* area = findItem(source, "zoomArea");
    ASSERT_NE(area, nullptr);
    struct Step
    {
        const char* what;
        QQuickItem* tile;
        const char* property;
        QVariant value;
        bool shown;
    };
    const Step steps[] = {
        {"nothing focused", source, "focused", false, false},
        {"source focused", source, "focused", true, true},
        {"source dragged", source, "moving", true, false},
        {"source dropped", source, "moving", false, true},
        {"PTZ control open", source, "ptzControlActive", true, false},
        {"PTZ control closed", source, "ptzControlActive", false, true},
        {"focus moves away", source, "focused", false, false},
        {"names always shown", grid, "displayOsd", true, true},
        {"names with the overlay only", grid, "displayOsd", false, false},
        {"target focused", zoomTarget, "focused", true, true},
    };
    zoomTarget->setProperty("focused", false);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.tile->setProperty(s.property, s.value));
        EXPECT_EQ(area->isVisible(), s.shown);
    }
}

TEST_F(GridQml, VideoTileShowsErrorTextsAndThePasswordEntry)
{
    ASSERT_NO_FATAL_FAILURE(load());
    // A local file that cannot be read: the player fails and the tile says so.
    call("addNewLocalFiles", QVariantList{QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.mp4"))}, false, 0, 0);
    ASSERT_EQ(tiles().size(), 1);
    QQuickItem* tile = tiles().front();
    auto* status = tile->findChild<QQuickItem*>(QStringLiteral("errorStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->property("text").toString().isEmpty(); }, 10000));
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(status->property("text").toString().isEmpty());

    // The table of texts as the overlay shows them.
    status->setProperty("playback", false);
    status->setProperty("status", 5); // channel disconnected
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Camera disconnected"));
    EXPECT_EQ(tile->findChild<QObject*>(QStringLiteral("errorText"))->property("text").toString(),
              QStringLiteral("Camera disconnected"));
    status->setProperty("playback", true);
    status->setProperty("status", 11); // timed out
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("No Recording Video"));

    // A password-protected export file on a tall tile: the entry field.
    status->setProperty("status", 10);
    EXPECT_TRUE(status->property("passwordEntryShown").toBool());
    EXPECT_TRUE(status->property("text").toString().isEmpty());
    auto* field = tile->findChild<QQuickItem*>(QStringLiteral("passwordField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    QSignalSpy entered(status, SIGNAL(passwordEntered(QString)));
    field->forceActiveFocus();
    for (char c : std::string("s3cret!"))
        QTest::keyClick(window.get(), c);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.first().first().toString(), QStringLiteral("s3cret!"));
}

// The busy indicator waits until loading has lasted a moment, and waits
// again for each new loading: a picture that comes at once never shares
// the processor with its animation.
TEST_F(GridQml, TheLoadingIndicatorShowsOnlyOnceLoadingLasts)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewLocalFiles", QVariantList{QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.mp4"))}, false, 0, 0);
    ASSERT_EQ(tiles().size(), 1);
    QQuickItem* tile = tiles().front();
    auto* status = tile->findChild<QQuickItem*>(QStringLiteral("errorStatus"));
    auto* busy = tile->findChild<QQuickItem*>(QStringLiteral("loadingIndicator"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->property("text").toString().isEmpty(); }, 10000));
    status->setProperty("busyDelayMs", 300);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QElapsedTimer since;
        since.start();
        status->setProperty("status", static_cast<int>(CorvaneMediaPlayer::Loading));
        EXPECT_TRUE(status->isVisible());
        EXPECT_FALSE(busy->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return busy->isVisible(); }, 5000));
        EXPECT_GE(since.elapsed(), 250);
        status->setProperty("status", static_cast<int>(CorvaneMediaPlayer::Failed_InvalidMedia));
        EXPECT_FALSE(busy->isVisible());
    }
}

TEST_F(GridQml, LockingANeverSavedLayoutAsksForANameFirst)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(1));
    ASSERT_TRUE(layout()->isNewLayout());
    call("setLock", true);

    auto* dialog = window->findChild<QObject*>(QStringLiteral("layoutSaveDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Save Layout"));
    auto* field = window->findChild<QQuickItem*>(QStringLiteral("layoutNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Layout"));
    EXPECT_FALSE(layout()->locked());
    EXPECT_TRUE(link->requests.empty());

    // Blanks only: refused, nothing sent, still unlocked.
    field->setProperty("text", QStringLiteral("   "));
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(dialog->property("errorText").toString(), QStringLiteral("Enter the name."));
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_TRUE(link->requests.empty());
    EXPECT_FALSE(layout()->locked());

    field->setProperty("text", QStringLiteral("Lobby"));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_EQ(link->requests.size(), 1u);
    auto save = std::dynamic_pointer_cast<Corvane::Core::SaveLayoutRequest>(link->requests.front());
    ASSERT_TRUE(save);
    EXPECT_EQ(save->layout.name, "Lobby");
    EXPECT_TRUE(save->layout.locked);
    EXPECT_EQ(save->layout.items.size(), 1u);
    EXPECT_TRUE(layout()->locked());

    // A locked layout refuses edits.
    call("addNewVideoChannels", Channels(1, 5));
    EXPECT_EQ(lastMessage(), QStringLiteral("Layout is locked."));
    EXPECT_EQ(tiles().size(), 1);
}

// A pasted name the database would store as another name (a NUL inside, a
// byte order mark first) is refused by the dialog's OK button with a word
// why; nothing is sent until the name is one that can be kept as typed.
TEST_F(GridQml, TheSaveDialogRefusesNamesTheDatabaseWouldChange)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(1));
    call("saveLayout");
    auto* dialog = window->findChild<QObject*>(QStringLiteral("layoutSaveDialog"));
    auto* field = window->findChild<QQuickItem*>(QStringLiteral("layoutNameField"));
    auto* ok = window->findChild<QQuickItem*>(QStringLiteral("layoutNameOk"));
    auto* error = window->findChild<QQuickItem*>(QStringLiteral("layoutNameError"));
    ASSERT_TRUE(dialog && field && ok && error);
    const auto pressOk = [&] {
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
    };
    for (const QString& pasted : {QString::fromUtf16(u"nul\0inside", 10), QChar(0xfeff) + QStringLiteral("Lobby")}) {
        field->setProperty("text", pasted); // what a paste leaves in the field
        pressOk();
        EXPECT_EQ(error->property("text").toString(),
                  QStringLiteral("A name cannot hold a null character or begin with a byte order mark (U+FEFF)."));
        EXPECT_TRUE(error->isVisible());
        EXPECT_TRUE(dialog->property("visible").toBool());
        EXPECT_TRUE(link->requests.empty());
    }
    field->setProperty("text", QStringLiteral("Lobby"));
    pressOk();
    ASSERT_EQ(link->requests.size(), 1u);
    auto save = std::dynamic_pointer_cast<Corvane::Core::SaveLayoutRequest>(link->requests.front());
    ASSERT_TRUE(save);
    EXPECT_EQ(save->layout.name, "Lobby");
}

TEST_F(GridQml, SavingANeverSavedLayoutOpensTheDialogWithLayout)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("saveLayout");
    auto* dialog = window->findChild<QObject*>(QStringLiteral("layoutSaveDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(window->findChild<QQuickItem*>(QStringLiteral("layoutNameField"))->property("text").toString(),
              QStringLiteral("Layout"));
    EXPECT_TRUE(link->requests.empty());
}

} // namespace
} // namespace GridTest

namespace GridTest {
namespace {

TEST_F(GridQml, AddedTilesAreFittedIntoTheView)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    call("addNewVideoChannels", Channels(4));
    ASSERT_EQ(tiles().size(), 4);
    // Two by two 16:9 cells fill 1280 x 720 less the 8 px margin.
    for (QQuickItem* tile : tiles()) {
        const QRectF r = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
        EXPECT_NEAR(r.width(), (720.0 - 16) * 16 / 9 / 2, 1) << cellsOf(tile).x() << "," << cellsOf(tile).y();
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), 1280);
        EXPECT_LE(r.bottom(), 720);
    }
}

} // namespace
} // namespace GridTest

namespace GridTest {
namespace {

MediaLayoutItemViewModel* NewItem(QObject* parent, MediaLayoutItemViewModel::ItemType type, int column, int row)
{
    auto* item = new MediaLayoutItemViewModel(parent);
    item->setItemType(type);
    item->setColumn(column);
    item->setRow(row);
    return item;
}

TEST_F(GridQml, LoadsALayoutAndFollowsTheCoresUpdatesSilently)
{
    ASSERT_NO_FATAL_FAILURE(load());
    MediaLayoutViewModel mirror(nullptr, false);
    mirror.setName(QStringLiteral("Lobby"));
    auto* camera = NewItem(&mirror, MediaLayoutItemViewModel::Camera, 0, 0);
    camera->setDeviceId(QStringLiteral("dev1"));
    camera->setChannelId(QStringLiteral("1"));
    auto* image = NewItem(&mirror, MediaLayoutItemViewModel::Image, 1, 0);
    image->setLocalResource(QUrl::fromLocalFile(QStringLiteral("/tmp/floor plan.png")));
    auto* zoom = NewItem(&mirror, MediaLayoutItemViewModel::ZoomTarget, 0, 1);
    zoom->setZoomTargetId(camera->itemId());
    zoom->setViewPort(QRectF(0.1, 0.1, 0.3, 0.3));
    auto* orphan = NewItem(&mirror, MediaLayoutItemViewModel::ZoomTarget, 1, 1);
    orphan->setZoomTargetId(QStringLiteral("no-such-item"));
    for (auto* item : {camera, image, zoom, orphan})
        mirror.addItem(item);

    QSignalSpy added(grid, SIGNAL(itemsAdded(QVariant)));
    QSignalSpy removed(grid, SIGNAL(itemsRemoved(QVariant)));
    QSignalSpy loaded(grid, SIGNAL(savedLayoutLoaded()));
    call("setLayout", QVariant::fromValue<QObject*>(&mirror));

    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(layout()->saveStatus());
    EXPECT_EQ(layout()->name(), QStringLiteral("Lobby"));
    EXPECT_EQ(layout()->layoutId(), mirror.layoutId());
    ASSERT_EQ(tiles().size(), 3); // the zoom target without its source stays out
    EXPECT_EQ(ModelOf(tiles()[2])->itemType(), MediaLayoutItemViewModel::ZoomTarget); // zoom targets last
    EXPECT_EQ(ModelOf(tiles()[2])->itemId(), zoom->itemId());
    EXPECT_TRUE(layout()->item(camera->itemId()));
    auto* imageTile = findItem(window->contentItem(), "imageItem");
    ASSERT_NE(imageTile, nullptr);
    EXPECT_EQ(imageTile->property("imageName").toString(), QStringLiteral("floor plan.png"));

    // The core saved the layout without the image: its tile goes quietly.
    MediaLayoutViewModel saved(nullptr, false);
    for (auto* source : {camera, zoom}) {
        auto* copy = new MediaLayoutItemViewModel(&saved);
        copy->updateProperty(source);
        saved.addItem(copy);
    }
    emit layout()->layoutModelUpdated(&saved);
    EXPECT_EQ(tiles().size(), 2);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_TRUE(layout()->saveStatus());
}

TEST_F(GridQml, DraggedLayoutIsHandedOnEvenToALockedGrid)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720, QStringLiteral(R"(
        DragItemListModel { id: dragList; objectName: "dragList" }
        Rectangle {
            id: dragSource; objectName: "dragSource"; width: 4; height: 4
            Drag.source: dragList; Drag.hotSpot.x: 2; Drag.hotSpot.y: 2
            function dropAt(x, y) { dragSource.x = x - 2; dragSource.y = y - 2; Drag.active = true
                                    var r = Drag.drop(); Drag.active = false; return r }
        })")));
    auto* dragList = window->findChild<DragItemListModel*>(QStringLiteral("dragList"));
    dragList->append(QStringLiteral("devA_1"), LayoutItemTypes::TreeCamera);
    dragList->append(QStringLiteral("layout-7"), LayoutItemTypes::TreeLayout);
    layout()->setLocked(true);
    QSignalSpy dropped(grid, SIGNAL(layoutDropped(QVariant)));
    QVariant result;
    QMetaObject::invokeMethod(item("dragSource"), "dropAt", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, 300),
                              Q_ARG(QVariant, 200));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.first().first().toList().size(), 1);
    EXPECT_TRUE(tiles().isEmpty());

    // Cameras dropped on the locked layout are refused with the reason.
    dragList->removeAll();
    dragList->append(QStringLiteral("devA_1"), LayoutItemTypes::TreeCamera);
    QMetaObject::invokeMethod(item("dragSource"), "dropAt", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, 300),
                              Q_ARG(QVariant, 200));
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_EQ(lastMessage(), QStringLiteral("Layout is locked."));
}

TEST_F(GridQml, ImageLeavingTheBackgroundMovesOffTheCamera)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(1));
    call("addNewLocalFiles", QVariantList{QUrl::fromLocalFile(QStringLiteral("/tmp/map.png"))}, false, 0, 0);
    ASSERT_EQ(tiles().size(), 2);
    QQuickItem* image = tiles()[1];
    ModelOf(image)->setImageBackground(true);
    ModelOf(image)->setColumn(0);
    ModelOf(image)->setColumnCount(3);
    ModelOf(image)->setRowCount(3);
    QSignalSpy updated(grid, SIGNAL(itemsUpdated(QVariant)));
    call("setImageBackground", QVariant::fromValue<QObject*>(image), false);
    EXPECT_FALSE(ModelOf(image)->imageBackground());
    EXPECT_EQ(cellsOf(image), QRect(1, 0, 1, 1));
    EXPECT_EQ(updated.count(), 1);
}

} // namespace
} // namespace GridTest

namespace GridTest {
namespace {

TEST_F(GridQml, RightClickOnATileOpensItsMenuAndKeepsTheView)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(2));
    const double gridX = grid->property("gridX").toDouble();
    const double scale = grid->property("gridScale").toDouble();
    QTest::mouseClick(window.get(), Qt::RightButton, {}, cellCentre(1, 0));
    auto* menu = window->findChild<QObject*>(QStringLiteral("itemMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(menu->property("items").toList().size(), 1);
    EXPECT_EQ(grid->property("focusedItem").value<QObject*>(), tiles()[1]);
    EXPECT_DOUBLE_EQ(grid->property("gridX").toDouble(), gridX);
    EXPECT_DOUBLE_EQ(grid->property("gridScale").toDouble(), scale);
    QMetaObject::invokeMethod(menu, "close");
}

TEST_F(GridQml, ZoomButtonMakesACentredThirdZoomTarget)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(1));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, cellCentre(0, 0));
    auto* button = findItem(tiles()[0], "tileZoomButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QSignalSpy added(grid, SIGNAL(itemsAdded(QVariant)));
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    ASSERT_EQ(added.count(), 1);
    ASSERT_EQ(tiles().size(), 2);
    const QRectF viewPort = ModelOf(tiles()[1])->viewPort();
    EXPECT_NEAR(viewPort.x(), 1.0 / 3, 1e-6);
    EXPECT_NEAR(viewPort.y(), 1.0 / 3, 1e-6);
    EXPECT_NEAR(viewPort.width(), 1.0 / 3, 1e-6);
    EXPECT_NEAR(viewPort.height(), 1.0 / 3, 1e-6);
    EXPECT_EQ(ModelOf(tiles()[1])->zoomTargetId(), ModelOf(tiles()[0])->itemId());
}

} // namespace
} // namespace GridTest

namespace GridTest {
namespace {

TEST_F(GridQml, LockingASavedLayoutSavesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(1));
    link->knownLayouts.insert(layout()->layoutId().toStdString());
    layout()->setName(QStringLiteral("Lobby"));
    auto* menuSave = window->findChild<QObject*>(QStringLiteral("menuSaveLayout"));
    ASSERT_NE(menuSave, nullptr);
    EXPECT_TRUE(menuSave->property("enabled").toBool()); // unsaved changes
    layout()->setSaveStatus(true);
    EXPECT_FALSE(menuSave->property("enabled").toBool());

    call("setLock", true);
    ASSERT_EQ(link->requests.size(), 1u);
    auto save = std::dynamic_pointer_cast<Corvane::Core::SaveLayoutRequest>(link->requests.front());
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->layout.locked);
    EXPECT_EQ(save->layout.name, "Lobby");
    EXPECT_FALSE(window->findChild<QObject*>(QStringLiteral("layoutSaveDialog"))->property("visible").toBool());

    // Another user's layout can be neither unlocked nor saved from the grid.
    layout()->setOwnerId(QStringLiteral("someoneElse"));
    call("setLock", false);
    call("saveLayout");
    EXPECT_EQ(link->requests.size(), 1u);
    EXPECT_EQ(lastMessage(), QStringLiteral("Shared layout can not be edited."));
    EXPECT_FALSE(window->findChild<QObject*>(QStringLiteral("menuLock"))->property("enabled").toBool());
}

} // namespace
} // namespace GridTest

namespace GridTest {
namespace {

TEST_F(GridQml, SeekingOneCameraInLinkedModeTakesTheOthersToTheSameMoment)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", Channels(2));
    ASSERT_EQ(tiles().size(), 2);
    auto paramOf = [](QQuickItem* tile) {
        auto* player = tile->property("player").value<QObject*>();
        return player->property("mediaParam").value<QObject*>();
    };
    EXPECT_TRUE(paramOf(tiles()[0])->property("isLive").toBool());

    call("mediaSeek", QVariant::fromValue<QObject*>(tiles()[0]), qlonglong(5000), -1);

    for (QQuickItem* tile : tiles()) {
        QObject* param = paramOf(tile);
        EXPECT_FALSE(param->property("isLive").toBool());
        EXPECT_EQ(param->property("startTime").toLongLong(), 5000);
    }

    // Back to live: the target, then, linked, every other camera.
    auto* player = qobject_cast<CorvaneMediaPlayer*>(tiles()[0]->property("player").value<QObject*>());
    ASSERT_NE(player, nullptr);
    player->changeCameraStream(CorvaneMediaParam::LiveAuto);
    call("linkAllVideoChannels", QVariant::fromValue<QObject*>(tiles()[0]), qlonglong(0));
    EXPECT_TRUE(paramOf(tiles()[1])->property("isLive").toBool());
}

} // namespace
} // namespace GridTest
