// The tile menu in the real grid: it draws the entries its model shows,
// choosing one with the mouse runs it (on the window's actions, on the
// grid), and every function the menu's table names is one the real grid and
// its video tiles have.

#include "FakeWindowActions.h"
#include "GridQmlFixture.h"
#include "MediaLayoutItemViewModel.h"
#include "QmlCall.h"
#include "LayoutMenuModel.h"
#include "TileMenuModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace GridTest {
namespace {

using namespace Corvane::Media;

QVariantList OneCamera()
{
    return {QVariantMap{{"deviceId", QStringLiteral("dev0")}, {"channelId", QStringLiteral("1")}}};
}

class TileMenuQml : public GridQml
{
protected:
    QObject* menu() const { return window->findChild<QObject*>(QStringLiteral("itemMenu")); }
    // The drawn entry of that name, in the menu or one of its sub-menus
    // (entries of an earlier opening have left the menu).
    QQuickItem* entry(const QString& name) const
    {
        for (QObject* object : window->findChildren<QObject*>(name))
            if (auto* item = qobject_cast<QQuickItem*>(object))
                if (item->parentItem() && item->isVisible() && item->height() > 0)
                    return item;
        return nullptr;
    }
    void clickItem(QQuickItem* item)
    {
        window->grabWindow(); // entries just drawn are placed once a frame is drawn
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void openMenuOnTile(int column)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(window.get(), Qt::RightButton, {}, cellCentre(column, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu() && menu()->property("opened").toBool(); }, 3000));
    }
    FakeWindowActions actions;
};

TEST_F(TileMenuQml, TheMenusFunctionsAreTheRealGridsAndTiles)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", OneCamera());
    ASSERT_EQ(tiles().size(), 1);
    for (const auto& [name, arguments] : TileMenuModel::gridFunctions())
        EXPECT_TRUE(HasQmlFunction(grid, name, arguments)) << "the grid has no " << name;
    for (const auto& [name, arguments] : TileMenuModel::tileFunctions())
        EXPECT_TRUE(HasQmlFunction(tiles()[0], name, arguments)) << "a video tile has no " << name;
}

TEST_F(TileMenuQml, ClickedEntriesActOnTheWindowAndTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(load());
    grid->setProperty("actions", QVariant::fromValue<QObject*>(&actions)); // as the window's tab sets it
    call("addNewVideoChannels", OneCamera());
    ASSERT_EQ(tiles().size(), 1);
    auto* model = qobject_cast<MediaLayoutItemViewModel*>(tiles()[0]->property("itemModel").value<QObject*>());
    ASSERT_NE(model, nullptr);

    ASSERT_NO_FATAL_FAILURE(openMenuOnTile(0));
    auto* menuModel = qobject_cast<MenuModel*>(menu()->property("model").value<QObject*>());
    ASSERT_NE(menuModel, nullptr);
    QStringList topLevel;
    for (int i = 0; i < menuModel->count(); ++i)
        topLevel.append(menuModel->entry(i).value(QStringLiteral("name")).toString());
    EXPECT_EQ(menu()->property("drawn").toStringList(), topLevel);
    EXPECT_TRUE(topLevel.contains(QStringLiteral("itemMenuNewTab")));
    QQuickItem* newTab = entry(QStringLiteral("itemMenuNewTab"));
    ASSERT_NE(newTab, nullptr);
    clickItem(newTab);
    EXPECT_EQ(actions.calls, QStringList{"openInNewTab(" + model->itemId() + ")"});
    EXPECT_FALSE(menu()->property("opened").toBool());

    // Rotate, 90: through the sub-menu, on the real tile.
    ASSERT_NO_FATAL_FAILURE(openMenuOnTile(0));
    QQuickItem* rotate = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (rotate = entry(QStringLiteral("itemMenuRotateItem"))) != nullptr; }, 3000));
    clickItem(rotate);
    QQuickItem* ninety = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (ninety = entry(QStringLiteral("itemMenuRotate90"))) && ninety->isVisible() && ninety->height() > 0; },
        3000));
    clickItem(ninety);
    EXPECT_EQ(model->rotation(), 90);
}

// Without window actions (the stand-alone player) and on a locked layout:
// no window entries, and the editing entries are there but cannot be
// chosen.
TEST_F(TileMenuQml, ALockedLayoutWithoutAWindowOffersNoEdits)
{
    ASSERT_NO_FATAL_FAILURE(load());
    call("addNewVideoChannels", OneCamera());
    layout()->setLocked(true);
    ASSERT_NO_FATAL_FAILURE(openMenuOnTile(0));
    const QStringList drawn = menu()->property("drawn").toStringList();
    EXPECT_FALSE(drawn.contains(QStringLiteral("itemMenuNewTab")));
    QQuickItem* close = entry(QStringLiteral("itemMenuClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isEnabled());
    clickItem(close);
    EXPECT_EQ(tiles().size(), 1);
}

} // namespace
} // namespace GridTest

namespace GridTest {
namespace {

TEST_F(GridQml, TheLayoutMenusFunctionsAreTheRealGrids)
{
    ASSERT_NO_FATAL_FAILURE(load());
    for (const auto& [name, arguments] : Corvane::Media::LayoutMenuModel::gridFunctions())
        EXPECT_TRUE(Corvane::Media::HasQmlFunction(grid, name, arguments)) << "the grid has no " << name;
}

} // namespace
} // namespace GridTest
