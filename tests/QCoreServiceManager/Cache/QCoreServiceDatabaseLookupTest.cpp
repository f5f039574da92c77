// The cache's lookups, derived queries, visible resources and counters.

#include "CacheFixture.h"

#include <QList>

using namespace CacheTest;

TEST(QCoreServiceDatabaseLookup, EmptyBeforeAnyFullLoad)
{
    QCoreServiceDatabase cache;
    Device device;
    // A marker value: a failed find must not clear or overwrite the caller's object.
    device.name = "untouched";
    EXPECT_TRUE(cache.GetDevices().empty());
    EXPECT_FALSE(cache.FindDevice("dev-a", device));
    EXPECT_EQ(device.name, "untouched");
    // The email settings are never null, even before a load; ASSERT is used because a null here
    // would break that rule for callers that dereference the result.
    ASSERT_NE(cache.GetEventEmail(), nullptr);
    EXPECT_TRUE(cache.GetLoginUser().userID.empty());
    const QStringList names = cache.GetEventTypeNames();
    // These 20 names exist without any loaded data. The order is part of the check, since the
    // first two and the last are compared by position.
    EXPECT_EQ(names.size(), 20);
    EXPECT_EQ(names.at(0), "AlarmInput");
    EXPECT_EQ(names.at(1), "NetworkAlarmInput");
    EXPECT_EQ(names.last(), "Videoloss");
}

TEST(QCoreServiceDatabaseLookup, FindsLeaveTheOutArgumentWhenMissing)
{
    auto cache = LoadedCache();
    DeviceChannel channel;
    channel.name = "untouched";
    EXPECT_FALSE(cache->FindChannel("dev-a", "9", channel));
    EXPECT_FALSE(cache->FindChannel(QString("dev-z"), QString("1"), channel));
    EXPECT_EQ(channel.name, "untouched");
    ASSERT_TRUE(cache->FindChannel(QString("dev-a"), QString("2"), channel));
    EXPECT_EQ(channel.name, "dev-a camera 2");

    ChannelStatus channelStatus;
    channelStatus.status = 42;
    EXPECT_FALSE(cache->FindChannelStatus("dev-a", "1", channelStatus));
    EXPECT_EQ(channelStatus.status, 42);

    // The map starts with an entry of its own. The failed lookup for dev-b must leave it there,
    // and the successful one for dev-a must replace the whole map instead of merging, so "stale"
    // is gone afterwards.
    QCoreServiceDatabase::LatestStatus latest{{"stale", 9}};
    EXPECT_FALSE(cache->FindDeviceLatestStatus("dev-b", latest));
    EXPECT_EQ(latest.size(), 1u);
    ASSERT_TRUE(cache->FindDeviceLatestStatus("dev-a", latest));
    EXPECT_EQ(latest, (QCoreServiceDatabase::LatestStatus{{"DeviceFanStatus", 1}}));

    Group group;
    EXPECT_TRUE(cache->FindGroup("child", group));
    SequenceLayout sequence;
    // Sequences are found by id in the same way, with the result telling a hit from a miss.
    EXPECT_TRUE(cache->FindSequenceLayout("seq-1", sequence));
    EXPECT_FALSE(cache->FindSequenceLayout("seq-9", sequence));
    UserGroup role;
    EXPECT_TRUE(cache->FindUserGroup("role-admin", role));
    EXPECT_TRUE(role.accessAllResource);
}

TEST(QCoreServiceDatabaseLookup, RegisteredAddressAndMac)
{
    auto cache = LoadedCache();
    struct Row
    {
        std::string host;
        int port;
        bool registered;
    };
    const Row rows[] = {
        {"10.0.0.5", 80, true},    {"10.0.0.5", 8080, false}, {"10.0.0.6", 8080, true},
        {"10.0.0.6", 80, false},   {"10.0.0.7", 80, false},   {"10.0.0.5", 65616, false}, // 80 + 65536
        {"10.0.0.5", -1, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cache->IsRegisteredAddress(row.host, row.port), row.registered) << row.host << ":" << row.port;

    auto add = Make<AddDeviceEvent>();
    // The host is stored with a capital letter and found only in that spelling, so host names are
    // compared case-sensitively. The MAC check below follows the same rule.
    add->device = MakeDevice("dev-h", 1, "Camera.local", 80);
    cache->UpdateByEvent(add);
    EXPECT_TRUE(cache->IsRegisteredAddress("Camera.local", 80));
    EXPECT_FALSE(cache->IsRegisteredAddress("camera.local", 80));

    EXPECT_TRUE(cache->IsRegisteredMac("00:11:22:33:44:dev-a"));
    EXPECT_FALSE(cache->IsRegisteredMac("00:11:22:33:44:DEV-A"));
}

TEST(QCoreServiceDatabaseLookup, EventTypeSets)
{
    auto cache = LoadedCache();
    EXPECT_EQ(cache->GetObjectDetectionTypes(),
              (QSet<QString>{"MotionDetection", "ObjectDetection.Person", "ObjectDetection.Face",
                             "ObjectDetection.Vehicle", "ObjectDetection.LicensePlate"}));
    EXPECT_EQ(cache->GetDeviceEventTypes(), (QSet<QString>{"MotionDetection", "Tampering", "AlarmInput"}));
    const QStringList names = cache->GetEventTypeNames();
    // The loaded cache gives 25 names against 20 for an empty one. The list is not reduced to
    // distinct names, so MotionDetection appears twice; callers that need unique names must remove
    // duplicates themselves.
    EXPECT_EQ(names.size(), 25);
    EXPECT_EQ(names.count("MotionDetection"), 2);
    EXPECT_FALSE(names.contains("ObjectDetection"));
}

TEST(QCoreServiceDatabaseLookup, SharedLayouts)
{
    // A layout counts as shared when it exists and belongs to someone else. The owner may be
    // written as a user id or as a login id, so both forms must be recognised as the current user;
    // an unknown layout is not shared.
    auto op = LoadedCache("operator");
    EXPECT_FALSE(op->IsSharedLayout(QString("lay-own"))); // owner named by user id
    EXPECT_TRUE(op->IsSharedLayout(std::string("lay-shared")));
    EXPECT_FALSE(op->IsSharedLayout(QString("lay-missing")));
    auto admin = LoadedCache("admin");
    EXPECT_FALSE(admin->IsSharedLayout(QString("lay-shared"))); // owner named by login id
    EXPECT_TRUE(admin->IsSharedLayout(QString("lay-own")));
}

TEST(QCoreServiceDatabaseLookup, AllResourcesWalksEverySubGroupLevel)
{
    auto cache = LoadedCache("admin");
    GroupResources resources;
    cache->AllResourcesInGroup("root", resources);
    EXPECT_EQ(resources.channels, (std::set<std::string>{"dev-a_1", "dev-a_1_x", "dev-a_2", "dev-b_1"}));
    EXPECT_EQ(resources.webpages, (std::set<std::string>{"web-1", "web-2"}));

    GroupResources some;
    // The walk adds to what the caller passes in and clears nothing, so results of several calls
    // can be collected. The grandchild's resources are reached again through child, and the sets
    // absorb the repeats.
    some.channels.insert("kept");
    cache->AllResourcesInGroup("grandchild", some);
    cache->AllResourcesInGroup("child", some);
    EXPECT_EQ(some.channels, (std::set<std::string>{"dev-a_1_x", "dev-a_2", "dev-b_1", "kept"}));

    GroupResources none;
    // An unknown group id is no error; it simply adds nothing.
    cache->AllResourcesInGroup("missing", none);
    EXPECT_TRUE(none.channels.empty() && none.webpages.empty());
}

TEST(QCoreServiceDatabaseLookup, RestrictedRoleSeesOnlyItsResources)
{
    auto cache = LoadedCache("operator"); // type 2, role: dev-a channel 1, web-1
    GroupResources resources;
    cache->AllResourcesInGroup("root", resources);
    EXPECT_EQ(resources.channels, (std::set<std::string>{"dev-a_1"})); // not dev-a_2, dev-b_1 nor dev-a_1_x
    EXPECT_EQ(resources.webpages, (std::set<std::string>{"web-1"}));

    // A role without a resource list sees nothing; one with all-resource
    // access sees everything.
    auto role = Make<SaveUserGroupEvent>();
    role->userGroup = LimitedRole();
    // An absent list is treated as no access, not as no restriction. The walk reads the role anew,
    // so the saved change takes effect on the next call without another full load.
    role->userGroup.resources.reset();
    cache->UpdateByEvent(role);
    GroupResources nothing;
    cache->AllResourcesInGroup("root", nothing);
    EXPECT_TRUE(nothing.channels.empty() && nothing.webpages.empty());

    // The same event object is changed and sent again. The resource list is still absent here, so
    // the all-resource flag must be looked at before the list; the operator then gets the same 4
    // channels as the admin.
    role->userGroup.accessAllResource = true;
    cache->UpdateByEvent(role);
    GroupResources all;
    cache->AllResourcesInGroup("root", all);
    EXPECT_EQ(all.channels.size(), 4u);
}

TEST(QCoreServiceDatabaseLookup, CyclicGroupsEndTheWalk)
{
    auto cache = LoadedCache("admin");
    auto save = Make<SaveGroupEvent>();
    // This closes the loop root, child, grandchild, root. Starting at child, dev-a_1 can only come
    // from root, so its presence shows that the walk went through the loop and still ended without
    // visiting groups forever.
    save->group = MakeGroup("root", "grandchild", {"dev-a_1", "web-1"}); // root under its own grandchild
    cache->UpdateByEvent(save);
    GroupResources resources;
    cache->AllResourcesInGroup("child", resources);
    EXPECT_EQ(resources.channels, (std::set<std::string>{"dev-a_1", "dev-a_1_x", "dev-a_2", "dev-b_1"}));
}

namespace {
// FillItemNames takes a list of this test-local type, so it depends on the member names and not on
// a particular item class.
struct DropItem
{
    int itemTypeId = 0;
    QString itemId;
    QString subId;
    QString name;
};
} // namespace

TEST(QCoreServiceDatabaseLookup, FillItemNamesNamesChannelsWebpagesAndLayouts)
{
    auto cache = LoadedCache();
    // The type id selects the lookup: 0 is a channel, with the device in itemId and the channel in
    // subId, 1 a webpage and 3 a layout. Types 2 and 4 are left alone, so "v" stays and seq-1 gets
    // no name although the cache knows that sequence. A channel that is not found keeps the name
    // it had.
    QList<DropItem> items = {
        {0, "dev-a", "2", ""},          {0, "dev-a", "9", "kept"}, {1, "web-1", "", ""},
        {2, "file:///v.mp4", "", "v"}, {3, "lay-own", "", ""},     {4, "seq-1", "", ""},
    };
    cache->FillItemNames(items);
    EXPECT_EQ(items[0].name, "dev-a camera 2");
    EXPECT_EQ(items[1].name, "kept");
    EXPECT_EQ(items[2].name, "Intranet");
    EXPECT_EQ(items[3].name, "v");
    EXPECT_EQ(items[4].name, "Layout lay-own");
    EXPECT_EQ(items[5].name, "");
}

TEST(QCoreServiceDatabaseLookup, StatisticsCounters)
{
    auto cache = LoadedCache();
    // An open is counted only for a layout the cache holds, so the unknown id leaves the counter
    // at 0.
    cache->AddLayoutOpenCount("lay-missing");
    EXPECT_EQ(cache->GetStatisticsInfo().layoutOpenCount, 0);
    cache->AddLayoutOpenCount("lay-own");
    EXPECT_EQ(cache->GetStatisticsInfo().layoutOpenCount, 1);
    EXPECT_EQ(cache->GetStatisticsInfo().channelOpenCount, 4);

    // Each call adds one open and its time to the sum: 120 + 80 = 200 over 2 opens, from which an
    // average of 100 can be worked out.
    cache->AddMediaResponseTime(120);
    cache->AddMediaResponseTime(80);
    EXPECT_EQ(cache->GetSessionStatistics().sessionMediaOpenCount, 2);
    EXPECT_EQ(cache->GetSessionStatistics().sessionResponseTimeSum, 200);

    // The run's counters survive a full load; the stored record is replaced.
    Statistics stored = cache->GetStatisticsInfo();
    stored.mediaOpenCount = 7;
    cache->SetStatisticsInfo(stored);
    EXPECT_EQ(cache->GetStatisticsInfo().mediaOpenCount, 7);
    // The load resets the stored count from 7 to 0, while the 2 opens counted above remain in the
    // session record.
    cache->UpdateByEvent(MakeFullInfo());
    EXPECT_EQ(cache->GetStatisticsInfo().mediaOpenCount, 0);
    EXPECT_EQ(cache->GetSessionStatistics().sessionMediaOpenCount, 2);
}

TEST(QCoreServiceDatabaseLookup, EmailDataSourceReadsTheCacheAndKeepsItAlive)
{
    auto cache = QSharedPointer<QCoreServiceDatabase>::create();
    cache->SetLoginUserID("admin");
    cache->UpdateByEvent(MakeFullInfo());
    std::shared_ptr<EmailManagerDataSource> source = QCoreServiceDatabase::EmailDataSource(cache);
    // A weak pointer lets the test watch the cache's lifetime without extending it; a second
    // strong one would keep it alive and make both isNull checks meaningless.
    QWeakPointer<QCoreServiceDatabase> weak = cache;
    // From here the data source is the sole owner, so the reads below work only because it holds a
    // strong reference.
    cache.reset();
    ASSERT_FALSE(weak.isNull());
    EXPECT_EQ(source->GetEventEmail()->sender, "viewer@example.test");
    EXPECT_EQ(source->GetUsers().at("u-op").email, "operator@example.test");
    Device device;
    EXPECT_TRUE(source->FindDevice("dev-b", device));
    source.reset();
    // Releasing the source frees the cache, which shows that the two do not own each other in a
    // loop.
    EXPECT_TRUE(weak.isNull());
    // A null cache yields a null source, so callers have to check the result before use.
    EXPECT_EQ(QCoreServiceDatabase::EmailDataSource({}), nullptr);
}
