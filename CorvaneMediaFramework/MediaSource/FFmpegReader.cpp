/*
 * Reads a local media file on a worker thread and turns its packets into frames in a queue that
 * the frame source empties. Requests only store values and flags under m_requestMutex and wake the
 * worker; loopTask() then applies them, reads at most one packet and sleeps as long as readOnce()
 * says. A request carrying a new serial clears the queue and seeks, and each packet frame is
 * stamped with the serial in force, so a consumer can tell old frames from new ones. The FFmpeg
 * objects and the playing state belong to the worker, which is why the destructor ends the loop
 * before closing the file.
 */
#include "MediaSource/FFmpegReader.h"

#include "DecoderManager/DecoderManager.h"
#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Media/MetadataSourceFrame.h"
#include "Media/SubtitleSourceFrame.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/FFmpegCodecParam.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane::Media {

namespace {
constexpr const char* kFFmpegReaderTag = "[FFMPEG-R] ";
constexpr int64_t kNsPerMs = 1000000;
// The wait before looking again at a full queue or retrying a failed read. A request ends it early
// through m_wake.
constexpr int64_t kIdleWaitNs = 16 * kNsPerMs;
constexpr int64_t kRecordWaitNs = 1 * kNsPerMs;
constexpr int kIoBufferSize = 64 * 1024;

std::string errorText(int error)
{
    char text[64] = {0};
    av_strerror(error, text, sizeof(text));
    return text;
}

// Zero counts as normal because a paused reader still takes packets one by one. Speeds such as -1
// or 4 fall outside and make readOnce() hop between key frames.
bool withinNormalRange(float speed)
{
    return speed >= 0.0f && speed <= 2.0f;
}

// Callers test for AV_NOPTS_VALUE first, since that marker is not a time to convert. For example,
// 180000 in a time base of 1/90000 becomes 2000 ms.
qint64 toMsec(int64_t value, AVRational timeBase)
{
    return av_rescale_q(value, timeBase, AVRational{1, 1000});
}

// Our own I/O over a descriptor we opened and checked: the demuxer never
// opens the file by name, so nothing but a regular file reaches it.
int readFd(void* opaque, uint8_t* buffer, int size)
{
    // opaque is the address of the reader's m_fd, not a copy of the descriptor, so the I/O context
    // must be freed before that member is closed or reset. closeNow() keeps this order.
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(size));
        if (n > 0)
            return static_cast<int>(n);
        // read() reports the end of the file as 0, but FFmpeg expects AVERROR_EOF from a read
        // callback.
        if (n == 0)
            return AVERROR_EOF;
        // A read interrupted by a signal is repeated; passing EINTR on would look like a damaged
        // file to the demuxer.
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekFd(void* opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    // FFmpeg asks for the file size through the seek callback. This must answer without moving the
    // read position.
    if (whence & AVSEEK_SIZE) {
        struct stat info
        {
        };
        return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag bit mixed into whence; lseek() would reject the value if
    // it were left in.
    const off_t result = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : static_cast<int64_t>(result);
}

// Demuxers whose input names other files or URLs to play.
bool opensOtherFiles(const char* formatName)
{
    // The whole name has to match, and a format without a name is treated as one that opens other
    // files.
    static const char* const kLists[] = {"concat", "hls", "dash", "imf"};
    if (!formatName)
        return true;
    for (const char* name : kLists)
        if (std::strcmp(formatName, name) == 0)
            return true;
    return false;
}

// Playlists (HLS, DASH) and lists of files (concat) open further resources
// through this hook; a local file is played on its own, so every such open
// is refused.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char* url, int, AVDictionary**)
{
    CLOG_WARN(kFFmpegReaderTag, "refused to open a resource named inside the file, url={}", url ? url : "");
    return AVERROR(EPERM);
}
} // namespace

FFmpegReader::FFmpegReader(std::shared_ptr<IMediaClock> clock, QObject* parent)
    : QObject(parent)
    , m_queue(std::make_shared<MediaSourceFrameQueue>())
    , m_clock(clock ? std::move(clock) : IMediaClock::steady())
{
    CLOG_DEBUG(kFFmpegReaderTag, "FFmpegReader() THREAD START");
}

FFmpegReader::~FFmpegReader()
{
    // The flag is set before the wake-up so that a worker leaving its sleep sees it and does not
    // sleep again. closeNow() comes after stop() because it frees the packets and the context that
    // readOnce() works with.
    m_stopping = true;
    raise();
    stop();
    closeNow();
    CLOG_DEBUG(kFFmpegReaderTag, "~FFmpegReader() THREAD END");
}

// --- requests -----------------------------------------------------------------

void FFmpegReader::raise()
{
    m_wake.raise();
}

// Only the path is stored here. The worker opens the file in openNow() and reports through
// openResult, so returning from this call says nothing about success. A second open() before the
// worker's next pass replaces the first path.
void FFmpegReader::open(const QString& path)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_path = path.toUtf8().toStdString();
        m_reqOpen = true;
    }
    raise();
}

void FFmpegReader::close()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_reqClose = true;
    }
    raise();
}

// The new position takes effect through the serial: applyRequests() seeks when the serial differs
// from the one in force. With an unchanged serial the time is stored but the reader does not move.
void FFmpegReader::seek(qint64 timeMsec, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedTimeMsec = timeMsec;
        m_requestedSerial = serial;
        m_reqSeek = true;
    }
    raise();
}

// The last playback time is needed because a new serial empties the queue. Frames read ahead but
// not yet shown are lost, so reading has to go back to where the picture was.
void FFmpegReader::setSpeed(float speed, qint64 lastPlaybackTimeMsec, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSpeed = speed;
        m_requestedTimeMsec = lastPlaybackTimeMsec;
        m_requestedSerial = serial;
        m_reqSpeed = true;
    }
    raise();
}

void FFmpegReader::play(qint64 lastPlaybackTimeMsec, float speed, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSpeed = speed;
        m_requestedTimeMsec = lastPlaybackTimeMsec;
        m_requestedSerial = serial;
        m_reqPlay = true;
    }
    raise();
}

void FFmpegReader::pause(uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSerial = serial;
        m_reqPause = true;
    }
    raise();
}

void FFmpegReader::step(bool forward, qint64 lastPlaybackTimeMsec, uint8_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedStepForward = forward;
        // A backward step aims 5 ms before the current picture so that the seek cannot find the
        // same key frame again. From 2000 ms it asks for 1995 with the backward flag, while a
        // forward step asks for 2000.
        m_requestedTimeMsec = forward ? lastPlaybackTimeMsec : lastPlaybackTimeMsec - 5;
        m_requestedSerial = serial;
        m_reqStep = true;
    }
    raise();
}

void FFmpegReader::sleep(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestedSleep = on;
        m_reqSleep = true;
    }
    raise();
}

// Takes effect at the next open, because openNow() reads both limits while opening. Zero or less
// leaves FFmpeg's default in place; a request for 500 bytes is raised to 2048 and larger ones are
// capped at 1 << 30.
void FFmpegReader::setProbeLimits(int64_t bytes, int64_t durationUsec)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // The demuxers' probe needs at least 2 KB.
    m_probeBytes = bytes > 0 ? std::clamp<int64_t>(bytes, 2048, 1 << 30) : 0;
    m_probeDurationUsec = durationUsec > 0 ? durationUsec : 0;
}

std::string FFmpegReader::filePath() const
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_path;
}

// --- worker -------------------------------------------------------------------

void FFmpegReader::wait(int64_t ns)
{
    if (m_stopping.load())
        return;
    // kNoDeadline is a marker and not a length of time, so it is handed on unchanged instead of
    // being added to the clock.
    const int64_t deadline = ns == IMediaClock::kNoDeadline ? ns : m_clock->nowNs() + ns;
    m_clock->waitUntil(m_wake, deadline);
}

void FFmpegReader::loopTask()
{
    if (m_stopping.load()) {
        std::this_thread::yield(); // stop() is about to end the loop
        return;
    }
    // Requests come before the read so that the next packet already carries the new serial, speed
    // and position.
    applyRequests();
    const int64_t waitNs = readOnce();
    // Zero asks for another pass at once, as after jumping back to the start of a looping file.
    if (waitNs > 0)
        wait(waitNs);
}

// m_requestMutex stays locked throughout, also while a file is being opened, so callers of the
// request methods wait that long. openNow(), closeNow() and whatever they call must not lock it
// again, which rules out filePath() there.
void FFmpegReader::applyRequests()
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_reqOpen) {
        m_reqOpen = false;
        openNow();
    }
    if (m_reqClose) {
        m_reqClose = false;
        closeNow();
    }
    bool seekDue = false;
    // The serial decides whether to seek, whichever request brought it. If 4 is in force and a
    // request brings 5 with 12000 ms, the queue is emptied, reading moves to 12000 and later
    // frames carry 5.
    if (m_requestedSerial != m_serial) {
        m_serial = m_requestedSerial;
        seekDue = true;
    }
    if (m_reqSpeed) {
        m_reqSpeed = false;
        m_speed = m_requestedSpeed;
    }
    m_reqSeek = false; // the seek itself comes with its serial
    if (m_reqPlay) {
        m_reqPlay = false;
        m_speed = m_requestedSpeed;
        m_hold = false;
    }
    if (m_reqPause) {
        m_reqPause = false;
        // Speed zero does not stop reading at once. Unless m_hold is already set, readOnce() goes
        // on until it has taken one video packet, so a seek while paused still yields a picture.
        m_speed = 0.0f;
    }
    bool backward = false;
    if (m_reqStep) {
        m_reqStep = false;
        // A forward step lifts the hold so that one more video packet is read. A backward step
        // depends on its new serial instead: the seek below then runs backward, and resetPlay()
        // lifts the hold.
        backward = !m_requestedStepForward;
        if (m_requestedStepForward)
            m_hold = false;
    }
    if (seekDue) {
        // Clearing comes first so that frames from the old position are gone before any packet
        // from the new one is queued.
        resetPlay();
        seekNow(m_requestedTimeMsec, backward);
    }
    if (m_reqSleep) {
        m_reqSleep = false;
        // A repeated request for the same state is ignored. Otherwise a second sleep would
        // overwrite the saved position with the zero that resetPlay() left behind.
        if (m_requestedSleep != m_sleeping) {
            m_sleeping = m_requestedSleep;
            m_speed = 1.0f;
            if (m_sleeping) {
                // The position has to be saved before resetPlay() sets it to zero. Waking seeks
                // back to it and, with the speed set above, plays on at 1.0.
                m_resumeTimeMsec = m_lastVideoTimeMsec;
                resetPlay();
            } else {
                seekNow(m_resumeTimeMsec, false);
            }
        }
    }
}

// Reads at most one packet and returns how long the worker may sleep before the next pass: zero
// for no wait, kNoDeadline for until a request arrives.
int64_t FFmpegReader::readOnce()
{
    if (m_sleeping || !m_format || (m_videoIndex < 0 && m_audioIndex < 0) || m_hold)
        return IMediaClock::kNoDeadline; // only a request changes any of these
    // Holds reading back so that a whole file does not pile up in memory. The test is made before
    // the read, so the queue can hold one frame more than kMaxQueuedFrames.
    if (m_queue->size() > kMaxQueuedFrames)
        return kIdleWaitNs; // the frame source takes frames without telling us

    const int result = av_read_frame(m_format, m_packet);
    if (result < 0) {
        av_packet_unref(m_packet);
        av_packet_unref(m_spare);
        // Some demuxers return another error code when the input runs out, so the end-of-file
        // state of the I/O context is checked as well.
        if (result == AVERROR_EOF || (m_format->pb && avio_feof(m_format->pb))) {
            CLOG_INFO(kFFmpegReaderTag, "av_read_frame() end_of_file, ret={}, loop={}", result, m_loop);
            // Looping seeks without resetPlay(): frames from the end of the file that are still
            // queued stay there, and the serial and the frame counters run on.
            if (m_loop && !seekNow(0, false)) {
                CLOG_INFO(kFFmpegReaderTag, "seek to start failed for loop");
                return kIdleWaitNs;
            }
            // A file with nothing to read at all would loop at once for ever.
            return m_videoCounter + m_audioCounter + m_subtitleCounter == 0 ? kIdleWaitNs : 0;
        }
        CLOG_WARN(kFFmpegReaderTag, "av_read_frame() failed, ret={}, msg={}", result, errorText(result));
        return kIdleWaitNs; // retried on the next pass, without spinning
    }

    const int index = m_packet->stream_index;
    if (index == m_videoIndex && m_videoStream) {
        pushVideoFrame(m_packet);
        av_packet_unref(m_packet);
        // With the last picture at 10000 ms, speed 4 seeks to 10005 and speed -4 seeks backward
        // from 9995. The 5 ms keep the hop from finding the same key frame again.
        if (!withinNormalRange(m_speed)) {
            // Key frames only: hop to the next key frame in the playing direction.
            qint64 target = m_speed < 0 ? m_lastVideoTimeMsec - 5 : m_lastVideoTimeMsec + 5;
            // Playing backward past the first picture continues from the end: with the first at 0
            // and the last one read at 3, the target is -2 and becomes the file's duration.
            if (target < m_firstVideoTimeMsec)
                target = m_duration.load();
            seekNow(target, m_speed < 0);
        }
        // While paused, one picture is enough. Reading rests until play, a forward step or
        // resetPlay() clears m_hold.
        if (m_speed == 0.0f)
            m_hold = true;
    } else if (index == m_audioIndex && m_audioStream) {
        // Sound is passed on at exactly normal speed and dropped at any other. The audio, subtitle
        // and metadata counters advance here after the push, while pushVideoFrame() counts for
        // itself because it may drop a packet.
        if (m_speed == 1.0f) {
            pushAudioFrame(m_packet);
            ++m_audioCounter;
        }
    } else if (index == m_subtitleIndex && m_subtitleStream) {
        pushSubtitleFrame(m_packet);
        ++m_subtitleCounter;
    } else if (index == m_metadataIndex && m_metadataStream) {
        pushMetadataFrame(m_packet);
        ++m_metadataCounter;
    }
    // A video packet has already been released above; releasing an empty packet again does
    // nothing.
    av_packet_unref(m_packet);
    av_packet_unref(m_spare);
    return kRecordWaitNs;
}

// Opens m_path in stages, and every failure closes what was set up so far and emits one openResult
// with the error. On success the result is emitted first, then the codec parameters are queued,
// ahead of any packet because reading starts only afterwards.
void FFmpegReader::openNow()
{
    CLOG_DEBUG(kFFmpegReaderTag, "_open(), file={}", m_path);
    if (m_format) {
        CLOG_WARN(kFFmpegReaderTag, "_open(), close opend file first.");
        closeNow();
    }
    m_packet = av_packet_alloc();
    m_spare = av_packet_alloc();

    // Closes before reporting, so whoever receives the error finds nothing half open. m_format is
    // null afterwards and the caller has to return at once.
    auto fail = [this](MediaControlBase::Error error) {
        closeNow();
        emit openResult(error);
    };

    // Regular files only: a device, a FIFO or a directory is refused before
    // the demuxer sees it (O_NONBLOCK so that opening a FIFO cannot block).
    m_fd = m_path.empty() ? -1 : ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    // The type is checked on the open descriptor and not on the path, so the answer holds for the
    // very file that will be read, even if the path is replaced meanwhile.
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        CLOG_ERROR(kFFmpegReaderTag, "Can not open media file, path={}", m_path);
        fail(MediaControlBase::ResourceError);
        return;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    m_io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, &m_fd, readFd, nullptr, seekFd) : nullptr;
    // avio_alloc_context() takes over the buffer only when it succeeds. On failure it is still
    // ours to free, and av_free() accepts null if the allocation itself failed.
    if (!m_io)
        av_free(buffer);
    m_format = m_io ? avformat_alloc_context() : nullptr;
    if (!m_format) {
        CLOG_ERROR(kFFmpegReaderTag, "Can not open media file, path={}", m_path);
        fail(MediaControlBase::ResourceError);
        return;
    }
    m_format->pb = m_io;
    // Tells FFmpeg that the I/O context belongs to the caller, so closing the format leaves m_io
    // for closeNow() to free.
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->io_open = refuseNestedOpen;
    // Lists of other files (concat, IMF) open them with a demuxer of their
    // own, past the hook above: such formats are refused before they start.
    // A file the demuxers do not recognise, or cannot open, is not media at
    // all (ResourceError); one that opens but cannot be played here is a
    // format error.
    const AVInputFormat* format = nullptr;
    // Probing reads through m_io and then rewinds it, so the demuxer starts at the beginning
    // again. The path serves only as a hint here, and a limit of 0 means FFmpeg's default.
    int result = av_probe_input_buffer2(m_io, &format, m_path.c_str(), nullptr, 0,
                                        static_cast<unsigned>(m_probeBytes));
    if (result < 0 || !format) {
        CLOG_ERROR(kFFmpegReaderTag, "Can not open media file, path={}", m_path);
        fail(MediaControlBase::ResourceError);
        return;
    }
    if (opensOtherFiles(format->name)) {
        CLOG_ERROR(kFFmpegReaderTag, "Can not open media file, path={}, format={}", m_path, format->name ? format->name : "");
        fail(MediaControlBase::FormatError);
        return;
    }
    if (m_probeBytes > 0)
        m_format->probesize = m_probeBytes;
    if (m_probeDurationUsec > 0)
        m_format->max_analyze_duration = m_probeDurationUsec;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The format found by the probe is passed in, so the demuxer that was checked above is the one
    // used and no second guess is made.
    result = avformat_open_input(&m_format, m_path.c_str(), format, &options);
    av_dict_free(&options);
    if (result < 0) {
        // avformat_open_input freed the context on failure.
        m_format = nullptr;
        CLOG_ERROR(kFFmpegReaderTag, "Can not open media file, path={}", m_path);
        fail(MediaControlBase::ResourceError);
        return;
    }
    // A picture beyond the size decoders are opened for at all cannot be
    // shown. The size the container declares is checked first: finding the
    // stream information decodes a few pictures (none beyond the bound: a
    // file may declare any size, and gigabytes would be allocated), and a
    // refused picture leaves its stream's size unknown (0 x 0).
    if (refuseLargePictures())
        return;
    // FFmpeg expects one dictionary per stream that exists before the call, hence the size taken
    // from nb_streams.
    std::vector<AVDictionary*> streamOptions(m_format->nb_streams, nullptr);
    // One thread each: a decoder with a thread per core sets up (and
    // clears) a context per thread for the few pictures looked at here.
    for (AVDictionary*& streamOption : streamOptions) {
        av_dict_set_int(&streamOption, "max_pixels", DecoderManager::kMaxPicturePixels, 0);
        av_dict_set(&streamOption, "threads", "1", 0);
    }
    result = avformat_find_stream_info(m_format, streamOptions.empty() ? nullptr : streamOptions.data());
    // FFmpeg leaves the options it did not use in the dictionaries. They are freed before the
    // result is tested so that the error path does not leak them.
    for (AVDictionary*& streamOption : streamOptions)
        av_dict_free(&streamOption);
    if (result < 0) {
        CLOG_ERROR(kFFmpegReaderTag, "Can not find media stream infomation, path={}", m_path);
        fail(MediaControlBase::FormatError);
        return;
    }

    m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // FFmpeg reports a missing stream with various negative codes. They are all turned into -1,
    // which no packet's stream index equals, so readOnce() passes over that kind of stream.
    if (m_videoIndex < 0) {
        m_videoIndex = -1;
        CLOG_WARN(kFFmpegReaderTag, "Can not find video stream, path={}", m_path);
    } else {
        m_videoStream = m_format->streams[m_videoIndex];
        CLOG_DEBUG(kFFmpegReaderTag, "set video stream index={}", m_videoIndex);
    }
    m_audioIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_audioIndex < 0) {
        m_audioIndex = -1;
        CLOG_WARN(kFFmpegReaderTag, "Can not find audio stream, path={}", m_path);
    } else {
        m_audioStream = m_format->streams[m_audioIndex];
        CLOG_DEBUG(kFFmpegReaderTag, "set audio stream index={}", m_audioIndex);
    }
    m_subtitleIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (m_subtitleIndex >= 0 && m_format->streams[m_subtitleIndex]->codecpar->codec_id == AV_CODEC_ID_SUBRIP) {
        m_subtitleStream = m_format->streams[m_subtitleIndex];
        CLOG_DEBUG(kFFmpegReaderTag, "set subtitle stream index={}", m_subtitleIndex);
    } else {
        m_subtitleIndex = -1;
        CLOG_DEBUG(kFFmpegReaderTag, "Can not find subtitle stream, path={}", m_path);
    }
    // Only an untyped binary track can hold till text; timecode, KLV and
    // the like are other data.
    m_metadataIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_DATA, -1, -1, nullptr, 0);
    if (m_metadataIndex >= 0 && m_format->streams[m_metadataIndex]->codecpar->codec_id == AV_CODEC_ID_BIN_DATA) {
        m_metadataStream = m_format->streams[m_metadataIndex];
        CLOG_DEBUG(kFFmpegReaderTag, "set metadata stream index={}", m_metadataIndex);
    } else {
        m_metadataIndex = -1;
        CLOG_DEBUG(kFFmpegReaderTag, "Can not find metadata stream, path={}", m_path);
    }
    // Checked a second time because reading the stream information can fill in sizes that the
    // container did not declare.
    if (refuseLargePictures())
        return;
    if (!m_videoStream && !m_audioStream) {
        CLOG_ERROR(kFFmpegReaderTag, "Can not find audio/video streams from file, path={}", m_path);
        fail(MediaControlBase::FormatError);
        return;
    }
    if (spdlog::default_logger_raw()->should_log(spdlog::level::debug))
        av_dump_format(m_format, 0, m_path.c_str(), 0);

    // Collected first and queued at the very end, so a file refused for its video codec leaves no
    // parameters in the queue.
    std::vector<std::shared_ptr<MediaSourceFrameBase>> parameters;
    if (m_videoStream) {
        const AVCodecParameters* codec = m_videoStream->codecpar;
        if (videoCodecOf(codec->codec_id) == 0) {
            CLOG_ERROR(kFFmpegReaderTag, "Not support video codec, codecID={},{}", static_cast<int>(codec->codec_id),
                       avcodec_get_name(codec->codec_id));
            fail(MediaControlBase::FormatError);
            return;
        }
        const char* longName = m_format->iformat && m_format->iformat->long_name ? m_format->iformat->long_name : "";
        const bool knownContainer = std::strcmp(longName, "QuickTime / MOV") == 0
            || std::strcmp(longName, "FLV (Flash Video)") == 0 || std::strcmp(longName, "Matroska / WebM") == 0;
        // These containers keep the MPEG-4 decoder header in the extradata and not in the packets.
        // The flag makes pushVideoFrame() put it in front of the first packet; for H.264 and HEVC
        // there is only a log line.
        if (knownContainer) {
            if (codec->codec_id == AV_CODEC_ID_H264 || codec->codec_id == AV_CODEC_ID_HEVC)
                CLOG_DEBUG(kFFmpegReaderTag, "av_bsf_init() needed!, extraDataSize={}", codec->extradata_size);
            else if (codec->codec_id == AV_CODEC_ID_MPEG4)
                m_prependExtradata = true;
        }
        m_width = codec->width;
        m_height = codec->height;
        const AVRational rate = m_videoStream->avg_frame_rate;
        // The rate is a fraction, so 30000/1001 gives about 29.97. A denominator of zero means the
        // rate is unknown and yields 0.
        m_frameRate = rate.den != 0 ? static_cast<float>(rate.num) / static_cast<float>(rate.den) : 0.0f;
        // FFmpeg gives the duration in microseconds: 12345678 becomes 12345 ms. An unknown
        // duration is stored as 0.
        const int64_t durationUsec = m_format->duration == AV_NOPTS_VALUE ? 0 : m_format->duration;
        m_duration = durationUsec / 1000;
        CLOG_INFO(kFFmpegReaderTag, "Media file open success..{}, {}x{}, fps={}, codec={}, streams={}, duration={}msec/{}usec",
                  m_path, m_width, m_height, m_frameRate, avcodec_get_name(codec->codec_id), m_format->nb_streams,
                  m_duration.load(), durationUsec);
        parameters.push_back(std::make_shared<FFmpegCodecParam>(MediaType::VideoParam, codec));
    }
    if (m_audioStream)
        parameters.push_back(std::make_shared<FFmpegCodecParam>(MediaType::AudioParam, m_audioStream->codecpar));
    if (m_subtitleStream)
        parameters.push_back(std::make_shared<FFmpegCodecParam>(MediaType::Subtitle, m_subtitleStream->codecpar));

    CLOG_DEBUG(kFFmpegReaderTag, "_open() END, file={}, err={}", m_path, 0);
    emit openResult(MediaControlBase::NoError);
    for (const auto& parameter : parameters)
        m_queue->push(parameter);
}

// Looks at every video stream, not just the one to be played. When it returns true the file is
// already closed and the error sent, so the caller only has to return.
bool FFmpegReader::refuseLargePictures()
{
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters* codec = m_format->streams[i]->codecpar;
        if (codec->codec_type != AVMEDIA_TYPE_VIDEO || DecoderManager::isServableSize(codec->width, codec->height))
            continue;
        CLOG_ERROR(kFFmpegReaderTag, "picture too large to show, path={}, res={}x{}, limit={} pixels", m_path, codec->width,
                   codec->height, DecoderManager::kMaxPicturePixels);
        // Closing frees the stream parameters that codec points to, so the log line above has to
        // come first and the loop must not go on.
        closeNow();
        emit openResult(MediaControlBase::FormatError);
        return true;
    }
    return false;
}

// Also called after a failed or partial open, so each step copes with something that was not set
// up, and a second call does no harm. The serial, the speed and the sleep state are kept for the
// next file.
void FFmpegReader::closeNow()
{
    av_packet_free(&m_packet);
    av_packet_free(&m_spare);
    if (m_format)
        avformat_close_input(&m_format); // leaves our I/O context alone
    if (m_io) {
        // FFmpeg may have replaced the buffer allocated in openNow(), so the context's current
        // pointer is freed and not the original one.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    resetPlay();
    // The streams belonged to the context freed above, so these pointers must not outlive it.
    m_videoStream = m_audioStream = m_subtitleStream = m_metadataStream = nullptr;
    m_frameRate = 0.0f;
    m_width = m_height = 0;
    m_firstVideoTimeMsec = 0;
    m_videoIndex = m_audioIndex = m_subtitleIndex = m_metadataIndex = -1;
    m_firstFramePending = true;
    m_prependExtradata = false;
    m_duration = 0;
}

// Returns false when no file is open or the demuxer cannot seek there. Neither the queue nor the
// counters are touched; callers that need a fresh start call resetPlay() first.
bool FFmpegReader::seekNow(qint64 timeMsec, bool backward)
{
    if (!m_format)
        return false;
    // Outside the normal range a seek follows every video packet, which would flood the log.
    if (withinNormalRange(m_speed))
        CLOG_DEBUG(kFFmpegReaderTag, "_seek(), timestampMsec={}, isBackward={}", timeMsec, backward);
    // Stream -1 means the time is given in microseconds and not in a stream's own time base, so
    // 1500 ms is passed as 1500000.
    const int result = av_seek_frame(m_format, -1, timeMsec * 1000, backward ? AVSEEK_FLAG_BACKWARD : 0);
    if (result < 0) {
        CLOG_INFO(kFFmpegReaderTag, "av_seek_frame() failed, path={}, r={}", m_path, result);
        return false;
    }
    return true;
}

void FFmpegReader::resetPlay()
{
    CLOG_DEBUG(kFFmpegReaderTag, "_resetPlay(), clear media buffer path={}", m_path);
    m_queue->clear();
    // Zero counters also tell readOnce() that nothing has been read since the reset, which makes
    // it wait at the end of the file instead of trying again at once.
    m_videoCounter = m_audioCounter = m_subtitleCounter = m_metadataCounter = 0;
    m_lastVideoTimeMsec = 0;
    m_hold = false;
}

// Fills payload with the packet alone, or with the extradata followed by the packet minus its
// first kPrependSkipBytes bytes. It returns false, with payload empty, when there is nothing
// usable to send.
bool FFmpegReader::buildVideoPayload(const uint8_t* extradata, int extradataSize, const uint8_t* packet,
                                     int packetSize, bool prepend, std::vector<uint8_t>& payload)
{
    payload.clear();
    if (!packet || packetSize <= 0)
        return false;
    if (!prepend || !extradata || extradataSize <= 0) {
        payload.assign(packet, packet + packetSize);
        return true;
    }
    if (packetSize < kPrependSkipBytes)
        return false; // nothing of the packet would be left, and its start would be overrun
    payload.reserve(static_cast<size_t>(extradataSize) + static_cast<size_t>(packetSize - kPrependSkipBytes));
    payload.assign(extradata, extradata + extradataSize);
    payload.insert(payload.end(), packet + kPrependSkipBytes, packet + packetSize);
    return true;
}

// Zero means the codec is not supported, and openNow() refuses a file whose video stream gets it.
int FFmpegReader::videoCodecOf(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_HEVC: return static_cast<int>(VideoCodecType::H265);
    case AV_CODEC_ID_H264: return static_cast<int>(VideoCodecType::H264);
    case AV_CODEC_ID_MJPEG: return static_cast<int>(VideoCodecType::MJPEG);
    case AV_CODEC_ID_MPEG4: return static_cast<int>(VideoCodecType::MPEG4);
    case AV_CODEC_ID_VP8: return static_cast<int>(VideoCodecType::VP8);
    case AV_CODEC_ID_VP9: return static_cast<int>(VideoCodecType::VP9);
    case AV_CODEC_ID_AV1: return static_cast<int>(VideoCodecType::AV1);
    default: return 0;
    }
}

// Zero marks an unknown codec here too, but the file still opens and the value travels with each
// audio frame.
int FFmpegReader::audioCodecOf(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_AAC: return static_cast<int>(AudioCodecType::AAC);
    case AV_CODEC_ID_PCM_MULAW: return static_cast<int>(AudioCodecType::G711U);
    case AV_CODEC_ID_PCM_ALAW: return static_cast<int>(AudioCodecType::G711A);
    case AV_CODEC_ID_ADPCM_G726: return static_cast<int>(AudioCodecType::G726);
    default: return 0;
    }
}

void FFmpegReader::pushVideoFrame(AVPacket* packet)
{
    const AVCodecParameters* codec = m_videoStream->codecpar;
    std::shared_ptr<VideoSourceFrame> frame;
    if (m_prependExtradata && codec->extradata && codec->extradata_size > 0) {
        std::vector<uint8_t> payload;
        if (!buildVideoPayload(codec->extradata, codec->extradata_size, packet->data, packet->size, true, payload)) {
            CLOG_WARN(kFFmpegReaderTag, "video packet too short for its header, dropped, size={}, path={}", packet->size, m_path);
            return; // the next packet gets the extradata instead
        }
        // Cleared only once the header has really gone out, so a packet dropped above leaves it
        // for the next one.
        m_prependExtradata = false;
        frame = std::make_shared<VideoSourceFrame>(payload.data(), payload.size());
    } else {
        frame = std::make_shared<VideoSourceFrame>(packet->data, packet->size > 0 ? packet->size : 0);
    }
    frame->videoCodec = videoCodecOf(codec->codec_id);
    frame->frameType = static_cast<int32_t>((packet->flags & AV_PKT_FLAG_KEY) ? VideoFrameType::KeyFrame
                                                                               : VideoFrameType::NonKeyFrame);
    // Counted after the early return above, so a dropped packet leaves no gap in the sequence
    // numbers.
    frame->frameSequence = m_videoCounter++;
    frame->frameRate = m_frameRate;
    frame->width = m_width;
    frame->height = m_height;
    frame->cseq = m_serial;
    const AVRational timeBase = m_videoStream->time_base;
    // The presentation time is preferred and the decoding time stands in for it. With neither, the
    // frame keeps the timestamp it was created with.
    if (packet->pts != AV_NOPTS_VALUE)
        frame->timestampMsec = toMsec(packet->pts, timeBase);
    else if (packet->dts != AV_NOPTS_VALUE)
        frame->timestampMsec = toMsec(packet->dts, timeBase);
    else
        CLOG_DEBUG(kFFmpegReaderTag, "pts, dts have no values");
    frame->playbackTimeMsec = packet->dts != AV_NOPTS_VALUE ? toMsec(packet->dts, timeBase) : -1;
    m_queue->push(frame);
    // readOnce() works out the next key frame hop from this time, and going to sleep saves it as
    // the place to resume.
    m_lastVideoTimeMsec = frame->timestampMsec;
    // The first video frame after opening marks the lower bound for backward play, since a file's
    // timestamps need not start at 0. Seeks and loops leave it alone; only closeNow() resets it.
    if (m_firstFramePending) {
        m_firstFramePending = false;
        m_firstVideoTimeMsec = frame->timestampMsec;
    }
}

void FFmpegReader::pushAudioFrame(AVPacket* packet)
{
    auto frame = std::make_shared<AudioSourceFrame>(packet->data, packet->size > 0 ? packet->size : 0);
    frame->audioCodec = audioCodecOf(m_audioStream->codecpar->codec_id);
    // The counter is read but not advanced here; readOnce() does that after the push.
    frame->frameSequence = m_audioCounter;
    frame->cseq = m_serial;
    const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (time != AV_NOPTS_VALUE)
        frame->timestampMsec = toMsec(time, m_audioStream->time_base);
    m_queue->push(frame);
}

void FFmpegReader::pushSubtitleFrame(AVPacket* packet)
{
    auto frame = std::make_shared<SubtitleSourceFrame>(packet->data, packet->size > 0 ? packet->size : 0);
    frame->subtitleCodec = m_subtitleStream->codecpar->codec_id == AV_CODEC_ID_SUBRIP
        ? static_cast<int32_t>(SubtitleCodecType::SubRip)
        : static_cast<int32_t>(SubtitleCodecType::Other);
    frame->frameSequence = m_subtitleCounter;
    frame->cseq = m_serial;
    const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (time != AV_NOPTS_VALUE)
        frame->timestampMsec = toMsec(time, m_subtitleStream->time_base);
    if (packet->pts != AV_NOPTS_VALUE)
        frame->endTimestampMsec = toMsec(packet->pts, m_subtitleStream->time_base);
    m_queue->push(frame);
}

void FFmpegReader::pushMetadataFrame(AVPacket* packet)
{
    // The payload is copied as it is; whoever reads it as text reads at most
    // its size.
    auto frame = std::make_shared<MetadataSourceFrame>(packet->data, packet->size > 0 ? packet->size : 0);
    // The type is set without looking at the payload, so it does not show that the content really
    // is XML.
    frame->metaDataType = static_cast<int32_t>(MetadataType::Xml);
    frame->frameSequence = m_metadataCounter;
    frame->cseq = m_serial;
    const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (time != AV_NOPTS_VALUE)
        frame->timestampMsec = toMsec(time, m_metadataStream->time_base);
    m_queue->push(frame);
}

} // namespace Corvane::Media
