// The tile page over a real tile view: scrolled to the bottom of a list long
// enough that the scroll bar's handle keeps its minimum length, it still asks
// for the next page; only the tiles near the shown part have items, each
// showing its picture, and the last row can be scrolled to.

#include "BestShotItemModel.h"
#include "BestShotViewModel.h"
#include "ObjectSearchRig.h"

#include <BestShotListModel.h>
#include <ImageItem.h>
#include <Locale/QLocaleManager.h>

#include <QuickScreens.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <QtQml>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;
using namespace ObjectSearchTest;

static void InitTilePageViews()
{
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

// The tile page over `tiles` in a 400 x 300 window, one page more to load.
struct TilePageWindow
{
    explicit TilePageWindow(BestShotViewModel* tiles)
        : component(&engine)
    {
        component.setData("import QtQuick 2.15\n"
                          "import \"qrc:/Qml/View/Popup/EventSearch\"\n"
                          "ObjectSearchTilePage { width: 400; height: 300; pagesMore: true }\n",
                          QUrl(QStringLiteral("qrc:/TilePageHarness.qml")));
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!page)
            return;
        window.resize(400, 300);
        page->setParentItem(window.contentItem());
        page->setProperty("tileView", QVariant::fromValue(tiles));
    }
    bool show()
    {
        if (!page) {
            error = component.errorString().toStdString();
            return false;
        }
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QQmlEngine engine;
    QQmlComponent component;
    std::unique_ptr<QQuickItem> page;
    QQuickWindow window;
    std::string error;
};

TEST(ObjectSearchTilePageScreen, TheBottomOfALongListLoadsTheNextPage)
{
    InitTilePageViews();
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
    qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
    Rig rig;
    const std::vector<unsigned char> small = Jpeg(64, 36);
    rig.ServeSnapshots([small](const std::string&) { return small; });
    std::vector<MetaAttribute> results;
    for (int i = 0; i < 200; ++i)
        results.push_back(Result(i % 2 ? "d2" : "d1", 1, 1714557600000 - i * 1000LL));
    BestShotViewModel tiles(rig.bridge.get());
    tiles.setViewWidth(400); // one tile a row: 60 rows of 208 px
    QSignalSpy closed(&tiles, &BestShotViewModel::closeLoading);
    tiles.setData(results);
    ASSERT_TRUE(WaitForGui([&] { return closed.count() == 1; }));

    TilePageWindow shown(&tiles);
    ASSERT_TRUE(shown.show()) << shown.error;
    QQuickItem* page = shown.page.get();
    QObject* bar = page->findChild<QObject*>(QStringLiteral("objectSearchTileScrollBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return bar->property("size").toDouble() < 0.1; }));
    // The case at hand: the handle is drawn longer than the part shown.
    ASSERT_GT(bar->property("visualSize").toDouble(), bar->property("size").toDouble());

    bar->setProperty("position", 1.0 - bar->property("size").toDouble());
    ASSERT_TRUE(WaitForGui([&] { return closed.count() == 2; }));
    EXPECT_EQ(tiles.bestShotListModel()->items().size(), 80);
    shown.page.reset();
}

// A 640 x 360 best shot of one colour with a strip of detail along its
// bottom (so that a screenshot shows more than a few fills).
std::vector<unsigned char> Picture(const QColor& colour)
{
    QImage picture(640, 360, QImage::Format_RGB888);
    picture.fill(colour);
    for (int y = 300; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixelColor(x, y, QColor((x * 3) & 255, (y * 4) & 255, (x + y) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The tile items in the page's content, by the list index they show.
std::vector<int> TileItems(QQuickItem* page)
{
    QQuickItem* bar = page->findChild<QQuickItem*>(QStringLiteral("objectSearchTileScrollBar"));
    QQuickItem* area = bar ? bar->parentItem() : nullptr;
    QQuickItem* content = area ? area->property("contentItem").value<QQuickItem*>() : nullptr;
    std::vector<int> rows;
    if (!content)
        return rows;
    for (QQuickItem* item : content->childItems())
        if (item->objectName().startsWith(QLatin1String("bestShotItem_")))
            rows.push_back(item->objectName().midRef(13).toInt());
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(ObjectSearchTilePageScreen, OnlyTilesNearTheShownPartHaveItemsAndTheLastRowIsReached)
{
    InitTilePageViews();
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
    qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
    Rig rig;
    const QColor colours[] = {QColor(200, 70, 60), QColor(60, 150, 90), QColor(60, 110, 200), QColor(210, 170, 40)};
    // The n-th result's picture is colours[n % 4] (its time is 1714557601000 - n).
    rig.ServeSnapshots([&](const std::string& url) {
        const long long n = 1714557601000LL - std::stoll(url.substr(url.rfind('/') + 1));
        return Picture(colours[n % 4]);
    });
    std::vector<MetaAttribute> results;
    for (int i = 0; i < 80; ++i)
        results.push_back(Result(i % 2 ? "d2" : "d1", 1, 1714557601000 - i));
    BestShotViewModel tiles(rig.bridge.get());
    tiles.setViewWidth(400); // one tile a row, rows 210 px apart
    QSignalSpy closed(&tiles, &BestShotViewModel::closeLoading);
    tiles.setData(results);
    ASSERT_TRUE(WaitForGui([&] { return closed.count() == 1; }));

    TilePageWindow shown(&tiles);
    ASSERT_TRUE(shown.show()) << shown.error;
    QQuickItem* page = shown.page.get();
    QQuickWindow& window = shown.window;
    // Shown: rows 0 and 1; with half a page above and below (cacheBuffer
    // 150), row 2 too. Sixty tiles, three items.
    ASSERT_TRUE(WaitForGui([&] { return TileItems(page) == std::vector<int>({0, 1, 2}); }));
    QQuickItem* first = FindQuickItem(&window, QStringLiteral("bestShotItem_0"));
    ASSERT_NE(first, nullptr);
    QQuickItem* image = FindQuickItem(first, QStringLiteral("bestShotImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->property("image").value<QImage>().size(), QSize(351, 198));
    if (CanGrabWindows()) {
        QTest::qWait(100);
        const QImage frame = window.grabWindow();
        const QColor seen = frame.pixelColor(first->mapToScene(QPointF(first->width() / 2, 100)).toPoint());
        EXPECT_NEAR(seen.red(), colours[0].red(), 10) << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), colours[0].green(), 10) << seen.name().toStdString();
        EXPECT_NEAR(seen.blue(), colours[0].blue(), 10) << seen.name().toStdString();
        EXPECT_TRUE(SaveWindowShot(&window, QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("tile_page_top")));
    }

    // At the bottom: the last rows only, and the next page comes.
    QObject* bar = page->findChild<QObject*>(QStringLiteral("objectSearchTileScrollBar"));
    ASSERT_NE(bar, nullptr);
    bar->setProperty("position", 1.0 - bar->property("size").toDouble());
    ASSERT_TRUE(WaitForGui([&] { return closed.count() == 2; }));
    ASSERT_EQ(tiles.bestShotListModel()->items().size(), 80);
    ASSERT_TRUE(WaitForGui([&] { return TileItems(page) == std::vector<int>({57, 58, 59, 60}); }));
    // The new last row can be scrolled to, whole.
    ASSERT_TRUE(WaitForGui([&] { return bar->property("size").toDouble() < 300.0 / 16000; }));
    bar->setProperty("position", 1.0 - bar->property("size").toDouble());
    ASSERT_TRUE(WaitForGui([&] { return TileItems(page) == std::vector<int>({77, 78, 79}); }));
    QQuickItem* last = FindQuickItem(&window, QStringLiteral("bestShotItem_79"));
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->y() + last->height(), tiles.viewHeight());
    const QPointF lastBottom = last->mapToScene(QPointF(0, last->height()));
    EXPECT_LE(lastBottom.y(), 300.0);
    if (CanGrabWindows()) {
        QTest::qWait(100);
        const QImage frame = window.grabWindow();
        const QColor seen = frame.pixelColor(last->mapToScene(QPointF(last->width() / 2, 100)).toPoint());
        EXPECT_NEAR(seen.red(), colours[79 % 4].red(), 10) << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), colours[79 % 4].green(), 10) << seen.name().toStdString();
        EXPECT_TRUE(SaveWindowShot(&window, QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("tile_page_bottom")));
    } else {
        RunThisTestUnderXvfb("ObjectSearchTilePageScreen.OnlyTilesNearTheShownPartHaveItemsAndTheLastRowIsReached");
    }
    shown.page.reset();
}

TEST(ObjectSearchTilePageScreen, TheShownPictureIsTheSizeTheImageItemDrawsIt)
{
    // The tile's image item draws the kept picture without scaling it again.
    const QSize pictures[] = {{640, 360}, {1280, 720}, {360, 640}, {100, 400}, {1000, 1000}, {64, 36}, {3, 900}};
    const QSize boxes[] = {{353, 198}, {175, 98}, {886, 498}, {50, 50}};
    for (const QSize& size : pictures) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const QSize& box : boxes) {
            const QRectF bounds(0, 0, box.width(), box.height());
            const QImage kept = BestShotItemModel::FittedPicture(picture, box);
            const QSize drawn = ImageItem::fitted(picture, bounds).size();
            if (drawn.isEmpty())
                EXPECT_EQ(kept.size(), size) << "too thin to draw: kept as it came";
            else if (size.width() > box.width() || size.height() > box.height())
                EXPECT_EQ(kept.size(), drawn) << size.width() << "x" << size.height() << " in " << box.width();
            else
                EXPECT_EQ(kept.size(), size) << "never enlarged";
            EXPECT_EQ(ImageItem::fitted(kept, bounds).size(), drawn) << size.width() << "x" << size.height();
        }
    }
}

} // namespace
