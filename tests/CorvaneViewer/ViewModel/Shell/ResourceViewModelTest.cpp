// The resource panel's models as a window gets them, and the group list's
// order by the user's locale.

#include "ShellCoreRig.h"

#include <ContextMenuGroupListSortModel.h>
#include <ResourceViewModel.h>

#include <QAbstractItemModelTester>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using ShellTest::ShellCoreRig;

TEST(ResourceViewModel, TheProxyFiltersAndSortsTheTree)
{
    ShellCoreRig rig;
    ResourceViewModel resources(rig.bridge.get());
    ASSERT_TRUE(resources.treeModel());
    ASSERT_TRUE(resources.treeProxyModel());
    EXPECT_EQ(resources.treeProxyModel()->sourceModel(), resources.treeModel());
    EXPECT_EQ(resources.treeProxyModel()->sortOrder(), Qt::AscendingOrder);
    resources.initializeTree();
    resources.clear();
    EXPECT_EQ(resources.treeProxyModel()->sourceModel(), resources.treeModel());
    // The layout tree and the group list are published the same way.
    EXPECT_EQ(resources.layoutTreeProxyModel()->sourceModel(), resources.layoutTreeModel());
    EXPECT_EQ(resources.layoutTreeProxyModel()->sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(resources.contextMenuGroupListSortModel()->sourceModel(), resources.contextMenuGroupListModel());
    EXPECT_EQ(resources.property("layoutTreeModel").value<QObject*>(), resources.layoutTreeModel());
    EXPECT_EQ(resources.layoutTreeModel()->rowCount(), 2);
}

TEST(ContextMenuGroupListSortModel, OrdersGroupsAsTheLocaleDoes)
{
    // The C locale collates by code point ("B" before "a"); a user's locale
    // does not.
    const std::string before = std::setlocale(LC_COLLATE, nullptr);
    if (!std::setlocale(LC_COLLATE, "en_US.UTF-8"))
        GTEST_SKIP() << "no en_US.UTF-8 locale installed to collate with";
    QStandardItemModel groups;
    for (const char* name : {"c", "B", "a"}) {
        auto* item = new QStandardItem;
        item->setData(QString::fromLatin1(name), ContextMenuGroupListSortModel::GroupNameRole);
        groups.appendRow(item);
    }
    ContextMenuGroupListSortModel sorted;
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sorted.setSourceModel(&groups);
    sorted.doSort(Qt::AscendingOrder);
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row)
        order.append(sorted.index(row, 0).data(ContextMenuGroupListSortModel::GroupNameRole).toString());
    std::setlocale(LC_COLLATE, before.c_str());
    EXPECT_EQ(order, (QStringList{"a", "B", "c"}));
}

} // namespace
