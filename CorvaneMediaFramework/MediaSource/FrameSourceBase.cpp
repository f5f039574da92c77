/*
 * Holds what is shown about one media stream and passes its pictures on through Qt signals.
 * Setters store first and signal afterwards: through assign() without a lock, through publish()
 * under m_publishedMutex, or on an atomic such as the status. On the picture path,
 * outputVideoFrame wraps a decoded picture in a QVideoFrame, emits it and remembers it, so that
 * outputLastVideoFrame can send it again without decoding. For a still at original size,
 * keepForOriginalImage has to see the encoded frames as they arrive, because
 * outputLastOriginalVideoImage may have to decode that group a second time.
 */
#include "MediaSource/FrameSourceBase.h"

#include "Decoder/CorvaneVideoBuffer.h"
#include "Decoder/VideoDecoder.h"
#include "DecoderManager/DecodeMethod.h"
#include "Log.h"
#include "Media/VideoSourceFrame.h"
#include "MediaSource/PtzPresetItemModel.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QUuid>

namespace Corvane::Media {

namespace {
// Full-range (JPEG) YUV: the player converts these with other coefficients.
bool isJpegRange(int pixelFormat)
{
    // The decision rests on the pixel format alone; a picture in any other format,
    // AV_PIX_FMT_YUV420P for instance, is reported as not full range.
    return pixelFormat == AV_PIX_FMT_YUVJ420P || pixelFormat == AV_PIX_FMT_YUVJ422P
        || pixelFormat == AV_PIX_FMT_YUVJ444P || pixelFormat == AV_PIX_FMT_YUVJ440P;
}
} // namespace

// The id is a fresh random UUID for each object, 36 characters with the hyphens and no braces, so
// it identifies this instance and not the camera or file behind it.
FrameSourceBase::FrameSourceBase(QObject* parent)
    : QObject(parent)
    , m_sourceId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

FrameSourceBase::~FrameSourceBase()
{
    // The preset list holds plain pointers that this class owns, so the items have to be deleted
    // by hand; destroying the QList would free only the pointers.
    deletePtzPresets();
}

QString FrameSourceBase::videoCodecName(int videoCodec)
{
    // A number outside 1 to 7, including 0, gives "UNKNOWN", which differs from the "None" that
    // the codec label holds before anything has been set.
    switch (videoCodec) {
    case 1: return QStringLiteral("H.265");
    case 2: return QStringLiteral("H.264");
    case 3: return QStringLiteral("MJPEG");
    case 4: return QStringLiteral("MPEG4");
    case 5: return QStringLiteral("VP8");
    case 6: return QStringLiteral("VP9");
    case 7: return QStringLiteral("AV1");
    default: return QStringLiteral("UNKNOWN");
    }
}

QString FrameSourceBase::audioCodecName(int audioCodec)
{
    // Audio has its own numbering: 2 is G.711A here but H.264 in videoCodecName, so the two
    // functions must not be swapped.
    switch (audioCodec) {
    case 1: return QStringLiteral("G.711U");
    case 2: return QStringLiteral("G.711A");
    case 3: return QStringLiteral("G.723");
    case 4: return QStringLiteral("G.726");
    case 5: return QStringLiteral("AAC");
    default: return QStringLiteral("UNKNOWN");
    }
}

QString FrameSourceBase::videoCodecLabel(int videoCodec, int decodeMethod)
{
    // An unknown codec still gets a label, "UNKNOWN_" followed by the method name.
    return videoCodecName(videoCodec) + QLatin1Char('_') + QLatin1String(decodeMethodName(decodeMethod));
}

void FrameSourceBase::setMediaName(const QString& name)
{
    if (m_mediaName == name)
        return;
    // Both forms of the name are replaced before the signal, so a directly connected slot that
    // reads either one gets the new name.
    m_mediaName = name;
    m_mediaNameUtf8 = name.toStdString();
    emit mediaNameChanged();
}

void FrameSourceBase::setVideoOutSize(QSize value)
{
    {
        // The lock ends with this block, before the log call and the signal. A directly connected
        // slot may call videoOutSize(), which takes the same non-recursive mutex and would
        // deadlock if it were still held.
        std::lock_guard<std::mutex> lock(m_publishedMutex);
        if (m_videoOutSize == value)
            return;
        m_videoOutSize = value;
    }
    CLOG_DEBUG(LogTag::None, "setVideoOutSize(), width={}x{}", value.width(), value.height());
    emit videoOutSizeChanged();
}

void FrameSourceBase::setSpeedValue(float value)
{
    if (m_speed.load() == value)
        return;
    m_speed = value;
    emit speedChanged();
}

void FrameSourceBase::setPlaybackState(int value)
{
    m_playbackState = value;
    emit playbackStateChanged();
}

void FrameSourceBase::setStatus(int value)
{
    // exchange() stores the value and returns the previous one in a single atomic step, so with
    // writers on several threads each real change is signalled exactly once.
    if (m_status.exchange(value) != value)
        emit statusChanged();
}

bool FrameSourceBase::replaceStatus(int expected, int value)
{
    // The strong form does not fail spuriously, so false means the status really was something
    // else. For example, replaceStatus(Loading, Loaded) while the status is already
    // Failed_Timedout returns false and leaves the failure in place. The value found is written
    // only to the local copy of expected, so the caller does not learn it.
    if (!m_status.compare_exchange_strong(expected, value))
        return false;
    // When both arguments are equal the call is just a check: it returns true without a signal.
    if (expected != value)
        emit statusChanged();
    return true;
}

void FrameSourceBase::setKeepLastVideoOutput(bool value)
{
    if (m_keepLastVideoOutput.exchange(value) != value)
        emit keepLastVideoOutputChanged();
}

void FrameSourceBase::deletePtzPresets()
{
    // qDeleteAll deletes the items but leaves their dangling pointers in the list, hence the
    // clear() that follows. Pointers obtained earlier through ptzPresets() must not be used after
    // this.
    qDeleteAll(m_ptzPresets);
    m_ptzPresets.clear();
}

void FrameSourceBase::replacePtzPresets(QList<PtzPresetItemModel*> items)
{
    // Takes ownership of the new items. The old ones are deleted first, so the new list must not
    // contain an item that is already held. ptzPresetsChanged is not emitted here and the maximum
    // is left alone; it is set through setMaxPtzPresets.
    deletePtzPresets();
    m_ptzPresets = std::move(items);
}

void FrameSourceBase::setSwingPresets(int panStart, int panEnd, int tiltStart, int tiltEnd, int panTiltStart,
                                      int panTiltEnd)
{
    // Nothing is compared, so a call with unchanged numbers signals too. All six are stored before
    // the one signal, which lets a slot read the complete set from it.
    m_swingPanStartPreset = panStart;
    m_swingPanEndPreset = panEnd;
    m_swingTiltStartPreset = tiltStart;
    m_swingTiltEndPreset = tiltEnd;
    m_swingPanTiltStartPreset = panTiltStart;
    m_swingPanTiltEndPreset = panTiltEnd;
    emit swingPanStartPresetChanged();
}

void FrameSourceBase::setGroupPresets(const QMap<int, QList<int>>& presets)
{
    // The group, tour and trace lists are replaced as a whole and signalled on every call, even
    // when the content is the same.
    m_groupPresets = presets;
    emit groupPresetsChanged();
}

void FrameSourceBase::setTourPresets(const QList<int>& presets)
{
    m_tourPresets = presets;
    emit tourPresetsChanged();
}

void FrameSourceBase::setTracePresets(const QList<int>& presets)
{
    m_tracePresets = presets;
    emit tracePresetsChanged();
}

void FrameSourceBase::setSupportDualStreamLive(bool value)
{
    // This and the similar setters below go through assign(), which takes no lock, so they must be
    // called on the thread that reads the values.
    assign<bool>(m_supportDualStreamLive, value, &FrameSourceBase::supportDualStreamLiveChanged);
}

void FrameSourceBase::setSupportDualStreamPlayback(bool value)
{
    assign<bool>(m_supportDualStreamPlayback, value, &FrameSourceBase::supportDualStreamPlaybackChanged);
}

void FrameSourceBase::setSupportPanTilt(bool value)
{
    assign<bool>(m_supportPanTilt, value, &FrameSourceBase::supportPanTiltChanged);
}

void FrameSourceBase::setSupportZoom(bool value)
{
    assign<bool>(m_supportZoom, value, &FrameSourceBase::supportZoomChanged);
}

void FrameSourceBase::setSupportZoom1x(bool value)
{
    assign<bool>(m_supportZoom1x, value, &FrameSourceBase::supportZoom1xChanged);
}

void FrameSourceBase::setSupportAreaZoom(bool value)
{
    assign<bool>(m_supportAreaZoom, value, &FrameSourceBase::supportAreaZoomChanged);
}

void FrameSourceBase::setSupportPtzHome(bool value)
{
    assign<bool>(m_supportPtzHome, value, &FrameSourceBase::supportPtzHomeChanged);
}

void FrameSourceBase::setSupportPreset(bool value)
{
    assign<bool>(m_supportPreset, value, &FrameSourceBase::supportPresetChanged);
}

void FrameSourceBase::setSupportSwing(bool value)
{
    assign<bool>(m_supportSwing, value, &FrameSourceBase::supportSwingChanged);
}

void FrameSourceBase::setSupportGroup(bool value)
{
    assign<bool>(m_supportGroup, value, &FrameSourceBase::supportGroupChanged);
}

void FrameSourceBase::setSupportTour(bool value)
{
    assign<bool>(m_supportTour, value, &FrameSourceBase::supportTourChanged);
}

void FrameSourceBase::setSupportTrace(bool value)
{
    assign<bool>(m_supportTrace, value, &FrameSourceBase::supportTraceChanged);
}

void FrameSourceBase::setSupportSimpleFocus(bool value)
{
    assign<bool>(m_supportSimpleFocus, value, &FrameSourceBase::supportSimpleFocusChanged);
}

void FrameSourceBase::setSupportAutoFocus(bool value)
{
    assign<bool>(m_supportAutoFocus, value, &FrameSourceBase::supportAutoFocusChanged);
}

void FrameSourceBase::setSupportResetFocus(bool value)
{
    assign<bool>(m_supportResetFocus, value, &FrameSourceBase::supportResetFocusChanged);
}

void FrameSourceBase::setSupportDefog(bool value)
{
    assign<bool>(m_supportDefog, value, &FrameSourceBase::supportDefogChanged);
}

void FrameSourceBase::setSupportIris(bool value)
{
    assign<bool>(m_supportIris, value, &FrameSourceBase::supportIrisChanged);
}

void FrameSourceBase::setSupportFocus(bool value)
{
    assign<bool>(m_supportFocus, value, &FrameSourceBase::supportFocusChanged);
}

void FrameSourceBase::setSupportLive(bool value)
{
    assign<bool>(m_supportLive, value, &FrameSourceBase::supportLiveChanged);
}

void FrameSourceBase::setSupportPlayback(bool value)
{
    assign<bool>(m_supportPlayback, value, &FrameSourceBase::supportPlaybackChanged);
}

void FrameSourceBase::setSupportBackup(bool value)
{
    assign<bool>(m_supportBackup, value, &FrameSourceBase::supportBackupChanged);
}

void FrameSourceBase::setSupportDuration(bool value)
{
    assign<bool>(m_supportDuration, value, &FrameSourceBase::supportDurationChanged);
}

void FrameSourceBase::setSupportTimeline(bool value)
{
    assign<bool>(m_supportTimeline, value, &FrameSourceBase::supportTimelineChanged);
}

void FrameSourceBase::setSupportMic(bool value)
{
    assign<bool>(m_supportMic, value, &FrameSourceBase::supportMicChanged);
}

void FrameSourceBase::setSupportSmartSearch(bool value)
{
    assign<bool>(m_supportSmartSearch, value, &FrameSourceBase::supportSmartSearchChanged);
}

void FrameSourceBase::setSupportSmartSearchFilter(bool value)
{
    assign<bool>(m_supportSmartSearchFilter, value, &FrameSourceBase::supportSmartSearchFilterChanged);
}

void FrameSourceBase::setEnablePtz(bool value)
{
    assign<bool>(m_enablePtz, value, &FrameSourceBase::enablePtzChanged);
}

void FrameSourceBase::setDuration(qint64 value)
{
    assign<qint64>(m_duration, value, &FrameSourceBase::durationChanged);
}

void FrameSourceBase::setPermissionPlayback(bool value)
{
    assign<bool>(m_permissionPlayback, value, &FrameSourceBase::permissionPlaybackChanged);
}

void FrameSourceBase::setPermissionLocalRecording(bool value)
{
    assign<bool>(m_permissionLocalRecording, value, &FrameSourceBase::permissionLocalRecordingChanged);
}

void FrameSourceBase::setPermissionPtzControl(bool value)
{
    assign<bool>(m_permissionPtzControl, value, &FrameSourceBase::permissionPtzControlChanged);
}

void FrameSourceBase::setPermissionAudioIn(bool value)
{
    assign<bool>(m_permissionAudioIn, value, &FrameSourceBase::permissionAudioInChanged);
}

void FrameSourceBase::setPermissionMic(bool value)
{
    assign<bool>(m_permissionMic, value, &FrameSourceBase::permissionMicChanged);
}

void FrameSourceBase::setSupportFisheyeDewarp(bool value)
{
    assign<bool>(m_supportFisheyeDewarp, value, &FrameSourceBase::supportFisheyeDewarpChanged);
}

void FrameSourceBase::setFisheyeLocation(int value)
{
    assign<int>(m_fisheyeLocation, value, &FrameSourceBase::fisheyeLocationChanged);
}

void FrameSourceBase::setFisheyeLensType(const QString& value)
{
    assign<QString>(m_fisheyeLensType, value, &FrameSourceBase::fisheyeLensTypeChanged);
}

void FrameSourceBase::setFisheyeRollAngle(float value)
{
    // The angle is compared exactly, so even the smallest difference counts as a change and is
    // signalled.
    assign<float>(m_fisheyeRollAngle, value, &FrameSourceBase::fisheyeRollAngleChanged);
}

void FrameSourceBase::setFisheyeDewarpStatus(bool value)
{
    assign<bool>(m_fisheyeDewarpStatus, value, &FrameSourceBase::fisheyeDewarpStatusChanged);
}

void FrameSourceBase::setVideoSize(QSize value)
{
    // publish() compares and stores under the lock and signals after releasing it, so a slot can
    // call videoSize() at once. A value written by the worker needs this path together with a
    // getter that uses published().
    publish<QSize>(m_videoSize, value, &FrameSourceBase::videoSizeChanged);
}

void FrameSourceBase::setVideoCodec(const QString& value)
{
    publish<QString>(m_videoCodec, value, &FrameSourceBase::videoCodecChanged);
}

void FrameSourceBase::setAudioCodec(const QString& value)
{
    publish<QString>(m_audioCodec, value, &FrameSourceBase::audioCodecChanged);
}

void FrameSourceBase::setVideoKbps(float value)
{
    publish<float>(m_videoKbps, value, &FrameSourceBase::videoKbpsChanged);
}

void FrameSourceBase::setVideoFps(float value)
{
    publish<float>(m_videoFps, value, &FrameSourceBase::videoFpsChanged);
}

void FrameSourceBase::setVideoProfile(const QString& value)
{
    // Stored with assign() and not publish(): videoProfile() returns a reference to the member
    // without locking, so the write belongs on the thread that reads it.
    assign<QString>(m_videoProfile, value, &FrameSourceBase::videoProfileChanged);
}

void FrameSourceBase::setVideoBufferingCount(int value)
{
    publish<int>(m_videoBufferingCount, value, &FrameSourceBase::videoBufferingCountChanged);
}

void FrameSourceBase::setPlayerStreamType(int value)
{
    assign<int>(m_streamType, value, &FrameSourceBase::streamTypeChanged);
}

void FrameSourceBase::setSubtitle(const QString& value)
{
    publish<QString>(m_subtitle, value, &FrameSourceBase::subtitleChanged);
}

void FrameSourceBase::setMaxPtzPresets(int value)
{
    assign<int>(m_maxPtzPresets, value, &FrameSourceBase::maxPtzPresetsChanged);
}

void FrameSourceBase::outputVideoFrame(const std::shared_ptr<VideoOutputFrame>& picture)
{
    // The flag is atomic and may be changed from another thread, so it is read once; the choice
    // between copying and sharing and the later choice to keep the picture then agree for this
    // frame. The picture must not be null.
    const bool keep = keepLastVideoOutput();
    auto* buffer = new CorvaneVideoBuffer();
    if (keep)
        buffer->copyFrame(picture);
    else
        buffer->setFrame(picture);
    // Format and time are read from the buffer before the QVideoFrame takes it over. From then on
    // the frame and its copies share ownership of the buffer and the last of them deletes it, so
    // there is no delete here.
    const QVideoFrame::PixelFormat format = buffer->pixelFormat();
    const int64_t timestamp = buffer->timestamp();
    QVideoFrame frame(buffer, QSize(picture->width, picture->height), format);
    m_lastVideoFrame = frame;
    m_lastPlaybackTimeMsec = timestamp;
    m_lastJpegColorSpace = isJpegRange(picture->pixelFormat);
    // Converting to a QImage costs time on every picture, so it is done only while the last output
    // is to be kept. The decoded picture is held as well, as the source for the fresh copies made
    // by outputLastVideoFrame.
    if (keep) {
        m_lastDecodedPicture = picture;
        m_lastImage = frame.image();
    }
    emit newVideoFrame(frame, m_lastPlaybackTimeMsec, m_lastJpegColorSpace);
    // The size follows the picture. With a first picture of 1920x1080 it changes from 0x0 and is
    // signalled; further pictures of that size return early in setVideoOutSize, without a log line
    // or signal.
    setVideoOutSize(QSize(picture->width, picture->height));
}

void FrameSourceBase::outputLastVideoFrame()
{
    if (keepLastVideoOutput() && m_lastDecodedPicture) {
        // A new buffer is filled for every repeat, so the frame sent does not share its memory
        // with one the receiver may still hold. Time and colour range are those stored with the
        // last picture.
        auto* buffer = new CorvaneVideoBuffer();
        buffer->copyFrame(m_lastDecodedPicture);
        QVideoFrame frame(buffer, QSize(m_lastDecodedPicture->width, m_lastDecodedPicture->height),
                          buffer->pixelFormat());
        if (frame.isValid()) {
            emit newVideoFrame(frame, m_lastPlaybackTimeMsec, m_lastJpegColorSpace);
            return;
        }
    }
    // Without a kept picture the last frame itself is sent again, sharing its buffer. Before the
    // first picture that frame is invalid and nothing is emitted.
    if (m_lastVideoFrame.isValid())
        emit newVideoFrame(m_lastVideoFrame, m_lastPlaybackTimeMsec, m_lastJpegColorSpace);
}

void FrameSourceBase::keepForOriginalImage(const std::shared_ptr<VideoSourceFrame>& frame, int decodeMethod,
                                           bool loopFilterSkipped)
{
    // When neither case applies the main decoder can supply the picture itself, so frames left
    // from an earlier decode method are released instead of being held for nothing.
    if (decodeMethod != DecodeCUVID && !loopFilterSkipped) {
        m_keyFrameGroup.clear();
        return;
    }
    // A key frame starts a new group because nothing before it is needed to decode what follows.
    // The list therefore grows until the next key frame: with one every 60 frames, up to 60
    // encoded frames are kept alive here.
    if (frame->frameType == static_cast<int32_t>(VideoFrameType::KeyFrame))
        m_keyFrameGroup.clear();
    m_keyFrameGroup.append(frame);
}

void FrameSourceBase::outputLastOriginalVideoImage(VideoDecoder* videoDecoder, VideoDecoder* auxVideoDecoder,
                                                   int lastDecodeMethod, QSize outputSize)
{
    std::shared_ptr<VideoOutputFrame> picture;
    // The test for CUVID comes first, so in that case videoDecoder is not touched, and an empty
    // group ends in the empty image below. With a skipped loop filter an empty group falls back to
    // the main decoder's picture.
    if (lastDecodeMethod == DecodeCUVID || (videoDecoder->skipsLoopFilter() && !m_keyFrameGroup.isEmpty())) {
        // The whole group is decoded in order because later frames depend on earlier ones, though
        // only the last picture is wanted. out is new in each round, and a frame that fails or
        // yields no picture leaves the previous result standing.
        for (const auto& frame : m_keyFrameGroup) {
            std::shared_ptr<VideoOutputFrame> out;
            std::string error;
            if (auxVideoDecoder->decodeStart(frame, out, true, outputSize.width(), outputSize.height(), true, error)
                    == DecodeSuccess
                && out)
                picture = out;
        }
        // The next request decodes a group from its key frame again, so the auxiliary decoder must
        // not carry state over from this run.
        auxVideoDecoder->flush();
    } else {
        picture = videoDecoder->getLastOriginalVideoImage();
    }
    // A null image is still sent, so whoever asked gets an answer even when there is no picture.
    if (!picture) {
        emit lastOriginalVideoImage(QImage());
        return;
    }
    // The picture is shared and not copied, since the buffer is needed only until image() has
    // produced the QImage. The remembered last frame and its time are left unchanged.
    auto* buffer = new CorvaneVideoBuffer();
    buffer->setFrame(picture);
    QVideoFrame frame(buffer, QSize(picture->width, picture->height), buffer->pixelFormat());
    emit lastOriginalVideoImage(frame.image());
}

} // namespace Corvane::Media
