// The drag payload: items in order, owned by the list, announced as rows.

#include <DragItemListModel.h>

#include <Define/CorvaneItemType.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Corvane::Media;
using CorvaneViewerDefine::CorvaneItemType;

TEST(DragItemListModel, AppendsInOrderAndRemovesAllUnderTheModelTester)
{
    DragItemListModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);

    list.removeAll(); // empty: nothing happens
    EXPECT_EQ(list.count(), 0);

    list.append("dev-1_2", CorvaneItemType::Camera);
    list.append("layout-9", CorvaneItemType::Layout);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    const QList<DragItemModel*> items = list.itemList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->uuid(), "dev-1_2");
    EXPECT_EQ(items[0]->itemType(), 4);
    EXPECT_TRUE(items[0]->channelId().isEmpty());
    EXPECT_EQ(items[0]->parent(), nullptr);
    EXPECT_EQ(list.data(list.index(1), DragItemListModel::UuidRole).toString(), "layout-9");
    EXPECT_EQ(list.data(list.index(1), DragItemListModel::ItemTypeRole).toInt(), 7);
    EXPECT_EQ(list.roleNames().value(DragItemListModel::ChannelIdRole), "channelId");

    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    list.removeAll();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.itemList().isEmpty());
}

TEST(DragItemListModel, SettersStoreWithoutSignals)
{
    DragItemModel item;
    QSignalSpy uuid(&item, &DragItemModel::uuidChanged);
    QSignalSpy type(&item, &DragItemModel::itemTypeChanged);
    item.setUuid("x");
    item.setItemType(12);
    item.setChannelId("1");
    EXPECT_EQ(uuid.count() + type.count(), 0);
    EXPECT_EQ(item.uuid(), "x");
    EXPECT_EQ(item.channelId(), "1");
}
