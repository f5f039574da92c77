// The tile page over a real tile view: scrolled to the bottom of a list long
// enough that the scroll bar's handle keeps its minimum length, it still asks
// for the next page.

#include "BestShotViewModel.h"
#include "ObjectSearchRig.h"

#include <BestShotListModel.h>
#include <ImageItem.h>
#include <Locale/QLocaleManager.h>

#include <QuickScreens.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QtQml>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using CorvaneTest::WaitForGui;
using namespace ObjectSearchTest;

static void InitTilePageViews()
{
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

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

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "import \"qrc:/Qml/View/Popup/EventSearch\"\n"
                      "ObjectSearchTilePage { width: 400; height: 300; pagesMore: true }\n",
                      QUrl(QStringLiteral("qrc:/TilePageHarness.qml")));
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(400, 300);
    page->setParentItem(window.contentItem());
    page->setProperty("tileView", QVariant::fromValue(&tiles));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QObject* bar = page->findChild<QObject*>(QStringLiteral("objectSearchTileScrollBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return bar->property("size").toDouble() < 0.1; }));
    // The case at hand: the handle is drawn longer than the part shown.
    ASSERT_GT(bar->property("visualSize").toDouble(), bar->property("size").toDouble());

    bar->setProperty("position", 1.0 - bar->property("size").toDouble());
    ASSERT_TRUE(WaitForGui([&] { return closed.count() == 2; }));
    EXPECT_EQ(tiles.bestShotListModel()->items().size(), 80);
    page.reset();
}

} // namespace
