#include "MediaWriter/FFmpegFileOutContext.h"

#include "Locale/QLocaleManager.h"
#include "Log.h"
#include "Media/AudioSourceFrame.h"
#include "Media/MediaSourceFrameBase.h"
#include "Media/VideoSourceFrame.h"
#include "MediaWriter/AnnexBParameterSets.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <memory>
#include <cstring>
#include <string>

namespace Corvane::Media {

namespace {

constexpr const char* kFFmpegFileOutContextTag = "[FFmpeg-FOC] ";
constexpr int kVideoKind = 1;
constexpr int kAudioKind = 2;
constexpr int kSubtitleKind = 3;

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

AVCodecID VideoCodecId(int32_t codec)
{
    switch (static_cast<VideoCodecType>(codec)) {
    case VideoCodecType::H265: return AV_CODEC_ID_HEVC;
    case VideoCodecType::H264: return AV_CODEC_ID_H264;
    case VideoCodecType::MJPEG: return AV_CODEC_ID_MJPEG;
    case VideoCodecType::MPEG4: return AV_CODEC_ID_MPEG4;
    case VideoCodecType::VP8: return AV_CODEC_ID_VP8;
    case VideoCodecType::VP9: return AV_CODEC_ID_VP9;
    case VideoCodecType::AV1: return AV_CODEC_ID_AV1;
    default: return AV_CODEC_ID_NONE;
    }
}

AVCodecID AudioCodecId(int32_t codec)
{
    switch (static_cast<AudioCodecType>(codec)) {
    case AudioCodecType::G711U: return AV_CODEC_ID_PCM_MULAW;
    case AudioCodecType::G711A: return AV_CODEC_ID_PCM_ALAW;
    case AudioCodecType::G726: return AV_CODEC_ID_ADPCM_G726;
    case AudioCodecType::AAC: return AV_CODEC_ID_AAC;
    default: return AV_CODEC_ID_NONE; // G.723 has no decoder here
    }
}

// AAC-LC mono AudioSpecificConfig for the sampling rate.
void AacConfig(int sampleRate, uint8_t out[2])
{
    static const struct
    {
        int rate;
        uint8_t a, b;
    } table[] = {{7350, 0x16, 0x08},  {8000, 0x15, 0x88},  {11025, 0x15, 0x08}, {12000, 0x14, 0x88},
                 {22050, 0x13, 0x88}, {24000, 0x13, 0x08}, {32000, 0x12, 0x88}, {44100, 0x12, 0x08},
                 {48000, 0x11, 0x88}, {64000, 0x11, 0x08}, {88200, 0x10, 0x88}, {96000, 0x10, 0x08}};
    out[0] = 0x14;
    out[1] = 0x08;
    for (const auto& entry : table) {
        if (entry.rate == sampleRate) {
            out[0] = entry.a;
            out[1] = entry.b;
        }
    }
}

// Duration of a frame from the change of its source time: gaps of 3 s or
// more and times going back or standing still take the previous interval.
int64_t Duration(const OutputStreamClock& clock)
{
    const int64_t delta = clock.current - clock.previous;
    if (delta >= 3000)
        return clock.lastDuration >= 1 && clock.lastDuration <= 2999 ? clock.lastDuration : 10;
    if (delta < 10)
        return std::max<int64_t>(clock.lastDuration, 10);
    return delta;
}

bool IsVideo(const MediaSourceFrameBase& frame)
{
    return frame.getMediaType() == static_cast<int32_t>(MediaType::Video);
}

bool IsAudio(const MediaSourceFrameBase& frame)
{
    return frame.getMediaType() == static_cast<int32_t>(MediaType::Audio);
}

} // namespace

FFmpegFileOutContext::FFmpegFileOutContext(QObject* parent)
    : QObject(parent)
    , m_now([] { return std::chrono::steady_clock::now(); })
    , m_subtitleText([](int64_t ms) {
        QString text = QLocaleManager::getInstance()->getDateTime24h(qlonglong(ms));
        // Before the viewer has set its formats the text would be empty.
        if (text.isEmpty())
            text = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return text;
    })
{
}

FFmpegFileOutContext::~FFmpegFileOutContext()
{
    CloseFile();
}

void FFmpegFileOutContext::setFilePath(const QString& fileDir, const QString& fileName)
{
    m_fileDir = fileDir;
    m_fileName = fileName;
}

void FFmpegFileOutContext::Fail(const QString& message)
{
    CLOG_ERROR(kFFmpegFileOutContextTag, "{}", message.toStdString());
    emit writeFailed(message);
}

void FFmpegFileOutContext::FreeContext()
{
    if (m_format) {
        if (m_ioOpen)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
    }
    m_format = nullptr;
    m_ioOpen = false;
    avcodec_free_context(&m_audioDecoder);
    avcodec_free_context(&m_subtitleEncoder);
    m_videoClock.reset();
    m_audioClock.reset();
    m_subtitleClock.reset();
    m_haveSubtitle = false;
    m_opened = false;
}

bool FFmpegFileOutContext::DoWrite(const std::shared_ptr<MediaSourceFrameBase>& frame)
{
    if (!frame || (!IsVideo(*frame) && !IsAudio(*frame)))
        return true;
    if (m_opened) {
        if (!m_format)
            return false;
        const bool changed = FormatChanged(*frame);
        if (changed)
            CLOG_INFO(kFFmpegFileOutContextTag, "DoWrite() Codec infomation is changed...");
        const bool tooBig = !changed && m_format->pb && avio_tell(m_format->pb) >= m_splitBytes;
        if (tooBig)
            CLOG_DEBUG(kFFmpegFileOutContextTag, "DoWrite() file size is too big...");
        if (changed || tooBig) {
            CloseFile();
            ++m_splitCount;
            m_opened = false;
            m_videoSeen = false;
            m_audioSeen = false;
        } else {
            if (!WriteFile(*frame)) {
                Fail(QStringLiteral("Could not write data.."));
                return false;
            }
            return true;
        }
    }
    if (IsAudio(*frame)) {
        m_audioSeen = true;
    } else if (!m_videoSeen) {
        if (static_cast<const VideoSourceFrame&>(*frame).frameType != static_cast<int32_t>(VideoFrameType::KeyFrame))
            return true;
        m_videoSeen = true;
        m_firstKeyTime = m_now();
    }
    m_pending.push_back(frame);
    if (!m_videoSeen) {
        // Sound before any picture: keep only its last seconds.
        const int64_t newest = frame->timestampMsec;
        while (!m_pending.empty() && m_pending.front()->timestampMsec < newest - MaxAudioBeforeKeyFrameMsec)
            m_pending.pop_front();
        return true;
    }
    if (m_audioSeen || m_now() - m_firstKeyTime >= std::chrono::seconds(1)) {
        CLOG_DEBUG(kFFmpegFileOutContextTag, "Try to QueueSetup(), video={}, audio={}", m_videoSeen, m_audioSeen);
        if (!QueueSetup()) {
            m_videoSeen = false;
            m_audioSeen = false;
            return false;
        }
    }
    return true;
}

bool FFmpegFileOutContext::FormatChanged(const MediaSourceFrameBase& frame) const
{
    if (IsVideo(frame)) {
        const auto& video = static_cast<const VideoSourceFrame&>(frame);
        return !m_videoClock.stream || video.videoCodec != m_videoCodec || video.width != m_width
               || video.height != m_height;
    }
    const auto& audio = static_cast<const AudioSourceFrame&>(frame);
    return !m_audioClock.stream || audio.audioCodec != m_audioCodec;
}

bool FFmpegFileOutContext::QueueSetup()
{
    if (!SetupFirst()) {
        m_pending.clear();
        FreeContext();
        return false;
    }
    while (!m_pending.empty()) {
        const std::shared_ptr<MediaSourceFrameBase> frame = m_pending.front();
        m_pending.pop_front();
        if (!WriteFile(*frame)) {
            m_pending.clear();
            return false;
        }
    }
    return true;
}

bool FFmpegFileOutContext::SetupFirst()
{
    m_startTime = 0;
    for (const auto& frame : m_pending) {
        if (frame->timestampMsec != 0) {
            m_startTime = frame->timestampMsec;
            break;
        }
    }
    m_endTime = 0;
    m_lastSubtitleSecond = 0;
    m_lastSubtitleTotal = 0;
    if (!AllocContext())
        return false;
    for (const auto& frame : m_pending) {
        if (IsVideo(*frame) && !m_videoClock.stream) {
            const auto& video = static_cast<const VideoSourceFrame&>(*frame);
            if (video.frameType != static_cast<int32_t>(VideoFrameType::KeyFrame))
                continue;
            if (!GenericVideoSetup(video)) {
                Fail(QStringLiteral("Can not get video information : decoding of I frame failed."));
                return false;
            }
        } else if (IsAudio(*frame) && !m_audioClock.stream) {
            if (!GenericAudioSetup(static_cast<const AudioSourceFrame&>(*frame)))
                return false;
        }
        if (m_videoClock.stream && m_audioClock.stream)
            break;
    }
    if (!m_videoClock.stream) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "SetupFirst() video stream is not set...");
        return false;
    }
    if (!TimedTextSetup())
        m_subtitleClock.reset();
    if (!OpenFile()) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "SetupFirst() open file() failed...");
        return false;
    }
    return true;
}

bool FFmpegFileOutContext::AllocContext()
{
    FreeContext();
    if (!QDir().mkpath(m_fileDir)) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "AllocContext() Failed to create a directory. path={}", m_fileDir.toStdString());
        return false;
    }
    const int dot = m_fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == m_fileName.size() - 1 || m_fileName.contains(QLatin1Char('/'))) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "AllocContext() File extension error fileName={}", m_fileName.toStdString());
        return false;
    }
    const QString base = m_fileName.left(dot);
    const QString extension = m_fileName.mid(dot + 1);
    auto numbered = [&] {
        return m_splitCount <= 1 ? m_fileDir + QLatin1Char('/') + m_fileName
                                 : m_fileDir + QLatin1Char('/') + base + QStringLiteral(" (%1).").arg(m_splitCount)
                                       + extension;
    };
    m_filePath = numbered();
    while (QFileInfo::exists(m_filePath)) {
        ++m_splitCount;
        m_filePath = numbered();
    }
    const QByteArray path = m_filePath.toUtf8();
    const int code = avformat_alloc_output_context2(&m_format, nullptr, nullptr, path.constData());
    if (code < 0 || !m_format) {
        m_format = nullptr;
        Fail(QStringLiteral("avformat_alloc_output_context2 failed : %1").arg(code));
        return false;
    }
    return true;
}

bool FFmpegFileOutContext::GenericVideoSetup(const VideoSourceFrame& frame)
{
    const bool globalHeader = (m_format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    if (globalHeader)
        CLOG_DEBUG(kFFmpegFileOutContextTag, "GenericVideoSetup() AVFMT_GLOBALHEADER flag set");
    CLOG_DEBUG(kFFmpegFileOutContextTag, "GenericVideoSetup() START dataSize={}", frame.dataSize);
    const AVCodec* decoder = avcodec_find_decoder(VideoCodecId(frame.videoCodec));
    if (!decoder) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "GenericVideoSetup() avcodec_find_decoder() failed");
        Fail(QStringLiteral("Not support codec type"));
        return false;
    }
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(
        avcodec_alloc_context3(decoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!context) {
        Fail(QStringLiteral("Can not create VIDEO codec context"));
        return false;
    }
    context->thread_count = 1;
    const int opened = avcodec_open2(context.get(), decoder, nullptr);
    if (opened < 0) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "OpenFile() avcodec_open2 ret:{}", opened);
        Fail(QStringLiteral("Can not open VIDEO codec context"));
        return false;
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    if (!packet || !picture || av_new_packet(packet.get(), static_cast<int>(frame.dataSize)) < 0) {
        Fail(QStringLiteral("Can not decode VIDEO codec context"));
        return false;
    }
    std::memcpy(packet->data, frame.data.get(), frame.dataSize);
    packet->flags |= AV_PKT_FLAG_KEY;
    if (avcodec_send_packet(context.get(), packet.get()) < 0) {
        Fail(QStringLiteral("Can not decode VIDEO codec context"));
        return false;
    }
    avcodec_send_packet(context.get(), nullptr);
    const int received = avcodec_receive_frame(context.get(), picture.get());
    if (received < 0 && received != AVERROR_EOF) {
        Fail(QStringLiteral("Can not decode(2) VIDEO codec context"));
        return false;
    }
    CLOG_DEBUG(kFFmpegFileOutContextTag, "GenericVideoSetup() decode video 1 frame test success!!");
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream) {
        Fail(QStringLiteral("Can not create video out stream"));
        return false;
    }
    stream->id = stream->index;
    stream->time_base = AVRational{1, 100};
    if (avcodec_parameters_from_context(stream->codecpar, context.get()) < 0) {
        Fail(QStringLiteral("Can not copy VIDEO codec context parameter"));
        return false;
    }
    stream->codecpar->codec_tag = 0;
    if (frame.width > 0 && frame.height > 0 && stream->codecpar->width <= 0) {
        stream->codecpar->width = frame.width;
        stream->codecpar->height = frame.height;
    }
    if (frame.videoCodec == static_cast<int32_t>(VideoCodecType::H264)
        || frame.videoCodec == static_cast<int32_t>(VideoCodecType::H265)) {
        // The leading parameter sets become the track's codec data; packets
        // are written as they came.
        const std::string extra = AnnexBParameterSets(frame.data.get(), frame.dataSize, frame.videoCodec);
        if (!extra.empty()) {
            av_freep(&stream->codecpar->extradata);
            stream->codecpar->extradata =
                static_cast<uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!stream->codecpar->extradata) {
                Fail(QStringLiteral("Can not copy VIDEO codec context parameter to bsf"));
                return false;
            }
            std::memcpy(stream->codecpar->extradata, extra.data(), extra.size());
            stream->codecpar->extradata_size = static_cast<int>(extra.size());
            CLOG_DEBUG(kFFmpegFileOutContextTag, "GenericVideoSetup() make extra data for H264/H265, extra_size={}", extra.size());
        }
    }
    m_videoCodec = frame.videoCodec;
    m_width = frame.width;
    m_height = frame.height;
    m_videoClock.bind(stream, kVideoKind);
    CLOG_DEBUG(kFFmpegFileOutContextTag, "GenericVideoSetup()() completed!!");
    return true;
}

bool FFmpegFileOutContext::GenericAudioSetup(const AudioSourceFrame& frame)
{
    const AVCodec* decoder = avcodec_find_decoder(AudioCodecId(frame.audioCodec));
    if (!decoder) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "GenericAudioSetup() avcodec_find_decoder failed");
        Fail(QStringLiteral("Can not find audio codec"));
        return false;
    }
    m_audioDecoder = avcodec_alloc_context3(decoder);
    if (!m_audioDecoder) {
        Fail(QStringLiteral("Can not create codec context"));
        return false;
    }
    const int sampleRate = frame.sampleRate > 0 ? frame.sampleRate : 8000;
    m_audioDecoder->sample_rate = sampleRate;
    av_channel_layout_default(&m_audioDecoder->ch_layout, 1);
    if (frame.audioCodec == static_cast<int32_t>(AudioCodecType::G726)) {
        m_audioDecoder->bit_rate = frame.bitrate;
        m_audioDecoder->bits_per_coded_sample = frame.bitsPerSample;
        CLOG_DEBUG(kFFmpegFileOutContextTag, "GenericAudioSetup() G726 bits_per_coded_sample={}, bitRate={}", frame.bitsPerSample,
                   frame.bitrate);
    } else if (frame.audioCodec == static_cast<int32_t>(AudioCodecType::AAC)) {
        m_audioDecoder->bit_rate = frame.bitrate;
        m_audioDecoder->bits_per_coded_sample = frame.bitrate / sampleRate;
    }
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_audioDecoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_audioDecoder, decoder, nullptr) < 0) {
        Fail(QStringLiteral("Can not create audio decoding codec context"));
        return false;
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> samples(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    int code = (!packet || !samples) ? AVERROR(ENOMEM) : av_new_packet(packet.get(), static_cast<int>(frame.dataSize));
    if (code >= 0) {
        std::memcpy(packet->data, frame.data.get(), frame.dataSize);
        code = avcodec_send_packet(m_audioDecoder, packet.get());
    }
    if (code >= 0) {
        code = avcodec_receive_frame(m_audioDecoder, samples.get());
        if (code == AVERROR(EAGAIN))
            code = 0;
    }
    if (code < 0) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "GenericAudioSetup() decode failed: {} {}", code, AvError(code));
        Fail(QStringLiteral("Can not decode audio"));
        return false;
    }
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream) {
        Fail(QStringLiteral("Can not create out stream"));
        return false;
    }
    stream->id = stream->index;
    stream->time_base = AVRational{1, sampleRate};
    if (avcodec_parameters_from_context(stream->codecpar, m_audioDecoder) < 0) {
        Fail(QStringLiteral("Failed to copy context from input to output stream codec context"));
        return false;
    }
    stream->codecpar->codec_tag = 0;
    if (frame.audioCodec == static_cast<int32_t>(AudioCodecType::AAC)) {
        av_freep(&stream->codecpar->extradata);
        stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(16 + AV_INPUT_BUFFER_PADDING_SIZE));
        if (stream->codecpar->extradata) {
            AacConfig(sampleRate, stream->codecpar->extradata);
            stream->codecpar->extradata_size = 16;
        }
    }
    CLOG_DEBUG(kFFmpegFileOutContextTag, "GenericAudioSetup() codec={} sampleRate={}", avcodec_get_name(stream->codecpar->codec_id),
               sampleRate);
    m_audioCodec = frame.audioCodec;
    m_audioClock.bind(stream, kAudioKind);
    return true;
}

bool FFmpegFileOutContext::TimedTextSetup()
{
    // The date-time texts are written as SubRip packets (plain UTF-8 lines):
    // exactly what a SubRip encoder would make of them.
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "TimedTextSetup() Can not create out stream");
        return false;
    }
    stream->id = stream->index;
    stream->time_base = AVRational{1, 1000};
    stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    stream->codecpar->codec_id = AV_CODEC_ID_SUBRIP;
    stream->disposition |= AV_DISPOSITION_DEFAULT;
    m_subtitleClock.bind(stream, kSubtitleKind);
    return true;
}

bool FFmpegFileOutContext::OpenFile()
{
    if (!m_format) {
        Fail(QStringLiteral("Interal error"));
        return false;
    }
    int code = 0;
    if (m_format->oformat->flags & AVFMT_NOFILE) {
        code = AVERROR(EINVAL);
    } else {
        const QByteArray path = m_filePath.toUtf8();
        code = avio_open(&m_format->pb, path.constData(), AVIO_FLAG_WRITE);
        m_ioOpen = code >= 0;
        if (code >= 0) {
            m_format->pb->seekable = AVIO_SEEKABLE_NORMAL;
            code = avformat_write_header(m_format, nullptr);
            if (code < 0)
                CLOG_ERROR(kFFmpegFileOutContextTag, "OpenFile() avformat_write_header() failed. ret:{},{}", code, AvError(code));
        }
    }
    if (code < 0) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "OpenFile() Could not open output file. ret:{},{}", code, AvError(code));
        Fail(QStringLiteral("Could not open output file"));
        return false;
    }
    m_opened = true;
    emit newFileCreated(m_filePath);
    return true;
}

bool FFmpegFileOutContext::WriteFile(const MediaSourceFrameBase& frame)
{
    if (frame.dataSize == 0 || !frame.data)
        return true;
    OutputStreamClock* clock = nullptr;
    int64_t pts = 0;
    bool key = false;
    if (IsVideo(frame)) {
        clock = &m_videoClock;
        if (!clock->stream)
            return true;
        clock->setTime(frame.timestampMsec);
        int64_t duration = 0;
        if (clock->current == clock->previous)
            duration = clock->total == 0 ? 0 : std::max<int64_t>(clock->lastDuration, 10);
        else
            duration = Duration(*clock);
        pts = clock->advance(duration);
        key = static_cast<const VideoSourceFrame&>(frame).frameType == static_cast<int32_t>(VideoFrameType::KeyFrame);
    } else {
        clock = &m_audioClock;
        if (!clock->stream)
            return true;
        const bool first = clock->first;
        clock->setTime(frame.timestampMsec);
        if (first) {
            pts = clock->advance(0);
        } else if (clock->current == clock->previous) {
            if (!m_videoClock.stream || m_videoClock.total == 0)
                pts = clock->advance(std::max<int64_t>(clock->lastDuration, 10));
            else if (clock->total < m_videoClock.total)
                pts = clock->advance(m_videoClock.total - clock->total);
            else
                pts = clock->advance(10);
        } else {
            pts = clock->advance(Duration(*clock));
        }
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    // The muxer copies what it keeps; the frame's bytes are only lent.
    packet->data = const_cast<uint8_t*>(frame.data.get());
    packet->size = static_cast<int>(frame.dataSize);
    packet->stream_index = clock->stream->index;
    packet->pts = packet->dts = av_rescale_q(pts, AVRational{1, 1000}, clock->stream->time_base);
    packet->duration = 0;
    if (key)
        packet->flags |= AV_PKT_FLAG_KEY;
    const int code = av_interleaved_write_frame(m_format, packet);
    av_packet_free(&packet);
    if (code < 0) {
        CLOG_ERROR(kFFmpegFileOutContextTag, "WriteFile() interleaved_write_frame() failed");
        return false;
    }
    m_endTime = frame.timestampMsec;
    if (IsVideo(frame) && m_subtitleClock.stream) {
        const int64_t second = frame.timestampMsec / 1000;
        // The first picture gets its text at once, later ones once a second
        // of video time has passed.
        if (!m_haveSubtitle
            || (second != m_lastSubtitleSecond && m_videoClock.total - m_lastSubtitleTotal > 999)) {
            if (!WriteSubtitle(frame.timestampMsec))
                CLOG_ERROR(kFFmpegFileOutContextTag, "WriteFile() Error av_interleaved_write_frame(sub_title) failed");
            m_haveSubtitle = true;
            m_lastSubtitleSecond = second;
            m_lastSubtitleTotal = m_videoClock.total;
        }
    }
    return true;
}

bool FFmpegFileOutContext::WriteSubtitle(int64_t timestamp)
{
    QByteArray text = m_subtitleText(timestamp).toUtf8();
    if (text.size() > 10240)
        text.truncate(10240);
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, text.size()) < 0) {
        av_packet_free(&packet);
        return false;
    }
    std::memcpy(packet->data, text.constData(), static_cast<size_t>(text.size()));
    AVStream* stream = m_subtitleClock.stream;
    packet->stream_index = stream->index;
    packet->pts = packet->dts = av_rescale_q(m_videoClock.total, AVRational{1, 1000}, stream->time_base);
    packet->duration = av_rescale_q(1000, AVRational{1, 1000}, stream->time_base);
    packet->flags |= AV_PKT_FLAG_KEY;
    const int code = av_interleaved_write_frame(m_format, packet);
    av_packet_free(&packet);
    return code >= 0;
}

QString FFmpegFileOutContext::FinalPath() const
{
    const int dot = m_fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = m_fileName.left(dot);
    const QString extension = m_fileName.mid(dot + 1);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(m_startTime).toLocalTime();
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(m_endTime).toLocalTime();
    const QString stem = m_fileDir + QLatin1Char('/') + base + QLatin1Char('_') + start.toString(QStringLiteral("yyyyMMdd"))
                         + QLatin1Char('_') + start.toString(QStringLiteral("hhmmss")) + QLatin1Char('_')
                         + end.toString(QStringLiteral("hhmmss"));
    QString path = stem + QLatin1Char('.') + extension;
    for (int k = 2; QFileInfo::exists(path); ++k)
        path = stem + QStringLiteral(" (%1).").arg(k) + extension;
    return path;
}

void FFmpegFileOutContext::CloseFile()
{
    if (!m_opened && m_videoSeen && !m_pending.empty()) {
        // A recording shorter than the wait for sound is still written.
        if (!QueueSetup()) {
            m_videoSeen = m_audioSeen = false;
            FreeContext();
            return;
        }
    }
    m_videoSeen = m_audioSeen = false;
    m_pending.clear();
    if (!m_opened || !m_format) {
        FreeContext();
        return;
    }
    const int code = av_write_trailer(m_format);
    FreeContext();
    if (code != 0) {
        Fail(QStringLiteral("CloseFile error : %1").arg(code));
        return;
    }
    const QString finalPath = FinalPath();
    if (!QFile::rename(m_filePath, finalPath)) {
        m_lastFilePath = m_filePath;
        Fail(QStringLiteral("Rename error"));
        return;
    }
    m_lastFilePath = finalPath;
}

} // namespace Corvane::Media
