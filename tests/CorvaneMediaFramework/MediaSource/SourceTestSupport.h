#pragma once

// Stand-ins for what a device frame source uses: a clock that tests drive
// step by step, a core that records every request it is sent, and a link
// that hands those requests to it.

#include "CoreLink/IMediaCoreLink.h"
#include "MediaSource/MediaClock.h"
#include "MediaSource/TalkChannels.h"
#include "Settings/QLocalSettings.h"

#include <Interfaces/DeviceOperationList.h>
#include <Interfaces/ICoreService.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace SourceTest {

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;
using namespace Corvane::Media;

// Counts the emissions of a signal (any arguments), on the emitting thread.
struct SignalCount
{
    template <class Sender, class Signal>
    SignalCount(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, sender, [this] { ++value; }, Qt::DirectConnection);
    }
    int count() const { return value.load(); }
    std::atomic<int> value{0};
};

// Simulated time. Workers wait in waitUntil until the test moves the time
// past their deadline; advanceTo moves it deadline by deadline and returns
// once every worker has finished its work and waits again, so what happened
// at each instant is settled before the next one.
class ManualMediaClock final : public IMediaClock
{
public:
    explicit ManualMediaClock(int workers = 1)
        : m_workers(workers)
    {
    }

    int64_t nowNs() const override { return m_now.load(); }

    void waitUntil(WakeSignal& signal, int64_t deadlineNs) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waiters.insert(&signal);
        }
        {
            std::unique_lock<std::mutex> lock(signal.mutex);
            signal.deadline = deadlineNs;
            signal.waiting = true;
            signal.cond.wait(lock, [&] { return signal.raised || m_now.load() >= deadlineNs; });
            signal.waiting = false;
            signal.raised = false;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiters.erase(&signal);
    }

    // Every worker waits with nothing to do before its deadline.
    bool settled()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (static_cast<int>(m_waiters.size()) != m_workers)
            return false;
        for (WakeSignal* signal : m_waiters) {
            std::lock_guard<std::mutex> signalLock(signal->mutex);
            if (!signal->waiting || signal->raised || signal->deadline <= m_now.load())
                return false;
        }
        return true;
    }

    bool waitSettled(std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!settled()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }

    // Moves the time to `target`, stopping at every deadline on the way.
    // Also counts the worker wake-ups that time caused.
    bool advanceTo(int64_t target)
    {
        for (;;) {
            if (!waitSettled())
                return false;
            int64_t next = target;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (WakeSignal* signal : m_waiters) {
                    std::lock_guard<std::mutex> signalLock(signal->mutex);
                    next = std::min(next, signal->deadline);
                }
                if (next > m_now.load())
                    ++timedWakeups;
                m_now = std::max(next, m_now.load());
                for (WakeSignal* signal : m_waiters) {
                    std::lock_guard<std::mutex> signalLock(signal->mutex);
                    signal->cond.notify_all();
                }
            }
            if (next >= target)
                return waitSettled();
        }
    }
    bool advanceBy(int64_t deltaNs) { return advanceTo(m_now.load() + deltaNs); }

    int timedWakeups = 0;

private:
    int m_workers;
    std::atomic<int64_t> m_now{1000000000};
    std::mutex m_mutex;
    std::set<WakeSignal*> m_waiters;
};

// A core that answers nothing by itself: it records each request with the
// operation's name and keeps the answer handler for the test.
class RecordingCore final : public Core::ICoreService
{
public:
    struct Call
    {
        std::string operation;
        std::shared_ptr<RequestBase> request;
        ResponseHandler handler;
    };

#define SOURCE_TEST_RECORD(op, Request, Answer)                                                     \
    void op(const std::shared_ptr<Request>& request, const ResponseHandler& handler) override      \
    {                                                                                              \
        calls.push_back(Call{#op, request, handler});                                              \
    }
    CORVANE_DEVICE_OPERATIONS(SOURCE_TEST_RECORD)
    CORVANE_SERVICE_OPERATIONS(SOURCE_TEST_RECORD)
#undef SOURCE_TEST_RECORD

    void Start() override {}
    void Stop() override {}
    bool IsRunning() override { return true; }
    void SetZ4SipDaemonPort(std::uint16_t) override {}

    std::vector<Call> calls;
};

// The viewer's link, reduced to what a frame source uses. Answers are
// delivered at once on the calling thread when the test answers a call.
class RecordingLink final : public IMediaCoreLink
{
public:
    RecordingLink()
        : m_settings(new QLocalSettings(QStringLiteral("/nonexistent/viewer_settings.ini")))
    {
    }
    ~RecordingLink() override { delete m_settings; }

    QMetaObject::Connection SubscribeEvents(QObject*, EventHandler) override { return {}; }
    bool FindDevice(const std::string&, Core::Device&) const override { return false; }
    bool FindChannel(const std::string&, const std::string&, Core::DeviceChannel&) const override { return false; }
    bool FindChannelStatus(const std::string&, const std::string&, Core::ChannelStatus&) const override
    {
        return false;
    }
    UserPermission GetUserPermission() const override { return permission; }
    void AddMediaResponseTime(int) override {}
    QPointer<QLocalSettings> Settings() const override { return withSettings ? m_settings : nullptr; }

    QLocalSettings& settings() { return *m_settings; }
    // Answers call `index` with `response`.
    void answer(size_t index, const std::shared_ptr<ResponseBase>& response)
    {
        core.calls.at(index).handler(response);
    }

    RecordingCore core;
    UserPermission permission;
    bool withSettings = true;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        request->userName = "operator";
        QPointer<QObject> guard(receiver);
        call(core, [guard, reply](const std::shared_ptr<ResponseBase>& response) {
            if (reply && guard)
                reply(response);
        });
    }

private:
    QLocalSettings* m_settings;
};

// Which channels the "microphone" sends to; setTalking fails on demand.
class FakeTalkChannels final : public ITalkChannels
{
public:
    bool isTalking(const std::string& deviceId, const std::string& channelId) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return talking.count(deviceId + "_" + channelId) > 0;
    }
    bool setTalking(const std::string& deviceId, const std::string& channelId, bool on) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (on && !microphoneWorks)
            return false;
        if (on)
            talking.insert(deviceId + "_" + channelId);
        else
            talking.erase(deviceId + "_" + channelId);
        return true;
    }
    std::mutex mutex;
    std::set<std::string> talking;
    bool microphoneWorks = true;
};

} // namespace SourceTest
