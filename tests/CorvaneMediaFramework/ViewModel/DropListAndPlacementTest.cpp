// Where a new item goes on the grid, and what a drop from the trees opens.

#include "FakeLayoutLink.h"

#include <DragItemListModel.h>
#include <MediaLayoutViewModel.h>
#include <OpenLayoutItem.h>

#include <Define/CorvaneItemType.h>

#include <gtest/gtest.h>

using namespace Corvane::Media;
using CorvaneViewerDefine::CorvaneItemType;
using Item = MediaLayoutItemViewModel;
using Model = MediaLayoutViewModel;

namespace {

using PlacementTest = LayoutTest::LayoutFixture;
using DropListTest = LayoutTest::LayoutFixture;

Item* place(Model& model, QRect cells)
{
    auto* item = new Item(&model);
    item->setItemType(Item::Camera);
    item->initPosition(cells);
    model.addItem(item);
    return item;
}

// "kind:itemId/subId:name" for each entry, in order.
QStringList entries(const QVariantList& list)
{
    QStringList out;
    for (const QVariant& value : list) {
        EXPECT_TRUE(value.canConvert<OpenLayoutItem>());
        const OpenLayoutItem entry = value.value<OpenLayoutItem>();
        EXPECT_EQ(entry.itemType.isEmpty(), false);
        out << QString("%1:%2/%3:%4").arg(entry.itemType, entry.itemId, entry.subId, entry.name);
    }
    return out;
}

} // namespace

TEST_F(PlacementTest, OneByOneItemsFillGrowingSquares)
{
    Model model;
    const QList<QPoint> expected
        = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 0}};
    for (const QPoint& cell : expected) {
        const QRect found = model.getNewItemPosition(1, 1);
        EXPECT_EQ(found, QRect(cell, QSize(1, 1)));
        place(model, found);
    }
}

TEST_F(PlacementTest, SearchStartsAtTheTopLeftOfWhatIsPlaced)
{
    Model model;
    place(model, QRect(2, 5, 2, 2));
    EXPECT_EQ(model.getNewItemPosition(1, 1), QRect(4, 5, 1, 1));
    // A larger item goes where all its cells are free; nothing left of or
    // above the start is tried.
    EXPECT_EQ(model.getNewItemPosition(2, 2), QRect(4, 5, 2, 2));
    EXPECT_EQ(model.getNewItemPositionWithStartPos(1, 1, 0, 0), QRect(0, 0, 1, 1));
    EXPECT_EQ(model.getNewItemPositionWithStartPos(1, 1, 3, 6), QRect(4, 6, 1, 1));
}

TEST_F(PlacementTest, BackgroundImagesAndItemsBeingPlacedDoNotBlock)
{
    Model model;
    Item* background = place(model, QRect(0, 0, 50, 50));
    background->setItemType(Item::Image);
    background->setImageBackground(true);
    Item* moving = place(model, QRect(3, 3, 1, 1));
    moving->setInvalid(true);
    EXPECT_EQ(model.getNewItemPosition(1, 1), QRect(0, 0, 1, 1));
    place(model, QRect(0, 0, 1, 1));
    EXPECT_EQ(model.getNewItemPosition(1, 1), QRect(1, 0, 1, 1));
    // An image that is not a background blocks like any item.
    background->setImageBackground(false);
    EXPECT_EQ(model.getNewItemPosition(1, 1), QRect(50, 0, 1, 1));
}

TEST_F(DropListTest, SequencesWinOverLayoutsWhichWinOverSingleItems)
{
    link->names[{3, "L-b/"}] = "Alpha";
    link->names[{3, "L-a/"}] = "Beta";
    Model model;
    DragItemListModel drag;
    drag.append("dev-1_1", CorvaneItemType::Camera);
    drag.append("dev-1_2", CorvaneItemType::Camera);
    drag.append("wp-1", CorvaneItemType::WebPage);
    EXPECT_EQ(entries(model.parseDragItemListModel(&drag)).size(), 3);
    drag.append("L-a", CorvaneItemType::Layout);
    drag.append("L-b", CorvaneItemType::Layout);
    EXPECT_EQ(entries(model.parseDragItemListModel(&drag)),
              QStringList({"layout:L-b/:Alpha", "layout:L-a/:Beta"}));
    drag.append("S-1", CorvaneItemType::Sequence);
    EXPECT_EQ(entries(model.parseDragItemListModel(&drag)), QStringList({"sequence:S-1/:"}));
    EXPECT_TRUE(model.parseDragItemListModel(nullptr).isEmpty());
}

TEST_F(DropListTest, ChannelKeysAreSplitTrimmedAndDeduplicated)
{
    link->names[{0, "dev-1/2"}] = "Door";
    link->names[{1, "wp-1/"}] = "Gate";
    Model model;
    DragItemListModel drag;
    drag.append(" dev-1\t_ 2\n", CorvaneItemType::Camera);
    drag.append("dev-1_2", CorvaneItemType::Camera);
    drag.append("dev-1_2", CorvaneItemType::Camera); // the same camera twice: one entry
    drag.append("no-separator", CorvaneItemType::Camera);
    drag.append("wp-1", CorvaneItemType::WebPage);
    drag.append("file:///v/a.mkv", CorvaneItemType::LocalFile);
    drag.append("dev-9", CorvaneItemType::Device); // not a kind a drop opens
    // Duplicates collapse on the key as dragged; the blanks around "_" go
    // when it is split. Sorted by name, unnamed entries first.
    EXPECT_EQ(entries(model.parseDragItemListModel(&drag)),
              QStringList({"localresource:file:///v/a.mkv/:", "channel:dev-1/2:Door", "channel:dev-1/2:Door",
                           "webpage:wp-1/:Gate"}));
}

TEST_F(DropListTest, MaskingModeTakesTheFirstExportFileOnly)
{
    Model model;
    model.setIsMaskingMode(true);
    DragItemListModel drag;
    drag.append("dev-1_1", CorvaneItemType::Camera);
    drag.append("file:///v/a.KVX", CorvaneItemType::LocalFile);
    drag.append("file:///v/a.mkv", CorvaneItemType::LocalFile);
    drag.append("file:///v/b.qel", CorvaneItemType::LocalFile);
    drag.append("file:///v/c.kvx", CorvaneItemType::LocalFile);
    EXPECT_EQ(entries(model.parseDragItemListModel(&drag)), QStringList({"localresource:file:///v/b.qel/:"}));
    DragItemListModel none;
    none.append("dev-1_1", CorvaneItemType::Camera);
    EXPECT_TRUE(model.parseDragItemListModelForMaskingMode(&none).isEmpty());
}

TEST_F(DropListTest, GroupsOpenTheirChannelsAndPagesOfAllLevelsSortedByName)
{
    // The cache's group walk gives the resources of the group and of its
    // sub-groups.
    link->groups["G"] = {{"dev-1_1", "dev-2_1", "dev-3_4"}, {"wp-1"}};
    link->names[{0, "dev-1/1"}] = "Yard";
    link->names[{0, "dev-2/1"}] = "Lobby";
    link->names[{1, "wp-1/"}] = "Map";
    Model model;
    EXPECT_EQ(entries(model.getChannelsInGroup("G")),
              QStringList({"channel:dev-3/4:", "channel:dev-2/1:Lobby", "webpage:wp-1/:Map", "channel:dev-1/1:Yard"}));
    DragItemListModel drag;
    drag.append("G", CorvaneItemType::Group);
    drag.append("dev-1_1", CorvaneItemType::Camera);
    EXPECT_EQ(entries(model.parseDragItemListModel(&drag)), entries(model.getChannelsInGroup("G")));
    EXPECT_TRUE(model.getChannelsInGroup("unknown").isEmpty());
}
