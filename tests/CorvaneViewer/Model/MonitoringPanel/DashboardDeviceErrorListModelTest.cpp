// A dashboard error category: its kinds in name order, each kind's list
// behind its proxy, and the category total counted afresh at every read.

#include "PanelTestSupport.h"

#include <DashboardDeviceErrorListModel.h>
#include <DashboardErrorListModel.h>
#include <DashboardErrorListSortProxyModel.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

using PanelTest::Column;

// Builds a dashboard error category and checks how its two levels work together. Asking errorList
// for a new kind adds a row to the category, with a list for the kind's entries and a proxy over
// that list. The tests change entries on the lists directly, while totalErrorCount sums the lists
// themselves, not what their proxies show. The last test counts the signals for the total as kinds
// and entries come and go.
class DashboardDeviceErrorListModelTest : public ::testing::Test
{
protected:
    DashboardDeviceErrorListModelTest()
        : m_tester(&m_category, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    // Fills the kind with entries "<kind>-0" ... of recorders.
    void Fill(const QString& kind, int entries)
    {
        // errorList creates a kind that is not listed yet, so filling with 0 entries still adds a
        // row to the category.
        DashboardErrorListModel* list = m_category.errorList(kind);
        for (int i = 0; i < entries; ++i)
            list->addEntry(QStringLiteral("%1-%2").arg(kind).arg(i), 0, QStringLiteral("NVR %1").arg(i));
    }

    DashboardDeviceErrorListModel m_category;
    QAbstractItemModelTester m_tester;
};

TEST_F(DashboardDeviceErrorListModelTest, TheTotalCountsEveryKindsEntries)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, int>> kinds; // added in this order
        int total;
    };
    // The last two cases hold the same kinds, and 2 + 0 + 5 is 7 in either order. The final one
    // adds RAIDFail first, and its rows, still there after the loop, show that the name decides
    // the row and not the time of adding.
    const Case cases[] = {
        {"no kinds", {}, 0},
        {"an empty kind adds 0", {{"SystemEvent.HDDFail", 0}}, 0},
        {"2, 0 and 5", {{"SystemEvent.HDDFail", 2}, {"SystemEvent.HDDFull", 0}, {"SystemEvent.RAIDFail", 5}}, 7},
        {"the same in another order",
         {{"SystemEvent.RAIDFail", 5}, {"SystemEvent.HDDFail", 2}, {"SystemEvent.HDDFull", 0}}, 7},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's category, so without this the entries of one case would
        // count in the next.
        m_category.clear();
        for (const auto& [kind, entries] : c.kinds)
            Fill(QString::fromLatin1(kind), entries);
        EXPECT_EQ(m_category.totalErrorCount(), c.total) << c.name;
        // A kind without entries is still a row, though it adds nothing to the total.
        EXPECT_EQ(m_category.rowCount(), static_cast<int>(c.kinds.size())) << c.name;
    }
    // Kinds are rows in name order.
    EXPECT_EQ(Column(m_category, DashboardDeviceErrorListModel::SubTitleRole),
              QStringList({"SystemEvent.HDDFail", "SystemEvent.HDDFull", "SystemEvent.RAIDFail"}));
}

TEST_F(DashboardDeviceErrorListModelTest, EntriesCountWhereverTheyAreListed)
{
    // One recorder under two kinds counts twice.
    m_category.errorList(QStringLiteral("SystemEvent.HDDFail"))->addEntry(QStringLiteral("dev-1"), 0, QStringLiteral("NVR"));
    m_category.errorList(QStringLiteral("SystemEvent.HDDFull"))->addEntry(QStringLiteral("dev-1"), 0, QStringLiteral("NVR"));
    EXPECT_EQ(m_category.totalErrorCount(), 2);
    // Listed again under the same kind, it stays one entry.
    m_category.errorList(QStringLiteral("SystemEvent.HDDFail"))->addEntry(QStringLiteral("dev-1"), 0, QStringLiteral("NVR 1"));
    EXPECT_EQ(m_category.totalErrorCount(), 2);

    // An entry the kind's proxy hides still counts.
    DashboardErrorListSortProxyModel* proxy = m_category.proxy(QStringLiteral("SystemEvent.HDDFail"));
    ASSERT_NE(proxy, nullptr);
    proxy->setFilterRole(DashboardErrorListModel::ObjectNameRole);
    // No entry has this name, so the proxy goes down to 0 rows while the list behind it keeps
    // dev-1.
    proxy->setFilterRegularExpression(QRegularExpression(QStringLiteral("^nothing$")));
    EXPECT_EQ(proxy->rowCount(), 0);
    EXPECT_EQ(m_category.totalErrorCount(), 2);

    // The next read follows a change, signal or not.
    m_category.errorList(QStringLiteral("SystemEvent.HDDFull"))->removeEntry(QStringLiteral("dev-1"));
    // HDDFull has lost its only entry, which leaves the one under HDDFail. Removing that whole
    // kind then brings the total to 0, with HDDFull still listed but empty.
    EXPECT_EQ(m_category.totalErrorCount(), 1);
    m_category.removeKind(QStringLiteral("SystemEvent.HDDFail"));
    EXPECT_EQ(m_category.totalErrorCount(), 0);
    // Unlike errorList, proxy gives null for a kind that is not listed, so its result needs a
    // check before use.
    EXPECT_EQ(m_category.proxy(QStringLiteral("SystemEvent.HDDFail")), nullptr);
}

TEST_F(DashboardDeviceErrorListModelTest, RowsCarryTheKindsNameAndProxy)
{
    EXPECT_EQ(m_category.roleNames(),
              (QHash<int, QByteArray>{{257, "subTitle"}, {258, "listData"}}));
    DashboardErrorListModel* list = m_category.errorList(QStringLiteral("SystemEvent.FanError"));
    QAbstractItemModelTester listTester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(list->roleNames(), (QHash<int, QByteArray>{{257, "objectType"}, {258, "objectName"}}));
    list->addEntry(QStringLiteral("dev-2_1"), 1, QStringLiteral("Lobby"));
    list->addEntry(QStringLiteral("dev-1"), 0, QStringLiteral("Warehouse NVR"));

    const QModelIndex row = m_category.index(0);
    EXPECT_EQ(row.data(DashboardDeviceErrorListModel::SubTitleRole).toString(), QStringLiteral("SystemEvent.FanError"));
    const QVariant listData = row.data(DashboardDeviceErrorListModel::ListDataRole);
    // Pins the variant to the concrete proxy type; a role that returned a plain QObject* would
    // fail here.
    EXPECT_STREQ(listData.typeName(), "DashboardErrorListSortProxyModel*");
    auto* proxy = listData.value<DashboardErrorListSortProxyModel*>();
    // value gives null if the variant can't be converted, so the test stops before it uses the
    // pointer.
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->sourceModel(), list);
    // Warehouse NVR with type 0 comes before Lobby with type 1, the reverse both of the order of
    // adding and of the order of their names.
    EXPECT_EQ(Column(*proxy, DashboardErrorListModel::ObjectNameRole), QStringList({"Warehouse NVR", "Lobby"}));
    EXPECT_EQ(Column(*proxy, DashboardErrorListModel::ObjectTypeRole), QStringList({"0", "1"}));
    // 259 is one past the last role of either model, and row 1 is one past the only kind.
    EXPECT_FALSE(row.data(259).isValid());
    EXPECT_FALSE(m_category.index(1).data(257).isValid());
    EXPECT_FALSE(list->index(0).data(259).isValid());
    // Asking for a listed kind gives its list, not a new kind.
    EXPECT_EQ(m_category.errorList(QStringLiteral("SystemEvent.FanError")), list);
    EXPECT_EQ(m_category.rowCount(), 1);
}

TEST_F(DashboardDeviceErrorListModelTest, ChangesOfKindsAndEntriesAreAnnounced)
{
    QSignalSpy total(&m_category, &DashboardDeviceErrorListModel::totalErrorCountChanged);
    DashboardErrorListModel* list = m_category.errorList(QStringLiteral("SystemEvent.HDDFail"));
    QAbstractItemModelTester listTester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Adding the kind is announced once, even though the total is still 0.
    EXPECT_EQ(total.size(), 1);
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
    for (const char* key : {"dev-3", "dev-1", "dev-2"})
        list->addEntry(QString::fromLatin1(key), 0, QString::fromLatin1(key));
    ASSERT_EQ(inserted.size(), 3);
    // Argument 1 of rowsInserted is the first new row. The keys arrive as dev-3, dev-1, dev-2 and
    // are kept in key order, so dev-1 goes in at row 0 and dev-2 at row 1, between the other two.
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(2).at(1).toInt(), 1);
    // One signal for the kind and one for each of the three entries.
    EXPECT_EQ(total.size(), 4);
    QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
    list->addEntry(QStringLiteral("dev-2"), 0, QStringLiteral("renamed"));
    // Adding a listed key renames its entry in place. The list reports row 1 as changed, and the
    // total, still 3, is not announced again.
    EXPECT_EQ(total.size(), 4);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    list->removeEntry(QStringLiteral("unknown"));
    EXPECT_EQ(total.size(), 4);
    list->removeEntry(QStringLiteral("dev-1"));
    EXPECT_EQ(total.size(), 5);
    list->clear();
    // Two entries were left, but clear announces the total once for both.
    EXPECT_EQ(total.size(), 6);
    EXPECT_EQ(list->count(), 0);

    QPointer<DashboardErrorListModel> watched = list;
    m_category.clear();
    EXPECT_EQ(total.size(), 7);
    // QPointer turns null when its object is destroyed, so the lists are gone as soon as clear on
    // the category returns. A pointer from errorList must not be used after that.
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(m_category.totalErrorCount(), 0);
}

} // namespace
