#pragma once

#include "Media/MediaSourceFrameBase.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Corvane::Media {

// Carries frames from the thread that produced them to the worker that
// consumes them. One mutex guards everything; the per-type counters let the
// producer watch the number of buffered video frames without walking the deque.
// Always created with std::make_shared and shared by producer and consumer.
class MediaSourceFrameQueue
{
public:
    void push(const std::shared_ptr<MediaSourceFrameBase>& frame);
    bool pop(std::shared_ptr<MediaSourceFrameBase>& out);
    bool popFront();
    bool front(std::shared_ptr<MediaSourceFrameBase>& out) const;
    void clear();
    size_t size() const;
    size_t videoCount() const;
    size_t audioCount() const;
    size_t metaCount() const;

    // The newest queued video frame (null when none is queued): how far the
    // stream has come while the consumer works through older frames.
    std::shared_ptr<MediaSourceFrameBase> newestVideo() const;
    // Drops every frame queued before the newest video key frame, so that
    // a consumer that fell behind can go on decoding from there; returns
    // how many were dropped (0 when no key frame is queued or it is first).
    size_t dropBeforeNewestKeyFrame();

    // Called when a push makes the queue non-empty, so that a consumer that
    // sleeps while the queue is empty can be woken. Runs under the queue's
    // lock: once setWakeHandler({}) returns, the old handler is not running
    // and will not run again. It must not touch the queue.
    void setWakeHandler(std::function<void()> handler);

    // Counters match the queued frames (tests call this after every step).
    bool checkInvariants() const;

private:
    void countLocked(const MediaSourceFrameBase* frame, int delta);

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<MediaSourceFrameBase>> m_frames;
    size_t m_videoCount = 0;
    size_t m_audioCount = 0;
    size_t m_metaCount = 0;
    std::function<void()> m_wakeHandler;
};

} // namespace Corvane::Media
