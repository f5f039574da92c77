// The health-monitoring window's alert log: its roles, the rows replaced
// as a whole, and its proxy's order.

#include "PanelTestSupport.h"

#include <AlertLogListModel.h>
#include <AlertLogListSortFilterProxyModel.h>
#include <AlertLogModel.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

using PanelTest::Column;

// Checks an alert log list and the sort proxy over it, using rows from Row that differ only in
// uuid and time. setRows swaps the whole list in one model reset, and the proxy, once sorted, must
// keep its order over the next fill. Model testers watch both models and stop the test on a broken
// model contract.
AlertLogModel* Row(const char* uuid, qlonglong time)
{
    auto* row = new AlertLogModel();
    row->setUuid(QString::fromLatin1(uuid));
    row->setObjectType(1);
    row->setOccurrenceTime(time);
    row->setErrorType(7);
    row->setErrorMessage(QStringLiteral("HDD failure"));
    row->setRecommendedAction(QStringLiteral("Replace the disk"));
    return row;
}

TEST(AlertLogListModelTest, RowsAreReplacedAsAWholeAndSortedByTimeThroughTheProxy)
{
    AlertLogListModel list;
    AlertLogListSortFilterProxyModel proxy;
    proxy.setSourceModel(&list);
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The numbers start at 257, which is Qt::UserRole + 1, so a role inserted in the middle would
    // shift the later ones and fail here.
    const QHash<int, QByteArray> names = {{257, "uuid"},      {258, "objectType"},   {259, "occurrenceTime"},
                                          {260, "errorType"}, {261, "errorMessage"}, {262, "recommendedAction"}};
    EXPECT_EQ(list.roleNames(), names);

    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    AlertLogModel* kept = Row("b", 300);
    list.setRows({Row("a", 200), kept, Row("c", 100)});
    ASSERT_EQ(reset.size(), 1);
    const std::vector<std::pair<int, QVariant>> values = {
        {257, QStringLiteral("b")}, {258, 1}, {259, qlonglong(300)}, {260, 7},
        {261, QStringLiteral("HDD failure")}, {262, QStringLiteral("Replace the disk")}};
    for (const auto& [role, value] : values)
        EXPECT_EQ(list.data(list.index(1), role), value) << role;
    // 263 is one past the last role, and row 3 is one past the last row.
    EXPECT_FALSE(list.data(list.index(1), 263).isValid());
    EXPECT_FALSE(list.data(list.index(3), 257).isValid());

    // The proxy shows every row and does not sort by itself.
    EXPECT_EQ(Column(proxy, AlertLogListModel::UuidRole), QStringList({"a", "b", "c"}));
    // By time that is c at 100, a at 200 and b at 300.
    proxy.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(proxy, AlertLogListModel::UuidRole), QStringList({"c", "a", "b"}));

    // kept is handed in again while it is still listed, so setRows must not destroy it along with
    // the rows that go. The proxy stays sorted over the reset: d at 50 comes before b at 300.
    list.setRows({kept, Row("d", 50)});
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(Column(list, AlertLogListModel::UuidRole), QStringList({"b", "d"}));
    EXPECT_EQ(Column(proxy, AlertLogListModel::UuidRole), QStringList({"d", "b"}));
    list.setRows({});
    EXPECT_EQ(list.rowCount(), 0);
}

} // namespace
