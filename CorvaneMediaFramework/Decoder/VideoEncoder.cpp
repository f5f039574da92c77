/*
 * Compresses pictures one at a time into H.264 frames through FFmpeg, on NVENC when the manager
 * allows it and in software otherwise. encode() drives the work: it opens the encoder for the
 * first picture, reopens it when the size or pixel format changes, copies the picture into a
 * reused frame and collects the resulting packet. The context, frame and packet are raw pointers
 * that release() frees together. A null m_context means closed, and a failed open() leaves it
 * null, so the next encode() tries again.
 */
#include "Decoder/VideoEncoder.h"

#include "DecoderManager/DecoderManager.h"
#include "Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace Corvane::Media {
namespace {
constexpr const char* kVideoEncoderTag = "[FFMPEG-VENC] ";

std::string errorText(int code)
{
    // av_strerror cuts a longer message to fit and still ends it with a zero; for an unknown code
    // it writes a generic text.
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Translates FFmpeg's codec id into the framework's own number, which encode() stamps on each
// output frame. An id without a counterpart becomes Unknown instead of failing.
int toVideoCodec(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_HEVC: return static_cast<int>(VideoCodecType::H265);
    case AV_CODEC_ID_H264: return static_cast<int>(VideoCodecType::H264);
    case AV_CODEC_ID_MJPEG: return static_cast<int>(VideoCodecType::MJPEG);
    case AV_CODEC_ID_MPEG4: return static_cast<int>(VideoCodecType::MPEG4);
    case AV_CODEC_ID_VP8: return static_cast<int>(VideoCodecType::VP8);
    case AV_CODEC_ID_VP9: return static_cast<int>(VideoCodecType::VP9);
    case AV_CODEC_ID_AV1: return static_cast<int>(VideoCodecType::AV1);
    default: return static_cast<int>(VideoCodecType::Unknown);
    }
}
} // namespace

VideoEncoder::VideoEncoder(DecoderManager* manager)
    : m_manager(manager ? manager : DecoderManager::instance())
{
    CLOG_DEBUG(kVideoEncoderTag, "VideoEncoder()");
}

VideoEncoder::~VideoEncoder()
{
    CLOG_DEBUG(kVideoEncoderTag, "~VideoEncoder()");
    release();
}

// FFmpeg's free functions accept null and reset the pointer they are given, so this can run
// repeatedly and on a half-opened encoder. Frame numbering restarts at 0 with the next encoder.
void VideoEncoder::release()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_sequence = 0;
}

std::string VideoEncoder::encoderName() const
{
    return m_context && m_context->codec ? m_context->codec->name : "";
}

// Reads the open context, not m_bitRate, so a later change to m_bitRate does not show here until
// the encoder is reopened. Gives 0 while closed.
int64_t VideoEncoder::openedBitRate() const
{
    return m_context ? m_context->bit_rate : 0;
}

// Configures the context that open() has just allocated and opens it. On failure it frees that
// context through release(), so the caller must not touch m_context after a false result.
bool VideoEncoder::openCodec(const AVCodec* codec, const VideoOutputFrame& picture)
{
    // A bit rate of 0 means none was chosen. All these settings must be in place before
    // avcodec_open2, which reads them.
    m_context->bit_rate = m_bitRate != 0 ? m_bitRate : kDefaultBitRate;
    m_context->width = picture.width;
    m_context->height = picture.height;
    m_context->time_base = AVRational{1, 30};
    m_context->framerate = AVRational{30, 1};
    // At most 30 pictures from one key frame to the next, which is one second at the 30 frames per
    // second set above.
    m_context->gop_size = 30;
    // Without B-frames no picture waits for a later one, so packets leave in the order the
    // pictures came.
    m_context->max_b_frames = 0;
    m_context->pix_fmt = static_cast<AVPixelFormat>(picture.pixelFormat);
    if (std::strcmp(codec->name, "libx264") == 0) {
        // Stand-in for OpenH264, which this FFmpeg build may lack: a one-pass
        // encoder driven by the bit rate, with no look-ahead, so every picture
        // comes out with its call, as the transcoder expects. A
        // constant-quality factor would override the bit rate the transcoder
        // derives from the source file. Its threads share each picture's
        // slices (frame threads would hold pictures back), as many as the
        // cores allow.
        av_opt_set(m_context->priv_data, "tune", "zerolatency", 0);
        av_opt_set(m_context->priv_data, "profile", "high", 0);
        m_context->thread_count = 0;
        m_context->thread_type = FF_THREAD_SLICE;
    } else {
        // Options an encoder does not know are ignored.
        av_opt_set(m_context, "crf", "18", AV_OPT_SEARCH_CHILDREN);
        // AV_OPT_SEARCH_CHILDREN extends the search to the encoder's private options, where "crf"
        // lives.
        av_opt_set(m_context, "profile", "high", AV_OPT_SEARCH_CHILDREN);
    }
    const int ret = avcodec_open2(m_context, codec, nullptr);
    if (ret < 0) {
        CLOG_WARN(kVideoEncoderTag, "Failed to open video codec encoder, ret={}, err={}", ret, errorText(ret));
        release();
        return false;
    }
    return true;
}

// Opens an encoder shaped by this picture's size and pixel format, then allocates the packet and
// frame that encode() reuses. Returns 0, or -1 with everything freed.
int VideoEncoder::open(const VideoOutputFrame& picture)
{
    if (m_context) {
        CLOG_DEBUG(kVideoEncoderTag, "VideoEncoder::open() release opened encoder context first.");
        release();
    }
    if (picture.width <= 0 || picture.height <= 0 || picture.pixelFormat < 0) {
        CLOG_ERROR(kVideoEncoderTag, "VideoEncoder::open() invalid picture, width={}, height={}, pix_fmt={}", picture.width,
                   picture.height, picture.pixelFormat);
        return -1;
    }
    bool opened = false;
    if (m_manager && m_manager->useCudaEncoder()) {
        CLOG_INFO(kVideoEncoderTag, "Try cuda encoder codec initialize");
        if (const AVCodec* codec = avcodec_find_encoder_by_name("h264_nvenc")) {
            m_context = avcodec_alloc_context3(codec);
            // The null check comes first because openCodec() writes to the context at once.
            opened = m_context && openCodec(codec, picture);
            if (!opened)
                release();
        }
    }
    // Also reached when NVENC was found but would not open; m_context is null again by then, so
    // the allocation below loses nothing.
    if (!opened) {
        CLOG_INFO(kVideoEncoderTag, "Try S/W encoder codec initialize");
        // Debian's FFmpeg is built without OpenH264; libx264 takes its place.
        const char* name = "libopenh264";
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec) {
            name = "libx264";
            codec = avcodec_find_encoder_by_name(name);
        }
        if (!codec) {
            CLOG_ERROR(kVideoEncoderTag, "Can not find libopenh264 video encoder");
            return -1;
        }
        m_context = avcodec_alloc_context3(codec);
        if (!m_context) {
            CLOG_ERROR(kVideoEncoderTag, "Failed to alloc {} video encoder codec context.", name);
            return -1;
        }
        if (!openCodec(codec, picture)) {
            CLOG_ERROR(kVideoEncoderTag, "Failed to initialize codec context");
            return -1;
        }
    }
    CLOG_INFO(kVideoEncoderTag, "Success to open h264 encoder, width={}, height={}, codec_id={}, pix_fmt={}", m_context->width,
              m_context->height, avcodec_get_name(m_context->codec_id), av_get_pix_fmt_name(m_context->pix_fmt));
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame) {
        CLOG_WARN(kVideoEncoderTag, "Could not allocate video frame");
        release();
        return -1;
    }
    // av_frame_get_buffer works out the plane sizes from these three fields, so they must be set
    // first. Alignment 0 lets FFmpeg choose one that suits the CPU.
    m_frame->format = m_context->pix_fmt;
    m_frame->width = m_context->width;
    m_frame->height = m_context->height;
    const int ret = av_frame_get_buffer(m_frame, 0);
    if (ret < 0) {
        CLOG_ERROR(kVideoEncoderTag, "av_frame_get_buffer() failed, ret={}, err={}", ret, errorText(ret));
        release();
        return -1;
    }
    CLOG_DEBUG(kVideoEncoderTag, "av_frame_get_buffer() success. format={}, width={}, height={}", m_frame->format, m_frame->width,
               m_frame->height);
    return 0;
}

// Returns true only when a packet with data came out; otherwise output keeps what it held before.
bool VideoEncoder::encode(const std::shared_ptr<VideoOutputFrame>& picture, std::shared_ptr<VideoSourceFrame>& output)
{
    if (!picture || !picture->planes[0]) {
        CLOG_WARN(kVideoEncoderTag, "encode() without a picture");
        return false;
    }
    // Going from 1280x720 to 640x360, for instance, reopens the encoder, so frameSequence starts
    // again at 0.
    if (!m_context || picture->width != m_context->width || picture->height != m_context->height
        || picture->pixelFormat != m_context->pix_fmt) {
        if (open(*picture) < 0) {
            CLOG_ERROR(kVideoEncoderTag, "open() failed");
            return false;
        }
    }
    // The encoder may still hold a reference to the last picture's buffer. This gives the frame a
    // buffer of its own in that case, so the copy below cannot change a picture still in use.
    int ret = av_frame_make_writable(m_frame);
    if (ret < 0) {
        CLOG_WARN(kVideoEncoderTag, "av_frame_make_writable() failed, ret={}, err={}", ret, errorText(ret));
        return false;
    }
    const uint8_t* planes[4] = {picture->planes[0], picture->planes[1], picture->planes[2], picture->planes[3]};
    // Copies row by row with separate line sizes, as the padding of the picture and of the
    // encoder's frame may differ.
    av_image_copy(m_frame->data, m_frame->linesize, planes, picture->lineSizes,
                  static_cast<AVPixelFormat>(picture->pixelFormat), picture->width, picture->height);
    m_frame->pts = picture->timestamp;
    ret = avcodec_send_frame(m_context, m_frame);
    if (ret < 0) {
        CLOG_WARN(kVideoEncoderTag, "avcodec_send_frame() failed, ret={}, err={}", ret, errorText(ret));
        return false;
    }
    bool produced = false;
    int size = 0;
    // Takes packets until the encoder has no more to give. The size is kept outside the loop
    // because unreferencing the packet clears it before the warning below.
    while ((ret = avcodec_receive_packet(m_context, m_packet)) >= 0) {
        size = m_packet->size;
        if (m_packet->size > 0) {
            auto frame = std::make_shared<VideoSourceFrame>(m_packet->data, static_cast<size_t>(m_packet->size));
            frame->videoCodec = toVideoCodec(m_context->codec_id);
            frame->frameSequence = m_sequence++;
            frame->frameRate = 30.0f;
            frame->width = picture->width;
            frame->height = picture->height;
            frame->frameType = static_cast<int>((m_packet->flags & AV_PKT_FLAG_KEY) ? VideoFrameType::KeyFrame
                                                                                     : VideoFrameType::NonKeyFrame);
            // The picture's timestamp went in as pts and comes back on its packet.
            frame->timestampMsec = m_packet->pts;
            output = std::move(frame);
            produced = true;
        }
        av_packet_unref(m_packet);
    }
    // EAGAIN is the normal end of the loop: the encoder wants another picture. Other errors are
    // logged, but a packet already received still counts as success.
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF)
        CLOG_WARN(kVideoEncoderTag, "avcodec_receive_packet() failed, ret={}, err={}", ret, errorText(ret));
    if (!produced)
        CLOG_WARN(kVideoEncoderTag, "encode video failed, encoded packet size is invalid, size={}", size);
    return produced;
}

} // namespace Corvane::Media
