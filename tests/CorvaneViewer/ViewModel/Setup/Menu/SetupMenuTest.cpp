// The setup menu declared in QML as the setup window declares it, read
// through the menu model and its search filter, each under the model tester.

#include <SetupMainTreeFilterProxyModel.h>
#include <SetupMainTreeViewModel.h>
#include <SetupMenuRegistration.h>
#include <SetupTreeNode.h>
#include <Utility/VersionManager.h>

#include <QAbstractItemModelTester>
#include <QByteArray>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the QML text of one TreeElement. The inner text lands before the closing brace, so nested
// calls become nested elements: a main entry passes its pages joined together. The display text
// goes in unescaped, so it must hold no quote or backslash.
QByteArray Entry(const char* display, int status, const QByteArray& inner = {})
{
    return QByteArray("TreeElement { property string display: \"") + display + "\"; property int status: " +
           QByteArray::number(status) + "; property string icon: \"\"\n" + inner + "}\n";
}

// The order here fixes the rows that the tests address by number: Device 0, User 1, Event 2, Log
// 3, System 4. "Maintenance" stands under both Device and System, so a page's text alone does not
// identify it.
QByteArray MenuDocument()
{
    QByteArray body;
    body += Entry("Device", 0, Entry("Device List", 1) + Entry("Maintenance", 1));
    body += Entry("User", 0, Entry("User List", 1) + Entry("User group", 1) + Entry("LDAP", 1));
    body += Entry("Event", 0, Entry("EventRules", 1) + Entry("Event schedule", 1) + Entry("E-mail", 1));
    body += Entry("Log", 0, Entry("Event log", 1) + Entry("System log", 1) + Entry("Audit log", 1));
    body += Entry("System", 0, Entry("Local Settings", 1) + Entry("Notifications", 1) + Entry("Maintenance", 1));
    return "import QtQml 2.15\nimport Corvane.Setup 1.0\nTreeModel {\n" + body + "}\n";
}

// The tree as "text" lines indented by depth.
void DumpRows(const QAbstractItemModel& model, const QModelIndex& parent, int depth, std::string& out)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Role 0 hands out the node itself, not its text, so the text is read from the property
        // that the QML element declares.
        const QObject* node = model.data(index, 0).value<SetupTreeNode*>();
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') +
               node->property("display").toString().toStdString() + "\n";
        DumpRows(model, index, depth + 1, out);
    }
}

std::string Dump(const QAbstractItemModel& model)
{
    std::string out;
    // The walk starts at the invalid index, so the root node gets no line and the main entries
    // stand at depth 0.
    DumpRows(model, {}, 0, out);
    return out;
}

class SetupMenuTest : public ::testing::Test
{
protected:
    // The types must be registered before Load compiles a document that imports Corvane.Setup.
    static void SetUpTestSuite() { Corvane::Viewer::RegisterSetupMenuTypes(); }

    void TearDown() override
    {
        // The edition lives in a shared instance, so without this a partner test would pass it on
        // to the next test.
        Corvane::VersionManager::Instance()->setZ4Support(0);
        // Watchers go before what they watch: both testers first, then the proxy, and the source
        // model last.
        m_proxyTester.reset();
        m_tester.reset();
        m_proxy.reset();
        m_model.reset();
    }

    SetupMainTreeViewModel& Load(bool partner = false)
    {
        // Set before the component is created, so that the tree is built under the edition asked
        // for.
        Corvane::VersionManager::Instance()->setZ4Support(partner ? 1 : 0);
        QQmlComponent component(&m_engine);
        // The text comes from memory; the URL just gives the document a name and a base for
        // relative paths, and no such file has to exist.
        component.setData(MenuDocument(), QUrl::fromLocalFile(QStringLiteral("/virtual/SetupMenu.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The caller owns what create() returns. The checks here are EXPECT_ because the ASSERT_
        // macros need a function that returns void.
        m_model.reset(qobject_cast<SetupMainTreeViewModel*>(component.create()));
        EXPECT_NE(m_model, nullptr);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_proxy = std::make_unique<SetupMainTreeFilterProxyModel>();
        m_proxy->setSourceModel(m_model.get());
        // Made after the source model is set, so its first checks see a filled proxy. In Fatal
        // mode the first broken model rule ends the whole test program.
        m_proxyTester = std::make_unique<QAbstractItemModelTester>(
            m_proxy.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *m_model;
    }

    QQmlEngine m_engine;
    std::unique_ptr<SetupMainTreeViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<SetupMainTreeFilterProxyModel> m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;
};

constexpr const char* FullMenu = "Device\n  Device List\n  Maintenance\n"
                                 "User\n  User List\n  User group\n  LDAP\n"
                                 "Event\n  EventRules\n  Event schedule\n  E-mail\n"
                                 "Log\n  Event log\n  System log\n  Audit log\n"
                                 "System\n  Local Settings\n  Notifications\n  Maintenance\n";

TEST_F(SetupMenuTest, DeclaredMenuIsTheModelsTree)
{
    SetupMainTreeViewModel& model = Load();
    EXPECT_EQ(Dump(model), FullMenu);
    EXPECT_EQ(model.columnCount(), 1);
    const QModelIndex log = model.index(3, 0);
    EXPECT_EQ(model.rowCount(log), 3);
    // Nothing lives in other columns or roles.
    EXPECT_FALSE(model.data(log, 2).isValid());
    EXPECT_TRUE(model.data(log, 1).isValid());
    EXPECT_EQ(model.roleNames().value(0), "displayRole");
    EXPECT_EQ(model.roleNames().value(1), "iconRole");
    // The five main entries take rows 0 to 4, so 5 is the first row out of range.
    EXPECT_FALSE(model.index(5, 0).isValid());
    EXPECT_EQ(model.parent(model.index(1, 0, log)), log);
}

TEST_F(SetupMenuTest, NodeRowsAndChildren)
{
    SetupMainTreeViewModel& model = Load();
    SetupTreeNode* root = model.rootNode();
    EXPECT_EQ(root->row(), 0);
    EXPECT_EQ(root->count(), 5);
    EXPECT_EQ(root->child(-1), nullptr);
    EXPECT_EQ(root->child(root->count()), nullptr);
    SetupTreeNode* log = root->child(3);
    EXPECT_EQ(log->row(), 3);
    EXPECT_EQ(log->parentNode(), root);
    EXPECT_EQ(log->child(2)->property("display").toString(), QStringLiteral("Audit log"));
    EXPECT_EQ(log->child(2)->row(), 2);
    // The invokable count of the meta-object.
    int count = -1;
    // Called by name, as QML would. The start value of -1 keeps a failed call from passing for a
    // count.
    QMetaObject::invokeMethod(log, "count", Q_RETURN_ARG(int, count));
    EXPECT_EQ(count, 3);
}

TEST_F(SetupMenuTest, PartnerEditionLeavesLdapOut)
{
    SetupMainTreeViewModel& model = Load(true);
    SetupTreeNode* user = model.rootNode()->child(1);
    EXPECT_EQ(user->count(), 2);
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 2);
    // The left-out entry still knows its parent, which does not list it.
    const auto children = user->findChildren<SetupTreeNode*>(QString(), Qt::FindDirectChildrenOnly);
    // QObject parentage still holds the LDAP node, so findChildren reaches it although no row of
    // its parent does.
    SetupTreeNode* ldap = nullptr;
    for (SetupTreeNode* child : children)
        if (child->property("display").toString() == QLatin1String("LDAP"))
            ldap = child;
    ASSERT_NE(ldap, nullptr);
    EXPECT_EQ(ldap->parentNode(), user);
    EXPECT_EQ(ldap->row(), -1);
    EXPECT_EQ(model.rootNode()->child(2)->row(), 2);
}

TEST_F(SetupMenuTest, PagePositionsFollowTheStack)
{
    struct Case
    {
        bool partner;
        int main;
        int row;
        // The position counts the pages of all main entries in one run. System's Maintenance has 2
        // + 3 + 3 + 3 pages before its section and 2 within it, which gives 13; without LDAP, User
        // has 2 pages and the result is 12.
        int position;
    };
    // Device List 0, LDAP 4, EventRules 5 (4 in the partner edition),
    // System's Maintenance 13 (12).
    const std::vector<Case> cases = {{false, 0, 0, 0}, {false, 1, 2, 4}, {false, 2, 0, 5}, {false, 4, 2, 13},
                                     {true, 2, 0, 4}, {true, 4, 2, 12}, {true, 1, 1, 3}};
    for (const Case& c : cases) {
        // Called by hand so that each case starts from empty members, as a new test does. On the
        // first pass there is nothing to drop, and resetting an empty pointer does nothing.
        TearDown();
        SetupMainTreeViewModel& model = Load(c.partner);
        SetupTreeNode* page = model.rootNode()->child(c.main)->child(c.row);
        EXPECT_EQ(model.pagePosition(page), c.position) << c.partner << " " << c.main << " " << c.row;
    }
    SetupMainTreeViewModel& model = Load();
    // Main entries have no page of their own, so they get -1, as null does.
    EXPECT_EQ(model.pagePosition(model.rootNode()->child(1)), -1);
    EXPECT_EQ(model.pagePosition(nullptr), -1);
}

TEST_F(SetupMenuTest, SearchFilterTable)
{
    Load();
    struct Case
    {
        const char* pattern;
        const char* dump;
    };
    // A main entry stays as long as one of its pages matches: "maint" keeps Device for Maintenance
    // but drops Device List. In "^e.*(rules|mail)$" the end anchor leaves out "Event schedule",
    // which begins with e as well. The patterns run on one proxy, so the last case also shows that
    // the full menu comes back after narrower filters.
    const std::vector<Case> cases = {
        {"log", "Log\n  Event log\n  System log\n  Audit log\n"},
        {"LOG", "Log\n  Event log\n  System log\n  Audit log\n"},
        {"maint", "Device\n  Maintenance\nSystem\n  Maintenance\n"},
        // Main entries never match on their own text.
        {"^Device$", ""},
        // Taken as a regular expression, not as plain text.
        {"^e.*(rules|mail)$", "Event\n  EventRules\n  E-mail\n"},
        {"user|ldap", "User\n  User List\n  User group\n  LDAP\n"},
        {"no such page", ""},
        // An invalid pattern shows nothing and fails nothing.
        {"(", ""},
        {"", FullMenu},
    };
    for (const Case& c : cases) {
        m_proxy->setFilterText(QString::fromUtf8(c.pattern));
        EXPECT_EQ(Dump(*m_proxy), c.dump) << c.pattern;
    }
}

TEST_F(SetupMenuTest, ClearingAListDeletesItsNodes)
{
    SetupMainTreeViewModel& model = Load();
    SetupTreeNode* device = model.rootNode()->child(0);
    QPointer<SetupTreeNode> first = device->child(0);
    // The list is cleared on the node itself and not through a call on the model, so the testers
    // and the proxy are detached first.
    m_tester.reset();
    m_proxyTester.reset();
    m_proxy->setSourceModel(nullptr);
    QQmlListProperty<SetupTreeNode> list = device->nodes();
    list.clear(&list);
    EXPECT_EQ(device->count(), 0);
    // No event loop runs between the clear and this check, so the nodes must be deleted at once,
    // not by a deferred delete.
    EXPECT_TRUE(first.isNull());
}

} // namespace
