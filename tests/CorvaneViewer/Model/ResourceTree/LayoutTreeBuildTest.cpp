// The layout tree's shape, built from the cache and from the full
// information, and its node data.

#include "LayoutTreeTestSupport.h"

#include <Define/CorvaneItemType.h>
#include <TreeItemModel.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace LayoutTreeTest;

TEST_F(LayoutTreeFixture, FreshTreeHasTheTwoBranches)
{
    LayoutTreeModel& model = MakeLayoutModel();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(DumpLayouts(model), "Layouts [6/1]\nSequences [8/1]\n");
    const QRegularExpression uuid(QStringLiteral("^[0-9a-f-]{36}$"));
    EXPECT_TRUE(uuid.match(model.layoutRoot()->uuid()).hasMatch());
    EXPECT_TRUE(uuid.match(model.sequenceRoot()->uuid()).hasMatch());
}

TEST_F(LayoutTreeFixture, BuildsFromTheCacheAndTheFullInformationOnce)
{
    LayoutTreeModel& model = Built();
    EXPECT_EQ(DumpLayouts(model), BuiltTree);
    // The full information after login adds nothing twice.
    Deliver(Seeded());
    EXPECT_EQ(DumpLayouts(model), BuiltTree);

    // A fresh window built from the event alone shows the same tree.
    LayoutTreeModel second(m_bridge.get());
    QAbstractItemModelTester tester(&second, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Deliver(Seeded());
    EXPECT_EQ(DumpLayouts(second), BuiltTree);
}

// A build announces each layout once, already holding its items (a view
// asked for the new row's children finds them); the steps of a sequence
// come in one insert, and a later build that adds nothing announces nothing.
TEST_F(LayoutTreeFixture, BuildAnnouncesEachLayoutWithItsItemsOnce)
{
    Seed(Seeded());
    LayoutTreeModel& model = MakeLayoutModel();
    std::vector<std::pair<std::string, int>> inserts; // parent name, rows inserted
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [&](const QModelIndex& parent, int first, int last) {
                         const QModelIndex row = model.index(first, 0, parent);
                         const auto* node = static_cast<TreeItemModel*>(row.internalPointer());
                         inserts.emplace_back(parent.isValid() ? static_cast<TreeItemModel*>(parent.internalPointer())
                                                                     ->displayName()
                                                                     .toStdString()
                                                               : std::string(),
                                              last - first + 1);
                         if (node->itemType() == CorvaneViewerDefine::CorvaneItemType::Layout) {
                             EXPECT_EQ(model.rowCount(row), node->childCount());
                         }
                     });
    model.initializeTree();
    EXPECT_EQ(DumpLayouts(model), BuiltTree);
    const std::vector<std::pair<std::string, int>> expected{
        {"Layouts", 1}, {"Layouts", 1}, {"Layouts", 1}, {"Sequences", 1}, {"Tour", 2}};
    EXPECT_EQ(inserts, expected);
    EXPECT_EQ(model.rowCount(model.index(0, 0, model.index(0, 0))), 5); // Lobby's items

    inserts.clear();
    Deliver(Seeded());
    EXPECT_TRUE(inserts.empty());
    EXPECT_EQ(DumpLayouts(model), BuiltTree);
}

TEST_F(LayoutTreeFixture, NodeData)
{
    LayoutTreeModel& model = Built();
    auto* camera = qobject_cast<DeviceTreeItemInfo*>(model.getItemInfo(QStringLiteral("i-1")));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->uuid(), QStringLiteral("d-1_1"));
    EXPECT_EQ(camera->channelNumber(), 1);
    EXPECT_EQ(camera->deviceName(), QStringLiteral("model-1"));
    EXPECT_EQ(camera->deviceAddress(), QStringLiteral("10.0.0.5"));

    BaseTreeItemInfo* file = model.getItemInfo(QStringLiteral("i-5"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->uuid(), QStringLiteral("file:///rec/a/clip.mp4"));
    EXPECT_EQ(model.itemIdsOf(QStringLiteral("file:///rec/a/clip.mp4")), QSet<QString>{"i-5"});
    EXPECT_EQ(model.itemIdsOf(QStringLiteral("d-1_1")), (QSet<QString>{"i-1", "i-8"}));
    // Zoom targets and items whose channel has no status get no node.
    EXPECT_EQ(model.getItemInfo(QStringLiteral("i-4")), nullptr);
    EXPECT_EQ(model.getItemInfo(QStringLiteral("i-7")), nullptr);

    EXPECT_EQ(camera->deviceUuid(), QStringLiteral("d-1"));
    // The next item of the same device, and one of another device, get
    // their own device's texts.
    auto* second = qobject_cast<DeviceTreeItemInfo*>(model.getItemInfo(QStringLiteral("i-8")));
    auto* other = qobject_cast<DeviceTreeItemInfo*>(model.getItemInfo(QStringLiteral("i-10")));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(second->uuid(), QStringLiteral("d-1_1"));
    EXPECT_EQ(second->deviceUuid(), QStringLiteral("d-1"));
    EXPECT_EQ(other->uuid(), QStringLiteral("d-2_1"));
    EXPECT_EQ(other->deviceUuid(), QStringLiteral("d-2"));

    auto* layout = qobject_cast<LayoutTreeItemInfo*>(model.getItemInfo(QStringLiteral("L1")));
    ASSERT_NE(layout, nullptr);
    // The layout's node and the step that shows it start their view models
    // from the same record, each its own model.
    TreeItemModel* tour = model.sequenceRoot()->child(0);
    ASSERT_EQ(tour->childCount(), 2);
    auto* step = qobject_cast<LayoutTreeItemInfo*>(tour->child(0)->itemInfo());
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->hasLayoutViewModel());
    EXPECT_EQ(step->layoutViewModel()->layoutId(), QStringLiteral("L1"));
    EXPECT_EQ(step->layoutViewModel()->name(), QStringLiteral("Lobby"));
    EXPECT_FALSE(layout->hasLayoutViewModel());
    EXPECT_EQ(layout->layoutViewModel()->layoutId(), QStringLiteral("L1"));
    EXPECT_EQ(layout->layoutViewModel()->name(), QStringLiteral("Lobby"));
    EXPECT_NE(layout->layoutViewModel(), step->layoutViewModel());
    EXPECT_TRUE(layout->saveStatus());

    model.clear();
    EXPECT_EQ(DumpLayouts(model), "Layouts [6/1]\nSequences [8/1]\n");
    EXPECT_EQ(model.getItemInfo(QStringLiteral("L1")), nullptr);
    EXPECT_TRUE(model.itemIdsOf(QStringLiteral("d-1_1")).isEmpty());
}

} // namespace
