#pragma once

// A stand-in core service that answers every operation on a thread of its
// own, as the real core answers on its pools: canned answers per operation
// (a default-made answer of the operation's type otherwise), a record of
// every call with the user name it carried, and the event handler of the
// last StartEventService for delivering events.

#include <Interfaces/DeviceOperationList.h>
#include <Interfaces/ICoreService.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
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
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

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

    FakeCoreService()
        : m_thread([this] { Run(); })
    {
    }
    ~FakeCoreService() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    std::thread::id ThreadId() const { return m_thread.get_id(); }

    void SetAnswer(const std::string& operation, Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_repliers.erase(operation);
        m_answers[operation] = std::move(answer);
    }
    // Hands each request of `operation` with its reply handler to `replier`
    // (on the core's thread), which may answer any number of times, now or
    // later, or never (the AI searches answer page by page). Takes the place
    // of SetAnswer for that operation.
    using Replier = std::function<void(const std::shared_ptr<RequestBase>&, const ResponseHandler&)>;
    void SetReplier(const std::string& operation, Replier replier)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.erase(operation);
        m_repliers[operation] = std::move(replier);
    }
    void SetErrorCode(const std::string& operation, ErrorCode code)
    {
        SetAnswer(operation, [code](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<LoginResponse>();
            response->errorCode = code;
            return response;
        });
    }
    // Events sent, in order, right after a StartEventService.
    void SetEventsOnStart(std::vector<std::shared_ptr<EventBase>> events)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_eventsOnStart = std::move(events);
    }
    // Hands an event to the last registered handler on the core's thread.
    void Deliver(std::shared_ptr<EventBase> event)
    {
        Post([this, event = std::move(event)] {
            CoreEventHandler handler;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                handler = m_eventHandler;
            }
            if (handler)
                handler(event);
        });
    }
    // Waits until everything posted so far (and what it posted) has run.
    void Drain()
    {
        for (int round = 0; round < 3; ++round) {
            std::mutex doneMutex;
            std::condition_variable doneWake;
            bool done = false;
            Post([&] {
                std::lock_guard<std::mutex> lock(doneMutex);
                done = true;
                doneWake.notify_all();
            });
            std::unique_lock<std::mutex> lock(doneMutex);
            doneWake.wait(lock, [&] { return done; });
        }
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> Operations() const
    {
        std::vector<std::string> names;
        for (const Call& call : Calls())
            names.push_back(call.operation);
        return names;
    }
    std::vector<Call> CallsOf(const std::string& operation) const
    {
        std::vector<Call> out;
        for (const Call& call : Calls())
            if (call.operation == operation)
                out.push_back(call);
        return out;
    }

    void Start() override { m_running = true; }
    void Stop() override { m_running = false; }
    bool IsRunning() override { return m_running; }
    void SetZ4SipDaemonPort(std::uint16_t) override {}

#define BRIDGE_TEST_FAKE_OPERATION(Operation, Request, Response)                                          \
    void Operation(const std::shared_ptr<Request>& request, const ResponseHandler& handler) override      \
    {                                                                                                      \
        Handle(#Operation, request, handler, [] { return std::make_shared<Response>(); });                \
    }
    CORVANE_DEVICE_OPERATIONS(BRIDGE_TEST_FAKE_OPERATION)
    CORVANE_SERVICE_OPERATIONS(BRIDGE_TEST_FAKE_OPERATION)
#undef BRIDGE_TEST_FAKE_OPERATION

private:
    template <class Request, class MakeDefault>
    void Handle(const char* operation, const std::shared_ptr<Request>& request, const ResponseHandler& handler,
                MakeDefault makeDefault)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back({operation, request ? request->userName : std::string(), request});
        }
        const std::string name = operation;
        Post([this, name, request, handler, makeDefault] {
            Answer answer;
            Replier replier;
            std::vector<std::shared_ptr<EventBase>> events;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto found = m_answers.find(name);
                if (found != m_answers.end())
                    answer = found->second;
                auto replierFound = m_repliers.find(name);
                if (replierFound != m_repliers.end())
                    replier = replierFound->second;
                if (name == "StartEventService") {
                    auto start = std::dynamic_pointer_cast<StartEventServiceRequest>(
                        std::static_pointer_cast<RequestBase>(request));
                    m_eventHandler = start ? start->eventHandler : CoreEventHandler();
                    events = m_eventsOnStart;
                }
            }
            if (replier) {
                replier(request, handler);
                return;
            }
            std::shared_ptr<ResponseBase> response = answer ? answer(request) : makeDefault();
            if (handler)
                handler(response);
            for (const auto& event : events)
                if (auto handlerNow = EventHandler())
                    handlerNow(event);
        });
    }

    CoreEventHandler EventHandler() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_eventHandler;
    }

    void Post(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    void Run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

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
