#include "Decoder/VideoDecoder.h"

#include "DecoderManager/DecoderManager.h"
#include "Log.h"
#include "Media/VideoSourceFrame.h"
#include "ThreadPool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

#include <QList>
#include <QRectF>

#include <algorithm>
#include <string>

namespace Corvane::Media {
namespace {
constexpr const char* kVideoDecoderTag = "[FFMPEG-HWV] ";

std::string errorText(int code)
{
    char text[64] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

const char* codecName(int codecId)
{
    return avcodec_get_name(static_cast<AVCodecID>(codecId));
}
} // namespace

VideoDecoder::VideoDecoder(QObject* parent, bool lowDelay, bool isSequence)
    : VideoDecoder(parent, lowDelay, isSequence, nullptr, nullptr)
{
}

VideoDecoder::VideoDecoder(QObject* parent, bool lowDelay, bool isSequence, DecoderManager* manager,
                           std::shared_ptr<IVideoDecoderBackend> backend)
    : BaseVideoDecoder(parent)
    , m_manager(manager ? manager : DecoderManager::instance())
    , m_backend(backend ? std::move(backend) : std::make_shared<FFmpegVideoDecoderBackend>())
    , m_lowDelay(lowDelay)
    , m_isSequence(isSequence)
{
    CLOG_DEBUG(kVideoDecoderTag, "VideoDecoder()");
    m_maskPainter.setMosaicCellSize(32);
}

VideoDecoder::~VideoDecoder()
{
    CLOG_DEBUG(kVideoDecoderTag, "~VideoDecoder()");
    release();
}

int VideoDecoder::toAVCodecId(int videoCodec)
{
    switch (static_cast<VideoCodecType>(videoCodec)) {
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

int VideoDecoder::threadCountFor(int codecId, int64_t pixels, bool lowDelay)
{
    if (lowDelay)
        return 1;
    if (codecId == AV_CODEC_ID_HEVC)
        return pixels < 2000000 ? 1 : pixels < 5000000 ? 2 : pixels < 8000000 ? 4 : pixels < 16000000 ? 6 : 8;
    return pixels < 2000000    ? 1
        : pixels < 8000000     ? 2
        : pixels < 12000000    ? 3
        : pixels < 16000000    ? 4
        : pixels < 24000000    ? 5
                               : 6;
}

int VideoDecoder::threadCount() const
{
    return m_codecContext ? m_codecContext->thread_count : 0;
}

bool VideoDecoder::skipsLoopFilter() const
{
    return m_codecContext && m_codecContext->skip_loop_filter >= AVDISCARD_ALL;
}

// A picture shown at half its width and height or less has each block of
// 2x2 pixels averaged into one: the deblocking filter's smoothing of the
// block edges is below what the shrunken picture shows (measured at a
// quarter of the area on a 4 Mbit/s 1080p High-profile stream: 48 dB PSNR
// against the filtered picture with a key frame a second, 44 dB with one
// every four seconds), while it is a tenth to a fifth of the decoding's
// time. A reference picture decoded without the filter differs a little
// from the encoder's and later pictures inherit the difference until the
// next key frame, so the choice changes at key frames only: a tile that
// grows shows filtered pictures from its next key frame on.
void VideoDecoder::applyLoopFilterChoice()
{
    if (!m_codecContext)
        return;
    bool skip = false;
    int outW = m_width;
    int outH = m_height;
    if (m_codec == AV_CODEC_ID_H264 && m_method == DecodeSW
        && VideoScaler::scaledSize(m_width, m_height, outParam, outW, outH, false))
        skip = outW > 0 && outH > 0 && static_cast<int64_t>(outW) * 2 <= m_width
            && static_cast<int64_t>(outH) * 2 <= m_height;
    m_codecContext->skip_loop_filter = skip ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
}

// Pictures that shrink by 2x2 or 4x4 averaging alone to their output size
// are shrunk band by band as the decoder finishes their rows (see
// BandShrinker). The bands are final rows only where the deblocking filter
// does not come back to them: one decoding thread (the filter follows the
// rows), or H.264 decoded without the filter (slice threads postpone the
// filter across slice edges).
void VideoDecoder::configureBands()
{
    if (!m_bandsInstalled || !m_codecContext)
        return;
    int factor = 0;
    int outW = 0;
    int outH = 0;
    const int format = m_codecContext->pix_fmt;
    const bool filterDone = m_codecContext->thread_count == 1 || (m_codec == AV_CODEC_ID_H264 && skipsLoopFilter());
    if (filterDone && m_pendingMaskFrames.isEmpty() && format >= 0 && m_width > 0 && m_height > 0
        && VideoScaler::outputPixelFormat(outParam.format, format) == format
        && VideoScaler::scaledSize(m_width, m_height, outParam, outW, outH)) {
        for (int f : {2, 4})
            if (outW * f == m_width && outH * f == m_height && (f == 2 || VideoScaler::quartersInOnePass()))
                factor = f;
    }
    m_bands.configure(m_width, m_height, format, factor);
}

int VideoDecoder::openWithFFmpegCodecParam(const std::shared_ptr<AVCodecParameters>& parameters)
{
    CLOG_DEBUG(kVideoDecoderTag, "openWithFFmpegCodecParam(), mediaName={}", mediaName);
    if (!parameters)
        return DecodeOpenFailed;
    return openInternal(nullptr, parameters, -1) < 0 ? DecodeOpenFailed : DecodeSuccess;
}

void VideoDecoder::giveBackPixels()
{
    if (m_pixelsRegistered && m_manager)
        m_manager->DecoderClosed(m_method, static_cast<int>(static_cast<int64_t>(m_width) * m_height), m_isSequence);
    m_pixelsRegistered = false;
}

void VideoDecoder::release()
{
    giveBackPixels();
    m_bands.configure(0, 0, -1, 0);
    m_bandsInstalled = false;
    avcodec_free_context(&m_codecContext);
    av_frame_free(&m_frame);
    av_frame_free(&m_swFrame);
    av_packet_free(&m_packet);
    av_buffer_unref(&m_hwDevice);
    m_width = m_height = m_codec = 0;
    m_output.reset();
    m_method = DecodeSW;
    m_hwQueue.clear();
    m_referencesIntact = false;
}

void VideoDecoder::flush()
{
    if (m_codecContext)
        avcodec_flush_buffers(m_codecContext);
    m_referencesIntact = false;
}

const AVCodec* VideoDecoder::initAvCodec(int codecId, int width, int height, int excludedMethod)
{
    const AVCodec* plain = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!plain) {
        CLOG_WARN(kVideoDecoderTag, "Unavailable video codec, codecID={}/{}", codecId, codecName(codecId));
        return nullptr;
    }
    CLOG_DEBUG(kVideoDecoderTag, "initAvCodec() START, codec={}, res={}x{}", codecName(codecId), width, height);
    // openInternal refused sizes beyond the manager's bound, so this fits.
    const int pixels = static_cast<int>(static_cast<int64_t>(width) * height);
    m_method = DecodeSW;
    m_pixelsRegistered = false;
    if (!m_lowDelay
        && (codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_HEVC || codecId == AV_CODEC_ID_MJPEG) && m_manager) {
        m_method = m_manager->GetAvaliableCodecMethod(pixels, excludedMethod, m_isSequence);
        m_pixelsRegistered = true;
    }
    // A path that cannot be used hands its hardware pixels back; the load
    // total keeps counting the decoder, which goes on in software.
    auto fallBackToSoftware = [&] {
        if (m_method != DecodeSW && m_manager)
            m_manager->DecoderClosed(m_method, pixels, true);
        m_method = DecodeSW;
    };
    if (m_method == DecodeCUVID || m_method == DecodeToolbox) {
        const char* typeName = m_method == DecodeCUVID ? "CUVID" : "VIDEOTOOLBOX";
        const int ret = m_backend->createDevice(m_method, &m_hwDevice);
        if (ret >= 0) {
            CLOG_INFO(kVideoDecoderTag, "Create hardware device context, mediaName={}, hwdeviceType={}", mediaName, typeName);
        } else {
            CLOG_INFO(kVideoDecoderTag,
                      "Can not create hardware device context, use s/w decoding. mediaName={}, hwdeviceType={}, ret={}/{}",
                      mediaName, typeName, ret, errorText(ret));
            av_buffer_unref(&m_hwDevice);
            fallBackToSoftware();
        }
    }
    const AVCodec* decoder = m_backend->findDecoder(m_method, codecId);
    if (!decoder && m_method != DecodeSW) {
        CLOG_WARN(kVideoDecoderTag, "avcodec_find_decoder_by_name() faield, codecName={}", codecName(codecId));
        av_buffer_unref(&m_hwDevice);
        fallBackToSoftware();
        decoder = m_backend->findDecoder(DecodeSW, codecId);
    }
    if (!decoder) {
        CLOG_WARN(kVideoDecoderTag, "Unavailable video codec, codecID={}/{}", codecId, codecName(codecId));
        return nullptr;
    }
    m_codecContext = avcodec_alloc_context3(decoder);
    if (!m_codecContext) {
        CLOG_INFO(kVideoDecoderTag, "Failed to allocate the video codec context.");
        return nullptr;
    }
    if (m_hwDevice) {
        m_codecContext->hw_device_ctx = av_buffer_ref(m_hwDevice);
        m_codecContext->get_format = avcodec_default_get_format;
    }
    if (m_method == DecodeCUVID) {
        int outW = width;
        int outH = height;
        const bool larger = outParam.maxLength > 0 ? outParam.maxLength < std::max(width, height)
                                                   : (outParam.width < width && outParam.height < height);
        if (!outParam.keepSourceSize && larger
            && VideoScaler::scaledSize(width, height, outParam, outW, outH, false)) {
            const std::string size = std::to_string(outW) + "x" + std::to_string(outH);
            const int ret = av_opt_set(m_codecContext->priv_data, "resize", size.c_str(), 0);
            CLOG_DEBUG(kVideoDecoderTag, "set resize option::{}, ret={}", size, ret);
        } else {
            CLOG_DEBUG(kVideoDecoderTag, "no need to set resize option::src={}x{}, dst={}x{}", width, height, outParam.width,
                       outParam.height);
        }
    }
    m_delayedCodec = (decoder->capabilities & AV_CODEC_CAP_DELAY) != 0;
    if (m_lowDelay) {
        CLOG_DEBUG(kVideoDecoderTag, "Force low delay if possible!");
        m_codecContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
    }
    CLOG_DEBUG(kVideoDecoderTag, "initAvCodec(), codecName={}", decoder->name);
    return decoder;
}

int VideoDecoder::openInternal(const VideoSourceFrame* source, const std::shared_ptr<AVCodecParameters>& parameters,
                               int excludedMethod)
{
    CLOG_DEBUG(kVideoDecoderTag, "openInternal(), mediaName={}", mediaName);
    if (m_codecContext) {
        CLOG_DEBUG(kVideoDecoderTag, "openInternal() release opened decoder context first.");
        release();
    }
    int width = 0;
    int height = 0;
    int codec = 0;
    if (parameters) {
        m_parameters = parameters;
        m_openedFromParameters = true;
        width = parameters->width;
        height = parameters->height;
        codec = parameters->codec_id;
    } else if (source) {
        m_openedFromParameters = false;
        width = source->width;
        height = source->height;
        codec = toAVCodecId(source->videoCodec);
    }
    if (!DecoderManager::isServableSize(width, height)) {
        // Said once per size: a live stream asks again at every key frame.
        if (width != m_refusedWidth || height != m_refusedHeight)
            CLOG_WARN(kVideoDecoderTag, "picture too large to decode, name={}, res={}x{}, limit={} pixels", mediaName, width,
                      height, DecoderManager::kMaxPicturePixels);
        m_refusedWidth = width;
        m_refusedHeight = height;
        release();
        return kPictureTooLarge;
    }
    m_frame = av_frame_alloc();
    m_swFrame = av_frame_alloc();
    if (!m_frame || !m_swFrame || codec == 0) {
        CLOG_WARN(kVideoDecoderTag, !m_frame ? "Could not allocate frame" : !m_swFrame ? "Could not allocate swFrame" : "unknown codecID");
        release();
        return -1;
    }
    // The size the manager was told, so that the close gives back the same.
    m_width = width;
    m_height = height;
    const AVCodec* decoder = initAvCodec(codec, width, height, excludedMethod);
    if (!decoder) {
        release();
        return -1;
    }
    if (parameters) {
        const int ret = avcodec_parameters_to_context(m_codecContext, parameters.get());
        if (ret < 0) {
            CLOG_WARN(kVideoDecoderTag, "Failed to copy video codec parameters to decoder context, ret={}", ret);
            release();
            return ret;
        }
    }
    // The size a stream declares at open may change inside it; FFmpeg
    // refuses any picture beyond the bound before allocating it.
    m_codecContext->max_pixels = DecoderManager::kMaxPicturePixels;
    m_codecContext->thread_count = threadCountFor(codec, static_cast<int64_t>(width) * height, m_lowDelay);
    CLOG_DEBUG(kVideoDecoderTag, "Try with thread_count={}", m_codecContext->thread_count);
    // Frame threads hold every picture back by a frame interval per extra
    // thread, which a live tile shows as delay. An H.264 picture small
    // enough for two threads decodes well within a frame interval, so those
    // two share its slices instead and each picture leaves with its packet;
    // larger pictures keep the frame threads' throughput.
    if (codec == AV_CODEC_ID_H264 && m_codecContext->thread_count == 2)
        m_codecContext->thread_type = FF_THREAD_SLICE;
    // Bands come in decoding order of one picture at a time: not with frame
    // threads, which decode several at once. FFmpeg's H.264 decoder hands
    // out its rows without saying so in its capabilities (the decoder's
    // tests compare the pictures with the whole pictures shrunk).
    const bool givesBands = (decoder->capabilities & AV_CODEC_CAP_DRAW_HORIZ_BAND) || codec == AV_CODEC_ID_H264;
    if (m_method == DecodeSW && givesBands
        && (m_codecContext->thread_count == 1 || m_codecContext->thread_type == FF_THREAD_SLICE)) {
        m_bands.install(m_codecContext);
        m_bandsInstalled = true;
    }
    const int ret = avcodec_open2(m_codecContext, decoder, nullptr);
    if (ret >= 0) {
        m_packet = av_packet_alloc();
        m_codec = codec;
        CLOG_INFO(kVideoDecoderTag,
                  "Success to open video decoder, name={}, codec={}, thread_count={}, res={}x{}, low_delay={}, "
                  "delayedCodec={}, decodeMethod={}",
                  mediaName, codecName(codec), m_codecContext->thread_count, width, height, m_lowDelay, m_delayedCodec,
                  decodeMethodName(m_method));
        return 0;
    }
    const int failedMethod = m_method;
    CLOG_WARN(kVideoDecoderTag, "Failed to open video codec decoder, ret={}, error decoder={}", ret, decoder->name);
    release();
    if (failedMethod == DecodeQSV || failedMethod == DecodeCUVID) {
        CLOG_INFO(kVideoDecoderTag, "Try to open video codec decoder again, error decoder={}", decoder->name);
        return openInternal(source, parameters, failedMethod);
    }
    return ret;
}

std::shared_ptr<VideoOutputFrame> VideoDecoder::scalePicture(const AVFrame* picture)
{
    // Masks are painted onto the picture, so a masked one is a copy; any
    // other picture the size of the decoder's is handed on without one.
    auto out = m_bands.take(picture);
    if (!out)
        out = m_scaler.scale(picture, outParam, m_pendingMaskFrames.isEmpty());
    if (!out)
        return {};
    paintMasks(*out, picture->pts);
    out->timestamp = picture->pts;
    return out;
}

int VideoDecoder::receivePictureSw(bool& gotPicture)
{
    const int ret = m_backend->receiveFrame(m_method, m_codecContext, m_frame);
    if (ret < 0)
        return ret;
    m_output = scalePicture(m_frame);
    if (!m_output)
        return -1;
    gotPicture = true;
    return 0;
}

// FFmpeg's contract: a packet refused with EAGAIN goes in again, once, after
// the picture waiting has been taken out; a packet taken is never sent again
// (it would be decoded twice), and each picture taken out is handed on once.
// With one picture out per call, the packet's own picture then waits for the
// next call. A key frame of a stream without reordering leaves with its
// packet; one of a stream with B-frames is held back by the decoder until as
// many pictures as the stream reorders have followed it, and no request of
// FFmpeg's gets it out sooner without draining, which would drop the
// references of the pictures after it.
int VideoDecoder::decodeInternalSw(bool& gotPicture)
{
    if (!m_codecContext) {
        CLOG_ERROR(kVideoDecoderTag, "decodeInternalSw():: m_codecContext is null!!");
        return -1;
    }
    int ret = m_backend->sendPacket(m_method, m_codecContext, m_packet);
    if (ret == AVERROR(EAGAIN)) {
        ret = receivePictureSw(gotPicture);
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
            CLOG_DEBUG(kVideoDecoderTag, "avcodec_receive_frame(SW) failed::ret={}/{}", ret, errorText(ret));
            return ret;
        }
        ret = m_backend->sendPacket(m_method, m_codecContext, m_packet);
    }
    if (ret < 0) {
        CLOG_DEBUG(kVideoDecoderTag, "avcodec_send_packet(SW) FAILED, error={}/{}", ret, errorText(ret));
        return gotPicture ? 0 : ret; // the picture taken out is still handed on
    }
    if (gotPicture)
        return 0;
    ret = receivePictureSw(gotPicture);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
        return 0;
    if (ret < 0)
        CLOG_DEBUG(kVideoDecoderTag, "avcodec_receive_frame(SW) failed::ret={}/{}", ret, errorText(ret));
    return ret;
}

int VideoDecoder::decodeInternalHw(bool& gotPicture)
{
    if (!m_codecContext) {
        CLOG_ERROR(kVideoDecoderTag, "decodeInternalHw():: m_hwCodecContext is null!!");
        return -1;
    }
    int result = 0;
    auto drain = [&]() -> int {
        for (;;) {
            int ret = m_backend->receiveFrame(m_method, m_codecContext, m_frame);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return ret;
            if (ret < 0) {
                CLOG_DEBUG(kVideoDecoderTag, "avcodec_receive_frame(H/W) decoding failed:: ret={}/{}", ret, errorText(ret));
                return ret;
            }
            const AVFrame* picture = m_frame;
            if (m_hwDevice && m_frame->hw_frames_ctx) {
                av_frame_unref(m_swFrame);
                ret = av_hwframe_transfer_data(m_swFrame, m_frame, 0);
                if (ret < 0) {
                    CLOG_DEBUG(kVideoDecoderTag, "av_hwframe_transfer_data() failed, ret={}/{}", ret, errorText(ret));
                    return ret;
                }
                m_swFrame->pts = m_frame->pts;
                picture = m_swFrame;
            }
            auto out = scalePicture(picture);
            if (!out)
                return -1;
            if (picture == m_frame) {
                // Keep the picture for getLastOriginalVideoImage.
                av_frame_unref(m_swFrame);
                av_frame_move_ref(m_swFrame, m_frame);
            }
            m_hwQueue.push_back(std::move(out));
        }
    };
    for (int loopCount = 0;; ++loopCount) {
        int ret = m_backend->sendPacket(m_method, m_codecContext, m_packet);
        if (ret == AVERROR(EAGAIN)) {
            ret = drain();
            if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
                result = ret;
                break;
            }
            continue;
        }
        if (ret < 0) {
            CLOG_ERROR(kVideoDecoderTag, "avcodec_send_packet(HW) fail:: loopCount={} ret={}/{}", loopCount, ret, errorText(ret));
            result = ret;
            break;
        }
        ret = drain();
        result = (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) ? 0 : ret;
        break;
    }
    if (!m_hwQueue.empty()) {
        m_output = m_hwQueue.front();
        m_hwQueue.pop_front();
        if (result == AVERROR(EAGAIN) || result == 0 || result == -1)
            result = 0;
    }
    gotPicture = m_output != nullptr;
    return result;
}

int VideoDecoder::decodeStart(const std::shared_ptr<VideoSourceFrame>& source, std::shared_ptr<VideoOutputFrame>& output,
                              bool keepSourceSize, int width, int height, bool lowDelay, std::string& errorMessage)
{
    const auto start = std::chrono::steady_clock::now();
    int result = -1;
    bool gotPicture = false;
    m_skip = DecodeSkip::None;
    if (!source) {
        writeStatistics(start);
        return DecodeFailed;
    }
    const bool keyFrame = source->frameType == static_cast<int>(VideoFrameType::KeyFrame);
    if (!source->masks.empty()) {
        outParam.format = VideoOutputFormat::YUV420P;
        m_pendingMaskFrames.append(source);
    }
    bool outSizeChanged = false;
    if (!(m_method == DecodeCUVID && !keyFrame)) {
        outSizeChanged = outParam.width != width || outParam.height != height || outParam.keepSourceSize != keepSourceSize;
        outParam.width = width;
        outParam.height = height;
        outParam.keepSourceSize = keepSourceSize;
        if (outSizeChanged)
            m_maskPainter.setScale(keepSourceSize || source->width <= 0
                                       ? 1.0f
                                       : static_cast<float>(width) / static_cast<float>(source->width));
    }

    auto reopen = [&]() -> bool {
        const int ret = m_openedFromParameters ? openInternal(nullptr, m_parameters, -1)
                                               : openInternal(source.get(), nullptr, -1);
        if (ret < 0) {
            errorMessage = ret == kPictureTooLarge ? "picture too large" : "openInternal() failed";
            return false;
        }
        return true;
    };

    bool proceed = true;
    if (!m_codecContext || !m_frame) {
        if (m_openedFromParameters) {
            CLOG_DEBUG(kVideoDecoderTag, "decodeStart() codec context or frame is nullptr");
            errorMessage = "decoder not open";
            proceed = false;
        } else if (keyFrame) {
            proceed = reopen();
            outSizeChanged = false;
        } else {
            CLOG_DEBUG(kVideoDecoderTag, "Not ready to init with key frame.. skip it.");
            m_skip = DecodeSkip::WaitingForKeyFrame;
            errorMessage = "waiting for a key frame";
            proceed = false;
        }
    } else {
        if (!m_openedFromParameters) {
            const int codec = toAVCodecId(source->videoCodec);
            bool changed = false;
            if (codec != m_codec) {
                CLOG_INFO(kVideoDecoderTag, "video codec changed. name={}, codec={}, {}", mediaName, codecName(codec), codecName(m_codec));
                changed = true;
            } else if (source->width != m_width || source->height != m_height) {
                CLOG_INFO(kVideoDecoderTag, "video resolution changed. name={}, new={}x{}, before={}x{}", mediaName, source->width,
                          source->height, m_width, m_height);
                changed = true;
            }
            if (changed) {
                CLOG_INFO(kVideoDecoderTag, "Video Frame is changed, reset decoder!, isKeyFrame={}", keyFrame);
                if (keyFrame) {
                    proceed = reopen();
                    outSizeChanged = false;
                } else {
                    release(); // wait for the next key frame
                    m_skip = DecodeSkip::WaitingForKeyFrame;
                    errorMessage = "waiting for a key frame";
                    proceed = false;
                }
            }
        }
        if (proceed && ((outSizeChanged && m_method == DecodeCUVID) || (lowDelay != m_lowDelay && keyFrame))) {
            CLOG_INFO(kVideoDecoderTag, "reset decoder for outsize changes or delay option chagnes, lowDelay={}/{}, outSizeChanged={}",
                      m_lowDelay, lowDelay, outSizeChanged);
            m_lowDelay = lowDelay;
            proceed = reopen();
        }
    }

    if (proceed) {
        m_packet->size = static_cast<int>(source->dataSize);
        m_packet->data = source->data.get();
        m_packet->pts = source->timestampMsec;
        m_packet->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
        m_output.reset();
        if (keyFrame)
            applyLoopFilterChoice();
        configureBands();
        if (keyFrame)
            m_referencesIntact = true;
        if (followsKeyFrameMode && m_manager && m_manager->isIFrameMode() && !keyFrame
            && !(m_shownWhilePaused && m_referencesIntact)) {
            // The processor is overloaded: the whole viewer shows key frames
            // only. Not a failure of this stream.
            m_skip = DecodeSkip::KeyFramesOnly;
            m_referencesIntact = false;
            errorMessage = "key frames only";
        } else {
            if (m_method != DecodeSW) {
                const int ret = decodeInternalHw(gotPicture);
                if (ret == AVERROR_EXTERNAL || ret == -17) {
                    const int failed = m_method;
                    CLOG_ERROR(kVideoDecoderTag, "decodeInternalHw() failed ret={}", ret);
                    release();
                    const int reopened = m_openedFromParameters ? openInternal(nullptr, m_parameters, failed)
                                                                : openInternal(source.get(), nullptr, failed);
                    if (reopened < 0)
                        errorMessage = "openInternal() failed";
                    result = reopened < 0 ? reopened : ret;
                } else {
                    result = ret;
                }
            } else {
                result = decodeInternalSw(gotPicture);
            }
            if (result == 0 && gotPicture && m_output)
                output = m_output;
            else if (result < 0 && errorMessage.empty())
                errorMessage = "decoding failed: " + errorText(result);
        }
        if (m_packet) {
            m_packet->data = nullptr; // never owned: the source frame keeps the bytes
            m_packet->size = 0;
        }
    }
    if (gotPicture && m_output)
        result = 0;
    writeStatistics(start);
    return result == 0 && gotPicture ? DecodeSuccess : (result == 0 ? DecodeSuccess : DecodeFailed);
}

void VideoDecoder::writeStatistics(std::chrono::steady_clock::time_point start)
{
    const int64_t elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    m_statMaxMs = std::max(m_statMaxMs, elapsed);
    m_statTotalMs += elapsed;
    if (++m_statCount >= kStatPeriod) {
        auto* logger = statLogger();
        if (logger && logger->should_log(spdlog::level::debug))
            logger->debug("Decoding/Scaling {} frames avg elapsed MediaName={}, AVG={:.2f} / MAX={} ms, CODEC={}, RES={}x{}",
                          kStatPeriod, mediaName, static_cast<float>(m_statTotalMs) / m_statCount, m_statMaxMs,
                          codecName(m_codec), m_width, m_height);
        m_statCount = 0;
        m_statTotalMs = 0;
        m_statMaxMs = 0;
    }
}

void VideoDecoder::paintMasks(VideoOutputFrame& frame, int64_t pts)
{
    if (m_pendingMaskFrames.isEmpty())
        return;
    QList<QRectF> fixed;
    QList<QRectF> perFrame;
    bool solid = false;
    for (int i = m_pendingMaskFrames.size() - 1; i >= 0; --i) {
        const auto& maskFrame = m_pendingMaskFrames[i];
        if (maskFrame->timestampMsec != pts || maskFrame->masks.empty())
            continue;
        solid = maskFrame->masks.front().flag == 0;
        for (const auto& mask : maskFrame->masks) {
            const QRectF rect(mask.x, mask.y, mask.width, mask.height);
            if (mask.type == 0)
                fixed.append(rect);
            else if (mask.type == 1)
                perFrame.append(rect);
        }
    }
    while (m_pendingMaskFrames.size() > 10)
        m_pendingMaskFrames.removeFirst();
    if (fixed.isEmpty() && perFrame.isEmpty())
        return;
    if (solid) {
        m_maskPainter.setPaintType(1);
        m_maskPainter.setColor(15, 171, 0);
        m_maskPainter.paintOutputFrame(frame, perFrame);
        m_maskPainter.setColor(7, 56, 241);
        m_maskPainter.paintOutputFrame(frame, fixed);
    } else {
        m_maskPainter.setPaintType(0);
        m_maskPainter.paintOutputFrame(frame, fixed + perFrame);
    }
}

std::shared_ptr<VideoOutputFrame> VideoDecoder::getLastOriginalVideoImage()
{
    const AVFrame* picture = m_method != DecodeSW ? m_swFrame : m_frame;
    if (!picture || picture->width <= 0 || !picture->data[0])
        return {};
    CLOG_DEBUG(kVideoDecoderTag, m_method != DecodeSW ? "getLastOriginalVideoImage() m_swFrame width={}, height={}"
                                          : "getLastOriginalVideoImage() m_frame width={}, height={}",
               picture->width, picture->height);
    auto out = m_scaler.copyFull(picture, outParam);
    if (out) {
        out->timestamp = picture->pts;
        paintMasks(*out, picture->pts);
    }
    return out;
}

} // namespace Corvane::Media
