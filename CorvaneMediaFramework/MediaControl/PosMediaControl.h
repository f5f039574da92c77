#pragma once

#include "MediaControlBase.h"

#include "Decoder/MetaFrame.h"

#include <CoreLink/IMediaCoreLink.h>
#include <Media/MediaSourceFrameBase.h>

#include <memory>
#include <mutex>

namespace Corvane::Media {

class SafeMediaSourceFrameHandler;

// The media control of a till's recorded receipt stream: opens the POS
// stream of one till through the core (the till stands where a channel
// would) and hands every metadata frame on as a MetaFrame. The stream runs
// from its start time at normal speed, so the playback requests do nothing;
// it has no frame source of its own.
//
// Threads: GUI thread, except onMediaSourceFrame (network thread), which
// emits newMetaFrame there; receivers connect queued.
class PosMediaControl : public MediaControlBase
{
    Q_OBJECT

public:
    PosMediaControl(QObject* parent, std::shared_ptr<IMediaCoreLink> link);
    ~PosMediaControl() override;

    FrameSourceBase* source() const override { return nullptr; }
    void open() override;
    void close() override;
    void setSpeed(float, qlonglong) override {}
    void seek(qlonglong) override {}
    void play(qlonglong) override {}
    void pause() override {}
    void step(bool, qlonglong) override {}

    // Metadata frames only; the text is the payload up to its first zero
    // byte, never past the payload's size.
    void onMediaSourceFrame(const std::shared_ptr<MediaSourceFrameBase>& frame);

signals:
    void newMetaFrame(Corvane::Media::MetaFrameSharedPtr metaFrame);

private:
    std::shared_ptr<IMediaCoreLink> m_link;
    std::shared_ptr<SafeMediaSourceFrameHandler> m_safeHandler;
    // What the handler calls: the control while it lives (cleared by the
    // destructor under the lock, so no frame reaches a control being freed).
    struct FrameGate
    {
        std::mutex mutex;
        PosMediaControl* owner = nullptr;
    };
    std::shared_ptr<FrameGate> m_frameGate;
};

} // namespace Corvane::Media
