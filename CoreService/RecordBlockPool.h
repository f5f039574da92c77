#pragma once

// Memory for the records an alarm storm makes by the thousand.
//
// A device alarm of interest becomes a panel event with its event-log
// record inside (CoreServiceEvents.cpp), made on the device's thread and
// freed on the log writer's thread once the record is written, seconds
// later. Under a storm those records pile up faster than they are written:
// from the general allocator each one grew a thread's heap by a page or so,
// every page faulted in fresh, and after the writer's flush the heap was
// trimmed and the next storm paid again. Here they come in blocks of one
// size from slabs that are kept for the life of the process, so a storm
// after the first reuses memory that is already mapped.
//
// Blocks move between threads: each thread keeps a few free blocks of its
// own and trades them with the shared list a batch at a time, so a block
// costs a lock only once per batch. Each block size is a pool of its own.

#include <cstddef>
#include <new>

namespace Corvane::Core {

template <std::size_t Size>
class BlockPool
{
public:
    static constexpr std::size_t BlockSize = Size;

    // Any thread. Never returns null (throws std::bad_alloc when no slab
    // can be had). The block is aligned to max_align_t.
    static void* Allocate();
    // Any thread; `block` came from Allocate.
    static void Release(void* block);

    // Slabs made so far (for tests).
    static std::size_t SlabCount();
};

// The alarms' panel events with their records.
using RecordBlockPool = BlockPool<512>;
// The event inbox's queue nodes (CoreEventInbox.h), one per queued event.
using InboxBlockPool = BlockPool<64>;

extern template class BlockPool<512>;
extern template class BlockPool<64>;

// An allocator for std::allocate_shared: the object and its control block
// share one pool block.
template <class T>
struct RecordBlockAllocator
{
    using value_type = T;

    RecordBlockAllocator() noexcept = default;
    template <class U>
    RecordBlockAllocator(const RecordBlockAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks are max_align_t aligned");
        if (count == 1 && sizeof(T) <= RecordBlockPool::BlockSize)
            return static_cast<T*>(RecordBlockPool::Allocate());
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, std::size_t count) noexcept
    {
        if (count == 1 && sizeof(T) <= RecordBlockPool::BlockSize)
            RecordBlockPool::Release(pointer);
        else
            ::operator delete(pointer);
    }

    template <class U>
    bool operator==(const RecordBlockAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const RecordBlockAllocator<U>&) const noexcept
    {
        return false;
    }
};

} // namespace Corvane::Core
