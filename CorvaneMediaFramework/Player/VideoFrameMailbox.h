#pragma once

#include <QObject>
#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Corvane::Media {

// Hands decoded frames from a source's worker to the GUI thread one at a
// time: a frame that arrives while the previous one still waits replaces it
// (the older one is dropped, counted, and never painted), so a busy GUI
// thread never holds a queue of stale pictures. At most one delivery is
// posted at any time. The frame is moved, never copied (it shares the
// decoder's buffer).
//
// Every connection to a source posts with the generation it was made in;
// clear() starts a new generation, and a frame posted with an older one is
// refused. A source's worker may be inside its emit while the GUI thread
// switches sources (disconnecting does not wait for a running call), so
// without this a frame of the old source could be painted after the switch.
//
// Threads: post() from any thread; take(), clear() and detach() on the
// receiver's thread. The receiver calls detach() before it is destroyed,
// after which nothing more is posted to it.
class VideoFrameMailbox
{
public:
    struct Letter
    {
        QVideoFrame frame;
        qlonglong playbackTimeMsec = 0;
        bool jpegColorSpace = false;
    };

    // `deliver` runs on `receiver`'s thread once per posted batch.
    VideoFrameMailbox(QObject* receiver, std::function<void()> deliver);

    // The generation that connections made now post with.
    quint64 generation() const;
    // False when the frame was refused (posted in an older generation, or
    // detached).
    bool post(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace, quint64 generation);
    // The waiting frame, if any.
    bool take(Letter& out);
    // Drops the waiting frame and starts a new generation (the source
    // changed): frames of the connections made before are refused.
    void clear();
    void detach();

    quint64 droppedFrames() const { return m_dropped.load(); }
    quint64 postedFrames() const { return m_posted.load(); }

private:
    mutable std::mutex m_mutex;
    QObject* m_receiver;
    quint64 m_generation = 0;
    std::function<void()> m_deliver;
    Letter m_letter;
    bool m_full = false;
    bool m_deliveryPosted = false;
    std::atomic<quint64> m_dropped{0};
    std::atomic<quint64> m_posted{0};
};

using VideoFrameMailboxPtr = std::shared_ptr<VideoFrameMailbox>;

} // namespace Corvane::Media
