// The layout tree follows the core's events: a table of events, each with
// the tree it must leave.

#include "LayoutTreeTestSupport.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreLayoutEvents.h>
#include <LayoutTreeItemInfo.h>
#include <TreeItemModel.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace LayoutTreeTest;

// Wraps a layout in the event the core sends after a save, for new and changed layouts alike.
// Returning the base type lets the result go straight to Deliver() or into the table of events.
std::shared_ptr<EventBase> SaveLayoutOf(const Layout& layout)
{
    auto event = std::make_shared<SaveLayoutEvent>();
    event->layout = layout;
    return event;
}

TEST_F(LayoutTreeFixture, StatusEventsReachEveryItemOfTheChannel)
{
    Built();
    // i-1 and i-8 sit in different layouts but show the same channel, so one event has to reach
    // both.
    EXPECT_EQ(StatusOf("i-1"), 1);
    EXPECT_EQ(StatusOf("i-8"), 1);
    auto status = std::make_shared<Corvane::Device::ChannelStatusEvent>();
    // MakeStatus builds the status of a whole device; the entry of channel 1 is taken out and
    // filed under the joined key d-1_1. i-10 shows a channel of d-2 and must keep its status.
    status->channelStatus["d-1_1"] = MakeStatus("d-1", {{"1", 3}}).channelStatuses["1"];
    Deliver(status);
    EXPECT_EQ(StatusOf("i-1"), 2);
    EXPECT_EQ(StatusOf("i-8"), 2);
    EXPECT_EQ(StatusOf("i-2"), 2);
    EXPECT_EQ(StatusOf("i-10"), 1);
}

// A layout's and a step's view model are made when first asked for, and
// start from the layout as the core last gave it, also for a step whose
// layout changed while it had none.
TEST_F(LayoutTreeFixture, LayoutViewModelsAreMadeWhenAskedFromTheLatestLayout)
{
    LayoutTreeModel& model = Built();
    auto* lobby = qobject_cast<LayoutTreeItemInfo*>(model.getItemInfo(QStringLiteral("L1")));
    TreeItemModel* tour = model.findSequence(QStringLiteral("S1"));
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(tour, nullptr);
    ASSERT_EQ(tour->childCount(), 2); // the missing layout has no step
    auto* gateStep = qobject_cast<LayoutTreeItemInfo*>(tour->child(1)->itemInfo());
    ASSERT_NE(gateStep, nullptr);
    // These checks have to come before any call of layoutViewModel(), because asking for the view
    // model is what makes it.
    EXPECT_FALSE(lobby->hasLayoutViewModel());
    EXPECT_FALSE(gateStep->hasLayoutViewModel());
    EXPECT_TRUE(lobby->saveStatus());

    // L2 changes while its step has no view model. The event must not make one, yet the one made
    // afterwards has to start from these three items and not from the layout as it was when the
    // tree was built.
    Deliver(SaveLayoutOf(MakeLayout("L2", "Front", {Camera("i-20", "d-2", "1"), Camera("i-21", "d-1", "1"),
                                                    OtherItem("i-9", 1, "w-1")})));
    EXPECT_FALSE(gateStep->hasLayoutViewModel());
    EXPECT_EQ(gateStep->layoutViewModel()->layoutId(), QStringLiteral("L2"));
    EXPECT_EQ(gateStep->layoutViewModel()->items().size(), 3);
    EXPECT_TRUE(gateStep->hasLayoutViewModel());
    auto* front = qobject_cast<LayoutTreeItemInfo*>(model.getItemInfo(QStringLiteral("L2")));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->layoutViewModel()->items().size(), 3);
    EXPECT_TRUE(front->saveStatus());
    EXPECT_EQ(lobby->layoutViewModel()->layoutId(), QStringLiteral("L1"));
}

TEST_F(LayoutTreeFixture, EventsChangeTheTree)
{
    struct Case
    {
        const char* name;
        // A function rather than a ready event, so that each row's event is made when the row
        // runs, after its set-up.
        std::function<std::shared_ptr<EventBase>()> event;
        std::string tree;
    };
    const std::vector<Case> cases{
        {"renamed layout, an item gone and one new",
         [] {
             // The new list leaves out i-8, keeps i-9 and adds i-20. The nodes follow the event's
             // order, and the step in the sequence takes the new name too.
             return SaveLayoutOf(MakeLayout("L2", "Front", {OtherItem("i-9", 1, "w-1"), Camera("i-20", "d-2", "1")}));
         },
         "Layouts [6/1]\n  Lobby [7/1]\n    Gate [4/1]\n    Yard [4/2]\n    Intranet [12/1]\n    clip.mp4 [18/1]\n"
         "    shot.png [18/1]\n  Front [7/1]\n    Intranet [12/1]\n    Hall [4/1]\n  Bob's [7/1]\n    Hall [4/1]\n"
         "Sequences [8/1]\n  Tour [9/1]\n    Lobby [10/1]\n    Front [10/1]\n"},
        {"new own layout",
         [] { return SaveLayoutOf(MakeLayout("L3", "Layout", {})); },
         std::string(BuiltTree).insert(std::string(BuiltTree).find("Sequences"), "  Layout [7/1]\n")},
        {"new layout of another user",
         [] { return SaveLayoutOf(MakeLayout("L4", "Theirs", {}, "bob")); },
         BuiltTree},
        {"removed layout keeps the steps that show it",
         [] {
             // The layout's own node goes with its items, but its step under Tour stays. An id
             // without a layout changes nothing.
             auto event = std::make_shared<RemoveLayoutsEvent>();
             event->layoutIDs = {"L1", "nothing"};
             return event;
         },
         "Layouts [6/1]\n  Gate [7/1]\n    Gate [4/1]\n    Intranet [12/1]\n  Bob's [7/1]\n    Hall [4/1]\n"
         "Sequences [8/1]\n  Tour [9/1]\n    Lobby [10/1]\n    Gate [10/1]\n"},
        {"removed web page leaves every layout",
         [] {
             // Both Lobby and Gate hold an item of this page, and one event must remove the two
             // nodes while their neighbours keep their order.
             auto event = std::make_shared<RemoveWebpagesEvent>();
             event->webpageIDs = {"w-1"};
             return event;
         },
         "Layouts [6/1]\n  Lobby [7/1]\n    Gate [4/1]\n    Yard [4/2]\n    clip.mp4 [18/1]\n    shot.png [18/1]\n"
         "  Gate [7/1]\n    Gate [4/1]\n  Bob's [7/1]\n    Hall [4/1]\n"
         "Sequences [8/1]\n  Tour [9/1]\n    Lobby [10/1]\n    Gate [10/1]\n"},
        {"channel renamed, one record not in use",
         [] {
             // The new name of channel 1 must reach its items in both layouts. The record of
             // channel 2 is not in use, so Yard keeps its name instead of becoming Hidden.
             auto event = std::make_shared<SaveChannelsEvent>();
             event->channels = {MakeChannel("d-1", "1", "Door"), MakeChannel("d-1", "2", "Hidden", false)};
             return event;
         },
         "Layouts [6/1]\n  Lobby [7/1]\n    Door [4/1]\n    Yard [4/2]\n    Intranet [12/1]\n    clip.mp4 [18/1]\n"
         "    shot.png [18/1]\n  Gate [7/1]\n    Door [4/1]\n    Intranet [12/1]\n  Bob's [7/1]\n    Hall [4/1]\n"
         "Sequences [8/1]\n  Tour [9/1]\n    Lobby [10/1]\n    Gate [10/1]\n"},
        {"sequence saved with other steps",
         [] {
             // The saved steps replace the old ones: Lobby goes and Gate stays. The sequence is
             // the last block of the built tree, so the expected text is everything before it plus
             // the new block.
             auto event = std::make_shared<SaveSequenceLayoutEvent>();
             event->sequenceLayout = MakeSequence("S1", "Night", {"L2"});
             return event;
         },
         std::string(BuiltTree).substr(0, std::string(BuiltTree).find("  Tour")) + "  Night [9/1]\n    Gate [10/1]\n"},
        {"sequence removed",
         [] {
             auto event = std::make_shared<RemoveSequenceLayoutsEvent>();
             event->sequenceLayoutIDs = {"S1", "none"};
             return event;
         },
         std::string(BuiltTree).substr(0, std::string(BuiltTree).find("  Tour"))},
    };
    for (const Case& c : cases) {
        // Every row expects changes to the same starting tree, so the tree is built anew for each;
        // otherwise a removal would carry over into the next row.
        TearDown();
        SetUp();
        LayoutTreeModel& model = Built();
        QSignalSpy invalidated(&model, &LayoutTreeModel::invalidate);
        Deliver(c.event());
        EXPECT_EQ(DumpLayouts(model), c.tree) << c.name;
    }
}

TEST_F(LayoutTreeFixture, RemovedItemsLeaveBothMaps)
{
    LayoutTreeModel& model = Built();
    QSignalSpy added(&model, &LayoutTreeModel::layoutAdded);
    // The name stays Gate, so the item list is all that changes. i-8 must leave the lookup by id
    // and the one by channel, where i-1 of the other layout remains. Saving a layout already in
    // the tree is not an addition, so the spy stays at 0 until L5 arrives.
    Deliver(SaveLayoutOf(MakeLayout("L2", "Gate", {OtherItem("i-9", 1, "w-1")})));
    EXPECT_EQ(model.findItem(QStringLiteral("i-8")), nullptr);
    EXPECT_EQ(model.itemIdsOf(QStringLiteral("d-1_1")), QSet<QString>{"i-1"});
    EXPECT_EQ(added.size(), 0);

    Deliver(SaveLayoutOf(MakeLayout("L5", "Layout", {})));
    EXPECT_EQ(added.size(), 1);

    // i-1 is by now the last item showing d-1_1, so removing its layout must leave that channel
    // with an empty set.
    auto removed = std::make_shared<RemoveLayoutsEvent>();
    removed->layoutIDs = {"L1"};
    Deliver(removed);
    EXPECT_EQ(model.findItem(QStringLiteral("L1")), nullptr);
    EXPECT_EQ(model.findItem(QStringLiteral("i-1")), nullptr);
    EXPECT_TRUE(model.itemIdsOf(QStringLiteral("d-1_1")).isEmpty());
}

} // namespace
