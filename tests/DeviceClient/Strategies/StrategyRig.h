#pragma once

// A device client whose remote-access services and connect sequence are
// scripted: the strategies run for real, every lookup answers from a
// RemoteAccessScript, the cloud from a script, and the connect sequence
// records the connection each reached address gave and answers as told.

#include "../Impl/ImplRig.h"

#include "MorvaxDeviceClientImpl.h"
#include "ThreadPool.h"
#include "ScriptedCloudService.h"
#include "remote/ScriptedRemoteAccess.h"

#include <Responses/DeviceConnectResponses.h>

#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

namespace CorvaneTest::Strategies {

// What the scripted connect sequence does with one reached address:
// success (0), or its first request fails at the HTTP level with that code.
using SequenceOutcome = Corvane::ErrorCode;

struct SequenceCall {
    Corvane::Core::DeviceConnectionInfo info; // the client's, when the sequence ran
    bool hasFailureHandler = false;
};

class ScriptedSequence
{
public:
    void push(SequenceOutcome outcome);
    Corvane::Device::MorvaxDeviceClientImpl::ConnectSequence sequence();
    std::vector<SequenceCall> calls() const;
    // Completions held back by hold(): the connect stays running.
    void hold() { m_hold = true; }
    void releaseHeld(Corvane::ErrorCode code);

private:
    mutable std::mutex m_mutex;
    std::deque<SequenceOutcome> m_outcomes;
    std::vector<SequenceCall> m_calls;
    bool m_hold = false;
    Corvane::Device::MorvaxDeviceClientImpl::ConnectCompletion m_held;
};

// One answer of a connect, waited for.
class ConnectAnswer
{
public:
    Corvane::ResponseHandler handler();
    // The error code, or nullopt when no answer came in time.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int count() const;
    std::shared_ptr<Corvane::ResponseBase> response() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<Corvane::ResponseBase>> m_answers;
};

struct StrategyRig {
    explicit StrategyRig(bool allowRelay = false, int z4SipTimeout = 20);
    ~StrategyRig();

    // Connects with the request and waits for the answer.
    std::optional<int> connect(const Corvane::Core::DeviceConnectionInfo& info, bool isAddDevice = false);
    Corvane::Core::DeviceConnectionInfo connectionInfo();

    template <class F>
    auto onStrand(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto future = task.get_future();
        boost::asio::post(impl->strand(), [&task] { task(); });
        return future.get();
    }

    Corvane::ThreadPool pool{4};
    std::shared_ptr<ScriptedCloudService> cloud = std::make_shared<ScriptedCloudService>();
    std::shared_ptr<Corvane::Device::RemoteAccessScript> script = std::make_shared<Corvane::Device::RemoteAccessScript>();
    std::shared_ptr<Corvane::Device::ScriptedEasyConnection> relay;
    ScriptedSequence sequence;
    std::shared_ptr<Corvane::Device::MorvaxDeviceClientImpl> impl;
};

} // namespace CorvaneTest::Strategies
