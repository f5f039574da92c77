#include "PlayerLinkedItem.h"

#include "MediaLayoutItemViewModel.h"
#include "Player/CorvaneMediaPlayer.h"

namespace Corvane::Media {

PlayerLinkedItem::PlayerLinkedItem(CorvaneMediaPlayer* player, MediaLayoutItemViewModel* model)
    : m_player(player)
    , m_model(model)
{
}

bool PlayerLinkedItem::isCamera() const
{
    return m_player && m_model && m_model->itemType() == MediaLayoutItemViewModel::Camera;
}

bool PlayerLinkedItem::isLocalFile() const
{
    return m_player && m_model && m_model->itemType() == MediaLayoutItemViewModel::LocalResource;
}

QString PlayerLinkedItem::deviceId() const
{
    return m_model ? m_model->deviceId() : QString();
}

bool PlayerLinkedItem::isPlayback() const
{
    if (!m_player)
        return false;
    // A camera is in the mode it was last asked for: a reopen into playback
    // counts at once, before its stream reports that it can seek, so the
    // cameras linked right after a seek follow it.
    if (isCamera())
        return !m_player->mediaParam()->isLive();
    return m_player->seekable();
}

qint64 PlayerLinkedItem::position() const
{
    return m_player ? m_player->position() : 0;
}

float PlayerLinkedItem::speed() const
{
    return m_player ? m_player->speed() : 1.0f;
}

bool PlayerLinkedItem::isPaused() const
{
    return m_player && m_player->playbackState() == CorvaneMediaPlayer::PausedState;
}

int PlayerLinkedItem::trackId() const
{
    return m_player ? m_player->mediaParam()->trackId() : -1;
}

bool PlayerLinkedItem::hasAbsoluteTime() const
{
    return m_player && m_player->supportTimeline();
}

void PlayerLinkedItem::changeCameraStream(CorvaneMediaParam::StreamType type, qint64 startTime, qint64 endTime,
                                          int trackId, float speed, bool paused)
{
    if (m_player)
        m_player->changeCameraStream(type, QString(), startTime, endTime, trackId, speed, paused);
}

void PlayerLinkedItem::seek(qint64 position)
{
    if (m_player)
        m_player->seek(position);
}

void PlayerLinkedItem::play()
{
    if (m_player)
        m_player->play();
}

void PlayerLinkedItem::pause()
{
    if (m_player)
        m_player->pause();
}

void PlayerLinkedItem::step(bool isForward)
{
    if (m_player)
        m_player->step(isForward);
}

void PlayerLinkedItem::setSpeed(float speed)
{
    if (m_player)
        m_player->setSpeed(speed);
}

void PlayerLinkedItem::updatePlaybackStatus(bool paused, float speed, int trackId, bool waitForPlay)
{
    if (m_player)
        m_player->updatePlaybackStatus(paused ? CorvaneMediaPlayer::PausedState : CorvaneMediaPlayer::PlayingState,
                                       speed, trackId, waitForPlay);
}

} // namespace Corvane::Media
