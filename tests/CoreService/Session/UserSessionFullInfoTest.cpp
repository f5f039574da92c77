// The full-information event: unfiltered for user types 0 and 1, cut down
// to the role for the others.

#include "SessionTestSupport.h"

#include <Events/CoreFullInfoEvent.h>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

template <class Map>
std::string Keys(const Map& map)
{
    std::string out;
    for (const auto& entry : map)
        out += (out.empty() ? "" : ",") + entry.first;
    return out;
}

template <class Map, class Channels>
std::string WithChannels(const Map& map, Channels channels)
{
    std::string out;
    for (const auto& [id, record] : map)
        out += (out.empty() ? "" : ",") + id + "[" + Keys(record.*channels) + "]";
    return out;
}

std::string Summary(const FullInfoEvent& e, const Statistics& stored)
{
    return "roles=" + Keys(e.userGroups) + " users=" + Keys(e.users) + " groups=" + Keys(e.groups) +
           " mappings=" + Keys(e.groupMappings) + " layouts=" + Keys(e.layouts) +
           " sequences=" + Keys(e.sequenceLayouts) + " webpages=" + Keys(e.webpages) +
           " devices=" + WithChannels(e.devices, &Core::Device::channels) +
           " status=" + WithChannels(e.devicesStatus, &DeviceStatus::channelStatuses) +
           " rules=" + Keys(e.eventRules) + " schedules=" + Keys(e.eventSchedules) +
           " email=" + (e.eventEmail ? e.eventEmail->sender : "-") + " ldap=" + e.ldapSetting.serverUrl +
           " latest=" + Keys(e.devicesLatestStatus) +
           " stats=" + (e.statistics.machineId == stored.machineId ? "copied" : "missing");
}

const std::string Everything = "roles=g-admin,g-all,g-limited,g-ops "
                               "users=u-admin,u-all,u-ldap,u-ops1,u-ops2,u-orphan,u-r1 "
                               "groups=grp-A,grp-B,grp-C,grp-D "
                               "mappings=dev-1_1,dev-1_2,dev-2_1,dev-3_1,dev-3_2,dev-3_3,web-1 ";
const std::string AllDevices = "webpages=web-1,web-2 devices=dev-1[1,2],dev-2[1],dev-3[1,2,3,4] "
                               "status=dev-2[1],dev-3[1,2,3,4] ";
const std::string AllSettings =
    "rules=rule-1 schedules=sched-1 email=alarm@example.com ldap=ldap://example.com latest=dev-2 stats=copied";
const std::string NoSettings = "rules= schedules= email=- ldap= latest= stats=copied";

using UserSessionFullInfoTest = SessionFixture;

} // namespace

TEST_F(UserSessionFullInfoTest, EventFollowsTheUserTypeAndRole)
{
    struct Case
    {
        const char* loginID;
        std::string expected;
    };
    const Case cases[] = {
        // Owner (type 0): everything, but only his own layouts and those
        // shared to his role, and only his own sequences.
        {"admin", Everything + "layouts=lay-3 sequences=seq-2 " + AllDevices + AllSettings},
        // Type 1: everything too; own layouts lay-1, lay-2, role's lay-1, lay-3.
        {"ops1", Everything + "layouts=lay-1,lay-2,lay-3 sequences=seq-1 " + AllDevices + AllSettings},
        // Role lists dev-3 channels 1, 3 and a missing 9, dev-1 (no status
        // yet, so left out), web-2, lay-2 and a missing layout.
        // Only the groups that hold his channels: grp-B and grp-C hold
        // nothing of his.
        {"r1", "roles=g-limited users=u-r1 groups=grp-A,grp-D mappings=dev-3_1,dev-3_3 "
               "layouts=lay-2,lay-r1 sequences=seq-r1 webpages=web-2 devices=dev-3[1,3] status=dev-3[1,3] " +
                   NoSettings},
        // Role with access to all resources: every device, page and mapping,
        // but no rules, schedules, e-mail or LDAP settings.
        {"all1", "roles=g-all users=u-all groups=grp-A,grp-B,grp-C,grp-D "
                 "mappings=dev-1_1,dev-1_2,dev-2_1,dev-3_1,dev-3_2,dev-3_3,web-1 layouts=lay-3 sequences= " +
                     AllDevices + NoSettings},
        // Role that does not exist: the user himself, his sequences, statistics.
        {"orphan", "roles= users=u-orphan groups= mappings= layouts= sequences= webpages= devices= status= " +
                       NoSettings},
    };
    for (const Case& c : cases) {
        auto session = Login(c.loginID);
        std::vector<std::shared_ptr<EventBase>> delivered;
        session->ProcessFullInfoEvent(); // no handler yet: nothing is built
        session->SetEventHandler([&](const std::shared_ptr<EventBase>& e) { delivered.push_back(e); });
        session->ProcessFullInfoEvent();
        ASSERT_EQ(delivered.size(), 1u) << c.loginID;
        ASSERT_EQ(delivered[0]->EventTypeId(), 10001);
        auto event = std::dynamic_pointer_cast<FullInfoEvent>(delivered[0]);
        ASSERT_TRUE(event);
        EXPECT_EQ(Summary(*event, db->GetStatistics()), c.expected) << c.loginID;
    }
}

TEST_F(UserSessionFullInfoTest, TrimmedDeviceKeepsOnlyTheRolesChannelsAndTheirStatuses)
{
    auto session = Login("r1");
    std::shared_ptr<FullInfoEvent> event;
    session->SetEventHandler(
        [&](const std::shared_ptr<EventBase>& e) { event = std::dynamic_pointer_cast<FullInfoEvent>(e); });
    session->ProcessFullInfoEvent();
    ASSERT_TRUE(event);
    const Core::Device& device = event->devices.at("dev-3");
    EXPECT_EQ(device.name, "Four cams");
    EXPECT_EQ(device.channels.at("3").name, "C3");
    EXPECT_EQ(event->devicesStatus.at("dev-3").status, 4);
    EXPECT_EQ(event->groupMappings.at("dev-3_1"), "grp-D");
    EXPECT_EQ(event->groupMappings.at("dev-3_3"), "grp-A");
    // The cache itself is untouched.
    EXPECT_EQ(db->GetDevices().at("dev-3").channels.size(), 4u);
}

// A restricted user gets the groups that hold his channels and the groups
// above them, each listing only his channels; a group of only what he may
// not use (the one made for a device of his installation) is not his.
TEST_F(UserSessionFullInfoTest, RestrictedUserGetsOnlyTheGroupsLeadingToHisChannels)
{
    struct Case
    {
        const char* what;
        const char* moveToC; // dev-3_3 moved from grp-A into grp-C (under grp-B, under grp-A) first
        std::string groups;
    };
    const Case cases[] = {
        {"as stored", nullptr, "grp-A[dev-3_3],grp-D[dev-3_1]"},
        {"his channel two levels down", "dev-3_3", "grp-A[],grp-B[],grp-C[dev-3_3],grp-D[dev-3_1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.moveToC) {
            ASSERT_EQ(db->UpdateGroupMapping("grp-A", "grp-C", {c.moveToC}), ErrorCode::Success);
        }
        auto session = Login("r1");
        std::shared_ptr<FullInfoEvent> event;
        session->SetEventHandler(
            [&](const std::shared_ptr<EventBase>& e) { event = std::dynamic_pointer_cast<FullInfoEvent>(e); });
        session->ProcessFullInfoEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(WithChannels(event->groups, &Group::mappings), c.groups);
    }
    // The cache keeps every group and mapping.
    EXPECT_EQ(Keys(db->GetGroups()), "grp-A,grp-B,grp-C,grp-D");
    EXPECT_EQ(Keys(db->GetGroups().at("grp-D").mappings), "dev-2_1,dev-3_1,dev-3_2");
}
