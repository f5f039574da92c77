#pragma once

#include "Decoder/BandShrinker.h"
#include "Decoder/BaseVideoDecoder.h"
#include "Decoder/MaskPainter.h"
#include "Decoder/VideoDecoderBackend.h"
#include "Decoder/VideoOutputParam.h"
#include "Decoder/VideoScaler.h"
#include "DecoderManager/DecodeMethod.h"

#include <QList>

#include <chrono>
#include <deque>

struct AVBufferRef;
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace Corvane::Media {

class DecoderManager;

// Turns encoded video frames into pictures of the size and format its owner
// wants, in software or on a hardware path granted by the decoder manager,
// falling back to software when the hardware fails. Waits for a key frame
// before it opens. Not thread-safe: one owner thread.
class VideoDecoder : public BaseVideoDecoder
{
    Q_OBJECT
public:
    VideoDecoder(QObject* parent, bool lowDelay, bool isSequence);
    // Tests give their own manager and backend (null: the process-wide ones).
    VideoDecoder(QObject* parent, bool lowDelay, bool isSequence, DecoderManager* manager,
                 std::shared_ptr<IVideoDecoderBackend> backend);
    ~VideoDecoder() override;

    int openWithFFmpegCodecParam(const std::shared_ptr<AVCodecParameters>& parameters) override;
    int decodeStart(const std::shared_ptr<VideoSourceFrame>& source, std::shared_ptr<VideoOutputFrame>& output,
                    bool keepSourceSize, int width, int height, bool lowDelay, std::string& errorMessage) override;
    void release() override;
    void flush() override;
    std::shared_ptr<VideoOutputFrame> getLastOriginalVideoImage() override;

    // Why the last decodeStart produced nothing without failing: frames a
    // decoder passes over on purpose (before the first key frame, or while
    // the viewer shows key frames only), which its owner need not report
    // as failures.
    enum class DecodeSkip { None, WaitingForKeyFrame, KeyFramesOnly };
    DecodeSkip lastSkip() const { return m_skip; }
    // A picture asked for while paused (a step) is decoded even while the
    // viewer shows key frames only, as long as every frame since the last
    // key frame was decoded: one picture costs nothing, and without its
    // references it could not be shown right.
    void setShownWhilePaused(bool paused) { m_shownWhilePaused = paused; }

    int method() const { return m_method; }
    int threadCount() const;
    // Whether the picture being decoded skips H.264's deblocking filter
    // (software decoding for a picture shown at half its width and height
    // or less; see applyLoopFilterChoice).
    bool skipsLoopFilter() const;
    bool isOpen() const { return m_codecContext != nullptr; }

    // Threads for a picture size and codec (1 in low-delay mode).
    static int threadCountFor(int codecId, int64_t pixels, bool lowDelay);
    static int toAVCodecId(int videoCodec);
    // openInternal's answer to a picture beyond DecoderManager::kMaxPicturePixels.
    static constexpr int kPictureTooLarge = -34; // AVERROR(ERANGE)

    VideoOutputParam outParam;
    // False for a decoder whose every picture is kept (the masked export):
    // it never skips to key frames when the viewer is overloaded.
    bool followsKeyFrameMode = true;

private:
    int openInternal(const VideoSourceFrame* source, const std::shared_ptr<AVCodecParameters>& parameters,
                     int excludedMethod);
    const AVCodec* initAvCodec(int codecId, int width, int height, int excludedMethod);
    int decodeInternalSw(bool& gotPicture);
    int receivePictureSw(bool& gotPicture);
    int decodeInternalHw(bool& gotPicture);
    std::shared_ptr<VideoOutputFrame> scalePicture(const AVFrame* picture);
    void paintMasks(VideoOutputFrame& frame, int64_t pts);
    void giveBackPixels();
    void applyLoopFilterChoice();
    void configureBands();
    void writeStatistics(std::chrono::steady_clock::time_point start);

    DecoderManager* m_manager;
    std::shared_ptr<IVideoDecoderBackend> m_backend;
    bool m_lowDelay;
    bool m_isSequence;
    int m_method = DecodeSW;
    VideoScaler m_scaler;
    BandShrinker m_bands;
    bool m_bandsInstalled = false;
    AVCodecContext* m_codecContext = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_swFrame = nullptr;
    AVPacket* m_packet = nullptr;
    AVBufferRef* m_hwDevice = nullptr;
    bool m_openedFromParameters = false;
    std::shared_ptr<AVCodecParameters> m_parameters;
    int m_width = 0;
    int m_height = 0;
    int m_codec = 0;
    bool m_delayedCodec = false;
    bool m_pixelsRegistered = false; // the manager counted this decoder's pixels
    DecodeSkip m_skip = DecodeSkip::None;
    bool m_shownWhilePaused = false;
    bool m_referencesIntact = false; // every frame since the last key frame went into the decoder
    int m_refusedWidth = 0; // the last size refused as too large
    int m_refusedHeight = 0;
    std::shared_ptr<VideoOutputFrame> m_output;
    std::deque<std::shared_ptr<VideoOutputFrame>> m_hwQueue;
    MaskPainter m_maskPainter;
    QList<std::shared_ptr<VideoSourceFrame>> m_pendingMaskFrames;
    // Decoding-time statistics.
    int m_statCount = 0;
    int64_t m_statTotalMs = 0;
    int64_t m_statMaxMs = 0;
    static constexpr int kStatPeriod = 60;
};

} // namespace Corvane::Media
