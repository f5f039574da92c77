#pragma once

#include "CorvaneMediaParam.h"

#include <QString>

namespace Corvane::Media {

// One video tile as linked playback sees it: its state and the player
// commands it accepts. The grid wraps its tiles' players; tests give fakes.
class ILinkedPlaybackItem
{
public:
    virtual ~ILinkedPlaybackItem() = default;

    virtual bool isCamera() const = 0;
    virtual bool isLocalFile() const = 0;
    virtual QString deviceId() const = 0;
    virtual bool isPlayback() const = 0;      // recorded video, not live
    virtual qint64 position() const = 0;      // 0 when unknown
    virtual float speed() const = 0;
    virtual bool isPaused() const = 0;
    virtual int trackId() const = 0;          // -1 for none
    virtual bool hasAbsoluteTime() const = 0; // a local file with a timeline

    virtual void changeCameraStream(CorvaneMediaParam::StreamType type, qint64 startTime, qint64 endTime,
                                    int trackId, float speed, bool paused) = 0;
    virtual void seek(qint64 position) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void step(bool isForward) = 0;
    virtual void setSpeed(float speed) = 0;
    virtual void updatePlaybackStatus(bool paused, float speed, int trackId, bool waitForPlay) = 0;
};

} // namespace Corvane::Media
