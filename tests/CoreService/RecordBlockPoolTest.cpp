// The alarm records' block pool: objects made through it work as any
// shared object, blocks freed on another thread are used again, and a storm
// after the first takes no new memory.

#include "RecordBlockPool.h"

#include <Events/CoreServiceEvents.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace Corvane::Core;

namespace {

// Makes `count` panel events with records on `threads` threads, then frees
// them all on one other thread, as the log writer does after its flush.
void Storm(int threads, int count)
{
    std::vector<std::vector<std::shared_ptr<ShowEventPanelEvent>>> made(threads);
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&made, t, count, threads] {
            for (int i = 0; i < count / threads; ++i) {
                auto panel = std::allocate_shared<ShowEventPanelEvent>(RecordBlockAllocator<ShowEventPanelEvent>());
                panel->eventLog.eventLogID = "record " + std::to_string(t) + "/" + std::to_string(i);
                panel->eventLog.sourceParameters["Channel"] = std::to_string(i);
                made[t].push_back(std::move(panel));
            }
        });
    }
    for (auto& poster : posters)
        poster.join();
    std::thread writer([&made, threads, count] {
        std::set<const void*> distinct;
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < count / threads; ++i) {
                const auto& panel = made[t][i];
                ASSERT_EQ(panel->eventLog.eventLogID, "record " + std::to_string(t) + "/" + std::to_string(i));
                distinct.insert(panel.get());
            }
        }
        EXPECT_EQ(distinct.size(), static_cast<std::size_t>(count / threads * threads));
        made.clear();
    });
    writer.join();
}

} // namespace

TEST(RecordBlockPool, APanelAndItsControlBlockFitOneBlock)
{
    // The pool serves what the hub makes; were a panel to outgrow a block,
    // the allocator would silently fall back to the general one.
    EXPECT_LE(sizeof(ShowEventPanelEvent) + 2 * sizeof(void*), RecordBlockPool::BlockSize);
    EXPECT_LE(sizeof(ShowSystemAlarmPanelEvent) + 2 * sizeof(void*), RecordBlockPool::BlockSize);
}

TEST(RecordBlockPool, ASecondStormReusesTheFirstStormsMemory)
{
    Storm(8, 4000);
    const std::size_t slabs = RecordBlockPool::SlabCount();
    EXPECT_GE(slabs, 4000u / 256u);
    Storm(8, 4000);
    Storm(16, 4000);
    EXPECT_EQ(RecordBlockPool::SlabCount(), slabs);
}

TEST(RecordBlockPool, AWeakReferenceOutlivesTheObjectSafely)
{
    std::weak_ptr<ShowEventPanelEvent> weak;
    {
        auto panel = std::allocate_shared<ShowEventPanelEvent>(RecordBlockAllocator<ShowEventPanelEvent>());
        std::shared_ptr<EventLog> record(panel, &panel->eventLog);
        weak = panel;
        panel.reset();
        EXPECT_FALSE(weak.expired()) << "the record keeps its panel";
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(weak.lock(), nullptr);
}
