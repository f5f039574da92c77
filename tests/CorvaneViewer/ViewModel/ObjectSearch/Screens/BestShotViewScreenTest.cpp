// The flagged page of the AI search's result view, over the page's real
// view model: a tile page whose first page came through the bridge's
// stand-in core, two tiles flagged, and the flagged page shown as the
// window's "View flags" button shows it. Screenshots are saved under Xvfb.

#include "BestShotItemModel.h"
#include "BestShotListModel.h"
#include "BestShotViewModel.h"
#include "ObjectSearchRig.h"
#include "ObjectSearchViewModel.h"

#include <CorvaneStyleRegistration.h>
#include <DeviceFilterTreeSourceModel.h>
#include <FilterTreeRegistration.h>
#include <ImageItem.h>
#include <Locale/QLocaleManager.h>
#include <ObjectSearchRegistration.h>
#include <ResourceTreeRegistration.h>

#include <QuickScreens.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlContext>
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

using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;
using namespace ObjectSearchTest;

// Feeds eight records to the tile page, flags rows 2 and 5, switches the result view to its
// flagged page and checks that two tiles appear there with the right picture. The tile page and
// the flagged page each have their own BestShotViewModel inside one page model, and a flag has to
// travel between them in both directions. The way there is checked through the view, the way back
// on the models alone after the view is gone. The QML types and context properties have to be in
// place before the component is created.
static void InitFlaggedPageViews()
{
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

// The result table's channel tree (not shown here), on no bridge.
class FlaggedChannelTree : public DeviceFilterTreeSourceModel
{
public:
    // The cast gives the null pointer its type, so that the constructor taking a bridge is chosen.
    explicit FlaggedChannelTree(QObject* parent = nullptr)
        : DeviceFilterTreeSourceModel(static_cast<QCoreServiceManager*>(nullptr), parent)
    {
    }
};

class FlaggedPageSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableBookmark MEMBER enableBookmark CONSTANT)

public:
    // Read by the view as localSettingViewModel.enableBookmark; being CONSTANT, it must have its
    // value before the view is created.
    bool enableBookmark = true;
};

TEST(FlaggedPageScreen, TwoFlaggedTilesShowOnTheFlaggedPage)
{
    InitFlaggedPageViews();
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterFilterTreeTypes();
    Corvane::Viewer::RegisterObjectSearchTypes();
    registerResourceTreeTypes();
    // Registered under the names that the QML imports, so the view creates this tree instead of
    // one on a real bridge.
    qmlRegisterType<FlaggedChannelTree>("Corvane.DeviceFilterTreeSourceModel", 1, 0, "DeviceFilterTreeSourceModel");
    qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
    Rig rig;
    const QColor colours[] = {QColor(200, 70, 60), QColor(60, 150, 90), QColor(60, 110, 200), QColor(210, 170, 40)};
    // The character code is used as it is: '2' is 50 and 50 % 4 = 2, the blue; '5' is 53 and 53 %
    // 4 = 1, the green. The two flagged tiles therefore differ in colour.
    rig.ServeSnapshots([&](const std::string& url) { return Jpeg(320, 180, colours[url.back() % 4]); });
    std::vector<MetaAttribute> results;
    for (int i = 0; i < 8; ++i) {
        // Even rows come from d1 and odd ones from d2, each a second older than the one before, so
        // the list is newest first.
        MetaAttribute r = Result(i % 2 ? "d2" : "d1", 1, 1714557600000 - i * 1000LL);
        r.imageUrl += std::to_string(i);
        r.imageWidth = 320;
        r.imageHeight = 180;
        results.push_back(r);
    }
    // Page and setting are declared before the engine and so outlive it; the engine holds plain
    // pointers to them.
    ObjectSearchViewModel page(rig.bridge.get());
    FlaggedPageSetting setting;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("objectSearchViewModel", &page);
    engine.rootContext()->setContextProperty("localSettingViewModel", &setting);
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\n"
                      "import \"qrc:/Qml/View/Popup/EventSearch\"\n"
                      "ObjectSearchResultView { width: 1015; height: 659 }\n",
                      QUrl(QStringLiteral("qrc:/FlaggedResults.qml")));
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(view, nullptr) << component.errorString().toStdString();
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    window->resize(1015, 659);
    window->setColor(QColor("#1e2126"));
    view->setParentItem(window->contentItem());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // A reference into the page, so it stays usable after the view and window are released below.
    BestShotViewModel& tiles = *page.bestShotViewModel();
    QSignalSpy closed(&tiles, &BestShotViewModel::closeLoading);
    tiles.setData(results);
    ASSERT_TRUE(WaitForGui([&] { return closed.count() == 1; }));
    // Rows 2 and 5 become rows 0 and 1 on the flagged page.
    tiles.bestShotListModel()->items()[2]->setFlagChecked(true);
    tiles.bestShotListModel()->items()[5]->setFlagChecked(true);

    // The window's "View flags" button sets the result view's page so.
    view->setProperty("viewIndex", 2);
    BestShotViewModel& flagged = *page.flagViewModel();
    // Read without waiting for events, so both flags must have reached the flagged page's model by
    // now.
    ASSERT_EQ(flagged.bestShotCount(), 2);
    QQuickItem* flagPage = FindQuickItem(window.get(), QStringLiteral("objectSearchFlagPage"));
    ASSERT_NE(flagPage, nullptr);
    // The search starts at the flagged page because the tile page uses the same item names; its
    // own bestShotItem_2 would spoil the next check.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(flagPage, "bestShotItem_1") != nullptr; }));
    EXPECT_EQ(FindQuickItem(flagPage, "bestShotItem_2"), nullptr);
    QQuickItem* second = FindQuickItem(flagPage, "bestShotItem_1");
    ASSERT_TRUE(WaitForGui([&] { return second->isVisible(); }));
    // The second tile is placed to the right of the left edge, not on top of the first.
    EXPECT_GT(second->x(), 0);
    if (CanGrabWindows()) {
        QTest::qWait(100);
        const QImage frame = window->grabWindow();
        // The scene point is used directly as a pixel position, which holds at a device pixel
        // ratio of 1.
        const QPoint middle = second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint();
        const QColor seen = frame.pixelColor(middle);
        // (160, 90) is the middle of the 320 by 180 picture. Taking the expected colour from the
        // decoded image keeps JPEG loss out of the comparison.
        const QColor shown = flagged.bestShotListModel()->items()[1]->image().pixelColor(160, 90);
        // A tolerance of 8 allows for scaling and still tells the flagged pictures apart: their
        // greens are 110 and 150.
        EXPECT_NEAR(seen.red(), shown.red(), 8) << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), shown.green(), 8) << seen.name().toStdString();
        EXPECT_NEAR(seen.blue(), shown.blue(), 8) << seen.name().toStdString();
        EXPECT_TRUE(SaveWindowShot(window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("flagged_page")));
    } else {
        RunThisTestUnderXvfb("FlaggedPageScreen.TwoFlaggedTilesShowOnTheFlaggedPage");
    }
    // The view goes while its models are alive; what follows involves no QML.
    view.reset();
    window.reset();
    // Unflagging on the flagged page unflags the tile it came from.
    flagged.bestShotListModel()->items()[0]->setFlagChecked(false);
    // Flagged row 0 came from tile row 2, and the change must arrive within the call, as nothing
    // is awaited.
    EXPECT_FALSE(tiles.bestShotListModel()->items()[2]->flagChecked());
}

} // namespace

#include "BestShotViewScreenTest.moc"
