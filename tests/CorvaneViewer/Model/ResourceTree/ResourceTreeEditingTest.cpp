// The editing slots against a recording stand-in core: exactly the requests
// each case needs, none for a user who may not edit, and a tree that only
// changes when the core's event comes back.

#include "TreeTestSupport.h"

#include <Events/CoreGroupEvents.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceLayoutRequests.h>

#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <sstream>

using namespace TreeTest;

namespace {

std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ",") + item;
    return out;
}

// One request as text: "Operation(fields)", the fields that identify what it
// changes.
std::string Describe(const BridgeTest::FakeCoreService::Call& call)
{
    const auto& r = call.request;
    std::ostringstream out;
    out << call.operation << "(";
    if (auto q = std::dynamic_pointer_cast<SaveGroupRequest>(r))
        out << q->group.groupID.substr(0, 6) << "," << q->group.name << ",parent=" << q->group.parentGroupID.substr(0, 6);
    else if (auto q = std::dynamic_pointer_cast<RemoveGroupsRequest>(r))
        out << Join(q->ids);
    else if (auto q = std::dynamic_pointer_cast<AddGroupMappingRequest>(r)) {
        out << q->groupID.substr(0, 6);
        for (const auto& m : q->mappings)
            out << "," << m.channelID << ":" << m.itemType;
    } else if (auto q = std::dynamic_pointer_cast<RemoveGroupMappingRequest>(r))
        out << q->groupID.substr(0, 6) << "," << Join(q->itemIDs);
    else if (auto q = std::dynamic_pointer_cast<UpdateGroupMappingRequest>(r))
        out << q->sourceGroupID << "->" << q->targetGroupID << "," << Join(q->itemIDs);
    else if (auto q = std::dynamic_pointer_cast<SaveChannelsRequest>(r)) {
        for (const auto& c : q->channels)
            out << c.deviceID << "_" << c.channelID << ":" << c.name << ":" << (c.use ? "on" : "off") << ";";
    } else if (auto q = std::dynamic_pointer_cast<SaveWebpageRequest>(r))
        out << q->webpage.webpageID << "," << q->webpage.name << "," << q->webpage.userName;
    else if (auto q = std::dynamic_pointer_cast<RemoveWebpagesRequest>(r))
        out << Join(q->ids);
    else if (auto q = std::dynamic_pointer_cast<AddGroupWithUpdateMappingRequest>(r)) {
        out << q->group.name << ",parent=" << q->group.parentGroupID.substr(0, 6);
        for (const auto& [source, mappings] : q->mappings) {
            out << "," << source.substr(0, 6) << "[";
            for (const auto& m : mappings)
                out << m.channelID << ":" << m.itemType << ";";
            out << "]";
        }
    }
    out << ")";
    return out.str();
}

QVariantList Dragged(std::initializer_list<std::pair<const char*, int>> rows)
{
    QVariantList list;
    for (const auto& [uuid, type] : rows)
        list.append(QVariantMap{{QStringLiteral("uuid"), QString::fromLatin1(uuid)}, {QStringLiteral("itemType"), type}});
    return list;
}

class ResourceTreeEditingTest : public TreeFixture
{
protected:
    // Root: A (A1 (A2 (d1_5), d1_2), d1_1), B, d1_3, d1_4, w1.
    void Build(int userType = 1)
    {
        auto event = FullInfo(userType);
        event->groups["A"] = MakeGroup("A", "GroupA");
        event->groups["A1"] = MakeGroup("A1", "GroupA1", "A");
        event->groups["A2"] = MakeGroup("A2", "GroupA2", "A1");
        event->groups["B"] = MakeGroup("B", "GroupB");
        event->groups["A"].mappings["d1_1"] = {"d1_1", 0};
        event->groups["A1"].mappings["d1_2"] = {"d1_2", 0};
        event->groups["A2"].mappings["d1_5"] = {"d1_5", 0};
        event->groupMappings["d1_1"] = "A";
        event->groupMappings["d1_2"] = "A1";
        event->groupMappings["d1_5"] = "A2";
        event->devices["d1"] = MakeDevice("d1", {MakeChannel("d1", "1", "Cam1"), MakeChannel("d1", "2", "Cam2"),
                                                 MakeChannel("d1", "3", "Cam3"), MakeChannel("d1", "4", "Cam4"),
                                                 MakeChannel("d1", "5", "Cam5")});
        event->webpages["w1"] = MakeWebpage("w1", "Web1");
        Seed(event);
        MakeModel().initializeTree();
        m_before = Dump(*m_model);
    }

    std::vector<std::string> Sent()
    {
        m_core->Drain();
        Pump();
        std::vector<std::string> out;
        for (const auto& call : TreeCalls())
            out.push_back(Describe(call));
        return out;
    }

    std::string m_before;
};

using Requests = std::vector<std::string>;
const std::string Nil6 = NilId.substr(0, 6);

TEST_F(ResourceTreeEditingTest, MovesSendTheFewestRequests)
{
    struct Case
    {
        const char* name;
        const char* target;
        QStringList items;
        Requests expected;
    };
    const std::vector<Case> cases = {
        {"group into its current parent: nothing", "A", {"A1"}, {}},
        {"group with its own sub-group: outer only", "B", {"A1", "A", "A2"}, {"SaveGroup(A,GroupA,parent=B)"}},
        {"group with a camera it maps: the group only", "B", {"A1", "d1_2"}, {"SaveGroup(A1,GroupA1,parent=B)"}},
        {"camera two levels inside a moved group: nothing for it", "B", {"A", "d1_5"}, {"SaveGroup(A,GroupA,parent=B)"}},
        {"two top-level cameras and one from A into B",
         "B",
         {"d1_3", "d1_1", "d1_4"},
         {"AddGroupMapping(B,d1_3:0,d1_4:0)", "UpdateGroupMapping(A->B,d1_1)"}},
        {"cameras of A to the top level", NilId.c_str(), {"d1_1"}, {"RemoveGroupMapping(A,d1_1)"}},
        {"web page and camera into a group: types 1 and 0", "A", {"w1", "d1_3"}, {"AddGroupMapping(A,w1:1,d1_3:0)"}},
        {"items already in the target: nothing", "A", {"d1_1"}, {}},
        {"group into its own sub-group: nothing", "A2", {"A"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build();
        m_model->moveGroup(QString::fromStdString(c.target), c.items);
        EXPECT_EQ(Sent(), c.expected);
        EXPECT_EQ(Dump(*m_model), m_before) << "the tree waits for the core's events";
    }
}

TEST_F(ResourceTreeEditingTest, EditingSlotsSendTheirRequests)
{
    struct Case
    {
        const char* name;
        std::function<void(ResourceTreeModel&)> act;
        Requests expected;
    };
    const std::vector<Case> cases = {
        {"moveGroup with an empty list", [](ResourceTreeModel& m) { m.moveGroup("B", {}); }, {}},
        {"drop two root cameras onto a group, local files ignored",
         [](ResourceTreeModel& m) {
             m.dropSource(m.indexFromItem(m.findItem("B")), "B",
                          Dragged({{"d1_3", 4}, {"d1_4", 4}, {"file:///x/a.mp4", 18}}));
         },
         {"AddGroupMapping(B,d1_3:0,d1_4:0)"}},
        {"drop a group onto a sibling",
         [](ResourceTreeModel& m) { m.dropSource(m.indexFromItem(m.findItem("B")), "B", Dragged({{"A", 2}})); },
         {"SaveGroup(A,GroupA,parent=B)"}},
        {"drop without an index", [](ResourceTreeModel& m) { m.dropSource({}, "B", Dragged({{"d1_3", 4}})); }, {}},
        {"addGroup on the resource root",
         [](ResourceTreeModel& m) { m.addGroup(m.index(0, 0), "New group"); },
         {"SaveGroup(" + std::string("*") + ",New group,parent=" + Nil6 + ")"}},
        {"addGroup on a group",
         [](ResourceTreeModel& m) { m.addGroup(m.indexFromItem(m.findItem("B")), "New group"); },
         {"SaveGroup(*,New group,parent=B)"}},
        {"rename a group", [](ResourceTreeModel& m) { m.changeDisplayName("A1", 2, "Lobby"); },
         {"SaveGroup(A1,Lobby,parent=A)"}},
        {"rename a camera", [](ResourceTreeModel& m) { m.changeDisplayName("d1_3", 4, "Gate"); },
         {"SaveChannels(d1_3:Gate:on;)"}},
        {"rename a web page keeps its sign-in record",
         [](ResourceTreeModel& m) { m.changeDisplayName("w1", 12, "Portal"); }, {"SaveWebpage(w1,Portal,viewer)"}},
        {"rename something removed meanwhile", [](ResourceTreeModel& m) { m.changeDisplayName("gone", 2, "X"); }, {}},
        {"new group from a camera of A1 and a root web page",
         [](ResourceTreeModel& m) { m.newGroupWithChannels("New group", {"d1_2"}, {"w1"}); },
         {"AddGroupWithUpdateMapping(New group,parent=" + Nil6 + "," + Nil6 + "[w1:1;],A1[d1_2:0;])"}},
        {"delete a group with a sub-group: innermost first, selected camera inside sends no unmapping",
         [](ResourceTreeModel& m) { m.deleteItems({"A1"}, {"d1_2"}, {}, {}); },
         {"RemoveGroups(A2)", "RemoveGroups(A1)"}},
        {"ungroup cameras and a web page per parent",
         [](ResourceTreeModel& m) { m.deleteItems({}, {"d1_1", "d1_5", "d1_3"}, {"w1"}, {}, false); },
         {"RemoveGroupMapping(" + Nil6 + ",d1_3,w1)", "RemoveGroupMapping(A,d1_1)", "RemoveGroupMapping(A2,d1_5)"}},
        {"delete cameras from the system: use flags off, web pages removed even when none",
         [](ResourceTreeModel& m) { m.deleteItems({}, {"d1_1", "d1_3", "bad"}, {}, {"file:///x/a.mp4"}, true); },
         {"SaveChannels(d1_1:Cam1:off;d1_3:Cam3:off;)", "RemoveWebpages()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build();
        c.act(*m_model);
        Requests sent = Sent();
        // New groups get random ids.
        for (std::string& line : sent)
            if (line.rfind("SaveGroup(", 0) == 0 && line.find("New group") != std::string::npos)
                line = "SaveGroup(*" + line.substr(line.find(','));
        EXPECT_EQ(sent, c.expected);
        EXPECT_EQ(Dump(*m_model), m_before) << "the tree waits for the core's events";
    }
}

TEST_F(ResourceTreeEditingTest, TheTreeChangesWhenTheEventArrives)
{
    Build();
    m_model->moveGroup("B", {"A1"});
    ASSERT_EQ(Sent(), Requests{"SaveGroup(A1,GroupA1,parent=B)"});
    EXPECT_EQ(Dump(*m_model), m_before);
    auto saved = std::make_shared<SaveGroupEvent>();
    saved->group = std::dynamic_pointer_cast<SaveGroupRequest>(TreeCalls().back().request)->group;
    Deliver(saved);
    EXPECT_EQ(Dump(*m_model), "GroupA [2/1]\n  Cam1 [4/2]\nGroupB [2/1]\n  GroupA1 [2/1]\n    GroupA2 [2/1]\n"
                              "      Cam5 [4/2]\n    Cam2 [4/2]\nCam3 [4/2]\nCam4 [4/2]\nWeb1 [12/1]\n");
}

TEST_F(ResourceTreeEditingTest, AUserWhoIsNotAnAdministratorSendsNothing)
{
    Build(/*userType=*/2);
    ResourceTreeModel& m = *m_model;
    EXPECT_FALSE(m.checkAcceptable("B", Dragged({{"d1_3", 4}})));
    m.moveGroup("B", {"d1_3"});
    m.dropSource(m.indexFromItem(m.findItem("B")), "B", Dragged({{"d1_3", 4}}));
    m.addGroup(m.index(0, 0), "New group");
    m.changeDisplayName("A", 2, "X");
    m.newGroupWithChannels("New group", {"d1_3"}, {});
    m.deleteItems({"A"}, {"d1_3"}, {"w1"}, {}, true);
    m.deleteItems({}, {"d1_1"}, {}, {}, false);
    EXPECT_EQ(Sent(), Requests{});
}

TEST_F(ResourceTreeEditingTest, CheckAcceptableTable)
{
    Build();
    struct Case
    {
        const char* target;
        QVariantList items;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"B", Dragged({{"d1_3", 4}}), true},
        {"B", Dragged({{"A", 2}}), true},
        {"A2", Dragged({{"A", 2}}), false},                   // into its own sub-group
        {"A", Dragged({{"A", 2}}), false},                    // onto itself
        {"B", Dragged({{"file:///x/a.mp4", 18}}), false},     // only local files
        {NilId.c_str(), Dragged({{"d1_3", 4}}), false},       // the view accepts the root itself
        {"d1_3", Dragged({{"d1_4", 4}}), false},              // not a group
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_model->checkAcceptable(QString::fromStdString(c.target), c.items), c.expected) << c.target;
}

} // namespace
