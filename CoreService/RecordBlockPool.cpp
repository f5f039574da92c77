#include "RecordBlockPool.h"

#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CORVANE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CORVANE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define CORVANE_POISON(p, n) ((void)(p), (void)(n))
#define CORVANE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Corvane::Core {

namespace {

constexpr std::size_t BlocksPerSlab = 256; // 128 KiB: a slab is mapped on its own
constexpr std::size_t Batch = 32;
constexpr std::size_t LocalCapacity = 2 * Batch;

struct Shared
{
    std::mutex mutex;
    std::vector<void*> free;  // under mutex
    std::vector<void*> slabs; // under mutex

    // Under mutex.
    void addSlab()
    {
        auto* slab = static_cast<unsigned char*>(
            ::operator new(BlocksPerSlab * RecordBlockPool::BlockSize, std::align_val_t(64)));
        slabs.push_back(slab);
        CORVANE_POISON(slab, BlocksPerSlab * RecordBlockPool::BlockSize);
        free.reserve(free.size() + BlocksPerSlab);
        for (std::size_t i = BlocksPerSlab; i-- > 0;)
            free.push_back(slab + i * RecordBlockPool::BlockSize);
    }
};

// Kept for the life of the process (threads may release blocks while it
// ends); its slabs are never given back.
Shared& TheShared()
{
    static Shared* shared = new Shared;
    return *shared;
}

struct Local
{
    void* blocks[LocalCapacity];
    std::size_t count = 0;

    ~Local()
    {
        // A thread that ends gives its blocks back for the others.
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.free.insert(shared.free.end(), blocks, blocks + count);
        count = 0;
    }
};

thread_local Local t_local;

} // namespace

void* RecordBlockPool::Allocate()
{
    Local& local = t_local;
    if (local.count == 0) {
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.free.size() < Batch)
            shared.addSlab();
        for (std::size_t i = 0; i < Batch; ++i) {
            local.blocks[local.count++] = shared.free.back();
            shared.free.pop_back();
        }
    }
    void* block = local.blocks[--local.count];
    CORVANE_UNPOISON(block, BlockSize);
    return block;
}

void RecordBlockPool::Release(void* block)
{
    if (!block)
        return;
    CORVANE_POISON(block, BlockSize);
    Local& local = t_local;
    if (local.count == LocalCapacity) {
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        local.count -= Batch;
        shared.free.insert(shared.free.end(), local.blocks + local.count, local.blocks + local.count + Batch);
    }
    local.blocks[local.count++] = block;
}

std::size_t RecordBlockPool::SlabCount()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.slabs.size();
}

} // namespace Corvane::Core
