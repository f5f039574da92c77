/*
 * Sets up and tears down the player object, makes the media control that fits a kind of media, and
 * answers QML's property reads. Most read-outs go straight to the current frame source and fall
 * back to a fixed value when there is none; the media id and the timeline come from the control
 * instead. Profile, sequence and auto-high settings are kept in the player itself. The core link
 * is shared by the whole process and has to be set before a device control is made, because
 * makeControl() passes on whatever link is there at that moment.
 */
#include "Player/CorvaneMediaPlayer.h"

#include "Dewarp/ImvDewarp.h"
#include "Masking/MaskingTranscoder.h"
#include "Masking/ObjectTracker.h"

#include "CoreLink/IMediaCoreLink.h"
#include "Log.h"
#include "MediaControl/CoreServiceMediaControl.h"
#include "MediaControl/FFmpegMediaControl.h"
#include "MediaControl/KvxMediaControl.h"
#include "MediaControl/QelMediaControl.h"
#include "MediaSource/PtzPresetItemModel.h"

namespace Corvane::Media {

namespace {

// A static inside the function is built at its first use, so the link does not depend on the order
// in which globals of different files are initialised.
std::shared_ptr<IMediaCoreLink>& sharedCoreLink()
{
    static std::shared_ptr<IMediaCoreLink> link;
    return link;
}

} // namespace

CorvaneMediaPlayer::CorvaneMediaPlayer(QObject* parent)
    : QObject(parent)
    , m_mailbox(std::make_shared<VideoFrameMailbox>(this, [this] { deliverMailbox(); }))
    , m_mediaParam(new CorvaneMediaParam(this))
{
    // openResult may be emitted queued (and watched) before any control
    // exists to register its argument type.
    static const int errorType
        = qRegisterMetaType<MediaControlBase::Error>("Corvane::Media::MediaControlBase::Error");
    // The static registers the type once per process, when the first player is built; its value is
    // not used.
    Q_UNUSED(errorType)
    // The masking preview's painter as the masking screen starts.
    m_maskPainter.setInclude(true);
    m_maskPainter.setPaintType(MaskPainter::Mosaic);
    m_maskPainter.setColor(255, 0, 255);
    m_maskPainter.setMosaicCellSize(10);
    m_maskPainter.setScale(1.0f);
    // The timer is only configured here. Once started, it calls onAddManualTrackingResult() about
    // ten times a second until stopped.
    m_manualTrackingTimer.setInterval(100);
    connect(&m_manualTrackingTimer, &QTimer::timeout, this, &CorvaneMediaPlayer::onAddManualTrackingResult);
}

// The order matters: input is cut off first (mailbox, then source signals), and only then do the
// objects that work on frames go. They are ended here rather than left to later destruction
// because ~QObject deletes remaining children only after this class's members are gone.
CorvaneMediaPlayer::~CorvaneMediaPlayer()
{
    // A worker may still be posting: after this nothing reaches us.
    m_mailbox->detach();
    disconnectSource();
    m_dewarp.reset(); // waits for its loop
    // Deleting a child takes it off its parent's list, so ~QObject does not delete it again. The
    // QPointer is null if the tracker was never made or is already gone, and deleting null does
    // nothing.
    delete m_tracker.data(); // waits for its loop
    m_maskingTranscoder.reset();
    delete m_maskingExportProgressModel.data();
    delete m_maskItemListModel.data();
}

void CorvaneMediaPlayer::setCoreLink(std::shared_ptr<IMediaCoreLink> link)
{
    sharedCoreLink() = std::move(link);
}

std::shared_ptr<IMediaCoreLink> CorvaneMediaPlayer::coreLink()
{
    return sharedCoreLink();
}

void CorvaneMediaPlayer::setControlFactory(ControlFactory factory)
{
    m_controlFactory = std::move(factory);
}

// A factory that has been set replaces the whole switch, including for None. The built-in controls
// get this player as their constructor argument, and only the device and FFmpeg ones are told
// whether they belong to a sequence. Callers must expect null.
MediaControlBase* CorvaneMediaPlayer::makeControl(MediaControlChoice::Kind kind)
{
    if (m_controlFactory)
        return m_controlFactory(kind, this, m_isSequence);
    switch (kind) {
    case MediaControlChoice::Kind::Device: return new CoreServiceMediaControl(this, m_isSequence, coreLink());
    case MediaControlChoice::Kind::FFmpegFile: return new FFmpegMediaControl(this, m_isSequence);
    case MediaControlChoice::Kind::ExportFile: return new KvxMediaControl(this);
    case MediaControlChoice::Kind::LegacyBackup: return new QelMediaControl(this);
    case MediaControlChoice::Kind::None: return nullptr;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind is not handled.
    return nullptr;
}

// Only the two Auto types can change, and only when the profile is High or Low: LiveAuto with High
// gives LiveHigh, while LiveAuto with the Auto profile stays LiveAuto. Other values are cast as
// they are, without a range check.
CorvaneMediaParam::StreamType CorvaneMediaPlayer::resolveStreamType(int asked, ItemProfile profile)
{
    if (asked == CorvaneMediaParam::LiveAuto) {
        if (profile == High)
            return CorvaneMediaParam::LiveHigh;
        if (profile == Low)
            return CorvaneMediaParam::LiveLow;
    } else if (asked == CorvaneMediaParam::PlaybackAuto) {
        if (profile == High)
            return CorvaneMediaParam::PlaybackHigh;
        if (profile == Low)
            return CorvaneMediaParam::PlaybackLow;
    }
    return static_cast<CorvaneMediaParam::StreamType>(asked);
}

// --- values read from the source at every read -------------------------------

#define CORVANE_FROM_SOURCE(type, name, fallback)                                                                      \
    type CorvaneMediaPlayer::name() const                                                                              \
    {                                                                                                                  \
        return m_mediaSource ? type(m_mediaSource->name()) : type(fallback);                                           \
    }

// Each line defines one getter that calls the source's method of the same name and converts the
// result to the property's type. m_mediaSource is a QPointer, so once the source is destroyed the
// getters return the fallback. Since nothing is cached here, a QML binding reads a new value only
// after the matching changed signal.
CORVANE_FROM_SOURCE(QString, mediaName, QString())
CORVANE_FROM_SOURCE(bool, supportVideoIn, false)
CORVANE_FROM_SOURCE(bool, supportAudioIn, false)
CORVANE_FROM_SOURCE(bool, supportAudioOut, false)
CORVANE_FROM_SOURCE(bool, supportDualStreamLive, false)
CORVANE_FROM_SOURCE(bool, supportDualStreamPlayback, false)
CORVANE_FROM_SOURCE(bool, supportPanTilt, false)
CORVANE_FROM_SOURCE(bool, supportZoom, false)
CORVANE_FROM_SOURCE(bool, supportZoom1x, false)
CORVANE_FROM_SOURCE(bool, supportAreaZoom, false)
CORVANE_FROM_SOURCE(bool, supportPtzHome, false)
CORVANE_FROM_SOURCE(bool, supportPreset, false)
CORVANE_FROM_SOURCE(bool, supportSwing, false)
CORVANE_FROM_SOURCE(bool, supportGroup, false)
CORVANE_FROM_SOURCE(bool, supportTour, false)
CORVANE_FROM_SOURCE(bool, supportTrace, false)
CORVANE_FROM_SOURCE(bool, supportDefog, false)
CORVANE_FROM_SOURCE(bool, supportSimpleFocus, false)
CORVANE_FROM_SOURCE(bool, supportAutoFocus, false)
CORVANE_FROM_SOURCE(bool, supportResetFocus, false)
CORVANE_FROM_SOURCE(bool, supportFocus, false)
CORVANE_FROM_SOURCE(bool, supportIris, false)
CORVANE_FROM_SOURCE(bool, supportDuration, false)
CORVANE_FROM_SOURCE(bool, supportTimeline, false)
CORVANE_FROM_SOURCE(bool, supportSmartSearch, false)
CORVANE_FROM_SOURCE(bool, supportSmartSearchFilter, false)
CORVANE_FROM_SOURCE(bool, enablePtz, false)
CORVANE_FROM_SOURCE(bool, permissionPlayback, false)
CORVANE_FROM_SOURCE(bool, permissionLocalRecording, false)
CORVANE_FROM_SOURCE(bool, permissionPtzControl, false)
CORVANE_FROM_SOURCE(bool, permissionAudioIn, false)
CORVANE_FROM_SOURCE(bool, permissionMic, false)
CORVANE_FROM_SOURCE(bool, supportMic, false)
CORVANE_FROM_SOURCE(int, maxPtzPresets, 0)
CORVANE_FROM_SOURCE(int, swingPanStartPreset, 0)
CORVANE_FROM_SOURCE(int, swingPanEndPreset, 0)
CORVANE_FROM_SOURCE(int, swingTiltStartPreset, 0)
CORVANE_FROM_SOURCE(int, swingTiltEndPreset, 0)
CORVANE_FROM_SOURCE(int, swingPanTiltStartPreset, 0)
CORVANE_FROM_SOURCE(int, swingPanTiltEndPreset, 0)
CORVANE_FROM_SOURCE(QList<int>, tourPresets, QList<int>())
CORVANE_FROM_SOURCE(QList<int>, tracePresets, QList<int>())
CORVANE_FROM_SOURCE(qint64, duration, 0)
CORVANE_FROM_SOURCE(float, speed, 1.0f)
CORVANE_FROM_SOURCE(QSize, videoSize, QSize(0, 0))
CORVANE_FROM_SOURCE(QString, videoCodec, QStringLiteral("None"))
CORVANE_FROM_SOURCE(QString, audioCodec, QStringLiteral("None"))
CORVANE_FROM_SOURCE(float, videoKbps, 0.0f)
CORVANE_FROM_SOURCE(float, videoFps, 0.0f)
CORVANE_FROM_SOURCE(QString, videoProfile, QStringLiteral("None"))
CORVANE_FROM_SOURCE(int, videoBufferingCount, 0)
CORVANE_FROM_SOURCE(QString, subtitle, QString())

#undef CORVANE_FROM_SOURCE

QVariantMap CorvaneMediaPlayer::groupPresets() const
{
    QVariantMap map;
    if (!m_mediaSource)
        return map;
    const auto& groups = m_mediaSource->groupPresets();
    // QVariantMap has text keys, so group 3 is found under "3". The map is ordered as text too:
    // "10" comes before "2".
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        map.insert(QString::number(it.key()), QVariant::fromValue(it.value()));
    return map;
}

QQmlListProperty<PtzPresetItemModel> CorvaneMediaPlayer::ptzPresets()
{
    // A list over the source's own items; the player keeps no copy.
    return QQmlListProperty<PtzPresetItemModel>(
        this, nullptr,
        [](QQmlListProperty<PtzPresetItemModel>* list) -> int {
            // list->object is the player passed as the first constructor argument. The source is
            // looked up at each call, so a list QML still holds follows a change of source.
            auto* player = static_cast<CorvaneMediaPlayer*>(list->object);
            return player->m_mediaSource ? player->m_mediaSource->ptzPresets().size() : 0;
        },
        [](QQmlListProperty<PtzPresetItemModel>* list, int index) -> PtzPresetItemModel* {
            auto* player = static_cast<CorvaneMediaPlayer*>(list->object);
            if (!player->m_mediaSource)
                return nullptr;
            const auto& items = player->m_mediaSource->ptzPresets();
            // The count QML read earlier may no longer hold if the source or its presets changed
            // in between, so an index out of range gives null.
            return index >= 0 && index < items.size() ? items.at(index) : nullptr;
        });
}

CorvaneMediaPlayer::PlaybackState CorvaneMediaPlayer::playbackState() const
{
    // The cast carries the number over unchanged, so the source's values must stay equal to those
    // of PlaybackState; the same goes for status() and streamType() below. Without a source the
    // player reads as paused.
    return m_mediaSource ? static_cast<PlaybackState>(m_mediaSource->playbackState()) : PausedState;
}

CorvaneMediaPlayer::PlayStatus CorvaneMediaPlayer::status() const
{
    return m_mediaSource ? static_cast<PlayStatus>(m_mediaSource->status()) : NoMedia;
}

CorvaneMediaParam::StreamType CorvaneMediaPlayer::streamType() const
{
    // Without a source this gives PlaybackHigh, so the value alone does not show that something is
    // open.
    return m_mediaSource ? static_cast<CorvaneMediaParam::StreamType>(m_mediaSource->streamType())
                         : CorvaneMediaParam::PlaybackHigh;
}

QString CorvaneMediaPlayer::mediaId() const
{
    // Taken from the control, not the source: a player that borrows another's source has no
    // control and returns an empty id, and likewise an empty timeline.
    return m_mediaControl ? m_mediaControl->mediaId() : QString();
}

QMap<qint64, qint64> CorvaneMediaPlayer::localResourceTimeline() const
{
    return m_mediaControl ? m_mediaControl->getTimeline() : QMap<qint64, qint64>();
}

// Stores and announces the profile; it does not switch the open stream by itself.
void CorvaneMediaPlayer::setItemProfile(ItemProfile profile)
{
    if (m_itemProfile == profile)
        return;
    m_itemProfile = profile;
    emit itemProfileChanged();
}

void CorvaneMediaPlayer::setIsSequence(bool value)
{
    // Unlike the profile, this is announced even when the value stays the same. makeControl()
    // reads the flag when it makes a control, and one that already exists is not told here.
    m_isSequence = value;
    emit isSequenceChanged(value);
}

void CorvaneMediaPlayer::setIsAutoHighProfile(bool value)
{
    m_isAutoHighProfile = value;
    // The value is stored first, so it is kept even when no control exists yet; an existing
    // control gets it at once. No signal follows, as the property has none.
    if (m_mediaControl)
        m_mediaControl->setAutoHighProfile(value);
}

} // namespace Corvane::Media
