#include "Media/MediaSourceFrameQueue.h"

#include "Media/VideoSourceFrame.h"

namespace Corvane::Media {

void MediaSourceFrameQueue::countLocked(const MediaSourceFrameBase* frame, int delta)
{
    if (!frame)
        return;
    switch (static_cast<MediaType>(frame->getMediaType())) {
    case MediaType::Video: m_videoCount += delta; break;
    case MediaType::Audio: m_audioCount += delta; break;
    case MediaType::Metadata: m_metaCount += delta; break;
    default: break; // subtitles and codec parameters are queued but not counted
    }
}

void MediaSourceFrameQueue::push(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    countLocked(frame.get(), 1);
    m_frames.push_back(frame);
    if (m_frames.size() == 1 && m_wakeHandler)
        m_wakeHandler();
}

void MediaSourceFrameQueue::setWakeHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wakeHandler = std::move(handler);
}

bool MediaSourceFrameQueue::pop(std::shared_ptr<MediaSourceFrameBase>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty())
        return false;
    out = std::move(m_frames.front());
    m_frames.pop_front();
    countLocked(out.get(), -1);
    return true;
}

bool MediaSourceFrameQueue::popFront()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty())
        return false;
    countLocked(m_frames.front().get(), -1);
    m_frames.pop_front();
    return true;
}

bool MediaSourceFrameQueue::front(std::shared_ptr<MediaSourceFrameBase>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty())
        return false;
    out = m_frames.front();
    return true;
}

void MediaSourceFrameQueue::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
    m_videoCount = m_audioCount = m_metaCount = 0;
}

size_t MediaSourceFrameQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

size_t MediaSourceFrameQueue::videoCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_videoCount;
}

size_t MediaSourceFrameQueue::audioCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audioCount;
}

size_t MediaSourceFrameQueue::metaCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_metaCount;
}

std::shared_ptr<MediaSourceFrameBase> MediaSourceFrameQueue::newestVideo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_videoCount == 0)
        return {};
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
        if (*it && (*it)->getMediaType() == static_cast<int32_t>(MediaType::Video))
            return *it;
    return {};
}

size_t MediaSourceFrameQueue::dropBeforeNewestKeyFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_videoCount == 0)
        return 0;
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        const auto* video = dynamic_cast<const VideoSourceFrame*>(it->get());
        if (!video || video->frameType != static_cast<int32_t>(VideoFrameType::KeyFrame))
            continue;
        const auto keyFrame = it.base() - 1;
        for (auto dropped = m_frames.begin(); dropped != keyFrame; ++dropped)
            countLocked(dropped->get(), -1);
        const auto count = static_cast<size_t>(keyFrame - m_frames.begin());
        m_frames.erase(m_frames.begin(), keyFrame);
        return count;
    }
    return 0;
}

bool MediaSourceFrameQueue::checkInvariants() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t video = 0, audio = 0, meta = 0;
    for (const auto& frame : m_frames) {
        if (!frame)
            continue;
        switch (static_cast<MediaType>(frame->getMediaType())) {
        case MediaType::Video: ++video; break;
        case MediaType::Audio: ++audio; break;
        case MediaType::Metadata: ++meta; break;
        default: break;
        }
    }
    return video == m_videoCount && audio == m_audioCount && meta == m_metaCount;
}

} // namespace Corvane::Media
