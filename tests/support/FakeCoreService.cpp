/*
 * Each operation call is recorded on the caller's thread and queued as a job. A single worker
 * thread runs the jobs in order and looks up the answer only when the job runs, so an answer set
 * before then still applies. One mutex guards the queue, the records, the answers and the event
 * handler; it is released before handlers are called, so they may call back into the service.
 * StartEventService stores the handler that Deliver uses later.
 */
#include "FakeCoreService.h"

#include "TestSupport.h"

namespace BridgeTest {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return CorvaneTest::PumpEventsUntil(done, timeout);
}

FakeCoreService::FakeCoreService()
    : m_thread([this] { Run(); })
{
}

FakeCoreService::~FakeCoreService()
{
    {
        // Jobs still queued run before the thread ends, because Run returns only on an empty
        // queue. Destroying the service from one of its own jobs would make the thread join
        // itself.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FakeCoreService::SetAnswer(const std::string& operation, Answer answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An operation has either an answer or a replier, so the one set last wins.
    m_repliers.erase(operation);
    m_answers[operation] = std::move(answer);
}

void FakeCoreService::SetReplier(const std::string& operation, Replier replier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.erase(operation);
    m_repliers[operation] = std::move(replier);
}

void FakeCoreService::SetErrorCode(const std::string& operation, ErrorCode code)
{
    SetAnswer(operation, [code](const std::shared_ptr<RequestBase>&) {
        // The response is a LoginResponse whatever the operation, so a handler can read errorCode
        // but not the fields of its operation's own response type.
        auto response = std::make_shared<LoginResponse>();
        response->errorCode = code;
        return response;
    });
}

void FakeCoreService::SetEventsOnStart(std::vector<std::shared_ptr<EventBase>> events)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eventsOnStart = std::move(events);
}

void FakeCoreService::Deliver(std::shared_ptr<EventBase> event)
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

void FakeCoreService::Drain()
{
    // Each round queues a marker behind the jobs already there and waits for it. If job A posts B
    // and B posts C, B runs before the second marker and C before the third; a fourth job in such
    // a chain may still be pending. On the core's own thread this would block forever.
    for (int round = 0; round < 3; ++round) {
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        Post([&] {
            // The lock is held through notify_all so that the waiter cannot return and destroy the
            // condition variable while it is still in use.
            std::lock_guard<std::mutex> lock(doneMutex);
            done = true;
            doneWake.notify_all();
        });
        std::unique_lock<std::mutex> lock(doneMutex);
        doneWake.wait(lock, [&] { return done; });
    }
}

std::vector<FakeCoreService::Call> FakeCoreService::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<std::string> FakeCoreService::Operations() const
{
    std::vector<std::string> names;
    for (const Call& call : Calls())
        names.push_back(call.operation);
    return names;
}

std::vector<FakeCoreService::Call> FakeCoreService::CallsOf(const std::string& operation) const
{
    std::vector<Call> out;
    for (const Call& call : Calls())
        if (call.operation == operation)
            out.push_back(call);
    return out;
}

// The operation's name as text is the key that SetAnswer and SetReplier match. The lambda captures
// nothing, so it converts to the MakeDefault function pointer.
#define BRIDGE_TEST_FAKE_OPERATION(Operation, Request, Response)                                          \
    void FakeCoreService::Operation(const std::shared_ptr<Request>& request, const ResponseHandler& handler) \
    {                                                                                                      \
        Handle(#Operation, request, handler,                                                               \
               [] { return std::shared_ptr<ResponseBase>(std::make_shared<Response>()); });               \
    }
CORVANE_DEVICE_OPERATIONS(BRIDGE_TEST_FAKE_OPERATION)
CORVANE_SERVICE_OPERATIONS(BRIDGE_TEST_FAKE_OPERATION)
#undef BRIDGE_TEST_FAKE_OPERATION

void FakeCoreService::Handle(const char* operation, const std::shared_ptr<RequestBase>& request,
                             const ResponseHandler& handler, MakeDefault makeDefault)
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
                auto start = std::dynamic_pointer_cast<StartEventServiceRequest>(request);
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
        // Reached only without a replier, after the answer was handed over. The handler is fetched
        // anew for each event, so a replacement made meanwhile gets the rest.
        for (const auto& event : events)
            if (auto handlerNow = EventHandler())
                handlerNow(event);
    });
}

CoreEventHandler FakeCoreService::EventHandler() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventHandler;
}

void FakeCoreService::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void FakeCoreService::Run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            // Waking to an empty queue means m_quit is set.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

} // namespace BridgeTest
