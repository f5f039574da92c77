#pragma once

// A container reader driven pass by pass on the test's own thread, with a
// clock that never waits: every request is applied at the next pass and
// what the reader read is in its queue when the pass returns.

#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"
#include "MediaControl/MediaControlBase.h"
#include "MediaSource/MediaClock.h"
#include "MediaSource/WakeSignal.h"

#include <QMetaType>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ReaderTest {

class NoWaitClock final : public Corvane::Media::IMediaClock
{
public:
    int64_t nowNs() const override { return m_now += 1000000; }
    void waitUntil(Corvane::Media::WakeSignal& signal, int64_t) override
    {
        std::lock_guard<std::mutex> lock(signal.mutex);
        signal.raised = false;
    }

private:
    mutable int64_t m_now = 0;
};

template <class Reader>
class Driven final : public Reader
{
public:
    Driven()
        : Reader(std::make_shared<NoWaitClock>())
    {
        qRegisterMetaType<Corvane::Media::MediaControlBase::Error>(); // for QSignalSpy on openResult
    }
    void pass() { this->loopTask(); }
    // Runs `passes` passes and takes out every frame queued meanwhile.
    std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>> run(int passes = 200)
    {
        std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>> frames;
        for (int i = 0; i < passes; ++i) {
            pass();
            std::shared_ptr<Corvane::Media::MediaSourceFrameBase> frame;
            while (this->frameQueue()->pop(frame))
                frames.push_back(frame);
        }
        return frames;
    }
};

} // namespace ReaderTest
