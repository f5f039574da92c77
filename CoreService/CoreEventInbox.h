#pragma once

// Events handed to the core from any thread, waiting for the command strand.
//
// An alarm storm brings thousands of events a second from the device
// threads. One strand job per event made every event pay for a strand post
// and, in the job, for locking the core's weak reference, whose count all
// device threads were bouncing at once. Here an event is appended under one
// short lock and joins the drain job posted last, when no other strand job
// has been posted since; otherwise it posts a new drain.
//
// Order is what one strand job per event gives: every post to the command
// strand (drains through Push, any other job through PostJob) happens under
// the inbox's lock, so drains run in the order they were posted, and a job
// posted after an event "closes" the drain that event joined: that drain
// takes the entries up to that point and later events go to a new drain,
// posted after the job. An event raised while a drain runs goes to a drain
// posted after that moment, so it is handled after the handler that raised
// it has returned.

#include <Events/EventBase.h>
#include <Records/EventLog.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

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

    // Any thread. Appends the event; when no drain is open, opens one and
    // calls `postDrain` (under the lock) to post the job that calls Drain.
    template <class PostDrain>
    void Push(Entry entry, PostDrain&& postDrain)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open) {
            postDrain(); // may throw: then nothing was queued
            m_open = true;
        }
        m_entries.push_back(std::move(entry));
        ++m_pushed;
    }

    // Any thread. Posts another strand job through `post` (under the lock)
    // after closing the open drain, so the job runs after every event
    // pushed before and before every event pushed after.
    template <class Post>
    void PostJob(Post&& post)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        post();
        if (m_open) {
            m_closedDrainEnds.push_back(m_pushed);
            m_open = false;
        }
    }

    // Strand only, never from inside `handle`: one posted drain. Takes the
    // entries of this drain and hands each to `handle` in call order.
    template <class Handle>
    void Drain(Handle&& handle)
    {
        take();
        struct Release
        {
            std::deque<Entry>& entries;
            ~Release() { entries.clear(); }
        } release{m_draining};
        for (Entry& entry : m_draining)
            handle(entry);
    }

private:
    // Moves this drain's entries into m_draining.
    void take();

    std::mutex m_mutex;
    // Under m_mutex: entries not taken yet, in call order; the number of
    // entries ever pushed and ever taken.
    // A deque: an append under the lock never moves the entries already
    // queued (a vector's growth did, with every device thread waiting).
    std::deque<Entry> m_entries;
    std::uint64_t m_pushed = 0;
    std::uint64_t m_taken = 0;
    // Under m_mutex: where each posted drain that a later job closed ends
    // (in m_pushed counts), oldest first; whether the drain posted last is
    // still open for more events.
    std::deque<std::uint64_t> m_closedDrainEnds;
    bool m_open = false;
    // Strand only.
    std::deque<Entry> m_draining;
};

} // namespace Corvane::Core
