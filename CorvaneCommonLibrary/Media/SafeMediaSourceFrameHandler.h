#pragma once

#include "Media/MediaSourceFrameBase.h"

#include <memory>
#include <mutex>

namespace Corvane::Media {

// Lets a media control receive frames from the core service without being
// kept alive by it: the callback handed out holds only a weak reference, so
// a frame arriving after the control released this object is dropped.
class SafeMediaSourceFrameHandler : public std::enable_shared_from_this<SafeMediaSourceFrameHandler>
{
public:
    static std::shared_ptr<SafeMediaSourceFrameHandler> Create();
    ~SafeMediaSourceFrameHandler();

    void setMediaSourceFrameHandler(MediaSourceFrameHandler handler);
    // Throws std::bad_weak_ptr when this object is not owned by a shared_ptr.
    MediaSourceFrameHandler getMediaSourceFrameHandler();

private:
    SafeMediaSourceFrameHandler();
    void deliver(const std::shared_ptr<MediaSourceFrameBase>& frame);

    // The owner may replace its callback while a network thread delivers.
    std::mutex m_mutex;
    MediaSourceFrameHandler m_handler;
};

} // namespace Corvane::Media
