#include "Media/SafeMediaSourceFrameHandler.h"

#include "Log.h"
#include "WeakCallback.h"

namespace Corvane::Media {

std::shared_ptr<SafeMediaSourceFrameHandler> SafeMediaSourceFrameHandler::Create()
{
    return std::shared_ptr<SafeMediaSourceFrameHandler>(new SafeMediaSourceFrameHandler());
}

SafeMediaSourceFrameHandler::SafeMediaSourceFrameHandler()
{
    CLOG_DEBUG(LogTag::None, "SafeMediaSourceFrameHandler::SafeMediaSourceFrameHandler()");
}

SafeMediaSourceFrameHandler::~SafeMediaSourceFrameHandler()
{
    CLOG_DEBUG(LogTag::None, "SafeMediaSourceFrameHandler::~SafeMediaSourceFrameHandler()");
}

void SafeMediaSourceFrameHandler::setMediaSourceFrameHandler(MediaSourceFrameHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

MediaSourceFrameHandler SafeMediaSourceFrameHandler::getMediaSourceFrameHandler()
{
    // The weak callback keeps this object alive for exactly one call and
    // drops the frame once the owner has released it.
    return weak_callback(shared_from_this(),
                         [this](const std::shared_ptr<MediaSourceFrameBase>& frame) { deliver(frame); });
}

void SafeMediaSourceFrameHandler::deliver(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    MediaSourceFrameHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    if (handler)
        handler(frame);
}

} // namespace Corvane::Media
