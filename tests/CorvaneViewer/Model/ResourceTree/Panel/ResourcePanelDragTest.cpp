// Dragging a camera from the resource panel onto the viewing grid, both in
// one window over the real core: the grid opens the camera's live video in
// a new tile, also when the pointer is let go just inside the grid's edge.

#include "PanelTestSupport.h"

#include <ResourceTreeModel.h>
#include <TreeItemModel.h>
#include <TreeProxyModel.h>
#include <UserGroupModel.h>

#include <Player/CorvaneMediaPlayer.h>
#include <ViewingGridRegistration.h>

#include <QCoreApplication>
#include <QPoint>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest/QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using CorvaneTest::ViewerCoreRig;
using namespace PanelTest;

namespace {

// The panel on the left, a gap, the grid on the right: a drop that lands
// anywhere but under the pointer misses the grid near its left edge.
class ResourcePanelDragTest : public PanelFixture
{
protected:
    void TearDown() override
    {
        // The tiles close their sessions before the rig stops the core.
        m_window.reset();
        QCoreApplication::processEvents();
        m_engine.reset();
        m_rights.reset();
        m_proxy.reset();
        m_tree.reset();
    }

    // The window with the tree expanded and the camera's row shown.
    void Open(const std::string& camera)
    {
        Corvane::Media::RegisterViewingGridTypes();
        Corvane::Media::CorvaneMediaPlayer::setCoreLink(m_rig.link());
        m_tree = std::make_unique<ResourceTreeModel>(m_rig.bridge());
        m_proxy = std::make_unique<TreeProxyModel>();
        m_proxy->setSourceModel(m_tree.get());
        m_proxy->doSort(Qt::AscendingOrder);
        m_rights = std::make_unique<UserGroupModel>(m_rig.bridge());
        m_tree->initializeTree();
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return m_tree->findItem(QString::fromStdString(camera)); },
                                           std::chrono::seconds(20)));

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->rootContext()->setContextProperty(QStringLiteral("userGroupModel"), m_rights.get());
        QQmlComponent component(m_engine.get());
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
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_panel = FindItem(m_window->contentItem(), QStringLiteral("panel"));
        m_grid = FindItem(m_window->contentItem(), QStringLiteral("viewingGrid"));
        ASSERT_TRUE(m_panel && m_grid);
        m_panel->setProperty("treeModel", QVariant::fromValue<QObject*>(m_tree.get()));
        m_panel->setProperty("treeProxyModel", QVariant::fromValue<QObject*>(m_proxy.get()));
        QMetaObject::invokeMethod(m_panel, "expandAll");
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Row(*m_window, camera); }, std::chrono::seconds(10)));
        // The rows just opened are placed once the window has drawn a frame.
        EXPECT_TRUE(SaveShot(*m_window, QStringLiteral("resource_panel_beside_grid")));
    }

    // Press on the camera's row where its name is, move across in twenty
    // steps, release at `to` (the grid's own coordinates).
    void Drag(const std::string& camera, const QPointF& to)
    {
        QQuickItem* row = Row(*m_window, camera);
        ASSERT_NE(row, nullptr);
        const QPoint from = row->mapToScene(QPointF(60, 12)).toPoint();
        const QPoint end = m_grid->mapToScene(to).toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(m_window.get(), from + (end - from) * step / 20, 5);
        EXPECT_TRUE(m_panel->property("treeDragStarted").toBool());
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, end);
    }

    // The grid's first tile once the drop has added it.
    QQuickItem* Tile()
    {
        QQuickItem* tile = nullptr;
        ViewerCoreRig::WaitFor(
            [&] {
                tile = FindItem(m_grid, QStringLiteral("videoItem"));
                return tile != nullptr;
            },
            std::chrono::seconds(10));
        return tile;
    }

    std::unique_ptr<ResourceTreeModel> m_tree;
    std::unique_ptr<TreeProxyModel> m_proxy;
    std::unique_ptr<UserGroupModel> m_rights;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_panel = nullptr;
    QQuickItem* m_grid = nullptr;
};

TEST_F(ResourcePanelDragTest, DraggingACameraOntoTheGridOpensItsLiveVideo)
{
    const std::string camera = m_rig.deviceId() + "_" + ViewerCoreRig::channelId(2);
    Open(camera);
    ASSERT_FALSE(HasFatalFailure());
    Drag(camera, QPointF(m_grid->width() / 2, m_grid->height() / 2));

    // A tile for that camera, whose player reaches the live picture.
    QQuickItem* tile = Tile();
    ASSERT_NE(tile, nullptr) << "no tile after the drop";
    auto* player = qvariant_cast<QObject*>(tile->property("player"));
    ASSERT_NE(player, nullptr);
    const bool live = ViewerCoreRig::WaitFor([&] { return player->property("status").toInt() == 2; },
                                             std::chrono::seconds(30)); // Loaded
    ASSERT_TRUE(live) << "player status " << player->property("status").toInt() << "\n" << m_rig.logs();
    // Pictures keep coming: the stream position moves on.
    const qint64 at = player->property("position").toLongLong();
    EXPECT_TRUE(ViewerCoreRig::WaitFor([&] { return player->property("position").toLongLong() != at; },
                                       std::chrono::seconds(10)));
    EXPECT_TRUE(SaveShot(*m_window, QStringLiteral("resource_panel_drag_to_grid")));
    auto* itemModel = qvariant_cast<QObject*>(tile->property("itemModel"));
    ASSERT_NE(itemModel, nullptr);
    EXPECT_EQ(itemModel->property("deviceId").toString().toStdString(), m_rig.deviceId());
    EXPECT_EQ(itemModel->property("channelId").toString().toStdString(), ViewerCoreRig::channelId(2));
}

// The drop lands where the pointer is let go, not where the row was grabbed
// (60 px to its right) nor where the drag began: 20 px inside the grid's
// left and top edges are the grid's.
TEST_F(ResourcePanelDragTest, ADropJustInsideTheGridsEdgeIsTheGrids)
{
    const std::string camera = m_rig.deviceId() + "_" + ViewerCoreRig::channelId(2);
    Open(camera);
    ASSERT_FALSE(HasFatalFailure());
    Drag(camera, QPointF(20, 20));
    QQuickItem* tile = Tile();
    ASSERT_NE(tile, nullptr) << "no tile after a drop 20 px inside the grid's corner";
    auto* itemModel = qvariant_cast<QObject*>(tile->property("itemModel"));
    ASSERT_NE(itemModel, nullptr);
    EXPECT_EQ(itemModel->property("channelId").toString().toStdString(), ViewerCoreRig::channelId(2));
}

} // namespace
