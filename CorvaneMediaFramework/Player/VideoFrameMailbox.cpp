#include "VideoFrameMailbox.h"

#include <QMetaObject>

namespace Corvane::Media {

VideoFrameMailbox::VideoFrameMailbox(QObject* receiver, std::function<void()> deliver)
    : m_receiver(receiver)
    , m_deliver(std::move(deliver))
{
}

quint64 VideoFrameMailbox::generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

bool VideoFrameMailbox::post(const QVideoFrame& frame, qlonglong playbackTimeMsec, bool jpegColorSpace,
                             quint64 generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_receiver || generation != m_generation)
        return false;
    ++m_posted;
    if (m_full)
        ++m_dropped;
    m_letter.frame = frame;
    m_letter.playbackTimeMsec = playbackTimeMsec;
    m_letter.jpegColorSpace = jpegColorSpace;
    m_full = true;
    if (m_deliveryPosted)
        return true;
    m_deliveryPosted = true;
    // Posted under the lock: detach() waits for it, so the receiver is alive
    // here, and Qt drops the posted call if the receiver goes first.
    QMetaObject::invokeMethod(m_receiver, m_deliver, Qt::QueuedConnection);
    return true;
}

bool VideoFrameMailbox::take(Letter& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deliveryPosted = false;
    if (!m_full)
        return false;
    out = std::move(m_letter);
    m_letter = Letter{};
    m_full = false;
    return true;
}

void VideoFrameMailbox::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    m_letter = Letter{};
    m_full = false;
}

void VideoFrameMailbox::detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiver = nullptr;
    m_letter = Letter{};
    m_full = false;
}

} // namespace Corvane::Media
