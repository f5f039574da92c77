/*
 * Drives a device client through a connect with its outside services replaced by scripts. The rig
 * starts a thread pool, builds the client on it and hands it the scripted lookups, relay and
 * connect sequence; connect() then sends a request and blocks until the answer handler has stored
 * a response. The sequence records its calls while a test may read them from another thread, so a
 * mutex guards its queue and call list, as another does for the stored answers. Outcomes are
 * pushed before the connect that is to use them, and an empty queue means success.
 */
#include "StrategyRig.h"

#include "TestSupport.h"

namespace CorvaneTest::Strategies {

using namespace Corvane;
using namespace Corvane::Device;

void ScriptedSequence::push(SequenceOutcome outcome)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes.push_back(outcome);
}

MorvaxDeviceClientImpl::ConnectSequence ScriptedSequence::sequence()
{
    // The returned function keeps a plain pointer to this object, which must therefore outlive the
    // client that holds the function.
    return [this](MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConnectRequest>&,
                  MorvaxDeviceClientImpl::ConnectCompletion completion,
                  MorvaxDeviceClientImpl::ConnectionFailureHandler failure) {
        ErrorCode outcome = ErrorCode::Success;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the hold check, so a held connect shows up in calls() as well.
            m_calls.push_back({client.connectionInfo(), static_cast<bool>(failure)});
            if (m_hold) {
                m_held = std::move(completion);
                return;
            }
            if (!m_outcomes.empty()) {
                outcome = m_outcomes.front();
                m_outcomes.pop_front();
            }
        }
        // A failing outcome goes to the failure handler when there is one, and the completion is
        // then left uncalled; without a handler the completion carries the error code. A connect
        // thus gets one of the two, not both.
        if (outcome != ErrorCode::Success && failure) {
            failure(outcome);
            return;
        }
        auto response = std::make_shared<DeviceConnectResponse>();
        response->errorCode = outcome;
        if (outcome == ErrorCode::Success) {
            response->device.deviceID = client.deviceUUID();
            response->device.connectionInfo = client.connectionInfo();
            response->deviceStatus.deviceID = client.deviceUUID();
            response->deviceStatus.status = static_cast<int32_t>(Core::DeviceStatusType::Connected);
        }
        completion(response);
    };
}

std::vector<SequenceCall> ScriptedSequence::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void ScriptedSequence::releaseHeld(ErrorCode code)
{
    MorvaxDeviceClientImpl::ConnectCompletion held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken out under the lock but called after it is released: a completion that led back
        // into the sequence would otherwise block on the same mutex.
        held = std::move(m_held);
        m_hold = false;
    }
    auto response = std::make_shared<DeviceConnectResponse>();
    response->errorCode = code;
    if (held)
        held(response);
}

ResponseHandler ConnectAnswer::handler()
{
    return [this](const std::shared_ptr<ResponseBase>& response) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(response);
        m_cv.notify_all();
    };
}

std::optional<int> ConnectAnswer::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also covers an answer that came before the wait began.
    if (!m_cv.wait_for(lock, timeout, [&] { return !m_answers.empty(); }))
        return std::nullopt;
    return static_cast<int>(m_answers.front()->errorCode);
}

int ConnectAnswer::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_answers.size());
}

std::shared_ptr<ResponseBase> ConnectAnswer::response() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers.empty() ? nullptr : m_answers.front();
}

StrategyRig::StrategyRig(bool allowRelay, int z4SipTimeout)
{
    pool.start();
    impl = std::make_shared<MorvaxDeviceClientImpl>(pool.ioContext(), pool.ioContext(), "strategy-uuid", cloud, 10,
                                                    allowRelay, 17987, 20, z4SipTimeout, Impl::FastTimings());
    impl->setRemoteAccessFactories(ScriptedRemoteAccessFactories(script));
    relay = std::make_shared<ScriptedEasyConnection>(script);
    impl->setRemoteAccessLink(relay);
    impl->setConnectSequence(sequence.sequence());
}

StrategyRig::~StrategyRig()
{
    // The client is released and dropped while the pool still runs and the scripts it points to
    // are alive; the threads stop after it.
    if (impl)
        impl->Release();
    impl.reset();
    pool.stop();
    cloud->Stop();
}

std::optional<int> StrategyRig::connect(const Core::DeviceConnectionInfo& info, bool isAddDevice)
{
    auto request = std::make_shared<DeviceConnectRequest>();
    request->deviceID = "strategy-uuid";
    request->isAddDevice = isAddDevice;
    request->connectionInfo = info;
    ConnectAnswer answer;
    impl->DeviceConnect(request, answer.handler());
    auto code = answer.wait();
    // The answer comes before the connecting flag is cleared on the strand
    // only when finishConnect has run: wait for it so the next connect starts clean.
    for (int i = 0; i < 500 && onStrand([&] { return impl->isConnecting(); }); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return code;
}

Core::DeviceConnectionInfo StrategyRig::connectionInfo()
{
    return onStrand([&] { return impl->connectionInfo(); });
}

} // namespace CorvaneTest::Strategies
