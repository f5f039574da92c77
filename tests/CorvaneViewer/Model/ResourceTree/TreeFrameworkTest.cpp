// The tree framework's edges: payload defaults and their always-notify
// setters, the node's row bookkeeping, a layout payload that refuses a file
// its layout cannot show, and the teardown of a large tree with its model
// and while the model lives.

#include <BaseTreeItemInfo.h>
#include <BaseTreeModel.h>
#include <LayoutTreeItemInfo.h>
#include <TreeItemModel.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A payload that counts its deletions.
class CountedInfo : public BaseTreeItemInfo
{
public:
    explicit CountedInfo(QObject* parent)
        : BaseTreeItemInfo(parent)
    {
        ++alive;
    }
    ~CountedInfo() override
    {
        --alive;
        ++deleted;
    }
    static int alive;
    static int deleted;
};
int CountedInfo::alive = 0;
int CountedInfo::deleted = 0;

// Root, `groups` groups of `leaves` leaves each. The model owns the leaves'
// payloads as its QObject children, as every tree of the viewer does; the
// groups' payloads have no parent, so only the tree can delete them.
class LargeTree : public BaseTreeModel
{
public:
    LargeTree(int groups, int leaves)
    {
        m_rootItem = new TreeItemModel(new CountedInfo(this), nullptr);
        for (int g = 0; g < groups; ++g) {
            auto* group = new TreeItemModel(new CountedInfo(nullptr), m_rootItem);
            m_rootItem->appendChild(group);
            for (int l = 0; l < leaves; ++l)
                group->appendChild(new TreeItemModel(new CountedInfo(this), group));
        }
    }
    // The whole tree dropped while the model lives, as clear() does.
    void clearTree()
    {
        beginResetModel();
        retireTree();
        endResetModel();
    }
    // The model's own removal of one node, as the trees announce it.
    void removeFirstLeaf()
    {
        TreeItemModel* group = m_rootItem->child(0);
        beginRemoveRows(indexFromItem(group), 0, 0);
        group->removeChild(0);
        endRemoveRows();
    }
};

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

// Closing a tree of tens of thousands of nodes deletes every payload once,
// right away, and leaves no deferred delete behind; a node removed while
// the model lives keeps its payload to the end of the event-loop turn.
TEST(TreeFramework, ModelTeardownDeletesEveryPayloadOnceAndAtOnce)
{
    constexpr int kGroups = 200;
    constexpr int kLeaves = 170;
    constexpr int kPayloads = 1 + kGroups + kGroups * kLeaves; // 34,201
    CountedInfo::alive = 0;
    CountedInfo::deleted = 0;
    auto* tree = new LargeTree(kGroups, kLeaves);
    {
        QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(CountedInfo::alive, kPayloads);
        EXPECT_EQ(tree->rowCount(tree->index(0, 0)), kLeaves);
        tree->removeFirstLeaf();
        EXPECT_EQ(CountedInfo::deleted, 0); // still readable this turn
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CountedInfo::deleted, 1);
    }

    delete tree;
    EXPECT_EQ(CountedInfo::alive, 0);
    EXPECT_EQ(CountedInfo::deleted, kPayloads);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CountedInfo::deleted, kPayloads);
}

// A tree dropped while its model lives keeps every payload to the end of
// the event-loop turn (a delegate may still read one), then deletes each
// once; a model closed before that turn ends deletes them with it.
TEST(TreeFramework, ClearedTreeKeepsPayloadsToTheEndOfTheTurnAndDeletesEachOnce)
{
    constexpr int kGroups = 50;
    constexpr int kLeaves = 40;
    constexpr int kPayloads = 1 + kGroups + kGroups * kLeaves;
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "model closed before the turn ends" : "turn ends first");
        CountedInfo::alive = 0;
        CountedInfo::deleted = 0;
        auto* tree = new LargeTree(kGroups, kLeaves);
        {
            QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
            ASSERT_EQ(CountedInfo::alive, kPayloads);
            tree->clearTree();
            EXPECT_EQ(tree->rootItem(), nullptr);
            EXPECT_EQ(tree->rowCount(), 0);
            EXPECT_EQ(CountedInfo::deleted, 0);
        }
        if (!closeFirst) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(CountedInfo::alive, 0);
            EXPECT_EQ(CountedInfo::deleted, kPayloads);
        }
        delete tree;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CountedInfo::alive, 0);
        EXPECT_EQ(CountedInfo::deleted, kPayloads);
    }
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
