// The layout tree's QML over the stand-in core: what a drag may start or
// land on, what Delete and F2 send, what "Open in new tab" opens and what
// the menu of another user's layout offers.

#include "PanelTestSupport.h"

#include "../LayoutTreeTestSupport.h"

#include <Define/DefineQmlRegistration.h>
#include <DragItemListModel.h>
#include <LayoutTreeItemInfo.h>
#include <LayoutTreeModel.h>
#include <TreeItemModel.h>
#include <TreeProxyModel.h>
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

    TreeProxyModel m_proxy;
    QQmlPropertyMap m_user;
    QQuickView m_view;
};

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
    auto* menu = root()->findChild<QObject*>(QStringLiteral("layoutTreeLayoutMenu"));
    ASSERT_NE(menu, nullptr);
    struct Case {
        std::string row;
        bool changes;
    };
    const Case table[] = {{"L1", true}, {"LB", false}};
    for (const Case& c : table) {
        QQuickItem* row = Row(c.row);
        ASSERT_NE(row, nullptr);
        QMetaObject::invokeMethod(menu, "openFor", Q_ARG(QVariant, row->property("info")),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject*>(row)), Q_ARG(QVariant, 40),
                                  Q_ARG(QVariant, 20));
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return menu->property("opened").toBool(); }, std::chrono::seconds(5)));
        for (const char* name : {"layoutMenuSave", "layoutMenuLock", "menuQuickDelete", "menuQuickEdit"}) {
            QObject* entry = menu->findChild<QObject*>(QString::fromLatin1(name));
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(entry->property("visible").toBool(), c.changes) << c.row << " " << name;
        }
        // Open in a new tab stays for both.
        EXPECT_TRUE(menu->findChild<QObject*>(QStringLiteral("menuQuickNewTab"))->property("visible").toBool());
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return !menu->property("visible").toBool(); }, std::chrono::seconds(5)));
    }
    EXPECT_TRUE(PanelTest::SaveShot(m_view, QStringLiteral("layout_panel_tree")));
}

} // namespace
