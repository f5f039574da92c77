/*
 * Turns each operation of the device list into a recorded Call and answers it from what the test
 * has scripted. The generated methods all go through record, which logs the call, wakes waiting
 * tests, and then delivers an answer at once, parks it for AnswerHeld, or gives none. One mutex
 * guards the script, the call log, the parked answers and the event handlers. It is not recursive,
 * so answer makers and handlers run only after it has been let go.
 */
#include "FakeDeviceClient.h"

#include <boost/asio/post.hpp>

#include <type_traits>
#include <utility>

namespace Corvane::Device::Testing {

namespace {

// The base class is checked at compile time, so a request type without a deviceID member still
// compiles and yields an empty id. A null request gives an empty id too.
template <typename Request>
std::string DeviceIdOf(const Request* request)
{
    if constexpr (std::is_base_of_v<DeviceRequestBase, Request>)
        return request ? request->deviceID : std::string();
    else
        return {};
}

template <typename Request>
std::string ChannelIdOf(const Request* request)
{
    if constexpr (std::is_base_of_v<ChannelRequestBase, Request>)
        return request ? request->channelID : std::string();
    else
        return {};
}

} // namespace

FakeDeviceClient::FakeDeviceClient(std::string deviceUUID, boost::asio::io_context* answerContext)
    : BaseDeviceClient(std::move(deviceUUID), 0)
    , m_answerContext(answerContext)
{
}

FakeDeviceClient::~FakeDeviceClient() = default;

// Expands to one method per list entry. #Operation turns the method's name into the text key used
// by the script and by CallsOf, so a test must spell it exactly like the method. The lambda fixes
// the operation's own Answer type, which record itself does not know.
#define CORVANE_FAKE_DEVICE_OPERATION(Operation, Request, Answer)                                         \
    void FakeDeviceClient::Operation(const std::shared_ptr<Request>& request, const ResponseHandler& handler) \
    {                                                                                                     \
        Call call{#Operation, DeviceIdOf(request.get()), ChannelIdOf(request.get()), request, handler};   \
        const bool passOnOnly = std::string(#Operation) == "DeviceDisconnect" ||                          \
                                std::string(#Operation) == "DeviceSendTalkData";                          \
        record(std::move(call), [] { return std::make_shared<Answer>(); }, passOnOnly);                   \
    }
CORVANE_DEVICE_OPERATIONS(CORVANE_FAKE_DEVICE_OPERATION)
#undef CORVANE_FAKE_DEVICE_OPERATION

void FakeDeviceClient::record(Call call, std::function<ResponsePtr()> makeDefault, bool passOnOnly)
{
    std::function<ResponsePtr()> makeAnswer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged before any answer exists, so a test woken by WaitForCalls may run before the
        // handler has been called. Parking happens under this same lock, so a held call that has
        // been seen can already be answered by AnswerHeld.
        m_calls.push_back(call);
        m_called.notify_all();
        // Pass-on operations leave here before the hold check, so they are not parked either. The
        // flag is read at call time: setting it later does not answer earlier calls.
        if (passOnOnly && !m_answerPassOn)
            return;

        // Copied for the lambda to capture by value, since a parked answer is made after this call
        // has returned.
        const std::string operation = call.operation;
        const RequestPtr request = call.request;
        const std::string deviceID = call.deviceID;
        // Read the script when the answer is made, so held answers follow
        // what the test scripted meanwhile.
        makeAnswer = [this, operation, request, deviceID, makeDefault]() -> ResponsePtr {
            // The script is copied out under the lock and used after it, so a maker may itself
            // call the client's scripting methods without a deadlock.
            AnswerMaker maker;
            ErrorCode code = ErrorCode::Success;
            std::shared_ptr<Core::DeviceConnectResponse> connectAnswer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (auto found = m_answers.find(operation); found != m_answers.end())
                    maker = found->second;
                if (auto found = m_errorCodes.find(operation); found != m_errorCodes.end())
                    code = found->second;
                connectAnswer = m_connectAnswer;
            }
            // A maker has the last word: its answer goes out unchanged, a code from SetErrorCode
            // is ignored, and null means no answer.
            if (maker)
                return maker(request);
            ResponsePtr answer;
            if (operation == "DeviceConnect") {
                auto connect = connectAnswer ? std::make_shared<Core::DeviceConnectResponse>(*connectAnswer)
                                             : std::make_shared<Core::DeviceConnectResponse>();
                if (!connectAnswer) {
                    connect->device.deviceID = deviceID;
                    connect->deviceStatus.deviceID = deviceID;
                    connect->deviceStatus.status = 4;
                }
                answer = connect;
            } else {
                answer = makeDefault();
            }
            // Only a failure code is written over the answer, so an errorCode set through
            // SetConnectAnswer survives while the script says Success.
            if (code != ErrorCode::Success)
                answer->errorCode = code;
            return answer;
        };
        if (m_hold) {
            m_held.emplace_back(call, makeAnswer);
            return;
        }
    }
    // Must stay outside the locked block: makeAnswer takes the mutex again, and the handler may
    // call straight back into this client.
    deliver(call, makeAnswer());
}

void FakeDeviceClient::deliver(const Call& call, const ResponsePtr& response)
{
    if (!response || !call.handler)
        return;
    if (m_answerContext) {
        // The handler and the response are captured by value because the Call may be gone when the
        // context runs them. Nothing is delivered until someone runs that context.
        boost::asio::post(*m_answerContext, [handler = call.handler, response] { handler(response); });
        return;
    }
    call.handler(response);
}

void FakeDeviceClient::SetErrorCode(const std::string& operation, ErrorCode code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errorCodes[operation] = code;
}

void FakeDeviceClient::SetAnswer(const std::string& operation, AnswerMaker maker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[operation] = std::move(maker);
}

void FakeDeviceClient::SetConnectAnswer(const Core::DeviceConnectResponse& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Puts a new object in place instead of changing the old one, so an answer being made from the
    // earlier pointer is not disturbed.
    m_connectAnswer = std::make_shared<Core::DeviceConnectResponse>(answer);
}

void FakeDeviceClient::SetAnswersPassOnOperations(bool answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answerPassOn = answer;
}

// Letting go of the hold affects new calls only; those already parked still wait for AnswerHeld.
void FakeDeviceClient::HoldAnswers(bool hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hold = hold;
}

std::size_t FakeDeviceClient::AnswerHeld()
{
    decltype(m_held) held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping empties the list in one step, so each parked call is answered once. Calls that
        // arrive during the loop are parked in the fresh list if the hold is still on.
        held.swap(m_held);
    }
    for (auto& [call, makeAnswer] : held)
        deliver(call, makeAnswer());
    // Counts the calls taken from the list, including those whose maker returned null or that had
    // no handler.
    return held.size();
}

void FakeDeviceClient::SetReleased(bool released)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = released;
}

bool FakeDeviceClient::IsReleased() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_released;
}

// Records the request under the name "Release", so WaitForCalls and CallCount work for it too.
// m_released is left alone: IsReleased changes only through SetReleased, which lets a test play a
// client that is slow to let go.
void FakeDeviceClient::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_releaseCount;
    m_calls.push_back(Call{"Release", deviceUUID, {}, nullptr, {}});
    m_called.notify_all();
}

int FakeDeviceClient::ReleaseCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_releaseCount;
}

void FakeDeviceClient::SetDeviceEventHandler(DeviceEventHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eventHandler = std::move(handler);
}

void FakeDeviceClient::SetDeviceLatestStatusEventHandler(DeviceEventHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latestStatusHandler = std::move(handler);
}

bool FakeDeviceClient::HasDeviceEventHandler() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<bool>(m_eventHandler);
}

bool FakeDeviceClient::HasLatestStatusEventHandler() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<bool>(m_latestStatusHandler);
}

bool FakeDeviceClient::PushDeviceEvent(const std::shared_ptr<DeviceEventBase>& event)
{
    DeviceEventHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so the handler runs without the lock and may replace itself or call the client. A
        // push that has already taken its copy still calls the old handler after a replacement.
        handler = m_eventHandler;
    }
    if (!handler)
        return false;
    handler(event);
    return true;
}

bool FakeDeviceClient::PushLatestStatusEvent(const std::shared_ptr<DeviceEventBase>& event)
{
    DeviceEventHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_latestStatusHandler;
    }
    if (!handler)
        return false;
    handler(event);
    return true;
}

std::vector<FakeDeviceClient::Call> FakeDeviceClient::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<FakeDeviceClient::Call> FakeDeviceClient::CallsOf(const std::string& operation) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Call> calls;
    for (const auto& call : m_calls)
        if (call.operation == operation)
            calls.push_back(call);
    return calls;
}

std::size_t FakeDeviceClient::CallCount(const std::string& operation) const
{
    return CallsOf(operation).size();
}

bool FakeDeviceClient::WaitForCalls(const std::string& operation, std::size_t count,
                                    std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before the first wait, so calls made earlier count as well. On a
    // timeout the result is its final value, so false means fewer than count calls were seen.
    return m_called.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const auto& call : m_calls)
            if (call.operation == operation)
                ++seen;
        return seen >= count;
    });
}

} // namespace Corvane::Device::Testing
