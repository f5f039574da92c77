#include "CoreEventInbox.h"

#include "RecordBlockPool.h"

#include <memory>
#include <new>

namespace Corvane::Core {

CoreEventInbox::CoreEventInbox()
    : m_head(&m_stub)
    , m_tail(&m_stub)
{
}

CoreEventInbox::~CoreEventInbox()
{
    // No append can run any more: whatever is linked is freed.
    while (Node* node = pop())
        FreeNode()(node);
}

CoreEventInbox::Node* CoreEventInbox::newNode()
{
    static_assert(sizeof(Node) <= InboxBlockPool::BlockSize && alignof(Node) <= alignof(std::max_align_t),
                  "a queue node fits one pool block");
    void* block = InboxBlockPool::Allocate();
    try {
        return new (block) Node;
    } catch (...) {
        InboxBlockPool::Release(block);
        throw;
    }
}

void CoreEventInbox::FreeNode::operator()(Node* node) const noexcept
{
    node->~Node();
    InboxBlockPool::Release(node);
}

void CoreEventInbox::append(Node* node)
{
    node->next.store(nullptr, std::memory_order_relaxed);
    // Sequentially consistent with the drain's look at the head in settle():
    // either the drain sees this node or this append sees the schedule
    // ended and posts the next drain.
    Node* previous = m_head.exchange(node, std::memory_order_seq_cst);
    previous->next.store(node, std::memory_order_release);
    if (node != &m_stub)
        m_appended.fetch_add(1, std::memory_order_relaxed);
}

CoreEventInbox::Node* CoreEventInbox::pop()
{
    Node* tail = m_tail;
    Node* next = tail->next.load(std::memory_order_acquire);
    if (tail == &m_stub) {
        if (!next)
            return nullptr;
        m_tail = next;
        tail = next;
        next = next->next.load(std::memory_order_acquire);
    }
    if (next) {
        m_tail = next;
        return tail;
    }
    // `tail` is the last node linked: it can go only once a node follows
    // it, so the stub goes in behind it, unless an append is under way.
    if (tail != m_head.load(std::memory_order_seq_cst))
        return nullptr;
    append(&m_stub);
    next = tail->next.load(std::memory_order_acquire);
    if (next) {
        m_tail = next;
        return tail;
    }
    return nullptr;
}

bool CoreEventInbox::underWay() const
{
    return m_tail->next.load(std::memory_order_acquire) != nullptr ||
           m_head.load(std::memory_order_seq_cst) != m_tail;
}

bool CoreEventInbox::settle()
{
    m_scheduled.store(false, std::memory_order_seq_cst);
    if (!underWay())
        return false;
    // An append came in after the list emptied: whoever schedules first
    // drains it.
    return !m_scheduled.exchange(true, std::memory_order_seq_cst);
}

} // namespace Corvane::Core
