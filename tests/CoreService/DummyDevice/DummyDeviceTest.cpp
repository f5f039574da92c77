#include "DummyDevice.h"

#include <Media/MediaSourceFrameBase.h>

#include <gtest/gtest.h>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;

// The media request spells the frame handler out to stay free of the media
// library; it must stay the very type the media library hands out.
static_assert(std::is_same_v<Device::MediaSourceFrameHandler, Media::MediaSourceFrameHandler>);

namespace {

// Captures the default logger's lines ("%v") while the object lives.
class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        // One "|" after each line instead of a line end.
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v|", spdlog::pattern_time_type::local, ""));
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::string text() const { return m_stream.str(); }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_previous;
};

// Fills the device id where the request type has one.
void SetDeviceId(RequestBase&, const std::string&) {}
void SetDeviceId(DeviceRequestBase& request, const std::string& id) { request.deviceID = id; }

struct Operation
{
    const char* name;
    std::function<void(IDeviceClient&, const std::string& deviceId, const ResponseHandler&)> call;
    std::function<bool(const std::shared_ptr<ResponseBase>&)> isAnswerType;
    bool carriesDeviceId;
};

std::vector<Operation> AllOperations()
{
    std::vector<Operation> operations;
#define CORVANE_TEST_OPERATION(Op, Request, Answer)                                                 \
    operations.push_back({#Op,                                                                      \
                          [](IDeviceClient& client, const std::string& id, const ResponseHandler& h) { \
                              auto request = std::make_shared<Request>();                          \
                              SetDeviceId(*request, id);                                           \
                              client.Op(request, h);                                               \
                          },                                                                        \
                          [](const std::shared_ptr<ResponseBase>& r) {                              \
                              return std::dynamic_pointer_cast<Answer>(r) != nullptr;               \
                          },                                                                        \
                          std::is_base_of_v<DeviceRequestBase, Request>});
    CORVANE_DEVICE_OPERATIONS(CORVANE_TEST_OPERATION)
#undef CORVANE_TEST_OPERATION
    return operations;
}

class DummyDeviceTest : public ::testing::Test
{
protected:
    boost::asio::io_context m_io;
    std::shared_ptr<DummyDevice> m_dummy = std::make_shared<DummyDevice>(m_io, "", 0);
};

} // namespace

TEST_F(DummyDeviceTest, EveryOperationAnswersOnceWithItsAnswerTypeAndInvalidRequest)
{
    const auto operations = AllOperations();
    ASSERT_EQ(operations.size(), 65u);

    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        LogCapture log;
        std::vector<std::shared_ptr<ResponseBase>> answers;
        operation.call(*m_dummy, "unknown-device", [&](const std::shared_ptr<ResponseBase>& r) { answers.push_back(r); });

        EXPECT_TRUE(answers.empty()) << "answered before the call returned";
        m_io.restart();
        m_io.run();

        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0]);
        EXPECT_EQ(answers[0]->errorCode, ErrorCode::InvalidRequest);
        EXPECT_FALSE(answers[0]->isContinue);
        EXPECT_TRUE(operation.isAnswerType(answers[0])) << "answer is not of the promised type";
        const std::string expected = operation.carriesDeviceId ? "DummyDevice > Invalid deviceUUID=(unknown-device)|"
                                                               : "DummyDevice > Invalid deviceUUID=()|";
        EXPECT_EQ(log.text(), expected);
    }
}

TEST_F(DummyDeviceTest, EmptyHandlerPostsNothingButStillWarns)
{
    for (const auto& operation : AllOperations()) {
        SCOPED_TRACE(operation.name);
        LogCapture log;
        operation.call(*m_dummy, "x", ResponseHandler{});
        m_io.restart();
        EXPECT_EQ(m_io.poll(), 0u);
        EXPECT_NE(log.text().find("DummyDevice > Invalid deviceUUID="), std::string::npos);
    }
}

TEST_F(DummyDeviceTest, AnswersQueuedWhenTheDummyIsDestroyedAreDropped)
{
    int calls = 0;
    m_dummy->DeviceGetPreset(std::make_shared<DeviceGetPresetRequest>(), [&](const auto&) { ++calls; });
    m_dummy->DeviceDisconnect(std::make_shared<DeviceDisconnectRequest>(), [&](const auto&) { ++calls; });
    m_dummy.reset();
    m_io.run();
    EXPECT_EQ(calls, 0);
}

TEST_F(DummyDeviceTest, NullRequestIsAnsweredWithoutCrashing)
{
    std::shared_ptr<ResponseBase> answer;
    m_dummy->DeviceNameInfo(nullptr, [&](const std::shared_ptr<ResponseBase>& r) { answer = r; });
    m_io.run();
    ASSERT_TRUE(std::dynamic_pointer_cast<DeviceNameResponse>(answer));
    EXPECT_EQ(answer->errorCode, ErrorCode::InvalidRequest);
}

TEST_F(DummyDeviceTest, AnswersArriveInCallOrder)
{
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        m_dummy->DeviceStorageInfo(std::make_shared<DeviceStorageInfoRequest>(), [&order, i](const auto&) { order.push_back(i); });
    m_io.run();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DummyDeviceTest, LifecycleOperations)
{
    LogCapture log;
    EXPECT_TRUE(m_dummy->IsReleased());
    m_dummy->Release();
    EXPECT_TRUE(m_dummy->IsReleased());
    int events = 0;
    m_dummy->SetDeviceEventHandler([&](const auto&) { ++events; });
    m_dummy->SetDeviceLatestStatusEventHandler([&](const auto&) { ++events; });
    EXPECT_EQ(m_dummy->GetDeviceUUID(), "");
    EXPECT_EQ(events, 0);
    EXPECT_EQ(log.text(), "Release dummy device, deviceUUID=|SetDeviceEventHandler for dummy device, deviceUUID=|");
}

TEST(DummyDeviceOwnership, NotSharedOwnedDropsTheAnswerInsteadOfThrowing)
{
    boost::asio::io_context io;
    DummyDevice dummy(io, "");
    int calls = 0;
    EXPECT_NO_THROW(dummy.DeviceSnapshot(std::make_shared<DeviceSnapshotRequest>(), [&](const auto&) { ++calls; }));
    io.run();
    EXPECT_EQ(calls, 0);
}
