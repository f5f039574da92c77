#pragma once

// A stand-in core service that answers every operation on a thread of its
// own, as the real core answers on its pools: canned answers per operation
// (a default-made answer of the operation's type otherwise), a record of
// every call with the user name it carried, and the event handler of the
// last StartEventService for delivering events.
//
// Its members are compiled once (FakeCoreService.cpp): the several hundred
// operations would otherwise be generated again in every unit that uses it.

#include <Interfaces/DeviceOperationList.h>
#include <Interfaces/ICoreService.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace BridgeTest {

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;

// Runs the GUI thread's event loop until `done` holds or `timeout` passed.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

class FakeCoreService : public ICoreService
{
public:
    struct Call
    {
        std::string operation;
        std::string userName; // as the request carried it on arrival
        std::shared_ptr<RequestBase> request;
    };
    using Answer = std::function<std::shared_ptr<ResponseBase>(const std::shared_ptr<RequestBase>&)>;

    FakeCoreService();
    ~FakeCoreService() override;

    std::thread::id ThreadId() const { return m_thread.get_id(); }

    void SetAnswer(const std::string& operation, Answer answer);
    // Hands each request of `operation` with its reply handler to `replier`
    // (on the core's thread), which may answer any number of times, now or
    // later, or never (the AI searches answer page by page). Takes the place
    // of SetAnswer for that operation.
    using Replier = std::function<void(const std::shared_ptr<RequestBase>&, const ResponseHandler&)>;
    void SetReplier(const std::string& operation, Replier replier);
    void SetErrorCode(const std::string& operation, ErrorCode code);
    // Events sent, in order, right after a StartEventService.
    void SetEventsOnStart(std::vector<std::shared_ptr<EventBase>> events);
    // Hands an event to the last registered handler on the core's thread.
    void Deliver(std::shared_ptr<EventBase> event);
    // Waits until everything posted so far (and what it posted) has run.
    void Drain();

    std::vector<Call> Calls() const;
    std::vector<std::string> Operations() const;
    std::vector<Call> CallsOf(const std::string& operation) const;

    void Start() override { m_running = true; }
    void Stop() override { m_running = false; }
    bool IsRunning() override { return m_running; }
    void SetZ4SipDaemonPort(std::uint16_t) override {}

#define BRIDGE_TEST_FAKE_OPERATION(Operation, Request, Response)                                          \
    void Operation(const std::shared_ptr<Request>& request, const ResponseHandler& handler) override;
    CORVANE_DEVICE_OPERATIONS(BRIDGE_TEST_FAKE_OPERATION)
    CORVANE_SERVICE_OPERATIONS(BRIDGE_TEST_FAKE_OPERATION)
#undef BRIDGE_TEST_FAKE_OPERATION

private:
    using MakeDefault = std::shared_ptr<ResponseBase> (*)();
    void Handle(const char* operation, const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler,
                MakeDefault makeDefault);
    CoreEventHandler EventHandler() const;
    void Post(std::function<void()> job);
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_quit = false;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, Replier> m_repliers;
    std::vector<Call> m_calls;
    std::vector<std::shared_ptr<EventBase>> m_eventsOnStart;
    CoreEventHandler m_eventHandler;
    std::atomic<bool> m_running{false};
    std::thread m_thread; // last: starts after everything it uses exists
};

} // namespace BridgeTest
