#include "GridLinkedPlayback.h"

#include <QHash>

namespace Corvane::Media {

ILinkedPlaybackItem* GridLinkedPlayback::linkTarget(const QString& deviceId) const
{
    if (m_focused && m_items.contains(m_focused) && m_focused->isCamera() && m_focused->position() != 0)
        return m_focused;
    for (ILinkedPlaybackItem* item : m_items)
        if (item->isCamera() && item->deviceId() == deviceId && item->position() != 0)
            return item;
    for (ILinkedPlaybackItem* item : m_items)
        if (item->isCamera() && item->position() != 0)
            return item;
    return nullptr;
}

ILinkedPlaybackItem* GridLinkedPlayback::firstCameraOf(const QString& deviceId) const
{
    for (ILinkedPlaybackItem* item : m_items)
        if (item->isCamera() && item->deviceId() == deviceId)
            return item;
    return nullptr;
}

void GridLinkedPlayback::matchPlayState(ILinkedPlaybackItem* item, const ILinkedPlaybackItem* target)
{
    if (target->isPaused() && !item->isPaused())
        item->pause();
    else if (!target->isPaused() && item->isPaused())
        item->play();
}

void GridLinkedPlayback::updateAllChannelState(ILinkedPlaybackItem* target, bool waitForPlay, qint64 syncTime)
{
    for (ILinkedPlaybackItem* item : m_items) {
        if (item == target || !item->isCamera() || item->deviceId() != target->deviceId() || !item->isPlayback())
            continue;
        if (item->trackId() != target->trackId()) {
            item->changeCameraStream(CorvaneMediaParam::PlaybackAuto, syncTime != 0 ? syncTime : target->position(), 0,
                                     target->trackId(), target->speed(), target->isPaused());
        } else {
            item->updatePlaybackStatus(target->isPaused(), target->speed(), target->trackId(), waitForPlay);
        }
    }
}

void GridLinkedPlayback::mediaSeek(ILinkedPlaybackItem* target, qint64 position, int trackId)
{
    if (!target)
        return;
    if (target->isLocalFile()) {
        if (linksFiles())
            linkAllMediaFiles(target, position);
        else
            target->seek(position);
        return;
    }
    if (!target->isCamera())
        return;
    if (!target->isPlayback() || target->trackId() != trackId)
        target->changeCameraStream(CorvaneMediaParam::PlaybackAuto, position, 0, trackId, target->speed(),
                                   target->isPaused());
    else
        target->seek(position);
    if (m_linked)
        linkAllVideoChannels(target, position, false, {target});
    else
        updateAllChannelState(target, true, position);
}

void GridLinkedPlayback::mediaSetSpeed(ILinkedPlaybackItem* target, float speed)
{
    if (!target || (!target->isCamera() && !target->isLocalFile()))
        return;
    // A camera's new speed is one Play to its recorder, which also resumes
    // it; a paused file plays first.
    if (target->isPaused() && target->isLocalFile())
        target->play();
    target->setSpeed(speed);
    if (target->isLocalFile()) {
        if (linksFiles())
            linkAllMediaFiles(target);
        return;
    }
    if (m_linked)
        linkAllVideoChannels(target, 0, false, {target});
    else
        updateAllChannelState(target, false, 0);
}

void GridLinkedPlayback::mediaPause(ILinkedPlaybackItem* target)
{
    if (!target || (!target->isCamera() && !target->isLocalFile()))
        return;
    target->pause();
    if (target->isLocalFile()) {
        if (linksFiles())
            linkAllMediaFiles(target);
        return;
    }
    if (m_linked)
        linkAllVideoChannels(target, 0, true, {target});
    else
        updateAllChannelState(target, false, 0);
}

void GridLinkedPlayback::mediaPlay(ILinkedPlaybackItem* target)
{
    if (!target || (!target->isCamera() && !target->isLocalFile()))
        return;
    target->play();
    if (target->isLocalFile()) {
        if (linksFiles())
            linkAllMediaFiles(target);
        return;
    }
    if (m_linked)
        linkAllVideoChannels(target, 0, false, {target});
    else
        updateAllChannelState(target, true, 0);
}

void GridLinkedPlayback::mediaStep(ILinkedPlaybackItem* target, bool isForward)
{
    if (!target)
        return;
    if (target->isLocalFile()) {
        if (linksFiles())
            linkAllMediaFiles(target, 0, true, isForward);
        else
            target->step(isForward);
        return;
    }
    if (!target->isCamera())
        return;
    if (!m_linked) {
        target->step(isForward);
        updateAllChannelState(target, false, 0);
        return;
    }
    QVector<ILinkedPlaybackItem*> representatives{target};
    QStringList recorders{target->deviceId()};
    for (ILinkedPlaybackItem* item : m_items) {
        if (!item->isCamera() || recorders.contains(item->deviceId()))
            continue;
        recorders << item->deviceId();
        representatives << item;
    }
    for (ILinkedPlaybackItem* rep : representatives) {
        rep->step(isForward);
        updateAllChannelState(rep, false, 0);
    }
}

void GridLinkedPlayback::linkAllVideoChannels(ILinkedPlaybackItem* target, qint64 syncTime, bool pauseOnly,
                                              Items settled)
{
    if (!target)
        target = linkTarget(QString());
    if (!target || !target->isCamera())
        return;
    const bool playback = target->isPlayback();
    qint64 start = syncTime != 0 ? syncTime : target->position();
    if (playback && start == 0) {
        ILinkedPlaybackItem* known = linkTarget(target->deviceId());
        if (!known)
            return;
        start = known->position();
    }

    // Each recorder plays one track: the target's for its own recorder, for
    // the others the track of their first camera already playing one.
    QHash<QString, int> tracks;
    if (playback) {
        tracks.insert(target->deviceId(), target->trackId());
        for (ILinkedPlaybackItem* item : m_items) {
            if (!item->isCamera() || tracks.contains(item->deviceId()))
                continue;
            if (item->isPlayback() && item->trackId() != -1)
                tracks.insert(item->deviceId(), item->trackId());
        }
    }

    // Cameras opened here start at the moment, speed and pause state of the
    // target: their open says all of it.
    for (ILinkedPlaybackItem* item : m_items) {
        if (item == target || !item->isCamera())
            continue;
        if (!playback) {
            if (item->isPlayback())
                item->changeCameraStream(CorvaneMediaParam::LiveAuto, 0, 0, -1, 1.0f, false);
        } else if (start != 0 && !item->isPlayback()) {
            item->changeCameraStream(CorvaneMediaParam::PlaybackAuto, start, 0, tracks.value(item->deviceId(), -1),
                                     target->speed(), target->isPaused());
            settled << item;
        }
    }
    if (!playback)
        return;

    QVector<ILinkedPlaybackItem*> representatives{target};
    QStringList recorders{target->deviceId()};
    for (ILinkedPlaybackItem* item : m_items) {
        if (!item->isCamera() || recorders.contains(item->deviceId()))
            continue;
        recorders << item->deviceId();
        representatives << item;
    }
    // One command per recorder: a representative that is not there yet
    // takes the target's speed and pause state without a word to its
    // recorder, then the seek carries them with the moment (a Play at that
    // speed, or at speed 0 while paused). A settled one (the target of the
    // command being linked, a camera just opened at the moment) is sent
    // nothing more.
    for (ILinkedPlaybackItem* rep : representatives) {
        const bool done = settled.contains(rep);
        if (!done && rep != target) {
            if (pauseOnly)
                matchPlayState(rep, target);
            else
                rep->updatePlaybackStatus(target->isPaused(), target->speed(), rep->trackId(), true);
        }
        if (!done && !pauseOnly)
            rep->seek(start);
        updateAllChannelState(rep, !pauseOnly, start);
    }
}

void GridLinkedPlayback::linkAllMediaFiles(ILinkedPlaybackItem* target, qint64 syncTime, bool isStep, bool isForward)
{
    ILinkedPlaybackItem* firstAbsolute = nullptr;
    ILinkedPlaybackItem* firstRelative = nullptr;
    ILinkedPlaybackItem* firstFile = nullptr;
    for (ILinkedPlaybackItem* item : m_items) {
        if (!item->isLocalFile())
            continue;
        if (!firstFile)
            firstFile = item;
        if (item->hasAbsoluteTime() && !firstAbsolute)
            firstAbsolute = item;
        if (!item->hasAbsoluteTime() && !firstRelative)
            firstRelative = item;
    }
    if (!target)
        target = (m_focused && m_items.contains(m_focused) && m_focused->isLocalFile()) ? m_focused : firstFile;
    if (!target || !target->isLocalFile())
        return;
    const qint64 time = syncTime != 0 ? syncTime : target->position();

    for (ILinkedPlaybackItem* item : m_items) {
        if (!item->isLocalFile())
            continue;
        if (item != target) {
            matchPlayState(item, target);
            if (item->speed() != target->speed())
                item->setSpeed(target->speed());
        }
        if (isStep) {
            item->step(isForward);
            continue;
        }
        if (item->hasAbsoluteTime() == target->hasAbsoluteTime()) {
            item->seek(time);
        } else {
            // Files of the other kind of time cannot share the moment: they
            // follow the first file of their own kind.
            ILinkedPlaybackItem* leader = item->hasAbsoluteTime() ? firstAbsolute : firstRelative;
            if (leader)
                item->seek(leader->position());
        }
    }
}

void GridLinkedPlayback::reuseCamera(ILinkedPlaybackItem* camera, bool playback, qint64 startTime, int trackId,
                                     bool linkToNewItem, bool posPlayback)
{
    if (!camera || !camera->isCamera())
        return;
    if (trackId == 0)
        trackId = -1;
    float speed = camera->speed();
    bool paused = camera->isPaused();
    if (m_linked) {
        if (ILinkedPlaybackItem* target = linkTarget(camera->deviceId()); target && target != camera) {
            if (!linkToNewItem) {
                speed = target->speed();
                paused = target->isPaused();
                playback = target->isPlayback();
                startTime = target->position();
                posPlayback = false;
            }
        }
    }

    if (!camera->isPlayback()) {
        if (posPlayback)
            camera->changeCameraStream(CorvaneMediaParam::PosPlayback, startTime, 0, trackId, speed, paused);
        else if (playback)
            camera->changeCameraStream(CorvaneMediaParam::PlaybackAuto, startTime, 0, trackId, speed, paused);
    } else if (!playback) {
        camera->changeCameraStream(CorvaneMediaParam::LiveAuto, 0, 0, -1, 1.0f, false);
    } else if (posPlayback) {
        camera->changeCameraStream(CorvaneMediaParam::PosPlayback, startTime, 0, trackId, speed, paused);
    } else if (camera->trackId() != trackId) {
        camera->changeCameraStream(CorvaneMediaParam::PlaybackAuto, startTime, 0, trackId, speed, paused);
    } else {
        camera->seek(startTime);
    }

    if (m_linked) {
        if (linkToNewItem) {
            linkAllVideoChannels(camera, startTime, false, {camera});
        } else {
            ILinkedPlaybackItem* target = linkTarget(camera->deviceId());
            linkAllVideoChannels(target, 0, false, target == camera ? Items{camera} : Items{});
        }
    }
}

GridLinkedPlayback::StartState GridLinkedPlayback::startStateForNewCamera(const QString& deviceId) const
{
    StartState state;
    if (!m_linked)
        return state;
    if (const ILinkedPlaybackItem* target = linkTarget(deviceId)) {
        state.playback = target->isPlayback();
        state.position = target->position();
        state.speed = target->speed();
        state.paused = target->isPaused();
        state.trackId = target->deviceId() == deviceId ? target->trackId() : -1;
    }
    return state;
}

void GridLinkedPlayback::linkOpenedFile(ILinkedPlaybackItem* file)
{
    if (!file || !file->isLocalFile() || !linksFiles())
        return;
    ILinkedPlaybackItem* sameKind = nullptr;
    ILinkedPlaybackItem* anyOther = nullptr;
    for (ILinkedPlaybackItem* item : m_items) {
        if (item == file || !item->isLocalFile())
            continue;
        if (!anyOther)
            anyOther = item;
        if (!sameKind && item->hasAbsoluteTime() == file->hasAbsoluteTime())
            sameKind = item;
    }
    if (ILinkedPlaybackItem* leader = sameKind ? sameKind : anyOther)
        linkAllMediaFiles(leader);
}

} // namespace Corvane::Media
