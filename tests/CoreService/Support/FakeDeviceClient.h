#pragma once

// A scripted device client for tests of the core: it records every call,
// answers each operation with a chosen error code (or a chosen answer) of
// the operation's own answer type, can hold answers back until the test
// releases them, reports itself released only when told to, and pushes
// events through the handlers the core installed.
//
// Thread-safe: the core calls it on its command strand while the test reads
// and scripts it from the test thread.
//
// Answers are given on the thread that makes the call (the core's strand)
// unless an io_context is given, in which case they are posted there.

#include <Interfaces/BaseDeviceClient.h>
#include <Interfaces/DeviceOperationList.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Declared inside the device namespace so that the operation list's request
// and answer names resolve; tests name it CorvaneTest::FakeDeviceClient.
namespace Corvane::Device::Testing {

class FakeDeviceClient : public Corvane::Device::BaseDeviceClient,
                         public std::enable_shared_from_this<FakeDeviceClient>
{
public:
    using RequestPtr = std::shared_ptr<Corvane::RequestBase>;
    using ResponsePtr = std::shared_ptr<Corvane::ResponseBase>;
    // Makes the answer of one call; may return nullptr to give no answer.
    using AnswerMaker = std::function<ResponsePtr(const RequestPtr& request)>;

    struct Call
    {
        std::string operation; // "DeviceConnect", "DeviceGetPreset", ...
        std::string deviceID;  // the request's device id, empty for a bare request
        std::string channelID; // the request's channel id where it has one
        RequestPtr request;    // static_pointer_cast to the operation's request type
        Corvane::ResponseHandler handler;
    };

    explicit FakeDeviceClient(std::string deviceUUID, boost::asio::io_context* answerContext = nullptr);
    ~FakeDeviceClient() override;

#define CORVANE_FAKE_DEVICE_OPERATION(Operation, Request, Answer) \
    void Operation(const std::shared_ptr<Request>& request, \
                   const Corvane::ResponseHandler& handler) override;
    CORVANE_DEVICE_OPERATIONS(CORVANE_FAKE_DEVICE_OPERATION)
#undef CORVANE_FAKE_DEVICE_OPERATION

    // ---- scripting ----
    // Error code of every later answer of `operation` (default Success).
    void SetErrorCode(const std::string& operation, Corvane::ErrorCode code);
    // Replaces the whole answer of `operation`.
    void SetAnswer(const std::string& operation, AnswerMaker maker);
    // The connect answer: copied for every connect, so the core may change
    // its copy freely. Default: a connected device (status 4) named by the
    // request's device id, with no channels.
    void SetConnectAnswer(const Corvane::Core::DeviceConnectResponse& answer);
    // Like a real client, DeviceDisconnect and DeviceSendTalkData are never
    // answered unless this is set.
    void SetAnswersPassOnOperations(bool answer);
    // While held, calls are recorded but not answered; AnswerHeld answers
    // them (oldest first) with what the script says at that moment.
    void HoldAnswers(bool hold);
    std::size_t AnswerHeld();
    // Answers a recorded call with a response of the test's choosing.
    static void Answer(const Call& call, const ResponsePtr& response) { Corvane::Reply(call.handler, response); }

    // ---- lifecycle ----
    void SetReleased(bool released);
    bool IsReleased() const override;
    void Release() override;
    int ReleaseCount() const;

    // ---- events ----
    void SetDeviceEventHandler(Corvane::Device::DeviceEventHandler handler) override;
    void SetDeviceLatestStatusEventHandler(Corvane::Device::DeviceEventHandler handler) override;
    bool HasDeviceEventHandler() const;
    bool HasLatestStatusEventHandler() const;
    // Calls the installed handler on the caller's thread; false without one.
    bool PushDeviceEvent(const std::shared_ptr<Corvane::Device::DeviceEventBase>& event);
    bool PushLatestStatusEvent(const std::shared_ptr<Corvane::Device::DeviceEventBase>& event);

    // ---- recorded calls ----
    std::vector<Call> Calls() const;
    std::vector<Call> CallsOf(const std::string& operation) const;
    std::size_t CallCount(const std::string& operation) const;
    // Waits until `operation` has been called at least `count` times.
    bool WaitForCalls(const std::string& operation, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    template <typename Request>
    std::shared_ptr<Request> LastRequest(const std::string& operation) const
    {
        const auto calls = CallsOf(operation);
        return calls.empty() ? nullptr : std::static_pointer_cast<Request>(calls.back().request);
    }

private:
    void record(Call call, std::function<ResponsePtr()> makeDefault, bool passOnOnly);
    void deliver(const Call& call, const ResponsePtr& response);

    boost::asio::io_context* const m_answerContext;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_called;
    std::vector<Call> m_calls;
    std::vector<std::pair<Call, std::function<ResponsePtr()>>> m_held;
    std::map<std::string, Corvane::ErrorCode> m_errorCodes;
    std::map<std::string, AnswerMaker> m_answers;
    std::shared_ptr<Corvane::Core::DeviceConnectResponse> m_connectAnswer;
    bool m_answerPassOn = false;
    bool m_hold = false;
    bool m_released = true;
    int m_releaseCount = 0;
    Corvane::Device::DeviceEventHandler m_eventHandler;
    Corvane::Device::DeviceEventHandler m_latestStatusHandler;
};

} // namespace Corvane::Device::Testing

namespace CorvaneTest {
using FakeDeviceClient = ::Corvane::Device::Testing::FakeDeviceClient;
} // namespace CorvaneTest
