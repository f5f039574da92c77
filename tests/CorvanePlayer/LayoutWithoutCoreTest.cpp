// The layout models as the player runs them: no core link, so no login, no
// settings and no saved layouts.

#include <DragItemListModel.h>
#include <MediaLayoutViewModel.h>
#include <OpenLayoutItem.h>

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantList>

using Corvane::Media::DragItemListModel;
using Corvane::Media::MediaLayoutViewModel;
using Corvane::Media::OpenLayoutItem;

// A model without a core link has to stay usable: the limits and admin right come from built-in
// values, and a group lookup gives an empty list.
TEST(LayoutWithoutCoreTest, FreshModelKeepsTheBuiltInValuesAndNeverSaves)
{
    MediaLayoutViewModel model;
    EXPECT_EQ(model.loginId(), QString());
    EXPECT_TRUE(model.userAdmin());
    EXPECT_EQ(model.maxVideoItems(), 64);
    EXPECT_EQ(model.maxWebItems(), 8);
    EXPECT_TRUE(model.isNewLayout());
    EXPECT_TRUE(model.getChannelsInGroup(QStringLiteral("any")).isEmpty());
    // With no core to save to, the layout still counts as new afterwards, and saveStatus still
    // reads true.
    model.saveToCoreService();
    EXPECT_TRUE(model.isNewLayout());
    EXPECT_TRUE(model.saveStatus());
}

TEST(LayoutWithoutCoreTest, DraggedFilesBecomeLocalRecordsInUrlOrder)
{
    MediaLayoutViewModel model;
    DragItemListModel drag;
    drag.append(QStringLiteral("file:///x/b.mp4"), 18);
    drag.append(QStringLiteral("group-1"), 2); // groups need the core's cache
    drag.append(QStringLiteral("file:///x/a b%231.kvx"), 18);
    drag.append(QStringLiteral("file:///x/b.mp4"), 18);
    // Four entries become two records: the group is skipped, the repeated b.mp4 collapses into
    // one, and sorting by URL puts "a b%231.kvx" first although it was dropped later.
    const QVariantList records = model.parseDragItemListModel(&drag);
    QStringList ids;
    for (const QVariant& record : records) {
        const auto item = record.value<OpenLayoutItem>();
        EXPECT_EQ(item.itemTypeId, 2);
        EXPECT_EQ(item.itemType, QStringLiteral("localresource"));
        EXPECT_TRUE(item.name.isEmpty());
        ids.append(item.itemId);
    }
    // The "#" stays encoded as %23, because a bare one would begin a URL fragment.
    EXPECT_EQ(ids, (QStringList{"file:///x/a b%231.kvx", "file:///x/b.mp4"}));
    EXPECT_TRUE(model.parseDragItemListModel(nullptr).isEmpty());
}
