// The facade: construction, forwarding, the operations not built yet, and
// the P2P log hook.

#include "ImplRig.h"

#include "MorvaxDeviceClient.h"
#include "P2PRelayLog.h"

#include <Interfaces/DeviceOperationList.h>
#include <Requests/DeviceSearchRequests.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace CorvaneTest::Impl;
using namespace Corvane;
using namespace Corvane::Device;

namespace {

struct FacadeRig {
    FacadeRig()
    {
        pool.start();
        client = std::make_shared<MorvaxDeviceClient>(pool.ioContext(), pool.ioContext(), "facade-uuid", nullptr, 10,
                                                      false, 17987, 20, 20, FastTimings());
    }
    ~FacadeRig()
    {
        client->Release();
        client.reset();
        pool.stop();
    }
    Corvane::ThreadPool pool{2};
    std::shared_ptr<MorvaxDeviceClient> client;
};

} // namespace

TEST(MorvaxDeviceClientTest, FreshClientIsNotReleasedAndKnowsItsDevice)
{
    FacadeRig rig;
    EXPECT_FALSE(rig.client->IsReleased());
    EXPECT_EQ(rig.client->GetDeviceUUID(), "facade-uuid");
    EXPECT_EQ(rig.client->GetIntValue(), 0);
    EXPECT_FALSE(rig.client->GetBoolValue());
}

namespace {

// Operation families built since; their own tests cover them (an unconnected
// client answers NetworkError without traffic: DevicePTZEmulatorTest).
bool BuiltElsewhere(const std::string& name)
{
    static const std::set<std::string> built = {
        // PTZ, image, auto tracking, defog
        "DevicePTZContinuous", "DevicePTZFocus", "DeviceGetPreset", "DevicePTZStopControl", "DeviceImageFocusMode",
        "DeviceAddPreset", "DeviceRemovePreset", "DeviceMovePreset", "DeviceGetSwing", "DeviceMoveStopSwing",
        "DeviceGetGroup", "DeviceMoveGroup", "DeviceStopGroup", "DeviceGetTour", "DeviceMoveTour", "DeviceStopTour",
        "DeviceGetTrace", "DeviceMoveTrace", "DeviceStopTrace", "DevicePTZAuxControl", "DeviceAreaZoom",
        "DeviceGetAutoTracking", "DeviceSetAutoTracking", "DeviceSetDigitalAutoTracking",
        "DeviceSetTargetLockCoodinate", "DeviceGetDefog", "DeviceSetDefog",
        // snapshots, alarm outputs, storage, password expiry, names, password, configuration
        "DeviceSnapshot", "DeviceThumbnail", "DeviceSetAlarmOutput", "DeviceStorageInfo", "DeviceGetPasswordExpiry",
        "DeviceExtendPasswordExpiration", "DeviceNameInfo", "DeviceChangeUserPassword", "DeviceConfigBackup",
        "DeviceConfigRestore",
        // recording queries, long searches, best shots, bookmarks (tests/DeviceClient/Recording)
        "DeviceGetOverlappedId", "DeviceCalendarSearch", "DeviceGetTimeline", "DeviceGetRecordingPeriod",
        "DeviceGetAllPeriodTimeline", "DeviceMetaAttributeSearch", "DeviceAiSearchCancel", "DeviceOcrSearch",
        "DeviceUrlSnapShot", "DeviceSmartSearchCancel", "DeviceEventSearch", "DeviceAddBookmark",
        "DeviceUpdateBookmark", "DeviceRemoveBookmark", "DeviceGetAllBookmark",
        // smart (motion, lines) and text (till receipt) searches (tests/DeviceClient/Recording)
        "DeviceSmartSearch", "DeviceTextSearch", "DeviceTextPosConf",
        // firmware of the device and of a recorder's cameras (DeviceFirmwareUpdateEmulator tests)
        "DeviceFirmwareUpdate", "DeviceChannelFirmwareUpdate",
    };
    return built.count(name) != 0;
}

} // namespace

TEST(MorvaxDeviceClientTest, OperationsNotBuiltAnswerInvalidRequestOnceWithTheirAnswerType)
{
    int builtElsewhere = 0;
    std::atomic<int> answered{0};
    std::vector<std::string> wrong;
    std::mutex mutex;
    FacadeRig rig;
    int sent = 0;
    // Connect, disconnect, the media and talk operations and the partner DDNS
    // test are covered elsewhere.
#define CHECK_OPERATION(Name, Request, Answer)                                                             \
    if (std::string(#Name) != "DeviceConnect" && std::string(#Name) != "DeviceDisconnect"                  \
        && std::string(#Name) != "DeviceSendTalkData" && std::string(#Name) != "DeviceTryConnectingZ4DDNS" \
        && std::string(#Name).rfind("DeviceMedia", 0) != 0 && std::string(#Name) != "DeviceTalk"          \
        && !(BuiltElsewhere(#Name) && ++builtElsewhere)) {                                                  \
        ++sent;                                                                                            \
        rig.client->Name(std::make_shared<Request>(), [&](const std::shared_ptr<ResponseBase>& response) { \
            std::lock_guard<std::mutex> lock(mutex);                                                       \
            if (!std::dynamic_pointer_cast<Answer>(response) || response->errorCode != ErrorCode::InvalidRequest) \
                wrong.push_back(#Name);                                                                    \
            ++answered;                                                                                    \
        });                                                                                                \
    }
    CORVANE_DEVICE_OPERATIONS(CHECK_OPERATION)
#undef CHECK_OPERATION
    EXPECT_EQ(sent + builtElsewhere, 57);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (answered < sent && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(answered, sent);
    EXPECT_TRUE(wrong.empty()) << wrong.front();
}

namespace {

// A request the operation would send as it stands: the transfers name a file.
template <class Request>
std::shared_ptr<Request> Usable(const std::string& folder)
{
    auto request = std::make_shared<Request>();
    if constexpr (std::is_base_of_v<DeviceRequestBase, Request>)
        request->deviceID = "facade-uuid";
    if constexpr (std::is_base_of_v<ChannelRequestBase, Request>)
        request->channelID = "1";
    if constexpr (std::is_same_v<Request, DeviceConfigBackupRequest> || std::is_same_v<Request, DeviceConfigRestoreRequest>)
        request->filePath = folder + "/config.bin";
    if constexpr (std::is_same_v<Request, DeviceFirmwareUpdateRequest>)
        request->firmwarePath = folder + "/fw.img";
    if constexpr (std::is_same_v<Request, DeviceChannelFirmwareUpdateRequest>)
        request->firmwareUpdatingList = {{"1", folder + "/cam.img"}};
    if constexpr (std::is_same_v<Request, DeviceSetAlarmOutputRequest>)
        request->alarmOutputID = "1";
    if constexpr (std::is_same_v<Request, DeviceEventSearchRequest>
                  || std::is_same_v<Request, DeviceMetaAttributeSearchRequest>) {
        request->fromDate = 1714521600000;
        request->toDate = 1714607999000;
    }
    if constexpr (std::is_same_v<Request, DeviceMetaAttributeSearchRequest>)
        request->channelIDList = {"1"};
    if constexpr (std::is_same_v<Request, DeviceGetAllPeriodTimelineRequest>) {
        request->currentTime = 1714521600000;
        request->monthCount = 1;
    }
    if constexpr (std::is_same_v<Request, DeviceUrlSnapShotRequest>)
        request->urlList = {"/a.jpg"};
    return request;
}

} // namespace

// The facade hands the built families to the client: a client that never
// connected answers each with its own answer type and the code of a device
// out of reach (a snapshot, which no capability record offers yet, is not
// supported), never with the InvalidRequest of an operation not built. The
// name query is sent also while not connected and fails at the transport.
TEST(MorvaxDeviceClientTest, BuiltOperationsAnswerThroughTheFacade)
{
    CorvaneTest::TempDir dir;
    std::mutex mutex;
    std::condition_variable answeredCv;
    std::map<std::string, std::vector<ErrorCode>> answers;
    std::set<std::string> wrongType;
    std::set<std::string> sent;
    FacadeRig rig;
    // Long searches take over from each other (only the newest is answered):
    // tests/DeviceClient/Recording covers them one at a time.
    const std::set<std::string> longSearches = {"DeviceEventSearch", "DeviceMetaAttributeSearch", "DeviceOcrSearch",
                                                "DeviceSmartSearch", "DeviceTextSearch"};
#define CALL_BUILT(Name, Request, Answer)                                                                      \
    if (BuiltElsewhere(#Name) && longSearches.count(#Name) == 0) {                                             \
        sent.insert(#Name);                                                                                    \
        rig.client->Name(Usable<Request>(dir.path()), [&](const std::shared_ptr<ResponseBase>& response) {    \
            std::lock_guard<std::mutex> lock(mutex);                                                           \
            /* a failed name query answers with the response of its failed step */                          \
            if (!std::dynamic_pointer_cast<Answer>(response) && std::string(#Name) != "DeviceNameInfo")        \
                wrongType.insert(#Name);                                                                       \
            answers[#Name].push_back(response->errorCode);                                                     \
            answeredCv.notify_all();                                                                           \
        });                                                                                                    \
    }
    CORVANE_DEVICE_OPERATIONS(CALL_BUILT)
#undef CALL_BUILT
    {
        std::unique_lock<std::mutex> lock(mutex);
        answeredCv.wait_for(lock, std::chrono::seconds(20), [&] { return answers.size() == sent.size(); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(sent.size(), 52u);
    // The shared cancel of the long searches touches no device; the till
    // configuration answers a failed exchange with 0 and no tills.
    const std::set<std::string> answerSuccess = {"DeviceAiSearchCancel", "DeviceSmartSearchCancel",
                                                 "DeviceTextPosConf"};
    EXPECT_TRUE(wrongType.empty()) << *wrongType.begin();
    for (const auto& name : sent) {
        SCOPED_TRACE(name);
        // A restore of a file that is not there is refused before the
        // device is asked.
        const ErrorCode expected = name == "DeviceSnapshot"        ? ErrorCode::NotSupportDevice
                                   : name == "DeviceConfigRestore" ? ErrorCode::InCompatibleFile
                                   : answerSuccess.count(name)      ? ErrorCode::Success
                                                                    : ErrorCode::NetworkError;
        EXPECT_EQ(answers[name], std::vector<ErrorCode>{expected});
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/config.bin"));
}

TEST(MorvaxDeviceClientTest, DisconnectAndTalkDataNeverCallTheirHandler)
{
    EventLog events;
    std::atomic<int> called{0};
    FacadeRig rig;
    rig.client->SetDeviceEventHandler(events.handler());
    auto handler = [&](const std::shared_ptr<ResponseBase>&) { ++called; };
    rig.client->DeviceSendTalkData(std::make_shared<DeviceSendTalkDataRequest>(), handler);
    rig.client->DeviceDisconnect(std::make_shared<DeviceDisconnectRequest>(), handler);
    ASSERT_TRUE(events.waitFor(1, 1)); // the disconnect's status event
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(rig.client->IsReleased());
}

TEST(MorvaxDeviceClientTest, P2PLogLinesReachTheInstalledFunction)
{
    std::vector<std::string> lines;
    MorvaxDeviceClient::SetP2PLogLevel(3, [&](char* line) { lines.emplace_back(line); });
    EXPECT_EQ(P2PRelayLogLevel(), 3u);
    P2PRelayWriteLog("relay started");
    P2PRelayWriteLog(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"relay started"}));
    MorvaxDeviceClient::SetP2PLogLevel(0, [](char*) {});
}
