// Dragging a camera from the resource panel onto the viewing grid, both in
// one window over the real core: the grid opens the camera's live video in
// a new tile.

#include "PanelTestSupport.h"

#include <ResourceTreeModel.h>
#include <TreeItemModel.h>
#include <TreeProxyModel.h>
#include <UserGroupModel.h>

#include <Player/CorvaneMediaPlayer.h>
#include <ViewingGridRegistration.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest/QTest>

#include <chrono>
#include <memory>

using CorvaneTest::ViewerCoreRig;
using namespace PanelTest;

namespace {

class ResourcePanelDragTest : public PanelFixture
{
};

TEST_F(ResourcePanelDragTest, DraggingACameraOntoTheGridOpensItsLiveVideo)
{
    Corvane::Media::RegisterViewingGridTypes();
    Corvane::Media::CorvaneMediaPlayer::setCoreLink(m_rig.link());

    ResourceTreeModel tree(m_rig.bridge());
    TreeProxyModel proxy;
    proxy.setSourceModel(&tree);
    proxy.doSort(Qt::AscendingOrder);
    UserGroupModel rights(m_rig.bridge());
    tree.initializeTree();
    const std::string camera = m_rig.deviceId() + "_" + ViewerCoreRig::channelId(2);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return tree.findItem(QString::fromStdString(camera)); },
                                       std::chrono::seconds(20)));

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("userGroupModel"), &rights);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick 2.15
        import QtQuick.Window 2.15
        import CorvaneMediaFramework 1.0
        import "qrc:/Qml/View/ResourcePanel"
        Window {
            width: 960; height: 480; visible: true
            ResourceView { id: panel; objectName: "panel"; x: 0; y: 0; width: 300; height: parent.height }
            ViewingGrid { id: grid; objectName: "viewingGrid"; x: 320; y: 0; width: 640; height: parent.height
                          animationsEnabled: false }
        })",
                      QUrl(QStringLiteral("qrc:/PanelDragTest.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    // The tiles close their sessions before the rig stops the core.
    struct CloseFirst
    {
        std::unique_ptr<QQuickWindow>& window;
        ~CloseFirst()
        {
            window.reset();
            QCoreApplication::processEvents();
        }
    } closeFirst{window};
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QQuickItem* panel = FindItem(window->contentItem(), QStringLiteral("panel"));
    QQuickItem* grid = FindItem(window->contentItem(), QStringLiteral("viewingGrid"));
    ASSERT_TRUE(panel && grid);
    panel->setProperty("treeModel", QVariant::fromValue<QObject*>(&tree));
    panel->setProperty("treeProxyModel", QVariant::fromValue<QObject*>(&proxy));
    QMetaObject::invokeMethod(panel, "expandAll");
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Row(*window, camera); }, std::chrono::seconds(10)));

    // Press on the camera's row, move across onto the grid, release; the
    // rows just opened are placed once the window has drawn a frame.
    EXPECT_TRUE(SaveShot(*window, QStringLiteral("resource_panel_beside_grid")));
    QQuickItem* row = Row(*window, camera);
    const QPoint from = row->mapToScene(QPointF(60, 12)).toPoint();
    const QPoint to = grid->mapToScene(QPointF(grid->width() / 2, grid->height() / 2)).toPoint();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(window.get(), from + (to - from) * step / 20, 5);
    EXPECT_TRUE(panel->property("treeDragStarted").toBool());
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, to);

    // A tile for that camera, whose player reaches the live picture.
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            tile = FindItem(grid, QStringLiteral("videoItem"));
            return tile != nullptr;
        },
        std::chrono::seconds(10)))
        << "no tile after the drop";
    auto* player = qvariant_cast<QObject*>(tile->property("player"));
    ASSERT_NE(player, nullptr);
    const bool live = ViewerCoreRig::WaitFor([&] { return player->property("status").toInt() == 2; },
                                             std::chrono::seconds(30)); // Loaded
    ASSERT_TRUE(live) << "player status " << player->property("status").toInt() << "\n" << m_rig.logs();
    // Pictures keep coming: the stream position moves on.
    const qint64 at = player->property("position").toLongLong();
    EXPECT_TRUE(ViewerCoreRig::WaitFor([&] { return player->property("position").toLongLong() != at; },
                                       std::chrono::seconds(10)));
    EXPECT_TRUE(SaveShot(*window, QStringLiteral("resource_panel_drag_to_grid")));
    auto* itemModel = qvariant_cast<QObject*>(tile->property("itemModel"));
    ASSERT_NE(itemModel, nullptr);
    EXPECT_EQ(itemModel->property("deviceId").toString().toStdString(), m_rig.deviceId());
    EXPECT_EQ(itemModel->property("channelId").toString().toStdString(), ViewerCoreRig::channelId(2));
}

} // namespace
