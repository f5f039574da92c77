// Playback, PTZ and talk commands, forwarded to the control or the source.

#include "Player/CorvaneMediaPlayer.h"

#include "Dewarp/ImvDewarp.h"

#include "AudioOutputManager.h"
#include "Locale/QLocaleManager.h"
#include "Log.h"
#include "PosMetaManager.h"

#include <QTime>

namespace Corvane::Media {

namespace {
constexpr const char* kCorvaneMediaPlayerCommandsTag = "[MediaPlayer] ";
}

// The control gets the player's current m_position along with the request, as it also does in
// step() and setSpeed(). Without a control the call does nothing.
void CorvaneMediaPlayer::play()
{
    if (m_mediaControl)
        m_mediaControl->play(m_position);
}

void CorvaneMediaPlayer::pause()
{
    // Tracking is checked outside the control's guard, so it ends even when no control exists to
    // be paused.
    if (m_isTracking)
        stopTracking();
    if (m_mediaControl)
        m_mediaControl->pause();
}

void CorvaneMediaPlayer::seek(qlonglong playbackTimeMsec)
{
    if (m_mediaControl)
        m_mediaControl->seek(playbackTimeMsec);
}

void CorvaneMediaPlayer::step(bool isForward)
{
    if (m_mediaControl)
        m_mediaControl->step(isForward, m_position);
}

void CorvaneMediaPlayer::setSpeed(float speed)
{
    if (m_mediaControl)
        m_mediaControl->setSpeed(speed, m_position);
}

// This reaches the source alone; the control is not told. updatePlaybackStatus() is the call that
// brings both in line.
void CorvaneMediaPlayer::setPlaybackState(PlaybackState state)
{
    if (m_mediaSource)
        m_mediaSource->setPlaybackState(state);
}

// Brings control and source to one reported status. Either may be absent and is then skipped, but
// m_mediaParam is used without a check and must be set before this call.
void CorvaneMediaPlayer::updatePlaybackStatus(PlaybackState state, float speed, int trackId, bool playWait)
{
    // The track goes into the parameters first, so that the control receives them with the new
    // track before its status changes.
    m_mediaParam->setTrackId(trackId);
    // Just PlayingState counts as playing; PausedState, for example, gives false. The source also
    // gets the full state below, the control this flag alone.
    const bool isPlay = state == PlayingState;
    if (m_mediaControl) {
        m_mediaControl->setMediaParam(m_mediaParam);
        m_mediaControl->updatePlaybackStatus(isPlay, speed);
    }
    if (m_mediaSource) {
        m_mediaSource->setPlaybackState(state);
        // An equal speed is not written again. The comparison is exact, with no tolerance for
        // rounding.
        if (m_mediaSource->speed() != speed)
            m_mediaSource->setSpeedValue(speed);
        m_mediaSource->updatePlaybackStatus(isPlay, speed, playWait);
    }
}

// Control and dewarper are told independently, since a player can have one without the other.
void CorvaneMediaPlayer::sleep(bool isOn)
{
    if (m_mediaControl)
        m_mediaControl->sleep(isOn);
    if (m_dewarp)
        m_dewarp->sleep(isOn);
}

void CorvaneMediaPlayer::setEnableAudioOut(bool enable)
{
    if (enable == m_enableAudioOut)
        return;
    m_enableAudioOut = enable;
    // A reference player leaves the source's audio setting alone. Its own flag still changes, is
    // signalled, and decides in onNewAudioFrame() whether sound goes out.
    if (m_mediaSource && !m_isRefSource)
        m_mediaSource->setEnableAudioOut(enable);
    emit enableAudioOutChanged();
}

void CorvaneMediaPlayer::onOpenResult(MediaControlBase::Error error)
{
    CLOG_DEBUG(kCorvaneMediaPlayerCommandsTag, "onOpenResult(), error={}", static_cast<int>(error));
    emit openResult(error);
}

void CorvaneMediaPlayer::onNewAudioFrame(AudioOutputFrameSharedPtr audioFrame)
{
    // Audio is dropped while output is off, without a source, or for a sequence.
    if (!m_enableAudioOut || !m_mediaSource || m_isSequence)
        return;
    if (AudioOutputManager* output = AudioOutputManager::instance())
        output->onNewAudioFrame(audioFrame);
}

void CorvaneMediaPlayer::onNewMetaFrame(MetaFrameSharedPtr metaFrame)
{
    // The null test must come first, because the size is read through the pointer. Empty frames
    // stop here as well.
    if (!metaFrame || metaFrame->dataSize() == 0)
        return;
    if (PosMetaManager* manager = PosMetaManager::instance())
        manager->onNewMetaFrame(metaFrame);
}

// With a duration, the text is position and total; otherwise it is a clock time. For 65000 ms in a
// file of 3725000 ms, d is 3725, so hours are shown: "00:01:05 / 01:02:05". With a duration of
// 600000 ms it is "01:05 / 10:00".
QString CorvaneMediaPlayer::getDateTime24h(qlonglong utcTimeMsec) const
{
    if (m_mediaSource && m_mediaSource->supportDuration()) {
        // Integer division drops the part below a second, so 1999 ms counts as 1 s.
        const qint64 p = utcTimeMsec / 1000;
        const qint64 d = m_mediaSource->duration() / 1000;
        // The duration alone picks the format, so that both halves of the text have the same
        // shape.
        const QString format = d >= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("mm:ss");
        // QTime covers a single day, so seconds wrap at 86400: 90000 s reads as 01:00:00. The
        // remainder also keeps the cast to int in range.
        const auto text = [&](qint64 s) { return QTime(0, 0).addSecs(static_cast<int>(s % 86400)).toString(format); };
        return text(p) + QStringLiteral(" / ") + text(d);
    }
    // A camera's time reads as every other time of the program: the date and
    // the 24-hour time of the current language.
    return QLocaleManager::getInstance()->getDateTime24h(utcTimeMsec);
}

// --- PTZ, focus and talk: forwarded unchanged when a source exists ------------

#define CORVANE_FORWARD(name, params, args)                                                                            \
    void CorvaneMediaPlayer::name params                                                                               \
    {                                                                                                                  \
        if (m_mediaSource)                                                                                             \
            m_mediaSource->name args;                                                                                  \
    }

// Each use expands to a whole member function, which is why no semicolon follows. Parameters and
// arguments stand in parentheses so that their commas do not split the macro's arguments. Without
// a source the command is dropped and the caller gets no sign of it.
CORVANE_FORWARD(devicePtzContinuous, (int pan, int tilt, int zoom), (pan, tilt, zoom))
CORVANE_FORWARD(devicePtzStop, (), ())
CORVANE_FORWARD(devicePtzPresetGet, (), ())
CORVANE_FORWARD(devicePtzPresetMove, (int presetNumber), (presetNumber))
CORVANE_FORWARD(devicePtzPresetDelete, (int presetNumber), (presetNumber))
CORVANE_FORWARD(devicePtzPresetAdd, (int presetNumber, QString presetName), (presetNumber, presetName))
CORVANE_FORWARD(devicePtzSwingGet, (), ())
CORVANE_FORWARD(devicePtzSwingMoveStop, (int actionType), (actionType))
CORVANE_FORWARD(devicePtzGroupGet, (), ())
CORVANE_FORWARD(devicePtzGroupMove, (int groupNumber), (groupNumber))
CORVANE_FORWARD(devicePtzGroupStop, (int groupNumber), (groupNumber))
CORVANE_FORWARD(devicePtzTourGet, (), ())
CORVANE_FORWARD(devicePtzTourMove, (), ())
CORVANE_FORWARD(devicePtzTourStop, (), ())
CORVANE_FORWARD(devicePtzTraceGet, (), ())
CORVANE_FORWARD(devicePtzTraceMove, (int traceNumber), (traceNumber))
CORVANE_FORWARD(devicePtzTraceStop, (int traceNumber), (traceNumber))
CORVANE_FORWARD(deviceFocusContinuous, (int command), (command))
CORVANE_FORWARD(deviceFocusModeControl, (int focusMode), (focusMode))
CORVANE_FORWARD(deviceTalk, (bool on), (on))

#undef CORVANE_FORWARD

void CorvaneMediaPlayer::setMicStatus(bool enable)
{
    CLOG_DEBUG(kCorvaneMediaPlayerCommandsTag, "setMicStatus(), enable={}, {}", enable, m_micStatus);
    // Without a control the status stays as it was. The new value is stored before the signal, so
    // a directly connected slot already reads it.
    if (m_mediaControl && enable != m_micStatus) {
        m_micStatus = enable;
        emit micStatusChanged();
    }
}

// A failed request reports its code and leaves the microphone status untouched. A successful one
// takes over the requested state, so on=false with result=true switches the status off.
void CorvaneMediaPlayer::onTalkResult(bool on, bool result, int errorCode)
{
    CLOG_DEBUG(kCorvaneMediaPlayerCommandsTag, "CorvaneMediaPlayer::onTalkResult errorCode={}", errorCode);
    if (!result) {
        emit talkErrorResult(errorCode);
        return;
    }
    setMicStatus(on);
}

// Passes the signal on without changing m_micStatus.
void CorvaneMediaPlayer::onMicStatusChanged()
{
    emit micStatusChanged();
}

void CorvaneMediaPlayer::onMicUnavilable()
{
    CLOG_DEBUG(kCorvaneMediaPlayerCommandsTag, "CorvaneMediaPlayer::onMicUnavilable");
}

QList<int> CorvaneMediaPlayer::getGroupKeyList() const
{
    return m_mediaSource ? m_mediaSource->groupPresets().keys() : QList<int>();
}

// An unknown group and a missing source both give an empty list, so a caller cannot tell them
// apart by the result.
QList<int> CorvaneMediaPlayer::getGroupPresetList(int groupNumberKey) const
{
    return m_mediaSource ? m_mediaSource->groupPresets().value(groupNumberKey) : QList<int>();
}

} // namespace Corvane::Media
