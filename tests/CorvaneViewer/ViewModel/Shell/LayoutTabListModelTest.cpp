// The tab list on its own: closing by uuid, inserting, and every change of
// a tab reaching bound views (count and the row's roles).

#include <LayoutTabListModel.h>
#include <LayoutTabModel.h>
#include <ShellRegistration.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QSignalSpy>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Holds one list with a model tester attached for its whole life, so each change a test makes is
// also checked for correct model signals. The tester gets a pointer to the list, which is why the
// list is declared first: it is constructed before the tester and destroyed after it.
class LayoutTabListTest : public ::testing::Test
{
protected:
    LayoutTabListTest()
        : m_tester(&m_tabs, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    // The text is the id in upper case, so "a" shows "A" and a mix-up of the two fields would be
    // noticed. The tabs are created without a parent and left to the list.
    void Add(const QStringList& uuids)
    {
        for (const QString& uuid : uuids) {
            auto* tab = new LayoutTabModel();
            tab->setUuid(uuid);
            tab->setText(uuid.toUpper());
            m_tabs.append(tab);
        }
    }

    LayoutTabListModel m_tabs;
    QAbstractItemModelTester m_tester;
};

TEST_F(LayoutTabListTest, ClosesByUuidAndAnnouncesTheCount)
{
    QSignalSpy counted(&m_tabs, &LayoutTabListModel::countChanged);
    Add({"a", "b", "c", "d"});
    // One signal per append, each with the new count as its argument.
    ASSERT_EQ(counted.size(), 4);
    EXPECT_EQ(counted.last().at(0).toInt(), 4);

    // The ids come back in closing order, from the end of the list to its start.
    EXPECT_EQ(m_tabs.closeAllButThis(QStringLiteral("b")), (QStringList{"d", "c", "a"}));
    EXPECT_EQ(m_tabs.getLayoutIdList(), QStringList{"b"});
    EXPECT_EQ(counted.last().at(0).toInt(), 1);

    EXPECT_FALSE(m_tabs.closeTab(QStringLiteral("zz")));
    // With one row left, -1 and 1 lie just outside the valid range, and both calls must leave the
    // list alone.
    m_tabs.remove(-1);
    m_tabs.remove(1);
    EXPECT_EQ(m_tabs.count(), 1);

    Add({"c"});
    m_tabs.insert(new LayoutTabModel(), 0);
    // A position beyond the end appends. A default tab has an empty id, so the list reads "", b,
    // c, "".
    m_tabs.insert(new LayoutTabModel(), 99);
    EXPECT_EQ(m_tabs.getLayoutIdList(), (QStringList{"", "b", "c", ""}));
    m_tabs.moveTab(0, 2);
    EXPECT_EQ(m_tabs.getLayoutIdList(), (QStringList{"", "b", "c", ""}));
    EXPECT_TRUE(m_tabs.closeTab(QStringLiteral("b")));
    EXPECT_EQ(m_tabs.getLayoutIdList(), (QStringList{"", "c", ""}));
    m_tabs.closeAll();
    EXPECT_EQ(counted.last().at(0).toInt(), 0);
}

TEST_F(LayoutTabListTest, EditsRepaintTheRow)
{
    Add({"a", "b"});
    EXPECT_EQ(LayoutTabModel().itemType(), 7);
    // 258 is Qt::UserRole + 2. QML delegates read the text by this role name.
    EXPECT_EQ(m_tabs.roleNames().value(258), "tabText");

    struct Case
    {
        int role;
        QVariant value;
        bool accepted;
    };
    // The first three roles can be written. The last two must be refused without a dataChanged
    // signal.
    const std::vector<Case> cases{
        {LayoutTabListModel::TextRole, QStringLiteral("Lobby"), true},
        {LayoutTabListModel::ItemTypeRole, 9, true},
        {LayoutTabListModel::UuidRole, QStringLiteral("x"), true},
        {Qt::EditRole, QStringLiteral("y"), false},
        {LayoutTabListModel::TabRole, QStringLiteral("y"), false},
    };
    for (const Case& c : cases) {
        // A new spy for each case, so its count starts at zero. Argument 0 of the signal is the
        // first changed index and argument 2 the list of changed roles.
        QSignalSpy changed(&m_tabs, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(m_tabs.setData(m_tabs.index(1), c.value, c.role), c.accepted) << c.role;
        ASSERT_EQ(changed.size(), c.accepted ? 1 : 0) << c.role;
        if (c.accepted) {
            EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
            EXPECT_TRUE(changed.at(0).at(2).value<QVector<int>>().contains(c.role));
            EXPECT_EQ(m_tabs.data(m_tabs.index(1), c.role), c.value);
        }
    }
    // Row 2 does not exist in a list of two, so the index is invalid and the write is refused.
    EXPECT_FALSE(m_tabs.setData(m_tabs.index(2), QStringLiteral("z"), LayoutTabListModel::TextRole));

    // The tab object's own writes (QML binds to it) repaint the row too.
    QSignalSpy changed(&m_tabs, &QAbstractItemModel::dataChanged);
    QSignalSpy text(m_tabs.at(0), &LayoutTabModel::textChanged);
    m_tabs.at(0)->setText(QStringLiteral("Gate"));
    ASSERT_EQ(changed.size(), 1);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text.at(0).at(0).toString(), QStringLiteral("Gate"));
}

// The tab bar's QML reads tabs through at(); a garbage collection of the
// engine afterwards leaves them to the list.
TEST_F(LayoutTabListTest, TabsHandedToQmlStayTheLists)
{
    RegisterShellQmlTypes();
    Add({"a", "b"});
    {
        // The engine lives in an inner block so that its destruction is tested as well as its
        // garbage collection.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("tabs"), &m_tabs);
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nQtObject { property string read: tabs.at(0).text + tabs.at(1).text }",
                          QUrl());
        std::unique_ptr<QObject> reader(component.create());
        ASSERT_NE(reader, nullptr) << component.errorString().toStdString();
        EXPECT_EQ(reader->property("read").toString(), QStringLiteral("AB"));
        reader.reset();
        // A parentless QObject returned to QML by a method can become the engine's to delete.
        // Collecting after the reader is gone, then delivering the deferred deletes, would bring
        // such a deletion about here.
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Run again for deletions posted while the engine was destroyed, before the tabs are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_tabs.count(), 2);
    EXPECT_EQ(m_tabs.at(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(m_tabs.at(1)->uuid(), QStringLiteral("b"));
}

} // namespace
