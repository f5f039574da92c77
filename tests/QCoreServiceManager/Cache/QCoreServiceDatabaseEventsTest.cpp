// Core and device events applied to a loaded cache, one row per case: the
// event and what the cache holds afterwards.

#include "CacheFixture.h"

#include <functional>

using namespace CacheTest;
namespace Dev = Corvane::Device;
using Cache = QCoreServiceDatabase;

namespace {

// One table row. The event is built by a function, not stored, so it is made when the row runs,
// and the check gets a const cache, which limits it to queries.
struct EventCase
{
    const char* name;
    std::function<std::shared_ptr<Corvane::EventBase>()> event;
    std::function<void(const Cache&)> check;
};

// T must be named by the caller, while Fill is deduced from the lambda. The rows write their
// lambdas with auto&, so the event type appears once and the compiler still checks the fields
// against it.
template <class T, class Fill>
std::function<std::shared_ptr<Corvane::EventBase>()> Event(Fill fill)
{
    // Captures fill by value, because the returned function outlives the call that built the row.
    // The shared_ptr<T> it returns converts to a pointer to EventBase through the std::function
    // signature.
    return [fill] {
        auto event = std::make_shared<T>();
        fill(*event);
        return event;
    };
}

// The category is set to a fixed value so that tests can tell whether a change of name left the
// other fields alone.
Dev::DeviceBookmark MakeBookmark(const std::string& id, const std::string& device, const std::string& name)
{
    Dev::DeviceBookmark bookmark;
    bookmark.bookmarkID = id;
    bookmark.deviceID = device;
    bookmark.name = name;
    bookmark.category = "Manual";
    return bookmark;
}

const std::vector<EventCase>& Cases()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The rows hold no cache and no event, which lets them share this table without
    // affecting each other.
    static const std::vector<EventCase> cases = {
        {"SaveUserGroup inserts a role",
         Event<SaveUserGroupEvent>([](auto& e) { e.userGroup.userGroupID = "role-new"; }),
         [](const Cache& c) { EXPECT_EQ(KeysOf(c.GetUserGroups()), (std::set<std::string>{"role-admin", "role-limited", "role-new"})); }},
        {"RemoveUserGroups erases the cached ids only",
         Event<RemoveUserGroupsEvent>([](auto& e) { e.userGroupIDs = {"role-admin", "missing"}; }),
         [](const Cache& c) { EXPECT_EQ(KeysOf(c.GetUserGroups()), (std::set<std::string>{"role-limited"})); }},
        {"SaveUser inserts a user not cached",
         Event<SaveUserEvent>([](auto& e) { e.user = MakeUser("u-new", "new", "role-limited", 1); }),
         [](const Cache& c) {
             // The lookup goes by user id, "u-new", not by the login name "new" that the record
             // carries.
             User user;
             ASSERT_TRUE(c.FindUser("u-new", user));
             EXPECT_EQ(user.loginID, "new");
         }},
        {"RemoveUsers of unknown ids changes nothing",
         Event<RemoveUsersEvent>([](auto& e) { e.userIDs = {"missing"}; }),
         [](const Cache& c) { EXPECT_EQ(c.GetUsers().size(), 2u); }},
        {"SaveLayout replaces the layout",
         Event<SaveLayoutEvent>([](auto& e) { e.layout = MakeLayout("lay-own", "u-op", 2); e.layout.name = "Renamed"; }),
         [](const Cache& c) {
             Layout layout;
             ASSERT_TRUE(c.FindLayout("lay-own", layout));
             EXPECT_EQ(layout.name, "Renamed");
             // The loaded layout had four items. Two afterwards shows that the saved record takes
             // the place of the old one instead of being merged into it.
             EXPECT_EQ(layout.items.size(), 2u);
         }},
        {"RemoveLayouts", Event<RemoveLayoutsEvent>([](auto& e) { e.layoutIDs = {"lay-own"}; }),
         [](const Cache& c) { EXPECT_EQ(KeysOf(c.GetLayouts()), (std::set<std::string>{"lay-shared"})); }},
        {"SaveLayouts upserts several", Event<SaveLayoutsEvent>([](auto& e) {
             // One id is new and one is already cached, so two loaded layouts become three, and
             // "lay-shared" goes from one item to three.
             e.layouts = {{"lay-new", MakeLayout("lay-new", "u-op", 1)}, {"lay-shared", MakeLayout("lay-shared", "admin", 3)}};
         }),
         [](const Cache& c) {
             // A local copy, since operator[] needs a map that is not const. A missing layout
             // would come out as a default one and fail the item count below.
             auto layouts = c.GetLayouts();
             EXPECT_EQ(layouts.size(), 3u);
             EXPECT_EQ(layouts["lay-shared"].items.size(), 3u);
         }},
        {"SaveSequenceLayout", Event<SaveSequenceLayoutEvent>([](auto& e) { e.sequenceLayout.sequenceID = "seq-2"; }),
         [](const Cache& c) { EXPECT_EQ(c.GetSequenceLayouts().size(), 2u); }},
        {"RemoveSequenceLayouts", Event<RemoveSequenceLayoutsEvent>([](auto& e) { e.sequenceLayoutIDs = {"seq-1"}; }),
         [](const Cache& c) { EXPECT_TRUE(c.GetSequenceLayouts().empty()); }},
        {"SaveWebpage", Event<SaveWebpageEvent>([](auto& e) { e.webpage.webpageID = "web-1"; e.webpage.name = "Portal"; }),
         [](const Cache& c) {
             Webpage page;
             ASSERT_TRUE(c.FindWebpage("web-1", page));
             EXPECT_EQ(page.name, "Portal");
         }},
        {"RemoveWebpages", Event<RemoveWebpagesEvent>([](auto& e) { e.webpageIDs = {"web-2"}; }),
         [](const Cache& c) { EXPECT_EQ(KeysOf(c.GetWebpages()), (std::set<std::string>{"web-1"})); }},
        {"AddDevice stores device and status", Event<AddDeviceEvent>([](auto& e) {
             // "dev-c" is not in the full load, and its status of 1 differs from the fixture's
             // default of 4, so both values can only come from this event.
             e.device = MakeDevice("dev-c", 4);
             e.deviceStatus = MakeStatus("dev-c", 1);
         }),
         [](const Cache& c) {
             Device device;
             DeviceStatus status;
             ASSERT_TRUE(c.FindDevice("dev-c", device));
             EXPECT_EQ(device.channels.size(), 4u);
             ASSERT_TRUE(c.FindDeviceStatus("dev-c", status));
             EXPECT_EQ(status.status, 1);
         }},
        {"RemoveDevices drops the device, its status and its channel keys",
         Event<RemoveDevicesEvent>([](auto& e) { e.deviceIDs = {"dev-a"}; }),
         [](const Cache& c) {
             Device device;
             DeviceStatus status;
             EXPECT_FALSE(c.FindDevice("dev-a", device));
             EXPECT_FALSE(c.FindDeviceStatus("dev-a", status));
             // "dev-a_1" and "dev-a_2" go, but "dev-a_1_x" stays although it begins with the same
             // text. Keys must therefore be matched whole, device id and channel id joined, and
             // not by the prefix "dev-a_".
             EXPECT_EQ(KeysOf(c.GetGroupMappings()), (std::set<std::string>{"dev-a_1_x", "dev-b_1", "web-1", "web-2"}));
             Group root, child;
             // The mapping and the groups' own lists name the same keys, so the removal has to
             // reach both. "root" loses "dev-a_1" and "child" loses "dev-a_2", while keys of other
             // resources stay.
             ASSERT_TRUE(c.FindGroup("root", root));
             EXPECT_EQ(KeysOf(root.mappings), (std::set<std::string>{"web-1"}));
             ASSERT_TRUE(c.FindGroup("child", child));
             EXPECT_EQ(KeysOf(child.mappings), (std::set<std::string>{"dev-b_1"}));
             EXPECT_EQ(c.GetDevicesLatestStatus().count("dev-a"), 1u); // kept until the next full load
         }},
        {"SaveEventRule", Event<SaveEventRuleEvent>([](auto& e) { e.eventRule.eventRuleID = "rule-2"; }),
         [](const Cache& c) { EXPECT_EQ(c.GetEventRules().size(), 2u); }},
        {"RemoveEventRules", Event<RemoveEventRulesEvent>([](auto& e) { e.eventRuleIDs = {"rule-1"}; }),
         [](const Cache& c) { EXPECT_TRUE(c.GetEventRules().empty()); }},
        {"SaveEventSchedule", Event<SaveEventScheduleEvent>([](auto& e) { e.eventSchedule.scheduleID = "sched-2"; }),
         [](const Cache& c) { EXPECT_EQ(c.GetEventSchedules().size(), 2u); }},
        {"RemoveEventSchedules", Event<RemoveEventSchedulesEvent>([](auto& e) { e.eventScheduleIDs = {"sched-1"}; }),
         [](const Cache& c) { EXPECT_TRUE(c.GetEventSchedules().empty()); }},
        {"RemoveEventEmail leaves no settings", Event<RemoveEventEmailEvent>([](auto&) {}),
         [](const Cache& c) { EXPECT_EQ(c.GetEventEmail(), nullptr); }},
        {"SaveChannels for an unknown device creates a default device holding it",
         Event<SaveChannelsEvent>([](auto& e) {
             DeviceChannel channel;
             channel.deviceID = "dev-x";
             channel.channelID = "3";
             channel.name = "Gate";
             // Switched on explicitly: a channel saved with use off takes the other path, shown in
             // the next row, where its key is removed from the groups.
             channel.use = true;
             e.channels = {channel};
         }),
         [](const Cache& c) {
             DeviceChannel channel;
             ASSERT_TRUE(c.FindChannel("dev-x", "3", channel));
             EXPECT_EQ(channel.name, "Gate");
         }},
        {"SaveChannels with use off removes the key from every group and the mapping",
         Event<SaveChannelsEvent>([](auto& e) {
             // The use flag is left at its default here, and the row relies on that meaning off.
             DeviceChannel channel;
             channel.deviceID = "dev-a";
             channel.channelID = "2";
             channel.name = "Unused";
             e.channels = {channel};
         }),
         [](const Cache& c) {
             EXPECT_EQ(c.GetGroupMappings().count("dev-a_2"), 0u);
             Group child;
             ASSERT_TRUE(c.FindGroup("child", child));
             EXPECT_EQ(KeysOf(child.mappings), (std::set<std::string>{"dev-b_1"}));
             // Switching a channel off affects its place in the groups, not its record: the
             // channel is still found, with the name just saved.
             DeviceChannel channel;
             ASSERT_TRUE(c.FindChannel("dev-a", "2", channel));
             EXPECT_EQ(channel.name, "Unused");
             EXPECT_TRUE(c.FindChannel("dev-a", "1", channel)); // the other channel stays
         }},
        {"SaveDevicesCredential replaces devices", Event<SaveDevicesCredentialEvent>([](auto& e) {
             e.devices = {MakeDevice("dev-b", 3, "10.0.0.9", 80)};
         }),
         [](const Cache& c) {
             Device device;
             ASSERT_TRUE(c.FindDevice("dev-b", device));
             EXPECT_EQ(device.connectionInfo.host, "10.0.0.9");
         }},
        {"UpdateDevices replaces devices", Event<UpdateDevicesEvent>([](auto& e) {
             // The loaded "dev-a" has two channels and this one has a single channel. Finding one
             // afterwards shows that channels missing from the new record are dropped.
             e.devices = {MakeDevice("dev-a", 1)};
         }),
         [](const Cache& c) {
             Device device;
             ASSERT_TRUE(c.FindDevice("dev-a", device));
             EXPECT_EQ(device.channels.size(), 1u);
         }},
        {"UpdateLdapSetting", Event<UpdateLdapSettingEvent>([](auto& e) { e.ldapSetting.serverUrl = "ldaps://127.0.0.2"; }),
         [](const Cache& c) { EXPECT_EQ(c.GetLdapSetting().serverUrl, "ldaps://127.0.0.2"); }},
        {"SaveGroup moves a group and its contents to a new parent",
         Event<SaveGroupEvent>([](auto& e) { e.group = MakeGroup("grandchild", "root", {"web-2"}); }),
         [](const Cache& c) {
             // The move must show on both sides of the tree: the new parent gains the group, the
             // old parent loses it, and the group itself names the new parent.
             auto relations = c.GetGroupRelations();
             EXPECT_EQ(relations["root"].subGroups, (std::set<std::string>{"child", "grandchild"}));
             EXPECT_EQ(relations["child"].subGroups, (std::set<std::string>{}));
             EXPECT_EQ(relations["grandchild"].parentGroupID, "root");
             Group group;
             ASSERT_TRUE(c.FindGroup("grandchild", group));
             // The event's group replaces the record as a whole, so "dev-a_1_x", which the loaded
             // group held and the event leaves out, is gone from its list.
             EXPECT_EQ(KeysOf(group.mappings), (std::set<std::string>{"web-2"}));
         }},
        {"RemoveGroups drops the sub-tree from the index, not the sub-groups' records",
         Event<RemoveGroupsEvent>([](auto& e) { e.groupIDs = {"child"}; }),
         [](const Cache& c) {
             // "grandchild" keeps its record although its parent is gone, but the relations below
             // no longer list it. Code that walks the relations will not reach it, while code that
             // reads the groups still will.
             EXPECT_EQ(KeysOf(c.GetGroups()), (std::set<std::string>{"grandchild", "root"}));
             EXPECT_EQ(KeysOf(c.GetGroupRelations()), (std::set<std::string>{"", "root"}));
             EXPECT_EQ(c.GetGroupMappings().count("dev-a_2"), 1u); // mappings stay
         }},
        {"AddGroupMapping keeps an existing mapping but adds the entry",
         Event<AddGroupMappingEvent>([](auto& e) {
             e.groupID = "grandchild";
             // "dev-b_1" already belongs to "child" and "dev-b_2" belongs to no group, so the two
             // keys take different paths. The fixture gives "dev-b" one channel, so a key is
             // accepted without a channel to match it.
             e.mappings = {GroupMapping{"dev-b_1", 0}, GroupMapping{"dev-b_2", 0}};
         }),
         [](const Cache& c) {
             auto mappings = c.GetGroupMappings();
             EXPECT_EQ(mappings["dev-b_1"], "child");
             EXPECT_EQ(mappings["dev-b_2"], "grandchild");
             Group group;
             ASSERT_TRUE(c.FindGroup("grandchild", group));
             // The key now stands in the lists of two groups, while the mapping still names the
             // first. The two views can differ after this event, so neither can be derived from
             // the other.
             EXPECT_EQ(group.mappings.count("dev-b_1"), 1u);
         }},
        {"AddGroupMapping to an unknown group creates it", Event<AddGroupMappingEvent>([](auto& e) {
             e.groupID = "new-group";
             e.mappings = {GroupMapping{"dev-b_9", 0}};
         }),
         [](const Cache& c) {
             Group group;
             ASSERT_TRUE(c.FindGroup("new-group", group));
             // The new record carries the id as well as being stored under it, so a group created
             // this way can be used like a saved one.
             EXPECT_EQ(group.groupID, "new-group");
             EXPECT_EQ(KeysOf(group.mappings), (std::set<std::string>{"dev-b_9"}));
         }},
        {"RemoveGroupMapping", Event<RemoveGroupMappingEvent>([](auto& e) {
             e.groupID = "root";
             e.itemIDs = {"dev-a_1"};
         }),
         [](const Cache& c) {
             Group root;
             // The key has to leave both the group's own list and the mapping; "web-1", which the
             // event does not name, stays in the list.
             ASSERT_TRUE(c.FindGroup("root", root));
             EXPECT_EQ(KeysOf(root.mappings), (std::set<std::string>{"web-1"}));
             EXPECT_EQ(c.GetGroupMappings().count("dev-a_1"), 0u);
         }},
        {"UpdateGroupMapping moves held keys and skips a missing one",
         Event<UpdateGroupMappingEvent>([](auto& e) {
             e.sourceGroupID = "child";
             e.targetGroupID = "root";
             // One key that "child" holds and one that it does not. The second must be passed over
             // without stopping the move of the first.
             e.itemIDs = {"dev-b_1", "not-held"};
         }),
         [](const Cache& c) {
             Group root, child;
             ASSERT_TRUE(c.FindGroup("root", root));
             ASSERT_TRUE(c.FindGroup("child", child));
             EXPECT_EQ(KeysOf(root.mappings), (std::set<std::string>{"dev-a_1", "dev-b_1", "web-1"}));
             EXPECT_EQ(KeysOf(child.mappings), (std::set<std::string>{"dev-a_2"}));
             auto mappings = c.GetGroupMappings();
             EXPECT_EQ(mappings["dev-b_1"], "root");
             // The skipped key must leave no trace, neither under its own name nor as an entry
             // with an empty key, which storing a default-built mapping for it could create.
             EXPECT_EQ(mappings.count("not-held"), 0u);
             EXPECT_EQ(mappings.count(""), 0u);
             EXPECT_EQ(root.mappings.count(""), 0u);
         }},
        {"DeviceStatus replaces a cached status and its device",
         Event<Dev::DeviceStatusEvent>([](auto& e) {
             // Both halves differ from the load: the status goes from 4 to 5 and the channel count
             // from two to three.
             e.deviceID = "dev-a";
             e.deviceStatus = MakeStatus("dev-a", 5);
             e.device = MakeDevice("dev-a", 3);
         }),
         [](const Cache& c) {
             DeviceStatus status;
             Device device;
             ASSERT_TRUE(c.FindDeviceStatus("dev-a", status));
             EXPECT_EQ(status.status, 5);
             ASSERT_TRUE(c.FindDevice("dev-a", device));
             EXPECT_EQ(device.channels.size(), 3u);
         }},
        {"DeviceStatus without a cached status changes nothing",
         Event<Dev::DeviceStatusEvent>([](auto& e) {
             // "dev-z" is not in the load. The event carries a complete device, yet neither part
             // is stored, so this event cannot be used to add a device; AddDevice does that.
             e.deviceID = "dev-z";
             e.deviceStatus = MakeStatus("dev-z", 4);
             e.device = MakeDevice("dev-z", 1);
         }),
         [](const Cache& c) {
             Device device;
             DeviceStatus status;
             EXPECT_FALSE(c.FindDevice("dev-z", device));
             EXPECT_FALSE(c.FindDeviceStatus("dev-z", status));
         }},
        {"ChannelStatus for an unknown device changes nothing",
         Event<Dev::ChannelStatusEvent>([](auto& e) {
             e.deviceID = "dev-z";
             e.channelStatus["1"].status = 1;
         }),
         [](const Cache& c) { EXPECT_EQ(c.GetDevicesStatus().size(), 2u); }},
        {"ChannelStatus stores the status and the carried channel",
         Event<Dev::ChannelStatusEvent>([](auto& e) {
             e.deviceID = "dev-a";
             ChannelStatus status;
             status.status = 1;
             // The status carries a channel record of its own, filled here from a fixture device
             // and then renamed. The event thus changes two places: the channel's status and the
             // channel inside the cached device.
             status.channel = MakeDevice("dev-a", 2).channels.at("2");
             status.channel->name = "Renamed by config";
             e.channelStatus["2"] = status;
         }),
         [](const Cache& c) {
             ChannelStatus status;
             ASSERT_TRUE(c.FindChannelStatus("dev-a", "2", status));
             EXPECT_EQ(status.status, 1);
             DeviceChannel channel;
             ASSERT_TRUE(c.FindChannel("dev-a", "2", channel));
             EXPECT_EQ(channel.name, "Renamed by config");
         }},
        {"DeviceLatestStatus adds a second name",
         Event<Dev::DeviceLatestStatusEvent>([](auto& e) {
             e.deviceID = "dev-a";
             e.eventName = "DevicePowerStatus";
             // The event carries a bool and the cache holds a number: true reads back as 1 beside
             // the "DeviceFanStatus" value that the load brought.
             e.status = true;
         }),
         [](const Cache& c) {
             Cache::LatestStatus latest;
             ASSERT_TRUE(c.FindDeviceLatestStatus("dev-a", latest));
             EXPECT_EQ(latest, (Cache::LatestStatus{{"DeviceFanStatus", 1}, {"DevicePowerStatus", 1}}));
         }},
        {"DeviceLatestStatus replaces a stored value with the latest",
         Event<Dev::DeviceLatestStatusEvent>([](auto& e) {
             e.deviceID = "dev-a";
             e.eventName = "DeviceFanStatus";
             // False is stored as 0 in place of the loaded 1. The entry is kept, so a status that
             // has ended can still be told from one that was not reported.
             e.status = false;
         }),
         [](const Cache& c) {
             Cache::LatestStatus latest;
             ASSERT_TRUE(c.FindDeviceLatestStatus("dev-a", latest));
             EXPECT_EQ(latest, (Cache::LatestStatus{{"DeviceFanStatus", 0}}));
         }},
        {"Connection type change replaces a cached device",
         Event<Dev::Z4DeviceConnectionTypeChangeEvent>([](auto& e) {
             e.deviceID = "dev-b";
             e.device = MakeDevice("dev-b", 1);
             e.device.connectionInfo.connectedType = 3;
         }),
         [](const Cache& c) {
             Device device;
             ASSERT_TRUE(c.FindDevice("dev-b", device));
             EXPECT_EQ(device.connectionInfo.connectedType, 3);
         }},
        {"Connection type change of an unknown device is ignored",
         Event<Dev::Z4DeviceConnectionTypeChangeEvent>([](auto& e) { e.device = MakeDevice("dev-z", 1); }),
         [](const Cache& c) { EXPECT_EQ(c.GetDeviceIDs(), (std::vector<std::string>{"dev-a", "dev-b"})); }},
        {"DeviceAddBookmarks", Event<Dev::DeviceAddBookmarksEvent>([](auto& e) {
             e.deviceID = "dev-a";
             // The load brings no bookmarks, so the one built here is the only one cached. The
             // check finds it both by its own id and through the list of its device.
             e.bookmarks.resize(1);
             e.bookmarks[0].bookmarkID = "bm-1";
             e.bookmarks[0].deviceID = "dev-a";
             e.bookmarks[0].name = "Door";
         }),
         [](const Cache& c) {
             Dev::DeviceBookmark bookmark;
             ASSERT_TRUE(c.FindBookmark("bm-1", bookmark));
             EXPECT_EQ(bookmark.name, "Door");
             EXPECT_EQ(c.GetDeviceBookmarkIDs("dev-a"), (std::vector<std::string>{"bm-1"}));
         }},
        {"An event the cache does not follow changes nothing", Event<EmailEvent>([](auto&) {}),
         [](const Cache& c) {
             // Samples three kinds of content. The settings check matters because EmailEvent,
             // unlike SaveEventEmail and RemoveEventEmail, must leave the e-mail settings in
             // place.
             EXPECT_EQ(c.GetDevices().size(), 2u);
             EXPECT_NE(c.GetEventEmail(), nullptr);
             EXPECT_EQ(c.GetGroups().size(), 3u);
         }},
    };
    return cases;
}

} // namespace

TEST(QCoreServiceDatabaseEvents, TableOfEventsGivesExpectedContents)
{
    for (const EventCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        // A new cache for each row, so rows do not see each other's changes and can be added or
        // reordered freely. An ASSERT that fails inside a check leaves just that lambda, and the
        // loop goes on with the next row.
        auto cache = LoadedCache();
        cache->UpdateByEvent(row.event());
        row.check(*cache);
    }
}

TEST(QCoreServiceDatabaseEvents, FullLoadFillsEveryMapAndPicksLoginUser)
{
    auto cache = LoadedCache("operator");
    // The cache was given the login name "operator". The load finds the user with that login,
    // "u-op", and the role follows from the user's group id.
    EXPECT_EQ(cache->GetLoginUser().userID, "u-op");
    EXPECT_EQ(cache->GetLoginUserRole().userGroupID, "role-limited");
    EXPECT_EQ(cache->GetUsers().size(), 2u);
    EXPECT_EQ(cache->GetUserGroups().size(), 2u);
    EXPECT_EQ(cache->GetGroups().size(), 3u);
    // Three groups with two keys each give six mappings. Just one latest status is expected below,
    // as the fixture supplies it for "dev-a" alone.
    EXPECT_EQ(cache->GetGroupMappings().size(), 6u);
    EXPECT_EQ(cache->GetLayouts().size(), 2u);
    EXPECT_EQ(cache->GetWebpages().size(), 2u);
    EXPECT_EQ(cache->GetDevices().size(), 2u);
    EXPECT_EQ(cache->GetDevicesStatus().size(), 2u);
    EXPECT_EQ(cache->GetDevicesLatestStatus().size(), 1u);
    EXPECT_EQ(cache->GetEventEmail()->sender, "viewer@example.test");
    EXPECT_EQ(cache->GetStatisticsInfo().machineId, "machine-1");
    EXPECT_EQ(cache->GetLdapSetting().serverUrl, "ldap://127.0.0.1");
}

TEST(QCoreServiceDatabaseEvents, SavedEmailSettingsAreTheEventsObject)
{
    auto cache = LoadedCache();
    // Starts from a cache without settings, so the pointer found at the end must have come from
    // the save.
    cache->UpdateByEvent(Make<RemoveEventEmailEvent>());
    ASSERT_EQ(cache->GetEventEmail(), nullptr);
    auto save = Make<SaveEventEmailEvent>();
    save->eventEmail = std::make_shared<EventEmail>();
    cache->UpdateByEvent(save);
    // Compares pointers, not contents: the cache keeps the very object the event carried. Whoever
    // sends the event must therefore not change that object afterwards, since readers may be using
    // it.
    EXPECT_EQ(cache->GetEventEmail(), save->eventEmail);
}

TEST(QCoreServiceDatabaseEvents, SecondFullLoadWithoutTheLoginUserKeepsHim)
{
    auto cache = LoadedCache("operator");
    auto event = MakeFullInfo();
    // The user list follows the second load and shrinks to one, but the login user is kept from
    // the first, so the session does not lose its identity and role.
    event->users.erase("u-op");
    cache->UpdateByEvent(event);
    EXPECT_EQ(cache->GetLoginUser().userID, "u-op");
    EXPECT_EQ(cache->GetUsers().size(), 1u);
}

TEST(QCoreServiceDatabaseEvents, FullLoadEmptiesBookmarksAndDropsStaleGroupLinks)
{
    // Logs in as "admin" because that role sees everything. With the operator's rights "root"
    // would show just "dev-a_1" before and after the move, and a stale link would go unnoticed.
    auto cache = LoadedCache("admin");
    std::vector<Dev::DeviceBookmark> added;
    std::map<std::string, std::string> changed;
    std::vector<std::string> removed;
    Dev::DeviceBookmark bookmark;
    bookmark.bookmarkID = "bm-1";
    bookmark.deviceID = "dev-a";
    cache->SyncDeviceBookmarks("dev-a", {bookmark}, added, changed, removed);
    ASSERT_EQ(cache->GetBookmarks().size(), 1u);

    // The second load moves "child" from "root" to a new top-level group.
    auto event = MakeFullInfo();
    event->groups["top2"] = MakeGroup("top2", "");
    event->groups["child"].parentGroupID = "top2";
    cache->UpdateByEvent(event);

    EXPECT_TRUE(cache->GetBookmarks().empty());
    GroupResources resources;
    cache->AllResourcesInGroup("root", resources);
    // "child" has left, taking "dev-a_2" and "dev-b_1" with it, and so has "grandchild" with
    // "dev-a_1_x", as it hangs below "child". What is left is the channel that "root" holds
    // itself.
    EXPECT_EQ(resources.channels, (std::set<std::string>{"dev-a_1"}));
    auto relations = cache->GetGroupRelations();
    EXPECT_EQ(relations["root"].subGroups, (std::set<std::string>{}));
    // Lists direct sub-groups only: "grandchild" moved along but is still listed under "child".
    EXPECT_EQ(relations["top2"].subGroups, (std::set<std::string>{"child"}));
}

TEST(QCoreServiceDatabaseEvents, RightsFollowSavesOfTheLoginUserAndRole)
{
    auto cache = LoadedCache("operator");
    ASSERT_TRUE(cache->GetUserPermission().playback);

    // The role loses playback mid-session.
    auto role = Make<SaveUserGroupEvent>();
    // Same role id as the one the login user has, so the save must change his rights at once,
    // without a new login or full load.
    role->userGroup = LimitedRole();
    role->userGroup.playback = false;
    cache->UpdateByEvent(role);
    EXPECT_FALSE(cache->GetUserPermission().playback);

    // A save of another role leaves the login role alone.
    auto other = Make<SaveUserGroupEvent>();
    other->userGroup = AdminRole();
    // Changed here so that the last check of this test can tell the role as saved from the role as
    // loaded, where exportVideo was on.
    other->userGroup.exportVideo = false;
    cache->UpdateByEvent(other);
    EXPECT_EQ(cache->GetLoginUserRole().userGroupID, "role-limited");

    // The user moves to a role the cache does not hold: no rights at all.
    auto moved = Make<SaveUserEvent>();
    moved->user = MakeUser("u-op", "operator", "role-unknown", 2);
    cache->UpdateByEvent(moved);
    EXPECT_EQ(cache->GetLoginUser().userGroupID, "role-unknown");
    // All seven rights are tested, since a user whose role cannot be found must not keep rights
    // from the role he had before.
    const UserPermission none = cache->GetUserPermission();
    EXPECT_FALSE(none.playback || none.exportVideo || none.ptzControl || none.deviceControl ||
                 none.captureLocalRecording || none.audio || none.mic);
    GroupResources resources;
    // The operator saw "dev-a_1" here under his old role. Without a known role the group's
    // resources are filtered down to nothing.
    cache->AllResourcesInGroup("root", resources);
    EXPECT_TRUE(resources.channels.empty());

    // ... and then to the administrators' role.
    moved->user.userGroupID = "role-admin";
    cache->UpdateByEvent(moved);
    // ptzControl is off in the limited role and on in the administrators' role, so it shows that
    // the rights follow the user's new role id.
    EXPECT_TRUE(cache->GetUserPermission().ptzControl);
    EXPECT_EQ(cache->GetLoginUserRole().exportVideo, false); // the role as last saved
}

TEST(QCoreServiceDatabaseEvents, NullAndMismatchedEventsAreIgnored)
{
    auto cache = LoadedCache();
    // The null pointer must be turned away before the event's type is looked at; the loaded
    // devices are still there afterwards.
    cache->UpdateByEvent(nullptr);
    EXPECT_EQ(cache->GetDevices().size(), 2u);
}

TEST(QCoreServiceDatabaseEvents, SyncDeviceBookmarksReportsAddedChangedAndRemoved)
{
    auto cache = LoadedCache();
    std::vector<Dev::DeviceBookmark> added;
    std::map<std::string, std::string> changed;
    std::vector<std::string> removed;
    const std::vector<Dev::DeviceBookmark> first = {MakeBookmark("bm-1", "dev-a", "Door"),
                                                    MakeBookmark("bm-2", "dev-a", "Gate")};
    // Gives "dev-b" a bookmark first, so the later calls for "dev-a" can be shown to leave it
    // alone. The result containers are used again for each call, hence the clearing in between,
    // which leaves just the next call's results to read.
    cache->SyncDeviceBookmarks("dev-b", {MakeBookmark("bm-9", "dev-b", "Other")}, added, changed, removed);
    added.clear();
    cache->SyncDeviceBookmarks("dev-a", first, added, changed, removed);
    EXPECT_EQ(added.size(), 2u);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(removed.empty());

    // The same list again: nothing new, nothing gone, every bookmark named.
    added.clear();
    cache->SyncDeviceBookmarks("dev-a", first, added, changed, removed);
    EXPECT_TRUE(added.empty());
    // Maps bookmark id to name for the bookmarks that were already cached, whether or not the name
    // differs. A caller that wants real renames has to compare the names itself.
    EXPECT_EQ(changed, (std::map<std::string, std::string>{{"bm-1", "Door"}, {"bm-2", "Gate"}}));
    EXPECT_TRUE(removed.empty());

    // A rename keeps the other fields; an empty list removes the device's
    // bookmarks and only those.
    changed.clear();
    cache->SyncDeviceBookmarks("dev-a", {MakeBookmark("bm-1", "dev-a", "Front door")}, added, changed, removed);
    Dev::DeviceBookmark bookmark;
    ASSERT_TRUE(cache->FindBookmark("bm-1", bookmark));
    EXPECT_EQ(bookmark.name, "Front door");
    EXPECT_EQ(bookmark.category, "Manual");
    // The new list names "bm-1" alone, so "bm-2" counts as deleted on the device.
    EXPECT_EQ(removed, (std::vector<std::string>{"bm-2"}));
    removed.clear();
    cache->SyncDeviceBookmarks("dev-a", {}, added, changed, removed);
    EXPECT_EQ(removed, (std::vector<std::string>{"bm-1"}));
    // The bookmark of "dev-b" outlives the empty list for "dev-a": what is missing from a list is
    // judged among that device's bookmarks.
    EXPECT_EQ(KeysOf(cache->GetBookmarks()), (std::set<std::string>{"bm-9"}));

    // The bookmark events of the bridge reach the cached records.
    auto update = Make<Dev::DeviceUpdateBookmarksEvent>();
    // Sets the name alone. The category read back below is still "Manual", so the event's name is
    // copied into the cached record and the record is not replaced.
    update->bookmarks["bm-9"].name = "Renamed";
    // An update for an id that is not cached must not create a bookmark, as the lookup further
    // down confirms.
    update->bookmarks["bm-missing"].name = "Nobody";
    cache->UpdateByEvent(update);
    ASSERT_TRUE(cache->FindBookmark("bm-9", bookmark));
    EXPECT_EQ(bookmark.name, "Renamed");
    EXPECT_EQ(bookmark.category, "Manual");
    EXPECT_FALSE(cache->FindBookmark("bm-missing", bookmark));
    auto remove = Make<Dev::DeviceRemoveBookmarksEvent>();
    remove->bookmarkIds = {"bm-9"};
    cache->UpdateByEvent(remove);
    EXPECT_TRUE(cache->GetBookmarks().empty());
}

TEST(QCoreServiceDatabaseEvents, AListReadBeforeABookmarkEventDoesNotUndoIt)
{
    auto cache = LoadedCache();
    std::vector<Dev::DeviceBookmark> added;
    std::map<std::string, std::string> changed;
    std::vector<std::string> removed;
    // Taken before the device's list is requested. The caller keeps it while the list is on its
    // way and hands it back with the result, so that the cache can tell whether an event came in
    // between.
    const auto asked = cache->BookmarkRevision("dev-a");

    // A bookmark added on the device while its list was being read.
    auto add = Make<Dev::DeviceAddBookmarksEvent>();
    add->deviceID = "dev-a";
    add->bookmarks.resize(1);
    add->bookmarks[0].bookmarkID = "bm-new";
    add->bookmarks[0].deviceID = "dev-a";
    cache->UpdateByEvent(add);
    EXPECT_EQ(cache->BookmarkRevision("dev-b"), 0u) << "counted for its own device only";

    // The add event has moved the revision on since it was noted, so the list is refused: the call
    // returns false, reports nothing and leaves the cache as it is. Applied, it would have removed
    // "bm-new", which the list was read too early to contain.
    EXPECT_FALSE(cache->SyncDeviceBookmarks("dev-a", {MakeBookmark("bm-1", "dev-a", "Door")}, added, changed, removed,
                                            asked));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(cache->GetDeviceBookmarkIDs("dev-a"), (std::vector<std::string>{"bm-new"}));

    // Read again after the event: applied.
    EXPECT_TRUE(cache->SyncDeviceBookmarks("dev-a", {MakeBookmark("bm-1", "dev-a", "Door")}, added, changed, removed,
                                           cache->BookmarkRevision("dev-a")));
    // With the current revision the list counts as newer than the event, so "bm-new", which it
    // does not name, is removed and "bm-1" takes its place.
    EXPECT_EQ(removed, (std::vector<std::string>{"bm-new"}));
    EXPECT_EQ(cache->GetDeviceBookmarkIDs("dev-a"), (std::vector<std::string>{"bm-1"}));
}

TEST(QCoreServiceDatabaseEvents, DeviceAndStatusAreKeptApart)
{
    // The core may name a status without its device, and a saved channel
    // makes a device without a status.
    auto event = MakeFullInfo();
    event->devicesStatus["dev-s"] = MakeStatus("dev-s");
    // Built directly and not through LoadedCache, because the event had to be changed before the
    // load. No login name is set, and the device queries used here work without one.
    QCoreServiceDatabase cache;
    cache.UpdateByEvent(event);
    auto channels = Make<SaveChannelsEvent>();
    channels->channels = {MakeDevice("dev-c", 1).channels.at("1")};
    cache.UpdateByEvent(channels);

    Device device;
    DeviceStatus status;
    EXPECT_FALSE(cache.FindDevice("dev-s", device));
    EXPECT_TRUE(cache.FindDeviceStatus("dev-s", status));
    EXPECT_TRUE(cache.FindDevice("dev-c", device));
    EXPECT_FALSE(cache.FindDeviceStatus("dev-c", status));
    // The two maps are listed independently: "dev-c" appears among the devices alone and "dev-s"
    // among the statuses alone. GetDeviceIDs follows the devices, so it leaves out "dev-s".
    EXPECT_EQ(KeysOf(cache.GetDevices()), (std::set<std::string>{"dev-a", "dev-b", "dev-c"}));
    EXPECT_EQ(KeysOf(cache.GetDevicesStatus()), (std::set<std::string>{"dev-a", "dev-b", "dev-s"}));
    EXPECT_EQ(cache.GetDeviceIDs(), (std::vector<std::string>{"dev-a", "dev-b", "dev-c"}));

    // A channel status needs both; a device status event needs the status.
    auto channelStatus = Make<Dev::ChannelStatusEvent>();
    channelStatus->deviceID = "dev-s";
    channelStatus->channelStatus["1"].status = 1;
    cache.UpdateByEvent(channelStatus);
    // The same event is sent again with another device id. The first target had a status but no
    // device, this one a device but no status, and neither may store the channel's status.
    channelStatus->deviceID = "dev-c";
    cache.UpdateByEvent(channelStatus);
    ChannelStatus channel;
    EXPECT_FALSE(cache.FindChannelStatus("dev-s", "1", channel));
    EXPECT_FALSE(cache.FindChannelStatus("dev-c", "1", channel));
    auto deviceStatus = Make<Dev::DeviceStatusEvent>();
    deviceStatus->deviceID = "dev-s";
    deviceStatus->deviceStatus = MakeStatus("dev-s", 5);
    deviceStatus->device = MakeDevice("dev-s", 1);
    cache.UpdateByEvent(deviceStatus);
    // The cached status was enough for the event to be accepted, and the device it carried is now
    // stored although none was cached before. Compare "dev-z" in the table, where the status was
    // missing as well.
    EXPECT_TRUE(cache.FindDevice("dev-s", device));
    ASSERT_TRUE(cache.FindDeviceStatus("dev-s", status));
    EXPECT_EQ(status.status, 5);

    auto removed = Make<RemoveDevicesEvent>();
    // "dev-s" has both parts by now and "dev-c" still has no status. Removal must cope with
    // either, and both maps return to the two devices of the fixture.
    removed->deviceIDs = {"dev-s", "dev-c"};
    cache.UpdateByEvent(removed);
    EXPECT_EQ(cache.GetDevices().size(), 2u);
    EXPECT_EQ(cache.GetDevicesStatus().size(), 2u);
}
