/*
 * Builds the records and the full-load event that the cache tests start from. Small builders make
 * one device, status, group, layout, role or user with predictable ids; MakeFullInfo joins them
 * into one FullInfoEvent whose parts refer to each other by id, and LoadedCache feeds that event
 * to a new QCoreServiceDatabase under a login name. The tests check exact counts and key sets, so
 * a changed id, channel count or mapping here changes what they must expect. Nothing is shared
 * between calls, so a test may alter its own event or cache freely.
 */
#pragma once

// A small installation as the core describes it at login: two roles (one
// with every right, one limited to device A's first channel and one web
// page), an owner and a limited operator, two devices, three nested groups,
// two layouts and two web pages.

#include <QCoreServiceDatabase.h>

#include <Events/CoreEvents.h>
#include <Events/DeviceEvents.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>

namespace CacheTest {

using namespace Corvane::Core;

// Channels are numbered from 1 and keyed by that number as text, so two channels for "dev-a" are
// held under "1" and "2". Tests pick single channels out of such a device with channels.at("1").
inline Device MakeDevice(const std::string& id, int channels, const std::string& host = "10.0.0.5",
                         std::uint16_t port = 80)
{
    Device device;
    device.deviceID = id;
    device.name = "Device " + id;
    device.connectionInfo.host = host;
    device.connectionInfo.httpPort = port;
    device.macAddress = "00:11:22:33:44:" + id;
    for (int c = 1; c <= channels; ++c) {
        DeviceChannel channel;
        channel.deviceID = id;
        channel.channelID = std::to_string(c);
        channel.name = id + " camera " + std::to_string(c);
        channel.use = true;
        device.channels.emplace(channel.channelID, channel);
    }
    return device;
}

inline DeviceStatus MakeStatus(const std::string& deviceID, int status = 4)
{
    DeviceStatus deviceStatus;
    deviceStatus.deviceID = deviceID;
    deviceStatus.status = status;
    return deviceStatus;
}

// Resource keys with item type 0 unless they name a web page ("web-...").
inline Group MakeGroup(const std::string& id, const std::string& parent, std::initializer_list<std::string> keys = {})
{
    Group group;
    group.groupID = id;
    group.name = "Group " + id;
    group.parentGroupID = parent;
    // rfind with start position 0 can match only at the front of the key, so it works as a prefix
    // test: "web-1" gets item type 1, "dev-a_1" gets 0.
    for (const std::string& key : keys)
        group.mappings.emplace(key, GroupMapping{key, key.rfind("web-", 0) == 0 ? 1 : 0});
    return group;
}

inline Layout MakeLayout(const std::string& id, const std::string& owner, int items)
{
    Layout layout;
    layout.layoutID = id;
    layout.userName = owner;
    layout.name = "Layout " + id;
    // Item ids count from 0, unlike channel ids: "lay-own" with four items gets "lay-own-0" to
    // "lay-own-3".
    for (int i = 0; i < items; ++i) {
        LayoutItem item;
        item.layoutItemID = id + "-" + std::to_string(i);
        layout.items.push_back(item);
    }
    return layout;
}

inline UserGroup AdminRole()
{
    UserGroup role;
    role.userGroupID = "role-admin";
    role.isAdminGroup = true;
    role.playback = role.exportVideo = role.ptzControl = role.deviceControl = true;
    role.captureLocalRecording = role.audio = role.mic = true;
    // Takes the place of a resource list: this role leaves resources unset, while LimitedRole
    // names its devices and web pages.
    role.accessAllResource = true;
    return role;
}

inline UserGroup LimitedRole()
{
    UserGroup role;
    role.userGroupID = "role-limited";
    role.playback = true;
    UserGroupResource resources;
    // Maps a device id to bare channel ids, whereas groups name the same channel by the joined key
    // "dev-a_1".
    resources.devices["dev-a"] = {"1"};
    resources.webpages = {"web-1"};
    role.resources = resources;
    return role;
}

inline User MakeUser(const std::string& id, const std::string& login, const std::string& role, int type)
{
    User user;
    user.userID = id;
    user.loginID = login;
    user.userGroupID = role;
    user.userType = type;
    user.email = login + "@example.test";
    return user;
}

inline std::shared_ptr<FullInfoEvent> MakeFullInfo()
{
    auto event = std::make_shared<FullInfoEvent>();
    // Records are stored under the id they also carry. Key and id are written separately, so keep
    // them equal when adding an entry.
    event->userGroups = {{"role-admin", AdminRole()}, {"role-limited", LimitedRole()}};
    event->users = {{"u-admin", MakeUser("u-admin", "admin", "role-admin", 0)},
                    {"u-op", MakeUser("u-op", "operator", "role-limited", 2)}};
    Device a = MakeDevice("dev-a", 2, "10.0.0.5", 80);
    a.capability.dynamicEventNames = {"MotionDetection", "ObjectDetection"};
    a.capability.eventSearchResultTypes = {"MotionDetection", "Tampering"};
    Device b = MakeDevice("dev-b", 1, "10.0.0.6", 8080);
    b.capability.eventSearchResultTypes = {"Tampering", "AlarmInput"};
    event->devices = {{"dev-a", a}, {"dev-b", b}};
    event->devicesStatus = {{"dev-a", MakeStatus("dev-a")}, {"dev-b", MakeStatus("dev-b")}};
    event->devicesLatestStatus = {{"dev-a", {{"DeviceFanStatus", 1}}}};
    event->groups = {{"root", MakeGroup("root", "", {"dev-a_1", "web-1"})},
                     {"child", MakeGroup("child", "root", {"dev-a_2", "dev-b_1"})},
                     {"grandchild", MakeGroup("grandchild", "child", {"dev-a_1_x", "web-2"})}};
    // The reverse index of the groups above: six keys, two from each group, each naming the group
    // that holds it. It is written by hand, so a key added to a group needs its entry here too.
    event->groupMappings = {{"dev-a_1", "root"}, {"web-1", "root"},      {"dev-a_2", "child"},
                            {"dev-b_1", "child"}, {"dev-a_1_x", "grandchild"}, {"web-2", "grandchild"}};
    event->layouts = {{"lay-own", MakeLayout("lay-own", "u-op", 4)},
                      {"lay-shared", MakeLayout("lay-shared", "admin", 1)}};
    Webpage web1;
    web1.webpageID = "web-1";
    web1.name = "Intranet";
    Webpage web2;
    web2.webpageID = "web-2";
    web2.name = "Weather";
    event->webpages = {{"web-1", web1}, {"web-2", web2}};
    SequenceLayout sequence;
    sequence.sequenceID = "seq-1";
    event->sequenceLayouts = {{"seq-1", sequence}};
    EventRule rule;
    rule.eventRuleID = "rule-1";
    event->eventRules = {{"rule-1", rule}};
    EventSchedule schedule;
    schedule.scheduleID = "sched-1";
    event->eventSchedules = {{"sched-1", schedule}};
    event->eventEmail = std::make_shared<EventEmail>();
    event->eventEmail->sender = "viewer@example.test";
    event->ldapSetting.serverUrl = "ldap://127.0.0.1";
    event->statistics.machineId = "machine-1";
    return event;
}

template <class T>
std::shared_ptr<T> Make()
{
    return std::make_shared<T>();
}

// A cache after the login of `login` and its full load.
inline std::unique_ptr<QCoreServiceDatabase> LoadedCache(const std::string& login = "operator")
{
    auto cache = std::make_unique<QCoreServiceDatabase>();
    // Set before the load, because the load picks the login user and his role out of the users it
    // brings.
    cache->SetLoginUserID(login);
    cache->UpdateByEvent(MakeFullInfo());
    return cache;
}

template <class Map>
std::set<std::string> KeysOf(const Map& map)
{
    std::set<std::string> keys;
    for (const auto& entry : map)
        keys.insert(entry.first);
    return keys;
}

} // namespace CacheTest
