// The hover picture of the resource panel over the real core and the
// emulated recorder: resting the mouse on a camera row shows that channel's
// snapshot beside the row; another kind of row, or leaving the tree, hides
// it; a recorder that answers no picture shows none.

#include "PanelTestSupport.h"

#include <BaseTreeItemInfo.h>
#include <MediaControllerRegistration.h>
#include <ResourceTreeModel.h>
#include <TreeItemModel.h>
#include <TreeProxyModel.h>
#include <UserGroupModel.h>

#include <Player/CorvaneMediaPlayer.h>
#include <ViewingGridRegistration.h>

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using CorvaneTest::ViewerCoreRig;
using namespace PanelTest;

namespace {

const char* const kHost = R"qml(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/Qml/View/ResourcePanel"
Window {
    width: 720; height: 520; visible: true
    ResourceView { objectName: "panel"; x: 0; y: 0; width: 300; height: parent.height }
})qml";

// The panel in its window over `rig`'s tree; the pop-up's picture once the
// mouse rests on `uuid`'s row.
class HoverScene
{
public:
    explicit HoverScene(ViewerCoreRig& rig)
        : m_tree(rig.bridge())
        , m_rights(rig.bridge())
    {
        Corvane::Media::RegisterViewingGridTypes();
        Corvane::Media::RegisterMediaControllerTypes();
        Corvane::Media::CorvaneMediaPlayer::setCoreLink(rig.link());
        m_proxy.setSourceModel(&m_tree);
        m_proxy.doSort(Qt::AscendingOrder);
        m_tree.initializeTree();
    }
    ~HoverScene()
    {
        m_window.reset();
        Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr);
    }

    // Opens the window once the camera is in the tree and shown as connected.
    bool open(const std::string& camera, std::string* why)
    {
        const QString key = QString::fromStdString(camera);
        if (!ViewerCoreRig::WaitFor(
                [&] {
                    TreeItemModel* node = m_tree.findItem(key);
                    return node && node->itemInfo()->itemStatus() == 1;
                },
                std::chrono::seconds(30))) {
            *why = "the camera is not in the tree, connected";
            return false;
        }
        m_engine.rootContext()->setContextProperty(QStringLiteral("userGroupModel"), &m_rights);
        QQmlComponent component(&m_engine);
        component.setData(kHost, QUrl());
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window) {
            *why = component.errorString().toStdString();
            return false;
        }
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            *why = "the window did not show";
            return false;
        }
        QQuickItem* panel = FindItem(m_window->contentItem(), QStringLiteral("panel"));
        panel->setProperty("treeModel", QVariant::fromValue<QObject*>(&m_tree));
        panel->setProperty("treeProxyModel", QVariant::fromValue<QObject*>(&m_proxy));
        QMetaObject::invokeMethod(panel, "expandAll");
        if (!ViewerCoreRig::WaitFor([&] { return Row(*m_window, camera); }, std::chrono::seconds(10))) {
            *why = "no row for the camera";
            return false;
        }
        m_window->grabWindow(); // rows just opened are placed once a frame is drawn
        return true;
    }

    void hover(const std::string& uuid)
    {
        QQuickItem* row = Row(*m_window, uuid);
        ASSERT_NE(row, nullptr) << uuid;
        // Two steps: the first enters the row, the second moves within it.
        QTest::mouseMove(m_window.get(), row->mapToScene(QPointF(40, 10)).toPoint());
        QTest::mouseMove(m_window.get(), row->mapToScene(QPointF(60, 12)).toPoint());
    }
    void leave() { QTest::mouseMove(m_window.get(), QPoint(m_window->width() - 5, m_window->height() - 5)); }

    QQuickItem* popup() { return FindItem(m_window->contentItem(), QStringLiteral("thumbnailPopupView")); }
    bool popupShown()
    {
        QQuickItem* item = popup();
        return item && item->isVisible();
    }
    QImage picture()
    {
        QQuickItem* snapshot = FindItem(popup(), QStringLiteral("thumbnailPopupSnapshot"));
        return snapshot ? snapshot->property("image").value<QImage>() : QImage();
    }
    QQuickWindow& window() { return *m_window; }

private:
    ResourceTreeModel m_tree;
    TreeProxyModel m_proxy;
    UserGroupModel m_rights;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

class ResourcePanelHoverTest : public PanelFixture
{
};

TEST_F(ResourcePanelHoverTest, RestingOnACameraShowsItsPicture)
{
    HoverScene scene(m_rig);
    const std::string camera = m_rig.deviceId() + "_" + ViewerCoreRig::channelId(1);
    std::string why;
    ASSERT_TRUE(scene.open(camera, &why)) << why << m_rig.logs();

    scene.hover(camera);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return scene.popupShown(); }, std::chrono::seconds(15))) << m_rig.logs();
    const QImage picture = scene.picture();
    EXPECT_EQ(picture.size(), QSize(320, 240)); // the emulator's snapshot
    auto* channel = scene.popup()->findChild<QObject*>(QStringLiteral("thumbnailPopupChannel"));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->property("text").toString(), QStringLiteral("CH-01"));
    // Below the mouse, beside the tree, inside the window.
    QQuickItem* row = Row(scene.window(), camera);
    const QRectF placed = scene.popup()->mapRectToScene(QRectF(0, 0, scene.popup()->width(), scene.popup()->height()));
    EXPECT_GT(placed.top(), row->mapToScene(QPointF(0, 0)).y());
    EXPECT_LE(placed.bottom(), scene.window().height());
    ASSERT_TRUE(SaveShot(scene.window(), QStringLiteral("resource_panel_hover_picture")));
    // The picture is drawn, not only held: the emulator's grey blocks fill
    // its area, not the pop-up's background.
    const QImage shot = scene.window().grabWindow();
    const QPoint inside = (placed.topLeft() + QPointF(25 + 160, 20 + 36 + 120)).toPoint();
    EXPECT_NE(QColor(shot.pixel(inside)), QColor(0x1e, 0x1e, 0x1e));

    // Another kind of row hides it; back on the camera it shows again;
    // leaving the tree hides it.
    const std::string root = "00000000-0000-0000-0000-000000000000";
    scene.hover(root);
    EXPECT_TRUE(ViewerCoreRig::WaitFor([&] { return !scene.popupShown(); }, std::chrono::seconds(5)));
    scene.hover(camera);
    EXPECT_TRUE(ViewerCoreRig::WaitFor([&] { return scene.popupShown(); }, std::chrono::seconds(15)));
    scene.leave();
    EXPECT_TRUE(ViewerCoreRig::WaitFor([&] { return !scene.popupShown(); }, std::chrono::seconds(5)));
}

// A recorder whose encoder has not started answers an empty picture: the
// pop-up stays hidden and the panel goes on working.
TEST(ResourcePanelHoverBadPicture, AnEmptySnapshotShowsNoPopUp)
{
    registerResourceTreeTypes();
    CorvaneTest::ViewerCoreRig::Options options;
    options.emulatorArgs = {"--empty-jpeg"};
    ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.start()) << rig.error() << rig.logs();
    HoverScene scene(rig);
    const std::string camera = rig.deviceId() + "_" + ViewerCoreRig::channelId(1);
    std::string why;
    ASSERT_TRUE(scene.open(camera, &why)) << why << rig.logs();

    QObject* snapshot = FindItem(scene.popup(), QStringLiteral("thumbnailPopupSnapshot"));
    ASSERT_NE(snapshot, nullptr);
    QSignalSpy answered(snapshot, SIGNAL(imageChanged()));
    scene.hover(camera);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return answered.count() > 0; }, std::chrono::seconds(15))) << rig.logs();
    QTest::qWait(200);
    EXPECT_FALSE(scene.popupShown());
    EXPECT_TRUE(scene.picture().isNull());
    EXPECT_TRUE(SaveShot(scene.window(), QStringLiteral("resource_panel_hover_no_picture")));
}

} // namespace
