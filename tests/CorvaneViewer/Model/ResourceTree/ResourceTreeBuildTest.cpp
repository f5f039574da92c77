// Building the tree from the object cache: fixed nodes, nesting whatever the
// order of the groups, channels in use only, statuses, mapped items, and a
// cyclic group set that must end (with a log line) instead of recursing.
// Items mapped to a group that gets no node are shown under the root.

#include "TreeTestSupport.h"

#include <QSignalSpy>

using namespace TreeTest;

namespace {

class ResourceTreeBuildTest : public TreeFixture
{
};

TEST_F(ResourceTreeBuildTest, AFreshTreeHoldsOnlyTheTwoRoots)
{
    ResourceTreeModel& model = MakeModel();
    ASSERT_EQ(model.rowCount(), 2);
    auto* resource = model.index(0, 0).data(BaseTreeModel::DisplayRole).value<BaseTreeItemInfo*>();
    auto* local = model.index(1, 0).data(BaseTreeModel::DisplayRole).value<BaseTreeItemInfo*>();
    EXPECT_EQ(resource->itemType(), 1);
    EXPECT_EQ(resource->uuid(), QString::fromStdString(NilId));
    EXPECT_EQ(resource->displayName(), QStringLiteral("Root"));
    EXPECT_EQ(local->itemType(), 16);
    EXPECT_EQ(local->displayName(), QStringLiteral("Local Files"));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.parent(model.index(0, 0)).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0).siblingAtColumn(0)), 0);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
}

TEST_F(ResourceTreeBuildTest, SeededCacheBuildsTheExpectedTree)
{
    auto event = FullInfo();
    // "a-sub" sorts before its parent "b-top": the builder makes the parent first.
    event->groups["a-sub"] = MakeGroup("a-sub", "Sub", "b-top");
    event->groups["b-top"] = MakeGroup("b-top", "Top");
    event->groups["c-orphan"] = MakeGroup("c-orphan", "Orphan", "gone");
    event->groupMappings["d1_1"] = "a-sub";
    event->groupMappings["d1_3"] = "c-orphan"; // mapped to a group without node: under the root
    event->groupMappings["w2"] = "b-top";
    event->devices["d1"] = MakeDevice("d1", {MakeChannel("d1", "1", "Gate"), MakeChannel("d1", "2", "Hall"),
                                             MakeChannel("d1", "3", "Lost"), MakeChannel("d1", "4", "Off", false),
                                             MakeChannel("d1", "5", "Dark")});
    event->devicesStatus["d1"] = MakeStatus("d1", {{"1", 2}, {"2", 5}, {"3", 4}}); // 5 has no status
    event->webpages["w1"] = MakeWebpage("w1", "Intranet");
    event->webpages["w2"] = MakeWebpage("w2", "Wiki");
    Seed(event);

    ResourceTreeModel& model = MakeModel();
    QSignalSpy expand(&model, &ResourceTreeModel::expandRoot);
    model.initializeTree();
    EXPECT_EQ(Dump(model), "Top [2/1]\n"
                           "  Sub [2/1]\n"
                           "    Gate [4/1]\n"
                           "  Wiki [12/1]\n"
                           "Hall [4/2]\n"
                           "Lost [4/1]\n"
                           "Dark [4/2]\n"
                           "Intranet [12/1]\n");
    EXPECT_EQ(expand.count(), 1);
    auto* gate = qobject_cast<DeviceTreeItemInfo*>(model.findItem(QStringLiteral("d1_1"))->itemInfo());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->channelNumber(), 1);
    EXPECT_EQ(gate->sortNumber(), 1);
    EXPECT_EQ(gate->deviceUuid(), QString());
    EXPECT_EQ(gate->modelName(), QStringLiteral("model-1"));
    EXPECT_EQ(gate->deviceAddress(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(model.findItem(QStringLiteral("d1_4")), nullptr);
    EXPECT_EQ(model.findItem(QStringLiteral("c-orphan")), nullptr);
}

TEST_F(ResourceTreeBuildTest, CyclicGroupsBuildWithoutHangingAndAreLogged)
{
    auto event = FullInfo();
    // x -> y -> z -> x, and a group hanging below the cycle.
    event->groups["x"] = MakeGroup("x", "X", "z");
    event->groups["y"] = MakeGroup("y", "Y", "x");
    event->groups["z"] = MakeGroup("z", "Z", "y");
    event->groups["self"] = MakeGroup("self", "Self", "self");
    event->groups["below"] = MakeGroup("below", "Below", "y");
    event->groups["fine"] = MakeGroup("fine", "Fine");
    // Items of the dropped groups are still shown, under the root.
    event->groupMappings["d1_1"] = "y";
    event->groupMappings["d1_2"] = "below";
    event->groupMappings["w1"] = "self";
    event->devices["d1"] = MakeDevice("d1", {MakeChannel("d1", "1", "Gate"), MakeChannel("d1", "2", "Hall")});
    event->devicesStatus["d1"] = MakeStatus("d1", {{"1", 2}, {"2", 2}});
    event->webpages["w1"] = MakeWebpage("w1", "Intranet");
    Seed(event);

    std::vector<std::string> lines;
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { sink->push_back(message.toStdString()); });
    ResourceTreeModel& model = MakeModel();
    model.initializeTree();
    qInstallMessageHandler(previous);

    EXPECT_EQ(Dump(model), "Fine [2/1]\nGate [4/1]\nHall [4/1]\nIntranet [12/1]\n");
    EXPECT_EQ(model.findItem(QStringLiteral("d1_1"))->parentItem(), model.resourceRoot());
    int cycleLines = 0;
    for (const std::string& line : lines)
        cycleLines += line.rfind("AddTreeGroupItem - cycle ", 0) == 0 ? 1 : 0;
    EXPECT_GE(cycleLines, 4); // each group of the cycles, at least once
}

TEST_F(ResourceTreeBuildTest, FullInfoEventAddsToTheTreeAndClearEmptiesIt)
{
    ResourceTreeModel& model = MakeModel();
    QSignalSpy expand(&model, &ResourceTreeModel::expandRoot);
    auto event = FullInfo();
    event->groups["g"] = MakeGroup("g", "G");
    event->devices["d1"] = MakeDevice("d1", {MakeChannel("d1", "1", "Gate")});
    event->devicesStatus["d1"] = MakeStatus("d1", {{"1", 4}});
    Deliver(event);
    EXPECT_EQ(Dump(model), "G [2/1]\nGate [4/1]\n");
    EXPECT_EQ(expand.count(), 1);

    model.clear();
    EXPECT_EQ(Dump(model), "");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.findItem(QStringLiteral("g")), nullptr);
    EXPECT_NE(model.findItem(QString::fromStdString(NilId)), nullptr);
}

} // namespace
