// One table of (core event -> tree afterwards) for the fourteen events the
// tree follows, each applied to the same seeded tree under the model tester.

#include "TreeTestSupport.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreGroupEvents.h>
#include <Events/CoreLayoutEvents.h>
#include <Events/CoreViewerEvents.h>
#include <Events/DeviceStatusEvent.h>

#include <QSignalSpy>

#include <functional>

using namespace TreeTest;

namespace {

// Feeds core events to a resource tree and compares its text dump with the expected one. Base()
// builds the starting data; a row of the table makes one event and gives the dump and the number
// of invalidate signals that must follow. The loop rebuilds the fixture for each row, so no row
// sees what an earlier one changed. The signal spy is attached after the tree is filled and
// therefore counts only what the delivered event causes.
class ResourceTreeEventsTest : public TreeFixture
{
protected:
    // Root: group A (with sub-group A1 holding camera d1_2, and camera d1_1),
    // group B, camera d1_3 (Abnormal), web page w1; d2_1 at the top.
    std::shared_ptr<FullInfoEvent> Base()
    {
        // Cam3 and Cam4 get no group mapping, and the last argument of Cam4 is false. The cases
        // rely on both: Cam3 is a camera directly under the root, and Cam4 is known data without a
        // node.
        auto event = FullInfo();
        event->groups["A"] = MakeGroup("A", "GroupA");
        event->groups["A1"] = MakeGroup("A1", "GroupA1", "A");
        event->groups["B"] = MakeGroup("B", "GroupB");
        event->groupMappings["d1_1"] = "A";
        event->groupMappings["d1_2"] = "A1";
        event->devices["d1"] = MakeDevice("d1", {MakeChannel("d1", "1", "Cam1"), MakeChannel("d1", "2", "Cam2"),
                                                 MakeChannel("d1", "3", "Cam3"), MakeChannel("d1", "4", "Cam4", false)});
        // The numbers are channel states as the core reports them, not the ones in the dump: 2 and
        // 4 end up as 1 there, 5 ends up as 2. So Cam1 and Cam2 read [4/1] and Cam3 reads [4/2].
        event->devicesStatus["d1"] = MakeStatus("d1", {{"1", 2}, {"2", 4}, {"3", 5}, {"4", 2}});
        // The id d11 begins with d1, so a removal of d1 that compared bare prefixes would also
        // take Other.
        event->devices["d11"] = MakeDevice("d11", {MakeChannel("d11", "1", "Other")});
        event->devicesStatus["d11"] = MakeStatus("d11", {{"1", 2}});
        event->webpages["w1"] = MakeWebpage("w1", "Web1");
        return event;
    }
};

// Two spaces of indent stand for one level. The first number in the brackets is the kind of node
// (2 group, 4 camera, 12 web page), the second its status. Cam4 is absent because its channel is
// switched off.
constexpr const char* BaseDump = "GroupA [2/1]\n"
                                 "  GroupA1 [2/1]\n"
                                 "    Cam2 [4/1]\n"
                                 "  Cam1 [4/1]\n"
                                 "GroupB [2/1]\n"
                                 "Cam3 [4/2]\n"
                                 "Other [4/1]\n"
                                 "Web1 [12/1]\n";

TEST_F(ResourceTreeEventsTest, EventTable)
{
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<EventBase>()> make;
        const char* dump;
        // How often the model must emit invalidate for the event. In this table it is 1 where an
        // existing node gets a new name, and 0 where nodes are only added, moved, removed or given
        // a status.
        int invalidates;
    };
    const std::vector<Case> cases = {
        {"1 device status: 2/4 Normal, others Abnormal",
         [] {
             // Channel 1 goes to 5 and channel 3 to 4, so Cam1 turns to 2 and Cam3 back to 1. Cam2
             // is not in the event and keeps its status; channel 9 has no node and adds none.
             auto e = std::make_shared<Corvane::Device::DeviceStatusEvent>();
             e->deviceID = "d1";
             e->deviceStatus = MakeStatus("d1", {{"1", 5}, {"3", 4}, {"9", 2}});
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/2]\nGroupB [2/1]\nCam3 [4/1]\nOther [4/1]\nWeb1 [12/1]\n", 0},
        {"1 device status with no channels changes nothing",
         [] {
             auto e = std::make_shared<Corvane::Device::DeviceStatusEvent>();
             e->deviceID = "d1";
             e->deviceStatus = MakeStatus("d1", {});
             return e;
         },
         BaseDump, 0},
        {"2 channel status",
         [] {
             // The event carries a map by channel id, so MakeStatus is used just to build single
             // entries. One target sits under the root and the other two groups deep.
             auto e = std::make_shared<Corvane::Device::ChannelStatusEvent>();
             e->deviceID = "d1";
             e->channelStatus["3"] = MakeStatus("d1", {{"3", 4}}).channelStatuses["3"];
             e->channelStatus["2"] = MakeStatus("d1", {{"2", 5}}).channelStatuses["2"];
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/2]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/1]\nOther [4/1]\nWeb1 [12/1]\n", 0},
        {"10001 full info adds a new group",
         [] {
             // The event holds nothing but group C. Everything else must survive, so full info is
             // merged into the tree and does not replace it.
             auto e = std::make_shared<FullInfoEvent>();
             e->groups["C"] = MakeGroup("C", "GroupC");
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\nGroupC [2/1]\n",
         0},
        {"10010 save web page: rename",
         [] {
             auto e = std::make_shared<SaveWebpageEvent>();
             e->webpage = MakeWebpage("w1", "Portal");
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nOther [4/1]\nPortal [12/1]\n", 1},
        {"10010 save web page: new",
         [] {
             // An id without a node is appended at the end of the root, and no invalidate is
             // expected for it.
             auto e = std::make_shared<SaveWebpageEvent>();
             e->webpage = MakeWebpage("w2", "Map");
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\nMap [12/1]\n", 0},
        {"10011 remove web pages",
         [] {
             auto e = std::make_shared<RemoveWebpagesEvent>();
             e->webpageIDs = {"w1", "unknown"};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nOther [4/1]\n", 0},
        {"10013 remove devices: d1 everywhere, d11 kept",
         [] {
             auto e = std::make_shared<RemoveDevicesEvent>();
             e->deviceIDs = {"d1"};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\nGroupB [2/1]\nOther [4/1]\nWeb1 [12/1]\n", 0},
        {"10023 save channels: rename, switch off in a group, switch on",
         [] {
             // Three outcomes from one event: Cam3 is renamed and keeps its status 2, Cam2 loses
             // its node while the emptied GroupA1 stays, and Cam4 gets a node at the end of the
             // root with its seeded status. One invalidate covers them all.
             auto e = std::make_shared<SaveChannelsEvent>();
             e->channels = {MakeChannel("d1", "3", "Cam3b"), MakeChannel("d1", "2", "Cam2", false),
                            MakeChannel("d1", "4", "Cam4")};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3b [4/2]\nOther [4/1]\nWeb1 [12/1]\nCam4 [4/1]\n", 1},
        {"10030 save group: rename in place",
         [] {
             auto e = std::make_shared<SaveGroupEvent>();
             e->group = MakeGroup("A1", "Renamed", "A");
             return e;
         },
         "GroupA [2/1]\n  Renamed [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\n", 1},
        {"10030 save group: move with its content",
         [] {
             // Only the parent differs from the seeded group. Cam2 must travel along under
             // GroupA1.
             auto e = std::make_shared<SaveGroupEvent>();
             e->group = MakeGroup("A1", "GroupA1", "B");
             return e;
         },
         "GroupA [2/1]\n  Cam1 [4/1]\nGroupB [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\n", 0},
        {"10030 save group: into its own sub-group is ignored",
         [] {
             // A1 lies inside A, so obeying this would make A its own ancestor and cut the whole
             // branch off from the root.
             auto e = std::make_shared<SaveGroupEvent>();
             e->group = MakeGroup("A", "GroupA", "A1");
             return e;
         },
         BaseDump, 0},
        {"10031 remove groups: the subtree goes",
         [] {
             // Sub-group A1 and both cameras go with A; the cameras are not moved up to the root.
             auto e = std::make_shared<RemoveGroupsEvent>();
             e->groupIDs = {"A"};
             return e;
         },
         "GroupB [2/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\n", 0},
        {"10032 add mapping: move, create from the cache, skip a bad id",
         [] {
             // Cam3 and Web1 move out of the root, and Cam4 gets its first node from the seeded
             // device data. The other two ids match nothing and are skipped without stopping the
             // rest. The new children of B follow the order of the event.
             auto e = std::make_shared<AddGroupMappingEvent>();
             e->groupID = "B";
             e->mappings = {{"d1_3", 0}, {"w1", 1}, {"d1_4", 0}, {"nounderscore", 1}, {"d9_1", 0}};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\n  Cam3 [4/2]\n  Web1 [12/1]\n  Cam4 [4/1]\nOther [4/1]\n",
         0},
        {"10032 add mapping to a group without node: nodes stay, a new camera goes under the root",
         [] {
             // With no target node, Cam1 stays in A and Web1 in its place. Cam4 has no node to
             // keep, so it is created at the end of the root.
             auto e = std::make_shared<AddGroupMappingEvent>();
             e->groupID = "no-node";
             e->mappings = {{"d1_1", 0}, {"w1", 1}, {"d1_4", 0}};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\nCam4 [4/1]\n",
         0},
        {"10033 remove mapping: back to the end of the root; a node elsewhere stays",
         [] {
             // Cam3 was never in A1, so it must keep its place before Other and not be sent to the
             // end of the root like Cam2.
             auto e = std::make_shared<RemoveGroupMappingEvent>();
             e->groupID = "A1";
             e->itemIDs = {"d1_2", "d1_3"};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\nCam2 [4/1]\n", 0},
        {"10034 update mapping",
         [] {
             auto e = std::make_shared<UpdateGroupMappingEvent>();
             e->sourceGroupID = "A";
             e->targetGroupID = "B";
             e->itemIDs = {"d1_1"};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\nGroupB [2/1]\n  Cam1 [4/1]\nCam3 [4/2]\nOther [4/1]\nWeb1 [12/1]\n", 0},
        {"10035 update devices: names from the channel map, one invalidate",
         [] {
             // Channel 2 is left out of the device on purpose: Cam2 keeps its node and name. The
             // two renamed cameras keep their place and status.
             auto e = std::make_shared<UpdateDevicesEvent>();
             e->devices = {MakeDevice("d1", {MakeChannel("d1", "1", "North"), MakeChannel("d1", "3", "South")})};
             return e;
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  North [4/1]\nGroupB [2/1]\nSouth [4/2]\nOther [4/1]\nWeb1 [12/1]\n", 1},
        {"10042 verify result for a file that is not listed changes nothing",
         [] {
             auto e = std::make_shared<UpdateVerifyResultEvent>();
             e->filePath = "file:///nowhere/a.kvx";
             e->result = 4;
             return e;
         },
         BaseDump, 0},
        {"other events change nothing",
         [] {
             auto e = std::make_shared<AddDeviceEvent>();
             return e;
         },
         BaseDump, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so the first TearDown here ends that round,
        // and the framework's own TearDown ends the last one. Keep the pair in this order.
        TearDown();
        SetUp();
        Seed(Base());
        ResourceTreeModel& model = MakeModel();
        model.initializeTree();
        // A wrong starting tree would make the later comparisons meaningless, so this stops the
        // whole table, whereas the checks after the event let the next case run.
        ASSERT_EQ(Dump(model), BaseDump);
        QSignalSpy invalidated(&model, &ResourceTreeModel::invalidate);
        Deliver(c.make());
        EXPECT_EQ(Dump(model), c.dump);
        EXPECT_EQ(invalidated.count(), c.invalidates);
    }
}

} // namespace
