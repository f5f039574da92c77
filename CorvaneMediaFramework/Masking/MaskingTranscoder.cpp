/*
 * Copies a time range of a recording into a new file with the masks painted in: video is decoded,
 * painted and encoded again, while audio passes through as read. setSourceParam only files a
 * request; the worker's loopTask opens the writer and the reader, and onReaderOpenResult then
 * seeks and lets frames through. Masks, painter and writer settings have to be set before that
 * request, because openLocked takes them over for the job. The worker and the GUI thread share the
 * job's state under m_mutex, and signals are sent after it is released. A complete job is reported
 * once its writer has closed the file, a failed one at once.
 */
#include "Masking/MaskingTranscoder.h"

#include "Decoder/VideoDecoder.h"
#include "Decoder/VideoEncoder.h"
#include "Decoder/VideoOutputFrame.h"
#include "Export/ExportFileName.h"
#include "Log.h"
#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/KvxReader.h"
#include "MediaSource/QelReader.h"
#include "MediaWriter/FFmpegFileWriter.h"
#include "MediaWriter/KvxFileWriter.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QFileInfo>
#include <QMetaType>
#include <QRectF>

#include <algorithm>
#include <cstring>
#include <string>

namespace Corvane::Media {

namespace {

constexpr const char* kMaskingTranscoderTag = "[MaskingTranscoder] ";
// Bit rates are whole multiples of this step.
constexpr int64_t kBitRateStep = 2048000;

// A picture that shares the decoder's planes is the decoder's reference for
// the pictures after it: masks are painted into a copy of it instead.
std::shared_ptr<VideoOutputFrame> writableCopy(const std::shared_ptr<VideoOutputFrame>& picture)
{
    // Planes that are not shared can be painted in place, which saves the copy.
    if (!picture->shared)
        return picture;
    auto copy = VideoOutputFrame::allocate(picture->width, picture->height, picture->pixelFormat);
    if (!copy)
        return {};
    // Chroma planes of 4:2:0 pictures have half the size, rounded up: a width of 1921 needs 961
    // chroma samples, and rounding down would lose the last column.
    const int chromaWidth = (picture->width + 1) / 2;
    const int chromaHeight = (picture->height + 1) / 2;
    for (int plane = 0; plane < 3; ++plane) {
        const int bytes = plane == 0 ? picture->width : chromaWidth;
        const int rows = plane == 0 ? picture->height : chromaHeight;
        if (!picture->planes[plane] || !copy->planes[plane])
            return {};
        // Rows are copied one by one because the two pictures may pad their lines differently.
        for (int row = 0; row < rows; ++row)
            std::memcpy(copy->planes[plane] + static_cast<ptrdiff_t>(row) * copy->lineSizes[plane],
                        picture->planes[plane] + static_cast<ptrdiff_t>(row) * picture->lineSizes[plane],
                        static_cast<size_t>(bytes));
    }
    // The caller compares this time with the start of the range, so the copy has to carry it.
    copy->timestamp = picture->timestamp;
    return copy;
}

} // namespace

MaskingTranscoder::MaskingTranscoder(int sourceKind, QObject* parent, DecoderManager* decoderManager,
                                     std::shared_ptr<IMediaClock> readerClock)
    : QObject(parent)
    , m_writerQueue(std::make_shared<MediaSourceFrameQueue>())
{
    // Queued connections carry these types between threads, which works only for registered types;
    // the statics register them once per process.
    static const int errorType = qRegisterMetaType<FileWriterBase::ErrorCode>("Corvane::Media::FileWriterBase::ErrorCode");
    static const int openType = qRegisterMetaType<MediaControlBase::Error>("Corvane::Media::MediaControlBase::Error");
    Q_UNUSED(errorType)
    Q_UNUSED(openType)
    if (sourceKind == LegacyBackup)
        m_reader = std::make_unique<QelReader>(readerClock);
    else
        m_reader = std::make_unique<KvxReader>(std::move(readerClock));
    m_readerQueue = m_reader->frameQueue();
    m_decoder = std::make_unique<VideoDecoder>(nullptr, false, false, decoderManager, nullptr);
    m_decoder->outParam.keepSourceSize = true;
    // decodeVideoFrame paints pictures of this format, and writableCopy relies on its plane
    // layout.
    m_decoder->outParam.format = VideoOutputFormat::YUV420P;
    // A copy with pictures missing would be a wrong copy: the viewer's
    // key-frames-only mode under load is for live tiles, not for this.
    m_decoder->followsKeyFrameMode = false;
    m_encoder = std::make_unique<VideoEncoder>(decoderManager);
    // The writer settings as the player leaves them: signed with the
    // installation's own certificate (an empty path), which its signer makes
    // at first need with a password of its own.
    m_writerParam.useDigitalSignature = true;
    m_passwordTimer.setSingleShot(true);
    m_passwordTimer.setInterval(kDefaultPasswordTimeout);
    connect(&m_passwordTimer, &QTimer::timeout, this, &MaskingTranscoder::onPasswordTimeout);
    connect(m_reader.get(), &FileReaderBase::openResult, this, &MaskingTranscoder::onReaderOpenResult,
            Qt::QueuedConnection);
    m_reader->start();
    CLOG_DEBUG(kMaskingTranscoderTag, "MaskingTranscoder::MaskingTranscoder()");
}

MaskingTranscoder::~MaskingTranscoder()
{
    CLOG_DEBUG(kMaskingTranscoderTag, "MaskingTranscoder::~MaskingTranscoder()");
    // The worker uses the members released below, so it is stopped before the first of them goes.
    stop();
    m_maskItems.clear();
    m_workMasks.clear();
    m_picture.reset();
    m_encoder.reset();
    m_decoder.reset();
    if (m_writer)
        m_writer->disconnect(this);
    m_writer.reset();
    if (m_reader)
        m_reader->disconnect(this);
    m_reader.reset();
}

void MaskingTranscoder::setMaskItems(const QList<MaskItem>& items)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A running job keeps the masks it started with; the new list counts from the next openLocked
    // on.
    m_maskItems = items;
}

void MaskingTranscoder::setPainter(const MaskPainter& painter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_painter = painter;
    // Pictures are painted at the decoder's output size, so a scale the painter brought along is
    // replaced by 1.
    m_painter.setScale(1.0f);
}

void MaskingTranscoder::setWriterParam(const KvxFileParam& param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writerParam = param;
}

void MaskingTranscoder::setSourceParam(qint64 durationMsec, qint64 startTime, qint64 endTime, const QString& sourcePath,
                                       const QString& outputFolder, const QString& outputName,
                                       const QString& sourcePassword)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_durationMsec = durationMsec;
    m_startTime = startTime;
    // MaskingExportRange::exportEndTime subtracts this same margin beforehand, so a change here
    // must keep the two in step.
    m_stopTime = endTime + kStopTimeMarginMsec;
    m_sourcePath = sourcePath;
    m_outputFolder = outputFolder;
    m_outputName = outputName;
    m_sourcePassword = sourcePassword;
    m_openRequest = true;
    wake();
}

void MaskingTranscoder::requestStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the flag is set here; loopTask closes the reader and the writer on its next pass. A job
    // stopped this way sends no writeFinished.
    m_stopRequest = true;
    wake();
}

// Empty from the opening of a job until onWriterClosed fills it in, and it stays empty for a job
// that was stopped or failed before its writer finished.
QString MaskingTranscoder::outputFilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputFilePath;
}

int64_t MaskingTranscoder::bitRateFor(qint64 fileBytes, qint64 durationMsec)
{
    const qint64 seconds = durationMsec / 1000;
    // An empty file or a duration under one second gives 0, and openLocked then leaves the
    // encoder's bit rate as it is.
    if (fileBytes <= 0 || seconds <= 0)
        return 0;
    // The source's average rate goes up to the next step. 60000000 bytes over 60 seconds are
    // 8000000 bits per second; that holds 3 whole steps, so the result is 4 steps, 8192000.
    return (fileBytes / seconds * 8 / kBitRateStep + 1) * kBitRateStep;
}

QString MaskingTranscoder::maskedFileName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with nothing after the last one, gives an empty string, which
    // initializeFileWriter refuses. "a.b.mkv" splits at the last dot into "a.b(Masked).mkv".
    if (dot < 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.left(dot) + QStringLiteral("(Masked).") + fileName.mid(dot + 1);
}

int MaskingTranscoder::progressOf(qint64 timeMsec, qint64 startTime, qint64 stopTime)
{
    // An empty or reversed range counts as done, which also keeps the division below from dividing
    // by zero.
    if (stopTime <= startTime)
        return 100;
    float progress = float(timeMsec - startTime) / float(stopTime - startTime) * 100.0f;
    // Frames before the start, or just after it, show 1 rather than 0 or less. From 10000 to
    // 20000, a time of 10010 is 0.1 percent and gives 1, while 15000 gives 50.
    progress = std::clamp(progress, 1.0f, 100.0f);
    return static_cast<int>(progress);
}

// --- worker -------------------------------------------------------------------

void MaskingTranscoder::loopTask()
{
    // A pass serves the pending requests and then handles at most one frame. Results are gathered
    // in report and sent once the mutex is free, because a directly connected slot may call back
    // into a method that locks it.
    Report report;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Opening comes before stopping, so when openLocked fails and raises m_stopRequest, the
        // block below cleans up in the same pass.
        if (m_openRequest) {
            m_openRequest = false;
            openLocked(report);
        }
        if (m_stopRequest) {
            m_stopRequest = false;
            m_reader->close();
            // A job that ended complete is being finished by its writer.
            if (m_writer && !m_awaitingClose)
                m_writer->close();
            // Frames still queued belong to the job that ended and must not reach the next one.
            m_readerQueue->clear();
            m_opened = false;
            m_idleCount = 0;
            m_failureCount = 0;
            if (!m_ended && !m_awaitingClose)
                m_ended = true; // a user's stop: nothing to report
        }
    }
    emitReport(report);

    std::shared_ptr<MediaSourceFrameBase> frame;
    qint64 startTime = 0;
    qint64 stopTime = 0;
    uint8_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Empty passes count only while the source is open, so a slow opening or a wait for the
        // password does not end the job.
        if (!m_readerQueue->pop(frame)) {
            // Only empty passes in a row end the job: a long file that
            // keeps delivering is never cut short.
            if (m_opened && !m_ended && ++m_idleCount >= kIdlePassesToEnd) {
                CLOG_INFO(kMaskingTranscoderTag, "MaskingTranscoder::loopTask() no more frames, ending the export");
                endLocked(FileWriterBase::NoError, report);
            }
        } else {
            m_idleCount = 0;
        }
        // Copies taken under the lock let decoding and encoding below run without holding it, so
        // the GUI thread is not blocked for that time.
        startTime = m_startTime;
        stopTime = m_stopTime;
        // Frames carry the seek number in 8 bits, so the counter is cut to the same width before
        // the comparison.
        serial = static_cast<uint8_t>(m_seekSerial);
        if (frame && (!m_opened || m_ended))
            frame.reset();
    }
    if (!frame) {
        emitReport(report);
        // kIdlePassesToEnd counts these waits, so a change of the interval also changes how long a
        // silent source is tolerated.
        idleWait(std::chrono::milliseconds(16));
        return;
    }
    if (frame->cseq != serial)
        return; // read before the seek

    // The first frame at or past the stop time ends the job, whether it is video or audio; the
    // stop time itself is no longer part of the range.
    if (frame->timestampMsec >= stopTime) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            endLocked(FileWriterBase::NoError, report);
        }
        emitReport(report);
        return;
    }

    const int type = frame->getMediaType();
    if (type == static_cast<int>(MediaType::Video)) {
        const auto video = std::static_pointer_cast<VideoSourceFrame>(frame);
        // A frame that gives no picture ends the pass without counting as an encoding failure.
        if (!decodeVideoFrame(video))
            return;
        if (m_picture->timestamp < startTime)
            return; // decoded for the pictures that follow, not written
        std::shared_ptr<VideoSourceFrame> encoded;
        if (m_encoder->encode(m_picture, encoded) && encoded) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Starting again at 0 makes the limit apply to failures in a row, not to their sum
            // over a long file.
            m_failureCount = 0;
            // endLocked reads this count to tell a finished export from one in which no picture
            // was written.
            if (m_writer && m_writer->write(encoded))
                ++m_videoFramesWritten;
        } else {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The count is compared before it goes up: with a limit of 3 the compared values
                // are 0, 1 and 2, so the third failure in a row ends the job.
                if (m_failureCount++ >= kEncodeFailuresToEnd - 1) {
                    CLOG_ERROR(kMaskingTranscoderTag, "MaskingTranscoder::loopTask() {} pictures in a row did not encode",
                               kEncodeFailuresToEnd);
                    endLocked(FileWriterBase::EncodeFailed, report);
                }
            }
            emitReport(report);
            return;
        }
    } else if (type == static_cast<int>(MediaType::Audio)) {
        // Audio needs no lead for decoding, so the part read ahead of the range is dropped here.
        if (frame->timestampMsec < startTime)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_writer)
            m_writer->write(frame);
    } else {
        return;
    }

    const int progress = progressOf(frame->timestampMsec, startTime, stopTime);
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The GUI thread may have ended the job while this frame was being encoded; its progress
        // is then no longer recorded or signalled.
        if (progress != m_lastProgress && !m_ended) {
            m_lastProgress = progress;
            changed = true;
        }
    }
    if (changed)
        emit progressChanged(progress);
    idleWait(std::chrono::milliseconds(1));
}

// Must be called with m_mutex held. It clears the state left by the previous job, prepares the
// writer and then asks the reader to open; the answer arrives later in onReaderOpenResult.
void MaskingTranscoder::openLocked(Report& report)
{
    m_ended = false;
    m_awaitingClose = false;
    m_writerFailed = false;
    m_passwordGiven = false;
    m_opened = false;
    m_idleCount = 0;
    m_failureCount = 0;
    m_lastProgress = 0;
    m_videoFramesWritten = 0;
    m_outputFilePath.clear();
    // The worker reads these copies without the lock while the setters may change the lists behind
    // them.
    m_workMasks = m_maskItems;
    m_workPainter = m_painter;

    const qint64 fileSize = QFileInfo(m_sourcePath).size();
    const int64_t bitRate = bitRateFor(fileSize, m_durationMsec);
    if (bitRate > 0) {
        m_encoder->setBitRate(bitRate);
        CLOG_INFO(kMaskingTranscoderTag, "MaskingTranscoder::_open() fileSize:{}, duration:{}, bitrate:{}", fileSize,
                  m_durationMsec / 1000, bitRate);
    }
    // The writer comes first, so an unusable output name ends the job before the source is opened.
    if (!initializeFileWriter(m_outputFolder, m_outputName)) {
        CLOG_ERROR(kMaskingTranscoderTag, "MaskingTranscoder::_open() initialize file writer failed");
        endLocked(FileWriterBase::SetupFailed, report);
        return;
    }
    // The new number separates this job's frames from older ones; onReaderOpenResult hands it to
    // the seek and loopTask drops frames that carry another.
    ++m_seekSerial;
    m_reader->open(m_sourcePath);
}

bool MaskingTranscoder::initializeFileWriter(const QString& folder, const QString& fileName)
{
    const QString maskedName = maskedFileName(fileName);
    // Lower case is used only for the comparison: "CLIP.MKV" is accepted and keeps its spelling in
    // the masked name.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    // The name comes from the user: it must name a file directly inside the
    // chosen folder.
    if (maskedName.isEmpty() || !ExportFileName::StaysInside(folder, maskedName)
        || (extension != QLatin1String("mkv") && extension != QLatin1String("kvx"))) {
        CLOG_ERROR(kMaskingTranscoderTag, "MaskingTranscoder::initializeFileWriter() unusable file name={}", fileName.toStdString());
        return false;
    }
    // Reports from the previous job's writer must not be taken for those of the new one.
    if (m_writer)
        m_writer->disconnect(this);
    m_writer.reset();
    // A queue of its own keeps frames left over from the previous writer out of the new file.
    m_writerQueue = std::make_shared<MediaSourceFrameQueue>();
    if (extension == QLatin1String("mkv")) {
        auto mkv = std::make_unique<FFmpegFileWriter>(m_writerQueue);
        mkv->setFilePath(folder, maskedName);
        m_writer = std::move(mkv);
    } else {
        auto kvx = std::make_unique<KvxFileWriter>(m_writerQueue);
        kvx->setFileParam(folder, maskedName, m_writerParam);
        m_writer = std::move(kvx);
    }
    // Made on the worker; its queued reports go through the GUI thread.
    m_writer->moveToThread(thread());
    connect(m_writer.get(), &FileWriterBase::writeFinished, this, &MaskingTranscoder::onWriteFinished,
            Qt::QueuedConnection);
    connect(m_writer.get(), &FileWriterBase::fileClosed, this, &MaskingTranscoder::onWriterClosed,
            Qt::QueuedConnection);
    return true;
}

// Must be called with m_mutex held, and the caller passes report to emitReport after unlocking.
// The first end wins: later calls return without changing the code or reporting again.
void MaskingTranscoder::endLocked(FileWriterBase::ErrorCode code, Report& report)
{
    if (m_ended)
        return;
    m_ended = true;
    // The next pass of loopTask closes the reader through this flag; the writer is closed there
    // too unless m_awaitingClose is set below.
    m_stopRequest = true;
    wake();
    // Reaching the end without a single written picture is turned into an error, so an empty
    // export is not announced as a success.
    if (code == FileWriterBase::NoError && m_videoFramesWritten == 0) {
        CLOG_ERROR(kMaskingTranscoderTag, "MaskingTranscoder::endLocked() no picture of the range was written");
        code = FileWriterBase::Timeout;
    }
    if (code == FileWriterBase::NoError && m_writer) {
        // Every queued frame is written before the file closes; the end is
        // told once it is whole (onWriterClosed).
        m_awaitingClose = true;
        if (auto* kvx = qobject_cast<KvxFileWriter*>(m_writer.get()))
            kvx->finish();
        else if (auto* mkv = qobject_cast<FFmpegFileWriter*>(m_writer.get()))
            mkv->finish();
        return;
    }
    // Failures are reported without waiting for the file to close.
    report.due = true;
    report.code = code;
}

// Call it without m_mutex held, since slots may run inside the emit.
void MaskingTranscoder::emitReport(const Report& report)
{
    if (report.due)
        emit writeFinished(report.code);
}

// --- GUI thread -----------------------------------------------------------------

void MaskingTranscoder::onReaderOpenResult(MediaControlBase::Error error)
{
    CLOG_INFO(kMaskingTranscoderTag, "MaskingTranscoder::onReaderOpenResult() error={}", static_cast<int>(error));
    Report report;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An answer that comes after the job was stopped or failed must not seek or mark it as
        // open.
        if (m_ended)
            return;
        if (error == MediaControlBase::NoError) {
            m_passwordTimer.stop();
            // Reading starts ahead of the range so the decoder has the pictures that the first
            // wanted one builds on; loopTask leaves out those before the start time.
            m_reader->seek(m_startTime - kSeekLeadMsec, static_cast<uint8_t>(m_seekSerial));
            // Until this is set loopTask discards what it pops, so frames count from the seek on.
            m_opened = true;
            m_idleCount = 0;
            m_failureCount = 0;
        } else if (error == MediaControlBase::PasswordRequired && !m_passwordGiven) {
            // The flag tells the first request for a password from a second one, which means the
            // password was refused and ends the job.
            m_passwordGiven = true;
            m_reader->checkPassword(m_sourcePassword);
            m_passwordTimer.start();
        } else {
            // Asked again after the password was handed over: refused.
            if (error == MediaControlBase::PasswordRequired)
                CLOG_ERROR(kMaskingTranscoderTag, "MaskingTranscoder::onReaderOpenResult() the source password was refused");
            m_passwordTimer.stop();
            endLocked(FileWriterBase::SetupFailed, report);
        }
    }
    emitReport(report);
}

void MaskingTranscoder::onPasswordTimeout()
{
    Report report;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The timer may fire just as the source opens or the job ends; there is nothing left to
        // fail then.
        if (m_ended || m_opened)
            return;
        // The reader does not answer a wrong password.
        CLOG_ERROR(kMaskingTranscoderTag, "MaskingTranscoder::onPasswordTimeout() the source password was not accepted");
        endLocked(FileWriterBase::SetupFailed, report);
    }
    emitReport(report);
}

void MaskingTranscoder::onWriteFinished(FileWriterBase::ErrorCode errorCode)
{
    Report report;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The writer reports only failures.
        const FileWriterBase::ErrorCode code
            = errorCode == FileWriterBase::NoError ? FileWriterBase::FileWriteFailed : errorCode;
        // This has to be tested before m_ended, which endLocked has already set by the time it
        // waits for the file. In the other order a failure during the final writes would be lost.
        if (m_awaitingClose) {
            m_writerFailed = true; // told when the file is closed
            return;
        }
        if (m_ended)
            return;
        endLocked(code, report);
    }
    emitReport(report);
}

void MaskingTranscoder::onWriterClosed()
{
    FileWriterBase::ErrorCode code = FileWriterBase::NoError;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A writer closed after a stop or a failure also ends up here; that job has been dealt
        // with and is not reported again.
        if (!m_awaitingClose)
            return;
        m_awaitingClose = false;
        auto* kvx = qobject_cast<KvxFileWriter*>(m_writer.get());
        auto* mkv = qobject_cast<FFmpegFileWriter*>(m_writer.get());
        // The path is stored before the result is judged and sent, so a slot of writeFinished can
        // read it, also for a file that was kept unsigned.
        m_outputFilePath = kvx ? kvx->lastFilePath() : (mkv ? mkv->lastFilePath() : QString());
        if (m_writerFailed) {
            code = FileWriterBase::FileWriteFailed;
        } else if (kvx && m_writerParam.useDigitalSignature && kvx->signatureMissing()) {
            CLOG_ERROR(kMaskingTranscoderTag, "MaskingTranscoder::onWriterClosed() the file was kept but could not be signed: {}",
                       m_outputFilePath.toStdString());
            code = FileWriterBase::FileWriteFailed;
        }
    }
    emit writeFinished(code);
}

// --- worker -------------------------------------------------------------------

bool MaskingTranscoder::decodeVideoFrame(const std::shared_ptr<VideoSourceFrame>& frame)
{
    // Clearing the last result first means that a failed decode cannot leave an old picture to be
    // encoded twice.
    m_picture.reset();
    std::shared_ptr<VideoOutputFrame> picture;
    std::string error;
    const int result = m_decoder->decodeStart(frame, picture, true, frame->width, frame->height, false, error);
    if (result != DecodeSuccess) {
        CLOG_WARN(kMaskingTranscoderTag, "MaskingTranscoder::decodeVideoFrame() Decode failed, DecodeResult:{}", result);
        return false;
    }
    // A decoder can take in a frame without having a picture ready; the pass then ends and the
    // next frame is fed.
    if (!picture) {
        CLOG_DEBUG(kMaskingTranscoderTag, "MaskingTranscoder::decodeVideoFrame() Decode success, but frame may not be ready");
        return false;
    }
    QList<QRectF> rects;
    for (const MaskItem& mask : m_workMasks) {
        QRectF rect;
        // The masks are looked up at the picture's own time, because the picture a decoder returns
        // may belong to an earlier frame than the one just passed in.
        if (mask.rectAt(picture->timestamp, &rect))
            rects.append(rect);
    }
    // No rectangles does not mean nothing to paint: when the painter's include() is false it runs
    // with an empty list as well.
    if (picture->pixelFormat == AV_PIX_FMT_YUV420P && (!rects.isEmpty() || !m_workPainter.include())) {
        picture = writableCopy(picture);
        // When no copy can be made the picture is left out of the export.
        if (!picture)
            return false;
        m_workPainter.paintOutputFrame(*picture, rects);
    }
    m_picture = picture;
    return true;
}

} // namespace Corvane::Media
