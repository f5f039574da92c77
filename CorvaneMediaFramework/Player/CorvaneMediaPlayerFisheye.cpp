// Fisheye dewarping of the player: when to dewarp, the dewarper's set-up,
// frame routing, the fisheye properties and the dewarped PTZ commands.

#include "Player/CorvaneMediaPlayer.h"

#include "CoreLink/IMediaCoreLink.h"
#include "Dewarp/ImvDewarp.h"
#include "Log.h"

#include <Settings/QLocalSettings.h>

#include <QPointer>

namespace Corvane::Media {

namespace {

constexpr const char* kCorvaneMediaPlayerFisheyeTag = "[MediaPlayer] ";
// This result is kept out of the log in onDewarpSetupResult(), but is still signalled.
constexpr int kNotLoggedSetupResult = 10;

} // namespace

// With a link, its settings decide, and settings that are gone count as not allowed. The setting
// is read anew on each call, so callers must not expect the same answer twice.
bool CorvaneMediaPlayer::fisheyeAllowed()
{
    const auto link = coreLink();
    if (!link)
        return true; // the stand-alone player: no gate
    const QPointer<QLocalSettings> settings = link->Settings();
    return settings && settings->enableFisheye();
}

bool CorvaneMediaPlayer::supportFisheyeDewarp() const
{
    return fisheyeAllowed() && m_mediaSource && m_mediaSource->supportFisheyeDewarp();
}

// What reaches the source is the request masked by the gate: with fisheye not allowed, true is
// stored as false. The reset below runs even if the stored value was already right, so a running
// dewarper is rebuilt.
void CorvaneMediaPlayer::setSupportFisheyeDewarp(bool value)
{
    if (!m_mediaSource)
        return;
    const bool stored = fisheyeAllowed() && value;
    if (m_mediaSource->supportFisheyeDewarp() != stored)
        m_mediaSource->setSupportFisheyeDewarp(stored); // signals the change
    resetFisheyeDewarp();
}

// The gate masks the stored flag without clearing it.
bool CorvaneMediaPlayer::enableFisheyeDewarp() const
{
    return fisheyeAllowed() && m_enableFisheyeDewarp;
}

void CorvaneMediaPlayer::setEnableFisheyeDewarp(bool enable)
{
    if (fisheyeAllowed()) {
        CLOG_DEBUG(kCorvaneMediaPlayerFisheyeTag, "setEnableFisheyeDewarp(), enable={}", enable);
        if (enable == m_enableFisheyeDewarp)
            return;
        m_enableFisheyeDewarp = enable;
        // Without a source the flag is still kept and signalled; a later resetFisheyeDewarp()
        // reads it.
        if (m_mediaSource)
            resetFisheyeDewarp();
        else
            CLOG_WARN(kCorvaneMediaPlayerFisheyeTag, "setEnableFisheyeDewarp() called, but mediaSource is not ready!");
    } else {
        // With the gate closed the request is ignored and the flag forced off. There is no test
        // for an unchanged value here, so the signal goes out even if it was off already.
        m_enableFisheyeDewarp = false;
        if (m_mediaSource)
            resetFisheyeDewarp();
    }
    emit enableFisheyeDewarpChanged();
}

bool CorvaneMediaPlayer::fisheyeDewarpStatus() const
{
    return m_mediaSource && m_mediaSource->fisheyeDewarpStatus();
}

int CorvaneMediaPlayer::fisheyeLocation() const
{
    return m_mediaSource ? m_mediaSource->fisheyeLocation() : 0;
}

void CorvaneMediaPlayer::setFisheyeViewMode(int mode)
{
    if (mode == m_fisheyeViewMode)
        return;
    // The mode is stored even without a dewarper, because routeToDewarper() reads it for each
    // frame and the next dewarper is initialized with it.
    m_fisheyeViewMode = mode;
    // The next presented frame announces its size.
    m_dewarpOutSize = QSize(0, 0);
    emit videoOutSizeChanged();
    if (m_dewarp)
        m_dewarp->setViewMode(mode);
    emit fisheyeViewModeChanged();
}

void CorvaneMediaPlayer::setFisheyeRotation(float rotation)
{
    if (rotation == m_fisheyeRotation)
        return;
    // Kept for the next dewarper too, which receives it in initialize().
    m_fisheyeRotation = rotation;
    if (m_dewarp)
        m_dewarp->setRotation(rotation);
    emit fisheyeRotationChanged();
}

// Positions are not stored here, so without a dewarper they are lost. m_fisheyeViewPosition
// changes when the dewarper reports back through onFisheyeViewPositionChanged().
void CorvaneMediaPlayer::setFisheyeViewPosition(QVector<qreal> positions)
{
    if (!m_dewarp)
        return;
    CLOG_DEBUG(kCorvaneMediaPlayerFisheyeTag, "setFisheyeViewPosition(), position size={}", positions.size());
    m_dewarp->setViewPosition(positions);
}

// Tells whether the picture differs from the plain one, by the same mode and rotation test as
// routeToDewarper(). V_Original at rotation 0 gives false, at rotation 90 true, and a reference
// player gives true in either case. It does not look at m_dewarp, so true is no proof that a
// dewarper exists.
bool CorvaneMediaPlayer::isDewarping() const
{
    return m_fisheyeViewMode != ImvDewarp::V_Original || m_fisheyeRotation != 0.0f || m_isRefSource;
}

// Builds the dewarper anew or removes it, from the current source, flags and view state. A source
// is required; without one the old dewarper stays.
void CorvaneMediaPlayer::resetFisheyeDewarp()
{
    FrameSourceBase* source = m_mediaSource.data();
    if (!source) {
        CLOG_WARN(kCorvaneMediaPlayerFisheyeTag, "resetFisheyeDewarp() call, but mediaSource is null");
        return;
    }
    // A reference player follows the status published on the source and ignores its own enable
    // flag. The other player decides from lens support and its flag, and publishes the outcome
    // below.
    const bool dewarpOn = m_isRefSource ? source->fisheyeDewarpStatus()
                                        : (source->supportFisheyeDewarp() && m_enableFisheyeDewarp);
    CLOG_DEBUG(kCorvaneMediaPlayerFisheyeTag, "resetFisheyeDewarp(), dewarpOn={}", dewarpOn);
    if (dewarpOn) {
        setKeepOriginalSize(true);
        auto dewarp = std::make_unique<ImvDewarp>();
        m_dewarp = std::move(dewarp); // the previous one stops and goes
        ImvDewarp* d = m_dewarp.get();
        // The new dewarper starts from the player's present mode, size and rotation, so a rebuild
        // keeps the view settings.
        d->initialize(source->fisheyeLocation(), source->mediaName(), m_fisheyeViewMode, source->fisheyeLensType(),
                      m_screenPixelRatio, m_outputWidth, m_outputHeight, m_isRefSource, m_fisheyeRotation);
        if (m_isRefSource) {
            d->setViewPort(m_viewPort);
            connect(d, &ImvDewarp::fisheyeViewPortChanged, this, &CorvaneMediaPlayer::fisheyeViewPortChanged,
                    Qt::QueuedConnection);
        }
        // Queued connections run the slots in the player's thread, whichever thread the dewarper
        // emits from. They are made before start(), so that no early frame or set-up result is
        // missed.
        connect(d, &ImvDewarp::newVideoFrame, this, &CorvaneMediaPlayer::onFilteredNewVideoFrame,
                Qt::QueuedConnection);
        connect(d, &ImvDewarp::setupResult, this, &CorvaneMediaPlayer::onDewarpSetupResult, Qt::QueuedConnection);
        connect(d, &ImvDewarp::fisheyeViewPositionChanged, this, &CorvaneMediaPlayer::onFisheyeViewPositionChanged,
                Qt::QueuedConnection);
        d->start();
    } else {
        m_dewarp.reset();
    }
    // Published after the dewarper has been replaced, and only on a change, since reference
    // players rebuild theirs in onFisheyeDewarpStatusChanged().
    if (!m_isRefSource && source->fisheyeDewarpStatus() != dewarpOn)
        source->setFisheyeDewarpStatus(dewarpOn); // signals every reference player
    // With no dewarper to apply the view port, a reference player sets it on the surface itself.
    // That needs an active surface and a frame already shown.
    if (m_isRefSource && !m_dewarp && m_videoSurface && m_videoSurface->isActive() && m_lastVideoFrame.isValid())
        updateSurfaceViewPort(m_viewPort);
    // A paused source is asked for its last frame again, so that the picture follows the change
    // without waiting for playback.
    if (source->playbackState() == PausedState)
        source->requestLastVideoFrame();
}

// Returns true when the frame has been dealt with here, shown directly or handed to the dewarper.
// False means there is no dewarper and the frame is left to the caller.
bool CorvaneMediaPlayer::routeToDewarper(const QVideoFrame& frame, qlonglong t, bool jpeg)
{
    if (!m_dewarp)
        return false;
    // Rotation alone is enough to need the dewarper, even in V_Original. Reference players skip
    // this shortcut.
    if (!m_isRefSource
        && ((m_fisheyeViewMode == ImvDewarp::V_Original && m_fisheyeRotation == 0.0f) || !m_mediaSource)) {
        // Shown as it is; the dewarper keeps it for a later mode change.
        m_dewarp->keepVideoFrame(frame, t, jpeg);
        presentVideoFrame(frame, t, jpeg);
        return true;
    }
    // The finished picture comes back later through newVideoFrame and onFilteredNewVideoFrame().
    m_dewarp->pushVideoFrame(frame, t, jpeg);
    return true;
}

// The size is not stored here; a dewarper made later gets m_outputWidth and m_outputHeight
// instead.
void CorvaneMediaPlayer::udpateFisheyeDewarpOutputParam(int width, int height)
{
    if (m_dewarp)
        m_dewarp->setFisheyeDewarpOutputParam(width, height);
}

// The dewarpPtz commands go to the dewarper, not to the source as the devicePtz ones do. Without a
// dewarper they are dropped, and viewIndex is passed on unchecked.
void CorvaneMediaPlayer::dewarpPtzContinuous(int viewIndex, int pan, int tilt, int zoom)
{
    if (m_dewarp)
        m_dewarp->ptzContinuous(viewIndex, pan, tilt, zoom);
}

void CorvaneMediaPlayer::dewarpPtzStop(int viewIndex)
{
    if (m_dewarp)
        m_dewarp->ptzStop(viewIndex);
}

void CorvaneMediaPlayer::dewarpPtzZoom1x(int viewIndex)
{
    if (m_dewarp)
        m_dewarp->ptzZoom1x(viewIndex);
}

void CorvaneMediaPlayer::dewarpPtzPointMove(int viewIndex, double x, double y)
{
    if (m_dewarp)
        m_dewarp->ptzPointMove(viewIndex, x, y);
}

void CorvaneMediaPlayer::dewarpPtzAreaMove(int viewIndex, double x, double y, double width, double height)
{
    if (m_dewarp)
        m_dewarp->ptzAreaMove(viewIndex, x, y, width, height);
}

void CorvaneMediaPlayer::dewarpPtzAbsZoom(int viewIndex, double zoomValue)
{
    if (m_dewarp)
        m_dewarp->ptzAbsZoom(viewIndex, zoomValue);
}

void CorvaneMediaPlayer::setLocalFileFisheyeSettings(bool enable, QString lensType, int lensLocation, float rotation)
{
    FrameSourceBase* source = m_mediaSource.data();
    if (!source || m_mediaParam->sourceType() != CorvaneMediaParam::LocalResource)
        return;
    // Local files carry no fisheye description: the layout item gives it.
    source->setSupportFisheyeDewarp(enable);
    // When disabled, the lens values already on the source stay as they are.
    if (enable) {
        source->setFisheyeLensType(lensType);
        source->setFisheyeLocation(lensLocation);
        source->setFisheyeRollAngle(rotation);
    }
    // Signalled after the values above are set, so that a listener reads a complete set.
    emit source->fisheyeParamChanged();
}

void CorvaneMediaPlayer::onFisheyeDewarpStatusChanged()
{
    // The other player sets this status from inside resetFisheyeDewarp(); resetting there again
    // would rebuild the dewarper it has just made.
    if (m_isRefSource)
        resetFisheyeDewarp();
    emit fisheyeDewarpStatusChanged();
}

// Takes the roll angle over from the source, replacing a rotation set through
// setFisheyeRotation().
void CorvaneMediaPlayer::onFisheyeRollAngleChanged()
{
    if (!m_mediaSource)
        return;
    const float roll = m_mediaSource->fisheyeRollAngle();
    if (roll == m_fisheyeRotation)
        return;
    m_fisheyeRotation = roll;
    if (m_dewarp)
        m_dewarp->setRotation(roll);
    emit fisheyeRotationChanged();
}

void CorvaneMediaPlayer::onFisheyeParamChanged()
{
    if (!m_mediaSource)
        return;
    // The roll angle comes first, so that both the update in place and the rebuild below use the
    // new rotation.
    onFisheyeRollAngleChanged();
    // A running dewarper is adjusted without a rebuild as long as the source still supports
    // dewarping.
    if (m_dewarp && m_mediaSource->supportFisheyeDewarp()) {
        m_dewarp->setFisheyeParam(m_mediaSource->fisheyeLensType(), m_mediaSource->fisheyeLocation());
        // Sent again after the lens change, because onFisheyeRollAngleChanged() skips an unchanged
        // angle.
        m_dewarp->setRotation(m_fisheyeRotation);
        return;
    }
    // Reached when support was lost or no dewarper runs yet. A reference player waits for the
    // status change instead.
    if (!m_isRefSource)
        resetFisheyeDewarp();
}

void CorvaneMediaPlayer::onFisheyeViewPositionChanged(QVector<qreal> positions)
{
    // A repeated report of the same positions raises no signal.
    if (positions == m_fisheyeViewPosition)
        return;
    m_fisheyeViewPosition = positions;
    emit fisheyeViewPositionChanged();
}

void CorvaneMediaPlayer::onDewarpSetupResult(int errorCode)
{
    if (errorCode != kNotLoggedSetupResult)
        CLOG_INFO(kCorvaneMediaPlayerFisheyeTag, "onDewarpSetupResult(), errorCode={}", errorCode);
    emit dewarpSetupResult(errorCode);
}

} // namespace Corvane::Media
