#include "MkvRecordingWriter.h"

#include <Log.h>
#include <Media/AudioSourceFrame.h>
#include <Media/VideoSourceFrame.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <cstring>
#include <string>

namespace Corvane::Media {

namespace {

constexpr const char* kTag = "[CsMediaControl] ";

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The parameter sets of an Annex B key frame, each behind a four-byte start
// code: what the muxer turns into the track's codec data. Only the units
// before the first picture slice count; others there (access unit
// delimiters, SEI, as many encoders send) are passed over. Empty when the
// frame carries none.
std::string ParameterSets(const VideoSourceFrame& frame)
{
    const uint8_t* data = frame.data.get();
    const size_t size = frame.dataSize;
    static const char kStartCode[] = {0, 0, 0, 1};
    std::string out;
    // Start of the unit after the start code at i, or 0 when none is there.
    const auto unitAt = [&](size_t i) -> size_t {
        if (i + 3 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 3;
        if (i + 4 <= size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1)
            return i + 4;
        return 0;
    };
    size_t i = 0;
    while (i < size) {
        const size_t unit = unitAt(i);
        if (!unit) {
            ++i;
            continue;
        }
        if (unit >= size)
            break;
        bool slice = false;
        bool parameterSet = false;
        if (frame.videoCodec == 2) { // H.264: slices 1-5, SPS 7, PPS 8
            const int type = data[unit] & 0x1f;
            slice = type >= 1 && type <= 5;
            parameterSet = type == 7 || type == 8;
        } else { // H.265: slices 0-31, VPS 32, SPS 33, PPS 34
            const int type = (data[unit] >> 1) & 0x3f;
            slice = type <= 31;
            parameterSet = type >= 32 && type <= 34;
        }
        if (slice)
            break;
        size_t next = unit;
        while (next < size && !unitAt(next))
            ++next;
        if (parameterSet) {
            // A three-byte start code may follow a unit's trailing zero byte.
            size_t end = next;
            while (end > unit && data[end - 1] == 0)
                --end;
            out.append(kStartCode, sizeof kStartCode);
            out.append(reinterpret_cast<const char*>(data + unit), end - unit);
        }
        i = next;
    }
    return out;
}

} // namespace

MkvRecordingWriter::MkvRecordingWriter(const QString& filePath)
    : m_path(filePath.toStdString())
    , m_thread([this] { run(); })
{
}

MkvRecordingWriter::~MkvRecordingWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void MkvRecordingWriter::write(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (!frame || frame->dataSize == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.size() >= kMaxQueued)
            m_queue.clear();
        m_queue.push_back(frame);
    }
    m_wake.notify_one();
}

void MkvRecordingWriter::run()
{
    for (;;) {
        std::shared_ptr<MediaSourceFrameBase> frame;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            frame = std::move(m_queue.front());
            m_queue.pop_front();
        }
        writeFrame(frame);
    }
    closeFile();
}

bool MkvRecordingWriter::openFile(const VideoSourceFrame& keyFrame)
{
    const std::string extradata = ParameterSets(keyFrame);
    if (extradata.empty() || keyFrame.width <= 0 || keyFrame.height <= 0)
        return false;
    int result = avformat_alloc_output_context2(&m_context, nullptr, "matroska", m_path.c_str());
    if (result < 0 || !m_context) {
        CLOG_ERROR(kTag, "local recording: cannot make the file, path={}, msg={}", m_path, AvError(result));
        m_failed = true;
        return false;
    }
    AVStream* video = avformat_new_stream(m_context, nullptr);
    if (!video) {
        m_failed = true;
        return false;
    }
    video->time_base = AVRational{1, 1000};
    AVCodecParameters* par = video->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = keyFrame.videoCodec == 2 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC;
    par->width = keyFrame.width;
    par->height = keyFrame.height;
    par->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata) {
        m_failed = true;
        return false;
    }
    std::memcpy(par->extradata, extradata.data(), extradata.size());
    par->extradata_size = static_cast<int>(extradata.size());
    m_videoIndex = video->index;
    return true;
}

void MkvRecordingWriter::addAudioStream(const AudioSourceFrame& frame)
{
    if (frame.audioCodec != 1 && frame.audioCodec != 2)
        return;
    AVStream* audio = avformat_new_stream(m_context, nullptr);
    if (!audio)
        return;
    audio->time_base = AVRational{1, 1000};
    AVCodecParameters* par = audio->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = frame.audioCodec == 1 ? AV_CODEC_ID_PCM_MULAW : AV_CODEC_ID_PCM_ALAW;
    par->sample_rate = frame.sampleRate > 0 ? frame.sampleRate : 8000;
    av_channel_layout_default(&par->ch_layout, frame.channels > 0 ? frame.channels : 1);
    par->bits_per_coded_sample = 8;
    m_audioIndex = audio->index;
}

void MkvRecordingWriter::writeFrame(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (m_failed)
        return;
    const int type = frame->getMediaType();
    if (type != 1 && type != 2)
        return;
    if (!m_context) {
        if (type != 1)
            return;
        const auto& video = static_cast<const VideoSourceFrame&>(*frame);
        if (video.frameType != 1 || (video.videoCodec != 1 && video.videoCodec != 2) || !openFile(video))
            return;
        m_firstMsec = video.timestampMsec;
    }
    if (m_headerWritten) {
        writePacket(*frame);
        return;
    }
    // The tracks are fixed by the header: hold the first frames until the
    // sound's format is known, or for a second when the stream has none.
    if (type == 2 && m_audioIndex < 0)
        addAudioStream(static_cast<const AudioSourceFrame&>(*frame));
    m_pending.push_back(frame);
    if (m_audioIndex < 0 && frame->timestampMsec - m_firstMsec < 1000)
        return;
    flushPending();
}

void MkvRecordingWriter::flushPending()
{
    int result = avio_open(&m_context->pb, m_path.c_str(), AVIO_FLAG_WRITE);
    if (result >= 0)
        result = avformat_write_header(m_context, nullptr);
    if (result < 0) {
        CLOG_ERROR(kTag, "local recording: cannot write the file, path={}, msg={}", m_path, AvError(result));
        m_failed = true;
        m_pending.clear();
        return;
    }
    m_headerWritten = true;
    for (const auto& pending : m_pending)
        writePacket(*pending);
    m_pending.clear();
}

void MkvRecordingWriter::writePacket(const MediaSourceFrameBase& frame)
{
    const bool isVideo = frame.getMediaType() == 1;
    const int index = isVideo ? m_videoIndex : m_audioIndex;
    if (index < 0)
        return;
    const AVCodecParameters* par = m_context->streams[index]->codecpar;
    if (isVideo) {
        const int codec = static_cast<const VideoSourceFrame&>(frame).videoCodec;
        if ((codec == 2) != (par->codec_id == AV_CODEC_ID_H264))
            return;
    } else {
        const int codec = static_cast<const AudioSourceFrame&>(frame).audioCodec;
        if ((codec == 1) != (par->codec_id == AV_CODEC_ID_PCM_MULAW))
            return;
    }
    int64_t msec = frame.timestampMsec - m_firstMsec;
    int64_t& last = isVideo ? m_lastVideoMsec : m_lastAudioMsec;
    if (msec < 0)
        return;
    if (msec <= last)
        msec = last + 1; // the muxer needs rising times per track
    last = msec;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    packet->data = frame.data.get();
    packet->size = static_cast<int>(frame.dataSize);
    packet->stream_index = index;
    packet->pts = packet->dts = av_rescale_q(msec, AVRational{1, 1000}, m_context->streams[index]->time_base);
    if (isVideo && static_cast<const VideoSourceFrame&>(frame).frameType == 1)
        packet->flags |= AV_PKT_FLAG_KEY;
    const int result = av_write_frame(m_context, packet);
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    if (result < 0)
        CLOG_WARN(kTag, "local recording: frame not written, path={}, msg={}", m_path, AvError(result));
}

void MkvRecordingWriter::closeFile()
{
    if (!m_context)
        return;
    if (!m_headerWritten && !m_failed && !m_pending.empty())
        flushPending();
    if (m_headerWritten)
        av_write_trailer(m_context);
    if (m_context->pb)
        avio_closep(&m_context->pb);
    avformat_free_context(m_context);
    m_context = nullptr;
}

} // namespace Corvane::Media
