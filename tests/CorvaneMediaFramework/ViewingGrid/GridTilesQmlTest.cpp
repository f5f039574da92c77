// The real QML grid offscreen: an enlarged tile's player is told its new
// size, only drags the grid takes highlight a cell, a group dropped beside
// its shown channels, the layout menu's "Auto Fit" and "Full Screen", and
// the tiles' names, and where a video tile paints its black background.

#include "DragItemListModel.h"
#include "GridQmlFixture.h"
#include "LayoutItemTypes.h"
#include "MediaLayoutItemViewModel.h"
#include "Player/CorvaneMediaPlayer.h"

#include <TestSupport.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QUrl>

#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace GridTest {
namespace {

using namespace Corvane::Media;

QVariantList Cameras(int count)
{
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out << QVariantMap{{"deviceId", QStringLiteral("dev%1").arg(i)}, {"channelId", QStringLiteral("1")}};
    return out;
}

CorvaneMediaPlayer* PlayerOf(QQuickItem* tile)
{
    return qobject_cast<CorvaneMediaPlayer*>(tile->property("player").value<QObject*>());
}

// A drag source of the test window: the tree's drop list or some other
// object, entered or dropped at a point of the grid.
const char* kDragSource = R"(
    DragItemListModel { id: dragList; objectName: "dragList" }
    QtObject { id: stranger }
    Rectangle {
        id: dragSource; objectName: "dragSource"; width: 4; height: 4
        property bool fromTree: true
        Drag.source: fromTree ? dragList : stranger; Drag.hotSpot.x: 2; Drag.hotSpot.y: 2
        function enterAt(x, y, tree) { fromTree = tree; dragSource.x = x - 2; dragSource.y = y - 2
                                       Drag.active = true; return grid.highlighted.length }
        function leave() { Drag.active = false }
        function dropAt(x, y) { fromTree = true; dragSource.x = x - 2; dragSource.y = y - 2; Drag.active = true
                                var r = Drag.drop(); Drag.active = false; return r }
    })";

// A receipt's playback hands its till and the POS flag to the player, which
// then streams the till's text beside the video; other playbacks do not.
TEST_F(GridQml, APosPlaybackReachesThePlayerWithItsTill)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    for (const auto& [device, till, isPos] : {std::tuple<const char*, const char*, bool>{"dev0", "2", true},
                                              std::tuple<const char*, const char*, bool>{"dev1", "0", false}}) {
        QVariant ret;
        ASSERT_TRUE(QMetaObject::invokeMethod(
            grid, "checkNewVideoChannel", Q_RETURN_ARG(QVariant, ret), Q_ARG(QVariant, QString::fromLatin1(device)),
            Q_ARG(QVariant, QStringLiteral("1")), Q_ARG(QVariant, true), Q_ARG(QVariant, qlonglong(1714557600000)),
            Q_ARG(QVariant, -1), Q_ARG(QVariant, true), Q_ARG(QVariant, QString::fromLatin1(till)),
            Q_ARG(QVariant, isPos)));
    }
    ASSERT_EQ(tiles().size(), 2);
    const CorvaneMediaParam* pos = PlayerOf(tiles()[0])->mediaParam();
    EXPECT_TRUE(pos->isPosPlayback());
    EXPECT_EQ(pos->posId(), QStringLiteral("2"));
    EXPECT_EQ(pos->startTime(), 1714557600000);
    EXPECT_FALSE(PlayerOf(tiles()[1])->mediaParam()->isPosPlayback());
}

TEST_F(GridQml, AnEnlargedTileIsToldItsNewSizeAndGoesBackWhenItShrinks)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    call("addNewVideoChannels", Cameras(6)); // more than four: the Auto profile keeps the low stream
    ASSERT_EQ(tiles().size(), 6);
    QQuickItem* tile = tiles()[4];
    CorvaneMediaPlayer* player = PlayerOf(tile);
    CorvaneMediaPlayer* other = PlayerOf(tiles()[0]);
    ASSERT_TRUE(player && other);
    const QSize small = player->outputSize();
    EXPECT_EQ(small, QSize(qRound(tile->width()), qRound(tile->height())));
    EXPECT_LE(small.width() * small.height(), 480 * 480); // the low stream's size
    EXPECT_FALSE(tile->property("isAutoHighProfile").toBool());

    const QRect cells = cellsOf(tile);
    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, cellCentre(cells.x(), cells.y()));
    ASSERT_TRUE(grid->property("zoomFullScreen").toBool());
    const QSize big = player->outputSize();
    EXPECT_EQ(big, QSize(qRound(tile->width()), qRound(tile->height())));
    EXPECT_GT(big.width() * big.height(), 480 * 480); // the high stream's size
    EXPECT_TRUE(tile->property("isAutoHighProfile").toBool());
    EXPECT_EQ(other->outputSize(), small); // hidden behind it: left as it was

    QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(640, 360));
    EXPECT_FALSE(grid->property("zoomFullScreen").toBool());
    EXPECT_EQ(player->outputSize(), small);
    EXPECT_FALSE(tile->property("isAutoHighProfile").toBool());
}

TEST_F(GridQml, OnlyADragTheGridTakesHighlightsACell)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720, QString::fromLatin1(kDragSource)));
    fixView();
    QQuickItem* source = item("dragSource");
    const QPoint at = cellCentre(2, 1);
    QVariant highlighted;
    QMetaObject::invokeMethod(source, "enterAt", Q_RETURN_ARG(QVariant, highlighted), Q_ARG(QVariant, at.x()),
                              Q_ARG(QVariant, at.y()), Q_ARG(QVariant, false));
    EXPECT_EQ(highlighted.toInt(), 0) << "a drag of something else is refused";
    QMetaObject::invokeMethod(source, "leave");

    QMetaObject::invokeMethod(source, "enterAt", Q_RETURN_ARG(QVariant, highlighted), Q_ARG(QVariant, at.x()),
                              Q_ARG(QVariant, at.y()), Q_ARG(QVariant, true));
    EXPECT_EQ(highlighted.toInt(), 1);
    const QVariantList cells = grid->property("highlighted").toList();
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells.first().toRectF().toRect(), QRect(2, 1, 1, 1));
    QMetaObject::invokeMethod(source, "leave");
    EXPECT_TRUE(grid->property("highlighted").toList().isEmpty());
}

TEST_F(GridQml, AGroupDroppedBesideItsShownChannelsIsPlacedFromTheDropCell)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720, QString::fromLatin1(kDragSource)));
    link->groups["lobby"] = {"dev0_1", "dev1_1", "dev2_1", "dev3_1"};
    call("addNewVideoChannels", Cameras(2)); // dev0 and dev1 at (0, 0) and (1, 0)
    fixView();
    auto* dragList = window->findChild<DragItemListModel*>(QStringLiteral("dragList"));
    dragList->append(QStringLiteral("lobby"), LayoutItemTypes::TreeGroup);
    QSignalSpy added(grid, SIGNAL(itemsAdded(QVariant)));

    QVariant result;
    const QPoint at = cellCentre(3, 2);
    QMetaObject::invokeMethod(item("dragSource"), "dropAt", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, at.x()),
                              Q_ARG(QVariant, at.y()));

    // The grid is not empty: every channel of the group takes the first free
    // cell searched from the drop cell, in growing squares.
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().toList().size(), 4);
    std::set<std::pair<int, int>> placed;
    for (QQuickItem* tile : tiles().mid(2))
        placed.insert({cellsOf(tile).x(), cellsOf(tile).y()});
    EXPECT_EQ(placed, (std::set<std::pair<int, int>>{{3, 2}, {4, 2}, {3, 3}, {4, 3}}));
}

// Clicks a menu entry where it is drawn.
void ClickEntry(QQuickWindow* window, QQuickItem* entry)
{
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isVisible());
    const QPointF centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

TEST_F(GridQml, AutoFitAndFullScreenOfTheLayoutMenu)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    call("addNewVideoChannels", Cameras(2));
    const double fitted = grid->property("gridScale").toDouble();
    fixView(0.5); // zoomed out by hand: no automatic fit
    QSignalSpy fullScreen(grid, SIGNAL(showFullscreen(bool)));

    QTest::mouseClick(window.get(), Qt::RightButton, {}, cellCentre(4, 4));
    auto* menu = window->findChild<QObject*>(QStringLiteral("layoutMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    ASSERT_NO_FATAL_FAILURE(ClickEntry(window.get(), window->findChild<QQuickItem*>(QStringLiteral("menuAutoFit"))));
    EXPECT_TRUE(grid->property("autoFit").toBool());
    EXPECT_DOUBLE_EQ(grid->property("gridScale").toDouble(), fitted);

    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 2000));
    auto* entry = window->findChild<QQuickItem*>(QStringLiteral("menuFullScreen"));
    ASSERT_NO_FATAL_FAILURE(ClickEntry(window.get(), entry));
    ASSERT_EQ(fullScreen.count(), 1);
    EXPECT_TRUE(fullScreen.takeFirst().first().toBool());
    // The window answers; the entry shows it and the next click leaves.
    grid->setProperty("fullScreen", true);
    EXPECT_TRUE(entry->property("checked").toBool());
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 2000));
    ASSERT_NO_FATAL_FAILURE(ClickEntry(window.get(), entry));
    ASSERT_EQ(fullScreen.count(), 1);
    EXPECT_FALSE(fullScreen.takeFirst().first().toBool());
}

TEST_F(GridQml, TilesShowTheirNamesWithTheirControlsOrAlways)
{
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    call("addNewLocalFiles",
         QVariantList{QUrl::fromLocalFile(QStringLiteral("/tmp/floor plan.png")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/gate.png"))},
         false, 0, 0);
    ASSERT_EQ(tiles().size(), 2);
    QQuickItem* first = findItem(tiles()[0], "tileName");
    QQuickItem* second = findItem(tiles()[1], "tileName");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->property("text").toString(), QStringLiteral("floor plan.png"));
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("gate.png"));

    // The focused tile shows its controls and its name.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, cellCentre(0, 0));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    // "Item names are always shown": on every tile.
    grid->setProperty("displayOsd", true);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

// The black under a video tile's picture is drawn only where the picture
// leaves the tile uncovered: before any picture, and beside a picture of
// another shape than the tile's. Under a picture that covers the tile it is
// not drawn at all (it would be shaded again on every frame).
TEST_F(GridQml, AVideoTileIsBlackOnlyWhereItsPictureLeavesItUncovered)
{
    if (!CorvaneTest::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    CorvaneTest::TempDir dir;
    // The grid's cells are 16:9: the first file's pictures cover its tile,
    // the second's (4:3) leave bars beside them.
    const std::string wide = dir.file("wide.mp4");
    const std::string narrow = dir.file("narrow.mp4");
    for (const auto& [size, path] : {std::pair<std::string, std::string>{"320x180", wide}, {"240x180", narrow}})
        ASSERT_EQ(CorvaneTest::RunCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" + size
                                          + ":rate=25 -t 20 -pix_fmt yuv420p '" + path + "'"),
                  0);
    ASSERT_NO_FATAL_FAILURE(load(1280, 720));
    call("addNewLocalFiles",
         QVariantList{QUrl::fromLocalFile(QString::fromStdString(wide)),
                      QUrl::fromLocalFile(QString::fromStdString(narrow)),
                      QUrl::fromLocalFile(dir.file("missing.mp4").c_str())},
         false, 0, 0);
    ASSERT_EQ(tiles().size(), 3);
    const auto background = [&](int tile) { return findItem(tiles()[tile], "videoBackground"); };
    const auto showsPicture = [&](int tile) { return PlayerOf(tiles()[tile])->property("pictureShown").toBool(); };
    for (int tile = 0; tile < 3; ++tile)
        ASSERT_NE(background(tile), nullptr) << tile;
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsPicture(0) && showsPicture(1); }, 15000));
    // The picture's place in its tile is worked out as the window draws, on
    // the first drawing after the picture's size is known: a playing tile
    // draws on every frame, here the test draws.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            window->grabWindow();
            return background(1)->isVisible();
        },
        5000));
    EXPECT_FALSE(background(0)->isVisible());
    EXPECT_FALSE(showsPicture(2));
    EXPECT_TRUE(background(2)->isVisible());
    // Closed, the covering tile is black again.
    QMetaObject::invokeMethod(tiles()[0], "closeMedia");
    EXPECT_TRUE(QTest::qWaitFor([&] { return background(0)->isVisible(); }, 5000));
}

} // namespace
} // namespace GridTest
