// The layout tree's QML over the stand-in core: what a drag may start or
// land on, what Delete and F2 send, what "Open in new tab" opens and what
// the menu of another user's layout offers.

#include "FakeViewerActions.h"
#include "PanelTestSupport.h"

#include "../LayoutTreeTestSupport.h"

#include <Define/DefineQmlRegistration.h>
#include <DragItemListModel.h>
#include <LayoutTreeItemInfo.h>
#include <LayoutTreeModel.h>
#include <TreeItemModel.h>
#include <TreeProxyModel.h>
#include <QmlCall.h>
#include <TreeMenus.h>
#include <ViewingGridRegistration.h>

#include <QQmlContext>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QVariant>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace LayoutTreeTest;
using CorvaneTest::ViewerCoreRig;
using PanelTest::FindItem;

class LayoutPanelView : public LayoutTreeFixture
{
protected:
    void SetUp() override
    {
        LayoutTreeFixture::SetUp();
        registerResourceTreeTypes();
        Corvane::Media::RegisterViewingGridTypes();
        CorvaneViewerDefine::RegisterDefineQmlTypes();
        LayoutTreeModel& tree = Built();
        m_proxy.setSourceModel(&tree);
        m_proxy.doSort(Qt::AscendingOrder);
        m_user.insert(QStringLiteral("userId"), QStringLiteral("alice"));
        m_view.rootContext()->setContextProperty(QStringLiteral("userGroupModel"), &m_user);
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.setSource(QUrl(QStringLiteral("qrc:/Qml/View/ResourcePanel/LayoutView.qml")));
        ASSERT_EQ(m_view.status(), QQuickView::Ready) << m_view.errors().value(0).toString().toStdString();
        root()->setProperty("treeModel", QVariant::fromValue<QObject*>(&tree));
        root()->setProperty("treeProxyModel", QVariant::fromValue<QObject*>(&m_proxy));
        m_view.resize(320, 480);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        QMetaObject::invokeMethod(root(), "expandAll");
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return Row("S1") && StepRow("S1", "L2") && Row("d-2_1"); },
                                       std::chrono::seconds(10)));
    }

    void TearDown() override
    {
        m_view.setSource(QUrl());
        LayoutTreeFixture::TearDown();
    }

    QQuickItem* root() { return m_view.rootObject(); }
    QQuickItem* Row(const std::string& uuid) { return PanelTest::Row(m_view, uuid); }

    // A sequence step's row carries its layout's uuid: found under its
    // sequence's row.
    QQuickItem* StepRow(const std::string& sequence, const std::string& layout)
    {
        return FindItem(Row(sequence), QString::fromStdString("resourceRow_" + layout));
    }

    // Selects exactly these rows.
    void SelectRows(const std::vector<QQuickItem*>& chosen)
    {
        QVariantList rows;
        QStringList ids;
        for (QQuickItem* row : chosen) {
            ASSERT_NE(row, nullptr);
            rows.append(QVariant::fromValue<QObject*>(row));
            ids.append(row->property("info").value<QObject*>()->property("uuid").toString());
        }
        root()->setProperty("selectedRows", rows);
        root()->setProperty("selectedUuids", ids);
    }
    void Select(const std::vector<std::string>& uuids)
    {
        std::vector<QQuickItem*> rows;
        for (const std::string& uuid : uuids)
            rows.push_back(Row(uuid));
        SelectRows(rows);
    }

    QVariant Call(const char* method, const QVariant& a = QVariant(), const QVariant& b = QVariant())
    {
        QVariant result;
        if (!b.isNull())
            QMetaObject::invokeMethod(root(), method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                      Q_ARG(QVariant, b));
        else if (!a.isNull())
            QMetaObject::invokeMethod(root(), method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a));
        else
            QMetaObject::invokeMethod(root(), method, Q_RETURN_ARG(QVariant, result));
        return result;
    }

    // Right-clicks `row` (or the space below the rows at y) and waits for a
    // menu of that name to open.
    QObject* RightClick(QQuickItem* row, const QString& menuName, int belowY = 0)
    {
        m_view.grabWindow();
        const QPoint at = row ? row->mapToScene(QPointF(60, 12)).toPoint() : QPoint(100, belowY);
        QTest::mouseClick(&m_view, Qt::RightButton, Qt::NoModifier, at);
        QObject* menu = nullptr;
        ViewerCoreRig::WaitFor(
            [&] {
                menu = root()->findChild<QObject*>(menuName);
                return menu && menu->property("opened").toBool();
            },
            std::chrono::seconds(5));
        return menu && menu->property("opened").toBool() ? menu : nullptr;
    }
    void CloseMenu(QObject* menu)
    {
        QMetaObject::invokeMethod(menu, "close");
        ViewerCoreRig::WaitFor([&] { return !menu->property("visible").toBool(); }, std::chrono::seconds(5));
    }

    TreeProxyModel m_proxy;
    QQmlPropertyMap m_user;
    QQuickView m_view;
};

// The layout tree's rows of cameras, web pages and files get the resource
// tree's per-type menus; several cameras the multi-channel menu; the space
// below the rows the expand menu. Entries are clicked with the mouse.
TEST_F(LayoutPanelView, ItemRowsGetTheirTypesMenus)
{
    m_user.insert(QStringLiteral("isAdmin"), true);
    m_user.insert(QStringLiteral("playback"), true);
    m_user.insert(QStringLiteral("exportVideo"), true);
    // The window's actions, as the monitoring view hands them to the panel.
    PanelTest::FakeViewerActions actions;
    root()->setProperty("actions", QVariant::fromValue<QObject*>(&actions));
    QObject* camera = RightClick(Row("d-2_1"), QStringLiteral("layoutTreeCameraMenu"));
    ASSERT_NE(camera, nullptr);
    const QStringList drawn = camera->property("drawn").toStringList();
    for (const char* name : {"resourceMenuOpen", "resourceMenuCameraSettings", "resourceMenuEventLog",
                             "resourceMenuExportVideo", "resourceMenuConnect", "resourceMenuCollapseAll"})
        EXPECT_TRUE(drawn.contains(QString::fromLatin1(name))) << name;
    for (const char* name : {"resourceMenuRename", "resourceMenuMoveTo", "resourceMenuSort"})
        EXPECT_FALSE(drawn.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(PanelTest::SaveShot(m_view, QStringLiteral("layout_panel_camera_menu")));
    QSignalSpy opened(root(), SIGNAL(addNewVideoChannel(QString, QString)));
    QQuickItem* open = FindItem(qvariant_cast<QQuickItem*>(camera->property("contentItem")), QStringLiteral("resourceMenuOpen"));
    ASSERT_NE(open, nullptr);
    m_view.grabWindow();
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier,
                      open->mapToScene(QPointF(open->width() / 2, open->height() / 2)).toPoint());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().at(0).toString(), QStringLiteral("d-2"));
    EXPECT_EQ(opened.first().at(1).toString(), QStringLiteral("1"));
    CloseMenu(camera);

    QObject* page = RightClick(Row("w-1"), QStringLiteral("layoutTreeWebpageMenu"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->property("drawn").toStringList().contains(QStringLiteral("resourceMenuDelete")));
    CloseMenu(page);

    // Two cameras: the multi-channel menu with its camera settings.
    QQuickItem* first = Row("d-2_1");
    QQuickItem* second = FindItem(Row("L1"), QStringLiteral("resourceRow_d-1_1"));
    ASSERT_NE(second, nullptr);
    SelectRows({second, first});
    QObject* several = RightClick(first, QStringLiteral("layoutTreeMultiChannelMenu"));
    ASSERT_NE(several, nullptr);
    EXPECT_TRUE(several->property("drawn").toStringList().contains(QStringLiteral("resourceMenuCameraSettings")));
    CloseMenu(several);

    // Below the last row: expand all and collapse all.
    QObject* below = RightClick(nullptr, QStringLiteral("layoutTreeExpandMenu"), m_view.height() - 10);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->property("drawn").toStringList(),
              (QStringList{"resourceMenuExpandAll", "resourceMenuCollapseAll"}));
    CloseMenu(below);
}

// Every function the trees' menus call is one the real layout panel has.
TEST_F(LayoutPanelView, TheMenusFunctionsAreThePanels)
{
    for (const auto& [name, arguments] : Corvane::Viewer::TreeMenus::layoutViewFunctions())
        EXPECT_TRUE(Corvane::Media::HasQmlFunction(root(), name, arguments)) << name;
}

TEST_F(LayoutPanelView, DragStartsOnlyForItemsThatCanBeOpened)
{
    struct Case {
        std::vector<std::string> rows;
        bool starts;
    };
    // The two branches alone carry nothing; a layout or a sequence does.
    const QString layoutRoot = m_layoutModel->layoutRoot()->itemInfo()->uuid();
    const QString sequenceRoot = m_layoutModel->sequenceRoot()->itemInfo()->uuid();
    const std::vector<Case> table = {
        {{layoutRoot.toStdString(), sequenceRoot.toStdString()}, false},
        {{"L1"}, true},
        {{"S1"}, true},
        {{layoutRoot.toStdString(), "L2"}, true},
    };
    for (const Case& c : table) {
        Select(c.rows);
        EXPECT_EQ(Call("canDrag").toBool(), c.starts) << c.rows.front();
        auto* list = qobject_cast<Corvane::Media::DragItemListModel*>(
            root()->property("dragSource").value<QObject*>());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->itemList().isEmpty(), !c.starts);
    }
}

TEST_F(LayoutPanelView, DropsLandOnlyOnTheUsersOwnUnlockedLayouts)
{
    Corvane::Media::DragItemListModel source;
    source.append(QStringLiteral("d-2_1"), 4);
    // Lock L2 as the core would have stored it.
    auto* l2 = static_cast<LayoutTreeItemInfo*>(m_layoutModel->findItem(QStringLiteral("L2"))->itemInfo());
    l2->layoutViewModel()->setLocked(true);

    QQmlPropertyMap drag;
    drag.insert(QStringLiteral("source"), QVariant::fromValue<QObject*>(&source));
    QQmlPropertyMap empty;
    empty.insert(QStringLiteral("source"), QVariant::fromValue<QObject*>(nullptr));
    struct Case {
        std::string row;
        QObject* drag;
        bool accepted;
    };
    const Case table[] = {
        {"L1", &drag, true},   // alice's, unlocked
        {"L2", &drag, false},  // locked
        {"LB", &drag, false},  // bob's
        {"S1", &drag, false},  // not a layout
        {"L1", &empty, false}, // a drag without a source
    };
    for (const Case& c : table) {
        QQuickItem* row = Row(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(Call("acceptsDrop", QVariant::fromValue<QObject*>(row), QVariant::fromValue<QObject*>(c.drag)).toBool(),
                  c.accepted)
            << c.row;
    }

    // A drop on L1 adds the camera to L1 and opens its row; one on bob's
    // layout adds nothing.
    const auto itemsOf = [&](const char* layoutId) {
        return qobject_cast<LayoutTreeItemInfo*>(m_layoutModel->getItemInfo(QString::fromLatin1(layoutId)))
            ->layoutViewModel()
            ->items()
            .size();
    };
    const int lobbyItems = itemsOf("L1");
    const int bobsItems = itemsOf("LB");
    QQuickItem* lobby = Row("L1");
    lobby->setProperty("expanded", false);
    Call("dropOnRow", QVariant::fromValue<QObject*>(lobby), QVariant::fromValue<QObject*>(&drag));
    Pump();
    EXPECT_TRUE(lobby->property("expanded").toBool());
    EXPECT_EQ(itemsOf("L1"), lobbyItems + 1);
    Call("dropOnRow", QVariant::fromValue<QObject*>(Row("LB")), QVariant::fromValue<QObject*>(&drag));
    Pump();
    EXPECT_EQ(itemsOf("LB"), bobsItems);
}

TEST_F(LayoutPanelView, DeleteKeysF2AndOpenInNewTab)
{
    // Removal keys: a layout and a sequence by uuid, an item by its item id,
    // a sequence step by nothing.
    struct KeyCase {
        QQuickItem* row;
        QString key;
    };
    const KeyCase keys[] = {
        {Row("L1"), QStringLiteral("L1")},
        {Row("S1"), QStringLiteral("S1")},
        {Row("d-2_1"), QStringLiteral("i-10")},
        {StepRow("S1", "L2"), QString()},
    };
    for (const KeyCase& c : keys) {
        ASSERT_NE(c.row, nullptr) << c.key.toStdString();
        EXPECT_EQ(Call("deleteKeyOf", c.row->property("info")).toString(), c.key) << c.key.toStdString();
    }
    // Delete on a step sends no removal.
    SelectRows({StepRow("S1", "L2")});
    root()->forceActiveFocus();
    QTest::keyClick(&m_view, Qt::Key_Delete);
    Pump();
    EXPECT_TRUE(m_core->CallsOf("RemoveLayouts").empty());
    EXPECT_TRUE(m_core->CallsOf("RemoveSequenceLayouts").empty());

    // F2 renames one layout or sequence, never two at once.
    QSignalSpy rename(root(), SIGNAL(openRenameDialog(int, QString, QString)));
    Select({"L1", "S1"});
    QTest::keyClick(&m_view, Qt::Key_F2);
    EXPECT_EQ(rename.count(), 0);
    Select({"S1"});
    QTest::keyClick(&m_view, Qt::Key_F2);
    ASSERT_EQ(rename.count(), 1);
    EXPECT_EQ(rename.first().at(1).toString(), QStringLiteral("S1"));
    EXPECT_EQ(rename.first().at(2).toString(), QStringLiteral("Tour"));

    // A layout and a camera selected: only the layout opens.
    QSignalSpy layouts(root(), SIGNAL(selectLayout(int, QString, QString, QVariant)));
    QSignalSpy items(root(), SIGNAL(addNewItems(QVariant)));
    Select({"L2", "d-2_1"});
    Call("openLayoutItems");
    ASSERT_EQ(layouts.count(), 1);
    EXPECT_EQ(layouts.first().at(2).toString(), QStringLiteral("L2"));
    EXPECT_EQ(items.count(), 0);
    // The camera alone goes to the shown tab.
    Select({"d-2_1"});
    Call("openLayoutItems");
    EXPECT_EQ(items.count(), 1);
}

TEST_F(LayoutPanelView, MenuOfAnotherUsersLayoutOffersNoChanges)
{
    struct Case {
        std::string row;
        bool changes;
    };
    const Case table[] = {{"L1", true}, {"LB", false}};
    for (const Case& c : table) {
        QQuickItem* row = Row(c.row);
        ASSERT_NE(row, nullptr);
        Select({c.row});
        QMetaObject::invokeMethod(root(), "openMenuFor", Q_ARG(QVariant, QVariant::fromValue<QObject*>(row)));
        QObject* menu = nullptr;
        ASSERT_TRUE(ViewerCoreRig::WaitFor(
            [&] {
                menu = root()->findChild<QObject*>(QStringLiteral("layoutTreeLayoutMenu"));
                return menu && menu->property("opened").toBool();
            },
            std::chrono::seconds(5)));
        const QStringList drawn = menu->property("drawn").toStringList();
        for (const char* name : {"layoutMenuSave", "layoutMenuLock", "menuQuickDelete", "menuQuickEdit"})
            EXPECT_EQ(drawn.contains(QString::fromLatin1(name)), c.changes) << c.row << " " << name;
        // Open in a new tab stays for both.
        EXPECT_TRUE(drawn.contains(QStringLiteral("menuQuickNewTab")));
        QObject* newTab = menu->findChild<QObject*>(QStringLiteral("menuQuickNewTab"));
        if (!newTab)
            newTab = FindItem(qvariant_cast<QQuickItem*>(menu->property("contentItem")), QStringLiteral("menuQuickNewTab"));
        ASSERT_NE(newTab, nullptr);
        EXPECT_TRUE(newTab->property("visible").toBool());
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return !menu->property("visible").toBool(); }, std::chrono::seconds(5)));
    }
    EXPECT_TRUE(PanelTest::SaveShot(m_view, QStringLiteral("layout_panel_tree")));
}

} // namespace
