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
// Threads: post() from any thread; take() and detach() on the receiver's
// thread. The receiver calls detach() before it is destroyed, after which
// nothing more is posted to it.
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

    void post(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace);
    // The waiting frame, if any.
    bool take(Letter& out);
    // Drops the waiting frame (the source changed).
    void clear();
    void detach();

    quint64 droppedFrames() const { return m_dropped.load(); }
    quint64 postedFrames() const { return m_posted.load(); }

private:
    std::mutex m_mutex;
    QObject* m_receiver;
    std::function<void()> m_deliver;
    Letter m_letter;
    bool m_full = false;
    bool m_deliveryPosted = false;
    std::atomic<quint64> m_dropped{0};
    std::atomic<quint64> m_posted{0};
};

using VideoFrameMailboxPtr = std::shared_ptr<VideoFrameMailbox>;

} // namespace Corvane::Media
