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
} // namespace

FFmpegFileWriter::FFmpegFileWriter(std::shared_ptr<MediaSourceFrameQueue> queue, QObject* parent)
    : FileWriterBase(std::move(queue), parent)
    , m_context(std::make_unique<FFmpegFileOutContext>())
{
    connect(m_context.get(), &FFmpegFileOutContext::writeFailed, this, &FileWriterBase::onWriteFailed);
    start();
    CLOG_DEBUG(kFFmpegFileWriterTag, "FFmpegFileWriter::FFmpegFileWriter()");
}

FFmpegFileWriter::~FFmpegFileWriter()
{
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
    return true;
}

bool FFmpegFileWriter::finish()
{
    m_drainBeforeClose = true;
    m_closeRequest = true;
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
        idleWait(std::chrono::milliseconds(16));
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
    idleWait(std::chrono::milliseconds(1));
}

} // namespace Corvane::Media
