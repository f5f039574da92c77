#include "MediaWriter/FFmpegFileWriter.h"

#include "Log.h"
#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"
#include "MediaWriter/FFmpegFileOutContext.h"

#include <chrono>
#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kFFmpegFileWriterTag = "[FFmpeg-FOC] ";
// The worker sleeps until a frame enters the empty queue or a close is
// asked; the bound only keeps it from sleeping for ever on a lost wake-up.
constexpr std::chrono::milliseconds kIdleWait(500);
} // namespace

FFmpegFileWriter::FFmpegFileWriter(std::shared_ptr<MediaSourceFrameQueue> queue, QObject* parent)
    : FileWriterBase(std::move(queue), parent)
    , m_context(std::make_unique<FFmpegFileOutContext>())
{
    connect(m_context.get(), &FFmpegFileOutContext::writeFailed, this, &FileWriterBase::onWriteFailed);
    // Woken by the frames, not by a clock: an export at the recorder's own
    // pace costs nothing while it waits for the next frame. The queue may
    // outlive this writer and pass to the next one, which sets its own
    // handler: this one goes quiet when the writer goes, rather than
    // clearing whatever handler the queue holds then.
    m_wakeLink = std::make_shared<WakeLink>();
    m_wakeLink->writer = this;
    m_queue->setWakeHandler([link = m_wakeLink] {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->writer)
            link->writer->wake();
    });
    start();
    CLOG_DEBUG(kFFmpegFileWriterTag, "FFmpegFileWriter::FFmpegFileWriter()");
}

FFmpegFileWriter::~FFmpegFileWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeLink->mutex);
        m_wakeLink->writer = nullptr;
    }
    stop();
    CLOG_DEBUG(kFFmpegFileWriterTag, "FFmpegFileWriter::~FFmpegFileWriter()");
    m_context->disconnect(this);
    m_context.reset();
}

void FFmpegFileWriter::setFilePath(const QString& fileDir, const QString& fileName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_context->setFilePath(fileDir, fileName);
}

bool FFmpegFileWriter::close()
{
    m_drainBeforeClose = false;
    m_closeRequest = true;
    wake();
    return true;
}

bool FFmpegFileWriter::finish()
{
    m_drainBeforeClose = true;
    m_closeRequest = true;
    wake();
    return true;
}

QString FFmpegFileWriter::lastFilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFilePath;
}

void FFmpegFileWriter::loop()
{
    std::shared_ptr<MediaSourceFrameBase> frame;
    bool closedNow = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closeRequest.exchange(false)) {
            // A complete export keeps what was already queued.
            while (m_drainBeforeClose && m_queue->pop(frame)) {
                if (!m_context->DoWrite(frame))
                    break;
            }
            m_queue->clear();
            m_context->CloseFile();
            m_lastFilePath = m_context->lastFilePath();
            m_closed = true;
            closedNow = true;
        }
    }
    if (closedNow)
        emit fileClosed();
    if (m_queue->size() == 0) {
        idleWait(kIdleWait);
        return;
    }
    while (!m_closeRequest && m_queue->pop(frame)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_context->DoWrite(frame)) {
            close();
            emit writeFinished(FileWriterBase::FileWriteFailed);
            break;
        }
    }
}

} // namespace Corvane::Media
