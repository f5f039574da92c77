// The flagged page: a tile view whose first page came through the bridge's
// stand-in core, two tiles flagged, and the flagged view rebuilt from it
// and shown as the page shows it. Screenshots are saved under Xvfb.

#include "BestShotItemModel.h"
#include "BestShotViewModel.h"
#include "ObjectSearchRig.h"

#include <ImageItem.h>
#include <Locale/QLocaleManager.h>

#include <QuickScreens.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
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

static void InitFlaggedPageViews()
{
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

// The tile harness's stand-ins for the page and the object search view model.
class FlaggedPageCalls : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void record(const QString&) {}
    Q_INVOKABLE void updateBestshotTooltipChecked() {}
};

class FlaggedPageSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableBookmark MEMBER enableBookmark CONSTANT)

public:
    bool enableBookmark = true;
};

TEST(FlaggedPageScreen, TwoFlaggedTilesShowOnTheFlaggedPage)
{
    InitFlaggedPageViews();
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
    qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
    Rig rig;
    const QColor colours[] = {QColor(200, 70, 60), QColor(60, 150, 90), QColor(60, 110, 200), QColor(210, 170, 40)};
    rig.ServeSnapshots([&](const std::string& url) { return Jpeg(320, 180, colours[url.back() % 4]); });
    std::vector<MetaAttribute> results;
    for (int i = 0; i < 8; ++i) {
        MetaAttribute r = Result(i % 2 ? "d2" : "d1", 1, 1714557600000 - i * 1000LL);
        r.imageUrl += std::to_string(i);
        r.imageWidth = 320;
        r.imageHeight = 180;
        results.push_back(r);
    }
    BestShotViewModel tiles(rig.bridge.get());
    tiles.setViewWidth(1000);
    QSignalSpy closed(&tiles, &BestShotViewModel::closeLoading);
    tiles.setData(results);
    ASSERT_TRUE(WaitForGui([&] { return closed.count() == 1; }));
    tiles.bestShotListModel()->items()[2]->setFlagChecked(true);
    tiles.bestShotListModel()->items()[5]->setFlagChecked(true);

    BestShotViewModel flagged(rig.bridge.get());
    flagged.setViewWidth(1000);
    flagged.clearAll();
    flagged.addFlagedItem(&tiles);
    ASSERT_EQ(flagged.bestShotCount(), 2);

    FlaggedPageCalls calls;
    FlaggedPageSetting setting;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("bestShotModel", flagged.bestShotListModel());
    engine.rootContext()->setContextProperty("callLog", &calls);
    engine.rootContext()->setContextProperty("objectSearchViewModel", &calls);
    engine.rootContext()->setContextProperty("localSettingViewModel", &setting);
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(CORVANE_SOURCE_DIR)
                                                         + "/tests/CorvaneViewer/ViewModel/ObjectSearch/Screens/"
                                                           "BestShotItemHarness.qml"));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window.get(), "bestShotItem_1") != nullptr; }));
    EXPECT_EQ(FindQuickItem(window.get(), "bestShotItem_2"), nullptr);
    QQuickItem* second = FindQuickItem(window.get(), "bestShotItem_1");
    EXPECT_TRUE(second->isVisible());
    EXPECT_GT(second->x(), 0);
    if (CanGrabWindows()) {
        QTest::qWait(100);
        const QImage frame = window->grabWindow();
        const QPoint middle = second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint();
        const QColor seen = frame.pixelColor(middle);
        const QColor shown = flagged.bestShotListModel()->items()[1]->image().pixelColor(160, 90);
        EXPECT_NEAR(seen.red(), shown.red(), 8) << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), shown.green(), 8) << seen.name().toStdString();
        EXPECT_NEAR(seen.blue(), shown.blue(), 8) << seen.name().toStdString();
        EXPECT_TRUE(SaveWindowShot(window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("flagged_page")));
    } else {
        RunThisTestUnderXvfb("FlaggedPageScreen.TwoFlaggedTilesShowOnTheFlaggedPage");
    }
    window.reset();
    // Unflagging on the flagged page unflags the tile it came from.
    flagged.bestShotListModel()->items()[0]->setFlagChecked(false);
    EXPECT_FALSE(tiles.bestShotListModel()->items()[2]->flagChecked());
}

} // namespace

#include "BestShotViewScreenTest.moc"
