// The tree framework's edges: payload defaults and their always-notify
// setters, the node's row bookkeeping, and a layout payload that refuses a
// file its layout cannot show.

#include <BaseTreeItemInfo.h>
#include <LayoutTreeItemInfo.h>
#include <TreeItemModel.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(TreeFramework, PayloadDefaultsAndSettersThatAlwaysNotify)
{
    BaseTreeItemInfo info;
    EXPECT_EQ(info.itemStatus(), 1);
    EXPECT_EQ(info.itemType(), 0);
    EXPECT_EQ(info.sortNumber(), 0);
    EXPECT_TRUE(info.itemId().isEmpty());
    EXPECT_FALSE(info.itemId().isNull());
    QSignalSpy names(&info, &BaseTreeItemInfo::displayNameChanged);
    QSignalSpy states(&info, &BaseTreeItemInfo::itemStatusChanged);
    info.setDisplayName(QStringLiteral("Gate"));
    info.setDisplayName(QStringLiteral("Gate"));
    info.setItemStatus(2);
    info.setItemStatus(2);
    EXPECT_EQ(names.count(), 2);
    EXPECT_EQ(states.count(), 2);
}

TEST(TreeFramework, NodeRowsAndOutOfRangeRemovals)
{
    auto* root = new TreeItemModel(new BaseTreeItemInfo, nullptr);
    auto* a = new TreeItemModel(new BaseTreeItemInfo, root);
    auto* b = new TreeItemModel(new BaseTreeItemInfo, root);
    root->appendChild(a);
    root->appendChild(b);
    EXPECT_EQ(root->row(), 0);
    EXPECT_EQ(b->row(), 1);
    EXPECT_FALSE(root->removeChild(root->childCount()));
    EXPECT_FALSE(root->removeChild(-1));
    EXPECT_FALSE(root->takeChild(root->childCount()));
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_TRUE(root->takeChild(0)); // detached, not deleted
    EXPECT_EQ(a->row(), -1);
    EXPECT_EQ(b->row(), 0);
    delete a;
    delete root;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TreeFramework, LayoutPayloadRefusesAFileItsLayoutCannotShow)
{
    LayoutTreeItemInfo info;
    QSignalSpy saved(&info, &LayoutTreeItemInfo::saveStatusChanged);
    const bool before = info.saveStatus();
    info.addLocalfile(QStringLiteral("file:///tmp/notes.txt"));
    EXPECT_EQ(info.saveStatus(), before);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_NE(info.layoutViewModel(), nullptr);
    EXPECT_EQ(info.layoutViewModel(), info.layoutViewModel());
}

} // namespace
