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

constexpr std::size_t SlabBytes = 128 * 1024; // a slab is mapped on its own
// Blocks a thread trades with the shared list at a time: small blocks go
// by more, so that a queue node costs the lock as rarely as a record does
// per byte.
template <std::size_t BlockSize>
constexpr std::size_t Batch = BlockSize >= 512 ? 32 : 128;
template <std::size_t BlockSize>
constexpr std::size_t LocalCapacity = 2 * Batch<BlockSize>;

template <std::size_t BlockSize>
struct Shared
{
    std::mutex mutex;
    std::vector<void*> free;  // under mutex
    std::vector<void*> slabs; // under mutex

    // Under mutex.
    void addSlab()
    {
        constexpr std::size_t blocksPerSlab = SlabBytes / BlockSize;
        auto* slab = static_cast<unsigned char*>(::operator new(SlabBytes, std::align_val_t(64)));
        slabs.push_back(slab);
        CORVANE_POISON(slab, SlabBytes);
        free.reserve(free.size() + blocksPerSlab);
        for (std::size_t i = blocksPerSlab; i-- > 0;)
            free.push_back(slab + i * BlockSize);
    }
};

// Kept for the life of the process (threads may release blocks while it
// ends); its slabs are never given back.
template <std::size_t BlockSize>
Shared<BlockSize>& TheShared()
{
    static auto* shared = new Shared<BlockSize>;
    return *shared;
}

template <std::size_t BlockSize>
struct Local
{
    void* blocks[LocalCapacity<BlockSize>];
    std::size_t count = 0;

    ~Local()
    {
        // A thread that ends gives its blocks back for the others.
        auto& shared = TheShared<BlockSize>();
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.free.insert(shared.free.end(), blocks, blocks + count);
        count = 0;
    }
};

// A thread's own blocks, given back when the thread ends (a function's
// thread_local: its destructor is sure to run at the thread's end).
template <std::size_t BlockSize>
Local<BlockSize>& TheLocal()
{
    thread_local Local<BlockSize> local;
    return local;
}

} // namespace

template <std::size_t Size>
void* BlockPool<Size>::Allocate()
{
    auto& local = TheLocal<Size>();
    if (local.count == 0) {
        auto& shared = TheShared<Size>();
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.free.size() < Batch<Size>)
            shared.addSlab();
        for (std::size_t i = 0; i < Batch<Size>; ++i) {
            local.blocks[local.count++] = shared.free.back();
            shared.free.pop_back();
        }
    }
    void* block = local.blocks[--local.count];
    CORVANE_UNPOISON(block, BlockSize);
    return block;
}

template <std::size_t Size>
void BlockPool<Size>::Release(void* block)
{
    if (!block)
        return;
    CORVANE_POISON(block, BlockSize);
    auto& local = TheLocal<Size>();
    if (local.count == LocalCapacity<Size>) {
        auto& shared = TheShared<Size>();
        std::lock_guard<std::mutex> lock(shared.mutex);
        local.count -= Batch<Size>;
        shared.free.insert(shared.free.end(), local.blocks + local.count,
                           local.blocks + local.count + Batch<Size>);
    }
    local.blocks[local.count++] = block;
}

template <std::size_t Size>
std::size_t BlockPool<Size>::SlabCount()
{
    auto& shared = TheShared<Size>();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.slabs.size();
}

template class BlockPool<512>;
template class BlockPool<64>;

} // namespace Corvane::Core
