#pragma once

// Events and jobs handed to the core from any thread, waiting for the
// command strand.
//
// An alarm storm brings thousands of events a second from the device
// threads. One strand job per event made every event pay for a strand post
// and, in the job, for locking the core's weak reference, whose count all
// device threads were bouncing at once. A queue under one mutex came next:
// with sixteen device threads on a few cores the mutex was taken in turn by
// sleeping and waking threads (a futex call on most appends), and the
// strand's own turn at it waited behind them. Here an append is one atomic
// exchange on an intrusive list (a multi-producer, single-consumer queue
// with a stub node), and one drain job at a time takes entries off it on
// the strand: only an append that finds no drain scheduled posts one.
//
// Order: the list's order is the order of the exchanges, so each thread's
// entries keep their call order, and jobs (PushJob: whatever else the core
// runs on the strand for a caller) share the list with the events, so a job
// runs after every event pushed before it and before every event pushed
// after it. A job runs inside the drain, on the strand. An event raised
// while a drain runs is appended behind what is queued, so it is handled
// after the handler that raised it has returned.
//
// A drain handles at most `Budget` entries and then posts the next drain,
// so other strand work gets its turn during a storm. An append that has
// swapped the list's head but not yet linked its node shows as "under way"
// to the drain: the drain stays scheduled and posts itself again rather
// than wait. A handler or job that throws ends the drain; the next one is
// posted before the exception goes on to the strand's thread.

#include <Events/EventBase.h>
#include <Records/EventLog.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Corvane::Core {

class CoreEventInbox
{
public:
    struct Entry
    {
        std::shared_ptr<EventBase> event;
        // A device alarm's event-log record, built on the caller's thread
        // (empty for an alarm of no interest and for every other event).
        std::shared_ptr<EventLog> record;
        // The panel event that shows the record; the record lives inside
        // it (empty when `record` is).
        std::shared_ptr<EventBase> panel;
    };

    // Entries one drain job handles before it posts the next.
    static constexpr std::size_t Budget = 1024;
    // Beyond this many waiting entries a caller off the strand is asked to
    // give way to the strand (Crowded).
    static constexpr std::size_t Backlog = 4 * Budget;

    CoreEventInbox();
    ~CoreEventInbox();
    CoreEventInbox(const CoreEventInbox&) = delete;
    CoreEventInbox& operator=(const CoreEventInbox&) = delete;

    // Any thread. Appends the event; when no drain is scheduled, schedules
    // one by calling `postDrain`, which posts the job that calls Drain.
    // When `postDrain` throws, no drain is scheduled and the exception goes
    // on; the entry waits for the next drain.
    template <class PostDrain>
    void Push(Entry entry, PostDrain&& postDrain)
    {
        NodePtr node(newNode());
        node->entry = std::move(entry);
        append(node.release());
        schedule(postDrain);
    }

    // Any thread. Appends a job that the drain runs in its turn, as Push
    // does with an event.
    template <class Job, class PostDrain>
    void PushJob(Job&& job, PostDrain&& postDrain)
    {
        NodePtr node(newNode());
        node->job = std::make_unique<JobOf<std::decay_t<Job>>>(std::forward<Job>(job));
        append(node.release());
        schedule(postDrain);
    }

    // Any thread, once no drain posted so far can run any more (the core's
    // destructor: a drain bound weakly to the core does nothing now):
    // forgets the drain scheduled, so the next push posts one.
    void ForgetScheduledDrain() { m_scheduled.store(false); }

    // Any thread: whether more than Backlog entries wait (a moment's view).
    bool Crowded() const { return waiting() > Backlog; }

    // Strand only, from the job `postDrain` posted, never from inside
    // `handle` or a job. Hands up to Budget entries to `handle` and runs
    // the jobs among them, in call order; posts the next drain through
    // `postDrain` while more wait, and ends the schedule when none do.
    template <class Handle, class PostDrain>
    void Drain(Handle&& handle, PostDrain&& postDrain)
    {
        // The count of entries taken, which device threads read (Crowded),
        // goes out every TakenStep entries and when the drain ends, not
        // after every entry: each store took the line from every thread
        // that had read it.
        std::uint64_t taken = m_taken.load(std::memory_order_relaxed);
        try {
            for (std::size_t handled = 0; handled < Budget; ++handled) {
                NodePtr node(pop());
                if (!node) {
                    if (underWay())
                        break; // an append is linking its node: come back
                    m_taken.store(taken, std::memory_order_relaxed);
                    if (!settle())
                        return; // empty, or an append posted the next drain
                    continue;
                }
                if (++taken % TakenStep == 0)
                    m_taken.store(taken, std::memory_order_relaxed);
                prefetchFollowing();
                if (node->job)
                    node->job->run();
                else
                    handle(node->entry);
            }
        } catch (...) {
            m_taken.store(taken, std::memory_order_relaxed);
            postDrain();
            throw;
        }
        m_taken.store(taken, std::memory_order_relaxed);
        postDrain();
    }

private:
    struct Job
    {
        virtual ~Job() = default;
        virtual void run() = 0;
    };
    template <class Body>
    struct JobOf final : Job
    {
        template <class B>
        explicit JobOf(B&& b)
            : body(std::forward<B>(b))
        {
        }
        void run() override { body(); }
        Body body;
    };
    struct Node
    {
        std::atomic<Node*> next{nullptr};
        Entry entry;
        std::unique_ptr<Job> job; // set for a job, else `entry` is the event
    };
    // Nodes come from a pool of their own (RecordBlockPool.h): an event
    // costs no trip to the general allocator on the device's thread, and
    // the memory the strand frees goes back to the device threads.
    static Node* newNode();
    struct FreeNode
    {
        void operator()(Node* node) const noexcept;
    };
    using NodePtr = std::unique_ptr<Node, FreeNode>;

    template <class PostDrain>
    void schedule(PostDrain& postDrain)
    {
        // A look first: under a storm a drain is nearly always scheduled,
        // and an exchange by every append would take the line from all the
        // others. Sequentially consistent like the exchange, so either this
        // look comes before the drain's settle() ended the schedule, and
        // that drain sees the node appended (the head exchange precedes
        // this look), or it sees the schedule ended and exchanges.
        if (m_scheduled.load(std::memory_order_seq_cst) || m_scheduled.exchange(true))
            return;
        try {
            postDrain();
        } catch (...) {
            m_scheduled.store(false);
            throw;
        }
    }

    std::uint64_t waiting() const
    {
        return m_appended.load(std::memory_order_relaxed) - m_taken.load(std::memory_order_relaxed);
    }

    // Strand, after a pop: asks for the memory the next entries' handling
    // will read, while this one is handled. Nodes, events and records are
    // written on the device threads, so each is a cache miss on the strand
    // (most of a drain's time under a storm when nothing asks ahead): the
    // node after the next one, and the next entry's event and record.
    void prefetchFollowing() const
    {
        const Node* following = m_tail;
        if (const Node* after = following->next.load(std::memory_order_relaxed))
            __builtin_prefetch(after);
        if (const EventBase* event = following->entry.event.get())
            __builtin_prefetch(event);
        if (const EventLog* record = following->entry.record.get()) {
            // The fields the log and the rules read come first in a record.
            const char* bytes = reinterpret_cast<const char*>(record);
            for (std::size_t line = 0; line < PrefetchedRecordBytes; line += 64)
                __builtin_prefetch(bytes + line);
        }
    }
    static constexpr std::size_t PrefetchedRecordBytes = 256;

    // Any thread: links `node` at the list's end.
    void append(Node* node);
    // Strand: the oldest linked node, now the caller's, or null.
    Node* pop();
    // Strand, after pop gave null: whether an append has taken its place
    // but not linked its node yet.
    bool underWay() const;
    // Strand, with the list empty: ends the schedule. False when it stays
    // ended (or an append has posted the next drain), true when an append
    // came in between and this drain goes on with it.
    bool settle();

    // The last node appended (the stub when nothing is); every append
    // exchanges it.
    std::atomic<Node*> m_head;
    // Entries ever appended (beside the head: the append that exchanges the
    // head owns this line already) and taken off (strand; published every
    // TakenStep entries, on a line of its own that device threads read).
    std::atomic<std::uint64_t> m_appended{0};
    alignas(64) std::atomic<std::uint64_t> m_taken{0};
    static constexpr std::uint64_t TakenStep = 64;
    // Strand: the next node to pop (the stub when the list was emptied).
    alignas(64) Node* m_tail;
    Node m_stub;
    // Whether a drain is posted or running: read by every append, written
    // when a drain is scheduled or ends.
    alignas(64) std::atomic<bool> m_scheduled{false};
};

} // namespace Corvane::Core
