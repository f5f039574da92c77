#pragma once

#include "ILinkedPlaybackItem.h"

#include <QString>
#include <QVector>

namespace Corvane::Media {

// The media controller's playback commands on a grid: each acts on one
// target tile and then keeps the others in step, because all channels of a
// recorder share its playback and because in linked mode the whole layout
// plays one moment. Items are the grid's video tiles in item order; the
// object holds no pointer beyond the current command's lists.
class GridLinkedPlayback
{
public:
    struct StartState
    {
        bool playback = false;
        qint64 position = 0;
        float speed = 1.0f;
        bool paused = false;
        int trackId = -1;
    };

    void setItems(const QVector<ILinkedPlaybackItem*>& items) { m_items = items; }
    void setFocused(ILinkedPlaybackItem* item) { m_focused = item; }
    void setLinkedMode(bool on) { m_linked = on; }
    void setMediaFileOnly(bool on) { m_mediaFileOnly = on; }
    bool linkedMode() const { return m_linked; }

    // The focused camera with a known position, else the first such camera
    // of deviceId, else of any device; null when none.
    ILinkedPlaybackItem* linkTarget(const QString& deviceId) const;

    void mediaSeek(ILinkedPlaybackItem* target, qint64 position, int trackId);
    void mediaSetSpeed(ILinkedPlaybackItem* target, float speed);
    void mediaPause(ILinkedPlaybackItem* target);
    void mediaPlay(ILinkedPlaybackItem* target);
    void mediaStep(ILinkedPlaybackItem* target, bool isForward);
    using Items = QVector<ILinkedPlaybackItem*>;
    // Brings every camera to the target's mode, moment, speed and pause
    // state, with one command per recorder. `settled`: cameras already
    // there (the target of the command being linked, cameras just opened
    // at the moment), which are sent nothing more.
    void linkAllVideoChannels(ILinkedPlaybackItem* target, qint64 syncTime = 0, bool pauseOnly = false,
                              Items settled = {});
    void linkAllMediaFiles(ILinkedPlaybackItem* target = nullptr, qint64 syncTime = 0, bool isStep = false,
                           bool isForward = true);

    // A camera asked for again while it is already on the layout: switches
    // it between live and playback, changes track or seeks, then links.
    void reuseCamera(ILinkedPlaybackItem* camera, bool playback, qint64 startTime, int trackId, bool linkToNewItem,
                     bool posPlayback);
    // How a camera added in linked mode starts (the link target's state).
    StartState startStateForNewCamera(const QString& deviceId) const;
    // A local file opened in a linked media-file-only grid joins the others.
    void linkOpenedFile(ILinkedPlaybackItem* file);

private:
    void updateAllChannelState(ILinkedPlaybackItem* target, bool waitForPlay, qint64 syncTime);
    void matchPlayState(ILinkedPlaybackItem* item, const ILinkedPlaybackItem* target);
    ILinkedPlaybackItem* firstCameraOf(const QString& deviceId) const;
    bool linksFiles() const { return m_linked && m_mediaFileOnly; }

    QVector<ILinkedPlaybackItem*> m_items;
    ILinkedPlaybackItem* m_focused = nullptr;
    bool m_linked = true;
    bool m_mediaFileOnly = false;
};

} // namespace Corvane::Media
