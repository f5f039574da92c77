// The resource panel over the real core: an emulated recorder registered by
// its address shows up in the tree, typing in the search box filters it, and
// the core itself refuses what the tree must never send (a group cycle, any
// change by a user who is not an administrator).

#include "PanelTestSupport.h"

#include <BaseTreeItemInfo.h>
#include <ResourceTreeModel.h>
#include <ResourceTreeRegistration.h>
#include <TreeItemModel.h>
#include <TreeProxyModel.h>
#include <UserGroupModel.h>

#include <Crypto/PasswordDigest.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceAccountRequests.h>
#include <Requests/ServiceLayoutRequests.h>
#include <ViewerCoreRig.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using CorvaneTest::ViewerCoreRig;
using namespace PanelTest;
using Corvane::Core::ICoreService;

namespace {

class ResourcePanelTest : public PanelFixture
{
};

TEST_F(ResourcePanelTest, ShowsTheRegisteredRecorderAndFiltersAsTheUserTypes)
{
    ResourceTreeModel tree(m_rig.bridge());
    TreeProxyModel proxy;
    proxy.setSourceModel(&tree);
    QObject::connect(&tree, &ResourceTreeModel::invalidate, &proxy, &QSortFilterProxyModel::invalidate);
    proxy.doSort(Qt::AscendingOrder);
    UserGroupModel rights(m_rig.bridge());
    tree.initializeTree();

    const std::string first = m_rig.deviceId() + "_" + ViewerCoreRig::channelId(1);
    const std::string second = m_rig.deviceId() + "_" + ViewerCoreRig::channelId(2);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return tree.findItem(QString::fromStdString(second)); },
                                       std::chrono::seconds(20)));
    const QString firstName = tree.findItem(QString::fromStdString(first))->displayName();
    const QString secondName = tree.findItem(QString::fromStdString(second))->displayName();
    ASSERT_NE(firstName, secondName);

    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("userGroupModel"), &rights);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/Qml/View/ResourcePanel/ResourceView.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.rootObject()->setProperty("treeModel", QVariant::fromValue<QObject*>(&tree));
    view.rootObject()->setProperty("treeProxyModel", QVariant::fromValue<QObject*>(&proxy));
    view.resize(320, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.rootObject()->property("isAdmin").toBool());
    QMetaObject::invokeMethod(view.rootObject(), "expandAll");

    const bool shown =
        ViewerCoreRig::WaitFor([&] { return Row(view, first) && Row(view, second); }, std::chrono::seconds(10));
    EXPECT_TRUE(SaveShot(view, QStringLiteral("resource_panel_tree")));
    ASSERT_TRUE(shown);

    // Type the second channel's name: the first channel's row goes.
    auto* search = FindItem(view.rootObject(), QStringLiteral("resourceSearchField"));
    ASSERT_NE(search, nullptr);
    search->forceActiveFocus();
    for (const QChar c : secondName)
        QTest::keyClick(&view, c.toLatin1());
    EXPECT_EQ(proxy.filterText(), secondName);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return !Row(view, first) && Row(view, second); }, std::chrono::seconds(10)))
        << "first row still shown: " << (Row(view, first) != nullptr);
    EXPECT_TRUE(Row(view, second)->isVisible());
    EXPECT_TRUE(SaveShot(view, QStringLiteral("resource_panel_filtered")));

    // Clearing the box shows both again.
    for (int i = 0; i < secondName.size(); ++i)
        QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_TRUE(proxy.filterText().isEmpty());
    QMetaObject::invokeMethod(view.rootObject(), "expandAll");
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Row(view, first) && Row(view, second); }, std::chrono::seconds(10)));

    // A click, then a Shift click, selects the range between them; the rows
    // just opened are placed once the window has drawn a frame.
    view.grabWindow();
    auto centre = [&](const std::string& uuid) { return Row(view, uuid)->mapToScene(QPointF(60, 12)).toPoint(); };
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre(first));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, centre(second));
    EXPECT_EQ(view.rootObject()->property("selectedUuids").toStringList(),
              (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
}

// The rows are made again while a row's menu is open (a device connects and
// the proxy sorts anew): "Rename" still asks for the new name of the row the
// menu was opened on.
TEST_F(ResourcePanelTest, RenameFromTheMenuOfARowMadeAgainMeanwhile)
{
    ResourceTreeModel tree(m_rig.bridge());
    TreeProxyModel proxy;
    proxy.setSourceModel(&tree);
    proxy.doSort(Qt::AscendingOrder);
    UserGroupModel rights(m_rig.bridge());
    tree.initializeTree();
    const std::string first = m_rig.deviceId() + "_" + ViewerCoreRig::channelId(1);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return tree.findItem(QString::fromStdString(first)); },
                                       std::chrono::seconds(20)));
    const QString name = tree.findItem(QString::fromStdString(first))->displayName();

    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("userGroupModel"), &rights);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/Qml/View/ResourcePanel/ResourceView.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.rootObject()->setProperty("treeModel", QVariant::fromValue<QObject*>(&tree));
    view.rootObject()->setProperty("treeProxyModel", QVariant::fromValue<QObject*>(&proxy));
    view.resize(320, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QMetaObject::invokeMethod(view.rootObject(), "expandAll");
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Row(view, first); }, std::chrono::seconds(10)));
    view.grabWindow();

    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, Row(view, first)->mapToScene(QPointF(60, 12)).toPoint());
    QObject* menu = view.rootObject()->findChild<QObject*>(QStringLiteral("resourceContextMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return menu->property("opened").toBool(); }, std::chrono::seconds(10)));
    // A device's new name or status makes the proxy sort anew: the panel
    // makes every row again, and the old ones are deleted.
    QPointer<QQuickItem> opened = Row(view, first);
    proxy.invalidate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMetaObject::invokeMethod(view.rootObject(), "expandAll");
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !opened && Row(view, first);
        },
        std::chrono::seconds(10)))
        << "the row was not made again";
    ASSERT_TRUE(menu->property("opened").toBool());

    QSignalSpy rename(view.rootObject(), SIGNAL(openRenameDialog(int, QString, QString)));
    QQuickItem* entry = FindItem(view.contentItem(), QStringLiteral("resourceMenuRename"));
    ASSERT_NE(entry, nullptr);
    view.grabWindow();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return rename.count() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(rename[0][0].toInt(), 4);
    EXPECT_EQ(rename[0][1].toString(), QString::fromStdString(first));
    EXPECT_EQ(rename[0][2].toString(), name);
}

TEST_F(ResourcePanelTest, TheCoreRefusesACycleAndChangesByAUserWhoIsNotAnAdministrator)
{
    using namespace Corvane::Core;
    auto save = [&](const std::string& id, const std::string& parent) {
        auto request = std::make_shared<SaveGroupRequest>();
        request->group.groupID = id;
        request->group.name = "G " + id;
        request->group.parentGroupID = parent;
        const auto reply = m_rig.ask(&ICoreService::SaveGroup, request);
        return reply ? static_cast<int>(reply->errorCode()) : -1;
    };
    const std::string nil = "00000000-0000-0000-0000-000000000000";
    ASSERT_EQ(save("a1111111-0000-0000-0000-000000000001", nil), 0);
    ASSERT_EQ(save("b2222222-0000-0000-0000-000000000002", "a1111111-0000-0000-0000-000000000001"), 0);
    EXPECT_NE(save("a1111111-0000-0000-0000-000000000001", "b2222222-0000-0000-0000-000000000002"), 0)
        << "a group below its own sub-group";

    // An operator (user type 2) may look but not arrange.
    auto role = std::make_shared<SaveUserGroupRequest>();
    role->userGroup.userGroupID = "c3333333-0000-0000-0000-000000000003";
    role->userGroup.name = "Operators";
    role->userGroup.playback = true;
    role->userGroup.accessAllResource = true;
    role->userGroup.resources = UserGroupResource{};
    ASSERT_EQ(static_cast<int>(m_rig.ask(&ICoreService::SaveUserGroup, role)->errorCode()), 0);
    auto user = std::make_shared<SaveUserRequest>();
    user->user.userID = "d4444444-0000-0000-0000-000000000004";
    user->user.loginID = "operator";
    user->user.userGroupID = role->userGroup.userGroupID;
    user->user.userType = 2;
    user->user.name = "Operator";
    const std::string digest = Corvane::PasswordDigest(user->user.userID, "op-pass-1");
    user->user.password = digest;
    ASSERT_EQ(static_cast<int>(m_rig.ask(&ICoreService::SaveUser, user)->errorCode()), 0);
    ASSERT_TRUE(m_rig.logIn(QStringLiteral("operator"), digest)) << m_rig.error();

    EXPECT_EQ(save("e5555555-0000-0000-0000-000000000005", nil), 12);
    auto mapping = std::make_shared<RemoveGroupMappingRequest>();
    mapping->groupID = "a1111111-0000-0000-0000-000000000001";
    EXPECT_EQ(static_cast<int>(m_rig.ask(&ICoreService::RemoveGroupMapping, mapping)->errorCode()), 12);
    auto webpages = std::make_shared<RemoveWebpagesRequest>();
    EXPECT_EQ(static_cast<int>(m_rig.ask(&ICoreService::RemoveWebpages, webpages)->errorCode()), 12);
}

} // namespace
