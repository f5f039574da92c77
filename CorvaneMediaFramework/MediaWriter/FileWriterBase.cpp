/*
 * Filters encoded frames before they enter the queue shared with the writer's worker, and turns
 * failure messages into the writeFinished signal that callers listen to.
 */
#include "MediaWriter/FileWriterBase.h"

#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"

#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kFileWriterBaseTag = "[FILE-WRITER] ";
} // namespace

FileWriterBase::FileWriterBase(std::shared_ptr<MediaSourceFrameQueue> queue, QObject* parent)
    : QObject(parent)
    , m_queue(std::move(queue))
{
    // Qt needs the type registered to carry the signal's argument through a queued connection
    // between threads; the text must match the qualified name in the signal's declaration.
    qRegisterMetaType<Corvane::Media::FileWriterBase::ErrorCode>("Corvane::Media::FileWriterBase::ErrorCode");
    CLOG_DEBUG(kFileWriterBaseTag, "FileWriterBase::FileWriterBase()");
}

FileWriterBase::~FileWriterBase()
{
    CLOG_DEBUG(kFileWriterBaseTag, "FileWriterBase::~FileWriterBase()");
}

bool FileWriterBase::write(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (!frame || frame->dataSize == 0) {
        CLOG_DEBUG(kFileWriterBaseTag, "media source frame data size is 0.. skip");
        return false;
    }
    // The media type decides which static_cast is valid, so it is checked before any codec field
    // is read. Codec 0 means unknown, and a type that is neither video nor audio is refused.
    const int32_t type = frame->getMediaType();
    if (type == static_cast<int32_t>(MediaType::Video)) {
        if (static_cast<const VideoSourceFrame&>(*frame).videoCodec == 0) {
            CLOG_DEBUG(kFileWriterBaseTag, "unknown video codec.. skip");
            return false;
        }
    } else if (type == static_cast<int32_t>(MediaType::Audio)) {
        if (static_cast<const AudioSourceFrame&>(*frame).audioCodec == 0) {
            CLOG_DEBUG(kFileWriterBaseTag, "unknown audio codec.. skip");
            return false;
        }
    } else {
        return false;
    }
    m_queue->push(frame);
    return true;
}

void FileWriterBase::onWriteFailed(QString message)
{
    CLOG_ERROR(kFileWriterBaseTag, "FileWriterBase::onWriteFailed() {}", message.toStdString());
    // The message reaches only the log; listeners get FileWriteFailed whatever the cause was.
    emit writeFinished(FileWriteFailed);
}

} // namespace Corvane::Media
