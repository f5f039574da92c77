// The one conversion between the scales that name item kinds: layout item
// kinds, the core's LayoutItem codes, the tree kinds carried by drags, the
// drop-list kinds and a group's resource entries.

#include <LayoutItemTypes.h>

#include <Define/CorvaneItemType.h>

#include <gtest/gtest.h>

using namespace Corvane::Media;
using CorvaneViewerDefine::CorvaneItemType;
using Item = MediaLayoutItemViewModel;

TEST(LayoutItemTypes, LayoutItemKindsAndCoreCodes)
{
    struct Row
    {
        Item::ItemType item;
        int core;
    };
    const Row rows[] = {{Item::Camera, 0}, {Item::Webpage, 1}, {Item::LocalResource, 2}, {Item::ZoomTarget, 3},
                        {Item::Image, 4}};
    for (const Row& row : rows) {
        EXPECT_EQ(LayoutItemTypes::toCoreItemType(row.item), row.core) << row.item;
        EXPECT_EQ(LayoutItemTypes::fromCoreItemType(row.core), row.item) << row.core;
    }
    EXPECT_EQ(LayoutItemTypes::toCoreItemType(Item::NullItem), 0); // written as a camera
    EXPECT_FALSE(LayoutItemTypes::fromCoreItemType(5));
    EXPECT_FALSE(LayoutItemTypes::fromCoreItemType(-1));
}

TEST(LayoutItemTypes, TreeKindsAndDropListKinds)
{
    struct Row
    {
        int tree;
        OpenLayoutItem::TypeId open;
        const char* name;
        Item::ItemType placed;
    };
    // The tree kinds are Corvane.Define's own values, not copies of them.
    const Row rows[] = {
        {CorvaneItemType::Camera, OpenLayoutItem::Channel, "channel", Item::Camera},
        {CorvaneItemType::WebPage, OpenLayoutItem::Webpage, "webpage", Item::Webpage},
        {CorvaneItemType::LocalFile, OpenLayoutItem::LocalResource, "localresource", Item::LocalResource},
        {CorvaneItemType::Layout, OpenLayoutItem::Layout, "layout", Item::NullItem},
        {CorvaneItemType::Sequence, OpenLayoutItem::Sequence, "sequence", Item::NullItem},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LayoutItemTypes::openTypeFromTreeType(row.tree), row.open) << row.tree;
        EXPECT_EQ(LayoutItemTypes::treeTypeFromOpenType(row.open), row.tree) << row.open;
        EXPECT_EQ(LayoutItemTypes::openTypeName(row.open), QString::fromLatin1(row.name));
        EXPECT_EQ(LayoutItemTypes::itemTypeForOpenType(row.open, false), row.placed) << row.open;
        EXPECT_EQ(OpenLayoutItem(row.open, "id").itemType, QString::fromLatin1(row.name));
    }
    EXPECT_EQ(LayoutItemTypes::itemTypeForOpenType(OpenLayoutItem::LocalResource, true), Item::Image);
    EXPECT_EQ(int(LayoutItemTypes::TreeGroup), int(CorvaneItemType::Group));
    for (int other : {int(CorvaneItemType::Group), int(CorvaneItemType::Device), int(CorvaneItemType::Channel),
                      int(CorvaneItemType::LocalDirectory), -1})
        EXPECT_FALSE(LayoutItemTypes::openTypeFromTreeType(other)) << other;
    EXPECT_TRUE(LayoutItemTypes::openTypeName(9).isEmpty());
}

TEST(LayoutItemTypes, GroupEntriesOpenAsChannelsAndWebPages)
{
    EXPECT_EQ(LayoutItemTypes::openTypeFromGroupEntry(0), OpenLayoutItem::Channel);
    EXPECT_EQ(LayoutItemTypes::openTypeFromGroupEntry(1), OpenLayoutItem::Webpage);
    EXPECT_FALSE(LayoutItemTypes::openTypeFromGroupEntry(2));
}
