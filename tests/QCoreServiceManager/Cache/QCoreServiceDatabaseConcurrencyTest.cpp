// Readers on several threads while the event thread applies events: every
// read sees a whole record, and the sanitizers see no use of freed memory.

#include "CacheFixture.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace CacheTest;
namespace Dev = Corvane::Device;

TEST(QCoreServiceDatabaseConcurrency, QueriesWhileEventsApply)
{
    // The limited login matters: its role grants channel 1 of "dev-a" alone, so the keys expected
    // for "root" stay the same while the events below move groups about.
    auto cache = LoadedCache("operator");
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};

    // One lambda serves three threads, and the argument selects the extra queries each runs. It
    // captures by reference, so the threads must be joined before the cache and the atomics go out
    // of scope.
    auto reader = [&](int which) {
        while (!done.load()) {
            Device device;
            if (cache->FindDevice("dev-a", device)) {
                // A device record is never seen half-replaced.
                for (const auto& [id, channel] : device.channels)
                    ASSERT_EQ(channel.deviceID, "dev-a");
            }
            DeviceChannel channel;
            cache->FindChannel("dev-a", "1", channel);
            ChannelStatus status;
            cache->FindChannelStatus("dev-a", "1", status);
            GroupResources resources;
            cache->AllResourcesInGroup("root", resources);
            for (const std::string& key : resources.channels)
                ASSERT_EQ(key, "dev-a_1"); // the limited role never sees more
            if (which == 0) {
                cache->GetDevices();
                cache->GetEventTypeNames();
                cache->IsRegisteredAddress("10.0.0.5", 80);
            } else if (which == 1) {
                // The local pointer keeps the settings object alive while its sender is read, even
                // if the event thread replaces the settings in between.
                auto email = cache->GetEventEmail();
                if (email) {
                    ASSERT_FALSE(email->sender.empty());
                }
                cache->GetUserPermission();
                cache->GetLayouts();
                cache->GetGroups();
            } else {
                cache->AddMediaResponseTime(1);
                cache->GetBookmarks();
                cache->IsSharedLayout(std::string("lay-own"));
            }
            ++reads;
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back(reader, i);

    const int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        auto deviceStatus = Make<Dev::DeviceStatusEvent>();
        deviceStatus->deviceID = "dev-a";
        deviceStatus->deviceStatus = MakeStatus("dev-a", 4 + round % 2);
        // The channel count cycles through 2, 3 and 4, so the map a reader copies changes size
        // from round to round.
        deviceStatus->device = MakeDevice("dev-a", 2 + round % 3);
        cache->UpdateByEvent(deviceStatus);

        auto saveChannels = Make<SaveChannelsEvent>();
        saveChannels->channels = {MakeDevice("dev-a", 2).channels.at("1")};
        cache->UpdateByEvent(saveChannels);

        auto channelStatus = Make<Dev::ChannelStatusEvent>();
        channelStatus->deviceID = "dev-a";
        channelStatus->channelStatus["1"].status = round % 4;
        if (round % 10 == 0)
            channelStatus->channelStatus["2"].channel = MakeDevice("dev-a", 2).channels.at("2");
        cache->UpdateByEvent(channelStatus);

        auto saveGroup = Make<SaveGroupEvent>();
        // Odd rounds hang "child" under "root" and even rounds take it out again, so the sub-tree
        // walk of AllResourcesInGroup meets a changing tree.
        saveGroup->group = MakeGroup("child", round % 2 ? "root" : "", {"dev-a_2", "dev-b_1"});
        cache->UpdateByEvent(saveGroup);

        auto email = Make<SaveEventEmailEvent>();
        // A new object each round, filled before it is handed over: the cache keeps the event's
        // pointer, and readers may still hold the previous one.
        email->eventEmail = std::make_shared<EventEmail>();
        email->eventEmail->sender = "round-" + std::to_string(round);
        cache->UpdateByEvent(email);

        std::vector<Dev::DeviceBookmark> added;
        std::map<std::string, std::string> changed;
        std::vector<std::string> removed;
        Dev::DeviceBookmark bookmark;
        bookmark.deviceID = "dev-a";
        // Ids run from "bm-0" to "bm-4", so a round's one-entry list differs from that of the
        // round before.
        bookmark.bookmarkID = "bm-" + std::to_string(round % 5);
        cache->SyncDeviceBookmarks("dev-a", {bookmark}, added, changed, removed);

        // Full loads come in rounds 0, 50 and so on up to 250. None follows the last round, so its
        // status and sender are still there to check.
        if (round % 50 == 0)
            cache->UpdateByEvent(MakeFullInfo());
    }
    // Give the readers a fair share before stopping them.
    while (reads.load() < 300)
        std::this_thread::yield();
    done = true;
    for (std::thread& thread : readers)
        thread.join();

    ChannelStatus status;
    ASSERT_TRUE(cache->FindChannelStatus("dev-a", "1", status));
    // The last round is 299, and 299 % 4 gives 3.
    EXPECT_EQ(status.status, (rounds - 1) % 4);
    EXPECT_EQ(cache->GetEventEmail()->sender, "round-" + std::to_string(rounds - 1));
    EXPECT_GE(cache->GetSessionStatistics().sessionMediaOpenCount, 1);
}
