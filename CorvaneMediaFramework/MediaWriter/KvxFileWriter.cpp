/*
 * Takes frames from a shared queue on a worker and stores them in one container file after
 * another. Callers only set m_status; the passes of loop() act on it, creating a file, writing to
 * it or closing it. setFileParam() has to come first, since nothing is created while the status is
 * Wait. m_mutex guards the context, the drain flag and the results of the last close. loop() emits
 * its own signals after releasing it, so a directly connected slot may call back into the writer.
 */
#include "MediaWriter/KvxFileWriter.h"

#include "Log.h"
#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"
#include "MediaWriter/KvxFileOutContext.h"

#include <chrono>
#include <utility>

namespace Corvane::Media {

namespace {
constexpr const char* kKvxFileWriterTag = "[KVX-WRITER] ";
} // namespace

KvxFileWriter::KvxFileWriter(std::shared_ptr<MediaSourceFrameQueue> queue, QObject* parent)
    : FileWriterBase(std::move(queue), parent)
    , m_context(std::make_unique<KvxFileOutContext>())
{
    connect(m_context.get(), &KvxFileOutContext::writeFailed, this, &FileWriterBase::onWriteFailed);
    // The slot locks m_mutex, which loop() already holds while the context writes. The default
    // connection queues the call when the worker emits, so the same thread does not lock twice.
    connect(m_context.get(), &KvxFileOutContext::fileSplitRequest, this, &KvxFileWriter::onFileSplitRequest);
    // Started last, because loop() uses the context and its connections.
    start();
    CLOG_DEBUG(kKvxFileWriterTag, "KvxFileWriter::KvxFileWriter() THREAD START");
}

KvxFileWriter::~KvxFileWriter()
{
    stop();
    CLOG_DEBUG(kKvxFileWriterTag, "KvxFileWriter::~KvxFileWriter() THREAD END");
    // The context closes a file still open; nobody listens any more.
    m_context->disconnect(this);
    m_context.reset();
}

void KvxFileWriter::setFileParam(const QString& fileDir, const QString& fileName, const KvxFileParam& param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_context->setFileParam(fileDir, fileName, param);
    m_status = InitializeStart;
}

// Only leaves a request: the worker's next pass closes the file and fileClosed() tells when that
// is done.
bool KvxFileWriter::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drainBeforeClose = false;
    m_status = FileClose;
    return true;
}

bool KvxFileWriter::finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drainBeforeClose = true;
    m_status = FileClose;
    return true;
}

void KvxFileWriter::onFileSplitRequest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A request delivered after close() or finish() is ignored, as it would replace FileClose and
    // the file would not be closed.
    if (m_status == WriteFrames || m_status == Wait)
        m_status = InitializeStart;
}

QString KvxFileWriter::lastFilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFilePath;
}

bool KvxFileWriter::signatureMissing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signatureMissing;
}

void KvxFileWriter::loop()
{
    bool failed = false;
    bool closed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        switch (m_status.load()) {
        case InitializeStart:
            if (m_queue->size() > 0) {
                if (m_context->InitializeFile()) {
                    m_fileOpen = true;
                    m_status = WriteFrames;
                } else {
                    // Nothing pops the queue in Finished, so frames left there would just stay.
                    m_queue->clear();
                    // Leaves nothing open and reports only once, below.
                    m_context->blockSignals(true);
                    m_context->CloseFile();
                    m_context->blockSignals(false);
                    m_status = Finished;
                    failed = true;
                }
            }
            break;
        case FileClose: {
            std::shared_ptr<MediaSourceFrameBase> frame;
            // An export that ends before the worker made its file still
            // gets the frames it queued.
            if (m_drainBeforeClose && !m_fileOpen && m_queue->size() > 0) {
                m_fileOpen = m_context->InitializeFile();
                if (!m_fileOpen) {
                    m_drainBeforeClose = false;
                    failed = true;
                }
            }
            // A complete export keeps what was already queued.
            while (m_drainBeforeClose && m_queue->pop(frame)) {
                if (!m_context->WriteFrame(frame)) {
                    failed = true;
                    break;
                }
            }
            m_queue->clear();
            // Nothing was ever opened: nothing to close (and no error).
            m_context->blockSignals(!m_fileOpen);
            m_context->CloseFile();
            m_context->blockSignals(false);
            m_fileOpen = false;
            // Stored before Finished is set: status() reads without the lock, and a caller that
            // sees this close finished finds both results ready.
            m_lastFilePath = m_context->lastFilePath();
            m_signatureMissing = m_context->signatureMissing();
            m_status = Finished;
            closed = true;
            break;
        }
        default:
            break;
        }
    }
    // A failure is told before the close it belongs to.
    if (failed)
        emit writeFinished(FileWriteFailed);
    if (closed)
        emit fileClosed();
    if (failed) {
        idleWait(std::chrono::milliseconds(16));
        return;
    }
    // Read again after the switch, so a file created above gets its first frames in the same pass.
    if (m_status == WriteFrames && m_queue->size() > 0) {
        std::shared_ptr<MediaSourceFrameBase> frame;
        // The lock is taken per frame, which lets close(), finish() or a split in between frames.
        // The status is tested before each pop(), so a change leaves the remaining frames queued.
        while (m_status == WriteFrames && m_queue->pop(frame)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_context->WriteFrame(frame)) {
                // A frame that cannot be written (a full disk) fails the
                // export; the file is still closed.
                m_drainBeforeClose = false;
                // The failure is emitted in this pass, fileClosed() by the next one.
                m_status = FileClose;
                failed = true;
                break;
            }
        }
        if (failed)
            emit writeFinished(FileWriteFailed);
        idleWait(std::chrono::milliseconds(1));
        return;
    }
    idleWait(std::chrono::milliseconds(16));
}

} // namespace Corvane::Media
