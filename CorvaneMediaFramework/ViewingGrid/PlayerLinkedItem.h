#pragma once

#include "ILinkedPlaybackItem.h"

#include <QPointer>

namespace Corvane::Media {

class CorvaneMediaPlayer;
class MediaLayoutItemViewModel;

// A grid tile seen by linked playback: its item model says what it is, its
// player what it does and takes the commands.
class PlayerLinkedItem : public ILinkedPlaybackItem
{
public:
    PlayerLinkedItem(CorvaneMediaPlayer* player, MediaLayoutItemViewModel* model);

    QObject* viewItem = nullptr; // the QML tile this adapter stands for

    bool isCamera() const override;
    bool isLocalFile() const override;
    QString deviceId() const override;
    bool isPlayback() const override;
    qint64 position() const override;
    float speed() const override;
    bool isPaused() const override;
    int trackId() const override;
    bool hasAbsoluteTime() const override;

    void changeCameraStream(CorvaneMediaParam::StreamType type, qint64 startTime, qint64 endTime, int trackId,
                            float speed, bool paused) override;
    void seek(qint64 position) override;
    void play() override;
    void pause() override;
    void step(bool isForward) override;
    void setSpeed(float speed) override;
    void updatePlaybackStatus(bool paused, float speed, int trackId, bool waitForPlay) override;

private:
    QPointer<CorvaneMediaPlayer> m_player;
    QPointer<MediaLayoutItemViewModel> m_model;
};

} // namespace Corvane::Media
