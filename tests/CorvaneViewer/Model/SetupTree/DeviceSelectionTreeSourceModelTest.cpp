// The channel picker of the searches: the build from the cache per search
// type, and a table of core events applied to the same built tree.

#include "SetupTreeTestSupport.h"

#include <DeviceSelectionTreeSourceModel.h>

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreGroupEvents.h>
#include <Events/DeviceStatusEvent.h>

#include <QSignalSpy>

#include <functional>

using namespace SetupTreeTest;

namespace {

using Events = std::vector<std::shared_ptr<EventBase>>;

// Each test seeds the cache with Base and builds the model from it. Trees are compared as text,
// name [type/status], where a group has type 2 and a channel type 4.
class DeviceSelectionTreeSourceModelTest : public SetupTreeFixture
{
protected:
    // Groups A > A1 (A1's id sorts before A's parent link is built) and B;
    // d1_1 in A, d1_2 in A1, d1_3 (Abnormal) and d2_1 unmapped, d1_4 not in
    // use; d1_5 does event search on a device that supports it.
    std::shared_ptr<FullInfoEvent> Base()
    {
        auto event = std::make_shared<FullInfoEvent>();
        event->groups["gA"] = MakeGroup("gA", "GroupA");
        event->groups["g0"] = MakeGroup("g0", "GroupA1", "gA");
        event->groups["gB"] = MakeGroup("gB", "GroupB");
        event->groupMappings["d1_1"] = "gA";
        event->groupMappings["d1_2"] = "g0";
        DeviceChannel ocr = MakeChannel("d1", "3", "Cam3");
        ocr.supportOcrSearch = true;
        DeviceChannel events = MakeChannel("d1", "5", "Cam5");
        events.supportEventSearch = true;
        events.supportSmartSearch = true;
        Core::Device d1 = MakeDevice("d1", {MakeChannel("d1", "1", "Cam1"), MakeChannel("d1", "2", "Cam2"), ocr,
                                            MakeChannel("d1", "4", "Cam4", false), events});
        // Event search needs the mark on the device as well as on the channel. d1 and its channel
        // 5 both have it, while d2 below has it on the channel alone, so Door drops out when the
        // search type asks for event search.
        d1.capability.supportEventSearch = true;
        event->devices["d1"] = d1;
        // The raw channel statuses turn into item status 1 or 2: 2 and 4 give 1, as for Cam1 and
        // Cam2, while 5 gives 2, as for Cam3. Channel 4 gets no status, which shows when an event
        // takes it into use.
        event->devicesStatus["d1"] = MakeStatus("d1", {{"1", 2}, {"2", 4}, {"3", 5}, {"5", 2}});
        DeviceChannel noDeviceSupport = MakeChannel("d2", "1", "Door");
        noDeviceSupport.supportEventSearch = true;
        event->devices["d2"] = MakeDevice("d2", {noDeviceSupport});
        event->devicesStatus["d2"] = MakeStatus("d2", {{"1", 2}});
        return event;
    }

    DeviceSelectionTreeSourceModel& Built(int searchType = 0)
    {
        // The cache has to be filled and the search type set before initializeTree, so that the
        // one build already finds the records and filters by the type.
        Seed(Base());
        auto& model = Make<DeviceSelectionTreeSourceModel>();
        model.setSearchType(searchType);
        model.initializeTree();
        return model;
    }
};

// Groups come before the channels of the same parent: GroupA holds GroupA1 and then Cam1. Channels
// without a mapping, such as Cam3, stand at the top level after the groups.
constexpr const char* BaseDump = "GroupA [2/1]\n"
                                 "  GroupA1 [2/1]\n"
                                 "    Cam2 [4/1]\n"
                                 "  Cam1 [4/1]\n"
                                 "GroupB [2/1]\n"
                                 "Cam3 [4/2]\n"
                                 "Cam5 [4/1]\n"
                                 "Door [4/1]\n";

TEST_F(DeviceSelectionTreeSourceModelTest, BuildPerSearchType)
{
    struct Case
    {
        int searchType;
        const char* dump;
    };
    // Types 0, 4 and 9 filter nothing. Type 2 leaves the one channel with supportOcrSearch, Cam3.
    // Types 1 and 3 give the same dump because Cam5 carries both the event and the smart search
    // mark. Groups stay even when the filter empties them, as GroupA1 does without Cam2.
    const std::vector<Case> cases = {
        {0, BaseDump},
        {4, BaseDump},
        {9, BaseDump},
        {1, "GroupA [2/1]\n  GroupA1 [2/1]\nGroupB [2/1]\nCam5 [4/1]\n"},
        {2, "GroupA [2/1]\n  GroupA1 [2/1]\nGroupB [2/1]\nCam3 [4/2]\n"},
        {3, "GroupA [2/1]\n  GroupA1 [2/1]\nGroupB [2/1]\nCam5 [4/1]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searchType);
        // GoogleTest has already run SetUp once for this test, so each round first takes that
        // state down and then starts with a new bridge and cache. The state of the last round is
        // left to the framework's own TearDown.
        TearDown();
        SetUp();
        auto& model = Built(c.searchType);
        EXPECT_EQ(Dump(model.resourceRoot()), c.dump);
    }
}

TEST_F(DeviceSelectionTreeSourceModelTest, ItemsLookupsAndRebuilds)
{
    auto& model = Built();
    // The spies start after Built, so the count of 1 at the end belongs to the second
    // initializeTree alone. Setting the type that the model already has emits nothing.
    QSignalSpy initialized(&model, &DeviceSelectionTreeSourceModel::treeInitialized);
    QSignalSpy typeChanged(&model, &DeviceSelectionTreeSourceModel::searchTypeChanged);
    model.setSearchType(0);
    EXPECT_EQ(typeChanged.count(), 0);
    auto* cam5 = qobject_cast<DeviceTreeItemInfo*>(model.findItem(QStringLiteral("d1_5"))->itemInfo());
    ASSERT_NE(cam5, nullptr);
    EXPECT_EQ(cam5->channelNumber(), 5);
    EXPECT_EQ(cam5->sortNumber(), 5);
    EXPECT_TRUE(cam5->smartSearchCap());
    EXPECT_EQ(cam5->deviceUuid(), QString());
    // The item at the first top-level row is registered under the nil ID. An unknown ID gives an
    // invalid index.
    EXPECT_EQ(model.getModelIndex(QString::fromStdString(NilId)), model.index(0, 0));
    EXPECT_FALSE(model.getModelIndex(QStringLiteral("d9_1")).isValid());
    model.initializeTree();
    EXPECT_EQ(Dump(model.resourceRoot()), BaseDump);
    EXPECT_EQ(initialized.count(), 1);
}

TEST_F(DeviceSelectionTreeSourceModelTest, ParentCycleLeavesThoseGroupsOut)
{
    auto event = Base();
    // c1 and c2 name each other as parent, c3 hangs below that loop, self is its own parent and
    // orphan points at an ID with no group. None of the five has a chain of parents that ends at
    // the nil ID, so none is built, and the build must still come to an end.
    event->groups["c1"] = MakeGroup("c1", "Loop1", "c2");
    event->groups["c2"] = MakeGroup("c2", "Loop2", "c1");
    event->groups["c3"] = MakeGroup("c3", "UnderLoop", "c1");
    event->groups["self"] = MakeGroup("self", "Self", "self");
    event->groups["orphan"] = MakeGroup("orphan", "Orphan", "missing");
    event->groupMappings["d2_1"] = "c3";
    Seed(event);
    auto& model = Make<DeviceSelectionTreeSourceModel>();
    model.initializeTree();
    // Door is mapped to a group that is left out, so it is left out too.
    EXPECT_EQ(Dump(model.resourceRoot()), "GroupA [2/1]\n"
                                          "  GroupA1 [2/1]\n"
                                          "    Cam2 [4/1]\n"
                                          "  Cam1 [4/1]\n"
                                          "GroupB [2/1]\n"
                                          "Cam3 [4/2]\n"
                                          "Cam5 [4/1]\n");
}

TEST_F(DeviceSelectionTreeSourceModelTest, EventTable)
{
    auto channelStatus = [](const std::string& device, const std::string& channel, int value) {
        auto e = std::make_shared<Corvane::Device::ChannelStatusEvent>();
        ChannelStatus entry;
        entry.deviceID = device;
        entry.channelID = channel;
        entry.status = value;
        e->channelStatus[device + "_" + channel] = entry;
        return e;
    };
    auto saveGroup = [](const std::string& id, const std::string& name, const std::string& parent) {
        auto e = std::make_shared<SaveGroupEvent>();
        e->group = MakeGroup(id, name, parent);
        return e;
    };
    auto saveChannel = [](DeviceChannel channel) {
        auto e = std::make_shared<SaveChannelsEvent>();
        e->channels = {std::move(channel)};
        return e;
    };
    // make is a function so that the events of a case are created only when its round runs, on the
    // new fixture. invalidates is the expected number of invalidate signals: 1 in the cases where
    // a listed item changes its name, 0 for moves, additions, removals and status changes.
    struct Case
    {
        const char* name;
        std::function<Events()> make;
        const char* dump;
        int invalidates;
    };
    const std::vector<Case> cases = {
        {"1 device status",
         [] {
             auto e = std::make_shared<Corvane::Device::DeviceStatusEvent>();
             e->deviceID = "d1";
             // Status 3 gives item status 2, so Cam1 goes from 1 to 2, and Cam3 goes to 1 with
             // status 4. Channel 9 has no item and is passed over. Cam2 and Cam5, which the event
             // does not name, keep their status.
             e->deviceStatus = MakeStatus("d1", {{"1", 3}, {"3", 4}, {"9", 2}});
             return Events{e};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/2]\nGroupB [2/1]\nCam3 [4/1]\nCam5 [4/1]\nDoor [4/1]\n", 0},
        {"2 channel status, also of an unknown device", [&] { return Events{channelStatus("d2", "1", 5), channelStatus("zz", "1", 2)}; },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/2]\n", 0},
        {"10013 remove devices: every channel in every group",
         [] {
             auto e = std::make_shared<RemoveDevicesEvent>();
             e->deviceIDs = {"d1", "unknown"};
             return Events{e};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\nGroupB [2/1]\nDoor [4/1]\n", 0},
        {"10023 rename, take out of use, take into use",
         [&] {
             DeviceChannel renamed = MakeChannel("d1", "2", "Renamed");
             DeviceChannel off = MakeChannel("d1", "3", "Cam3", false);
             DeviceChannel on = MakeChannel("d1", "4", "Cam4");
             // Cam3 disappears once its use mark is off. Cam4 is appended after Door instead of
             // being placed by its ID, with item status 2, as the seeded status of d1 has no entry
             // for it.
             return Events{saveChannel(renamed), saveChannel(off), saveChannel(on)};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Renamed [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam5 [4/1]\nDoor [4/1]\nCam4 [4/2]\n", 1},
        {"10030 rename in place", [&] { return Events{saveGroup("gB", "Bee", NilId)}; },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nBee [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\n", 1},
        // A moved group keeps its old name.
        {"10030 move with its subtree", [&] { return Events{saveGroup("g0", "Moved", "gB")}; },
         "GroupA [2/1]\n  Cam1 [4/1]\nGroupB [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\n", 0},
        {"10030 new group, then a sub-group", [&] { return Events{saveGroup("gC", "GroupC", NilId), saveGroup("gC1", "GroupC1", "gC")}; },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\nGroupC [2/1]\n  GroupC1 [2/1]\n", 0},
        // No group moves under itself or its descendants: it stays and is renamed.
        {"10030 move under its own descendant", [&] { return Events{saveGroup("gA", "Renamed", "g0")}; },
         "Renamed [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\n", 1},
        {"10030 move under a parent without an item", [&] { return Events{saveGroup("gB", "Bee", "nowhere")}; },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nBee [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\n", 1},
        {"10031 remove a group with its subtree",
         [] {
             auto e = std::make_shared<RemoveGroupsEvent>();
             // The IDs count as groups only: d2_1 is a channel item, so Door stays. GroupA1, Cam1
             // and Cam2 go with GroupA and do not come back at the top level.
             e->groupIDs = {"gA", "unknown", "d2_1"};
             return Events{e};
         },
         "GroupB [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\n", 0},
        {"10032 move a listed channel, add a mapped one, skip bad keys",
         [] {
             auto e = std::make_shared<AddGroupMappingEvent>();
             e->groupID = "gB";
             // Of the six keys only d2_1 has an effect. bad has no underscore, a_b_c has one too
             // many, zz is no known device, d1 has no channel 9, and channel 4 is not in use.
             e->mappings = {{"d2_1", 0}, {"bad", 0}, {"a_b_c", 0}, {"zz_1", 0}, {"d1_9", 0}, {"d1_4", 0}};
             return Events{e};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nGroupB [2/1]\n  Door [4/1]\nCam3 [4/2]\nCam5 [4/1]\n", 0},
        {"10032 to a group without an item is ignored",
         [] {
             auto e = std::make_shared<AddGroupMappingEvent>();
             e->groupID = "nowhere";
             e->mappings = {{"d2_1", 0}};
             return Events{e};
         },
         BaseDump, 0},
        {"10033 back to the top",
         [] {
             auto e = std::make_shared<RemoveGroupMappingEvent>();
             e->groupID = "g0";
             // Cam2 goes to the end of the top level, after Door. d9_9 has no item and changes
             // nothing.
             e->itemIDs = {"d1_2", "d9_9"};
             return Events{e};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n  Cam1 [4/1]\nGroupB [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\nCam2 [4/1]\n", 0},
        {"10034 between groups, the top standing for the root",
         [] {
             auto a = std::make_shared<UpdateGroupMappingEvent>();
             a->sourceGroupID = "gA";
             a->targetGroupID = "gB";
             a->itemIDs = {"d1_1", "d9_9"};
             auto b = std::make_shared<UpdateGroupMappingEvent>();
             // The nil ID names the top level as the source, which is where Door stands. The
             // events apply in order, so Door lands after Cam1 in GroupB.
             b->sourceGroupID = NilId;
             b->targetGroupID = "gB";
             b->itemIDs = {"d2_1"};
             auto ignored = std::make_shared<UpdateGroupMappingEvent>();
             // Cam3 is listed and gB exists, yet the unknown source group is enough for the event
             // to be dropped.
             ignored->sourceGroupID = "nowhere";
             ignored->targetGroupID = "gB";
             ignored->itemIDs = {"d1_3"};
             return Events{a, b, ignored};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\nGroupB [2/1]\n  Cam1 [4/1]\n  Door [4/1]\nCam3 [4/2]\nCam5 [4/1]\n", 0},
        {"10035 channel names",
         [] {
             auto e = std::make_shared<UpdateDevicesEvent>();
             // Channel 4 has no item, and an update does not add one. Channels that the update
             // leaves out, such as Cam2, stay listed.
             e->devices = {MakeDevice("d1", {MakeChannel("d1", "1", "First"), MakeChannel("d1", "4", "NotListed")})};
             return Events{e};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  First [4/1]\nGroupB [2/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\n", 1},
        {"10012 add device is not followed",
         [] {
             auto e = std::make_shared<AddDeviceEvent>();
             e->device = MakeDevice("d3", {MakeChannel("d3", "1", "Gate")});
             return Events{e};
         },
         BaseDump, 0},
        {"10001 full information rebuilds",
         [this] {
             auto e = Base();
             e->groups.erase("gB");
             return Events{e};
         },
         "GroupA [2/1]\n  GroupA1 [2/1]\n    Cam2 [4/1]\n  Cam1 [4/1]\nCam3 [4/2]\nCam5 [4/1]\nDoor [4/1]\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto& model = Built();
        ASSERT_EQ(Dump(model.resourceRoot()), BaseDump);
        // Created after the build so that only signals raised by the events count. Deliver pumps
        // after each event, so the second one meets the tree that the first one left, as the
        // sub-group under gC needs.
        QSignalSpy invalidate(&model, &DeviceSelectionTreeSourceModel::invalidate);
        for (const auto& event : c.make())
            Deliver(event);
        EXPECT_EQ(Dump(model.resourceRoot()), c.dump);
        EXPECT_EQ(invalidate.count(), c.invalidates);
    }
}

} // namespace
