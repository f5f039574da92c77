#include "DeviceTestSupport.h"

#include <MediaSession.h>

#include <Media/VideoSourceFrame.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvane;
using namespace Corvane::Device;
using CorvaneTest::AnswerBox;
using CorvaneTest::CoreDeviceFixture;

namespace {

constexpr std::int64_t TenOClock = 1700042400000;

std::shared_ptr<Media::MediaSourceFrameBase> Video(std::int64_t time)
{
    const std::uint8_t payload[1] = {0};
    auto frame = std::make_shared<Media::VideoSourceFrame>(payload, 1);
    frame->timestampMsec = time;
    return frame;
}

Core::Device OneChannelDevice(const std::string& id, std::int32_t type, const std::string& mac,
                              const std::string& high, const std::string& low)
{
    Core::Device device;
    device.deviceID = id;
    device.deviceType = type;
    device.macAddress = mac;
    auto& channel = device.channels["1"];
    channel.deviceID = id;
    channel.channelID = "1";
    channel.highProfileID = high;
    channel.lowProfileID = low;
    return device;
}

std::shared_ptr<DeviceMediaOpenRequest> OpenRequest(const std::string& deviceID, int streamType,
                                                    const std::string& mediaID = "m1",
                                                    const std::string& profileId = {})
{
    auto request = std::make_shared<DeviceMediaOpenRequest>();
    request->deviceID = deviceID;
    request->channelID = "1";
    request->mediaID = mediaID;
    request->mediaRequestInfo.streamType = streamType;
    request->mediaRequestInfo.profileId = profileId;
    return request;
}

std::shared_ptr<DeviceMediaCloseRequest> CloseRequest(const std::string& deviceID, const std::string& mediaID = "m1")
{
    auto request = std::make_shared<DeviceMediaCloseRequest>();
    request->deviceID = deviceID;
    request->channelID = "1";
    request->mediaID = mediaID;
    return request;
}

} // namespace

class DeviceMediaTest : public CoreDeviceFixture
{
protected:
    // The connects and streams under test are an administrator's; the
    // rights themselves are DeviceRightsTest's.
    void SetUp() override
    {
        CoreDeviceFixture::SetUp();
        LogInWithRights(true, true, true);
    }

    std::shared_ptr<ResponseBase> Open(const std::shared_ptr<DeviceMediaOpenRequest>& request)
    {
        AnswerBox answers;
        m_core->DeviceMediaOpen(request, answers.handler());
        auto answer = answers.wait();
        Drain();
        return answer;
    }
    std::shared_ptr<ResponseBase> Close(const std::shared_ptr<DeviceMediaCloseRequest>& request)
    {
        AnswerBox answers;
        m_core->DeviceMediaClose(request, answers.handler());
        auto answer = answers.wait();
        Drain();
        return answer;
    }
    bool HasMediaSession(const std::string& mediaID)
    {
        bool found = false;
        m_core->RunOnCommandStrandForTest([&] { found = m_core->UserSessionForTest()->FindMediaSession(mediaID) != nullptr; });
        return found;
    }
    std::vector<std::string> AuditActions()
    {
        m_core->Stop();
        std::vector<std::string> actions;
        for (const auto& log : AuditTable())
            actions.push_back(log.actionType);
        return actions;
    }
};

TEST_F(DeviceMediaTest, LiveOpenWithoutProfileTakesTheStoredChannelsProfile)
{
    ASSERT_EQ(StoreDevice(OneChannelDevice("cam", 1, "00:00:00:00:06:01", "2", "")), ErrorCode::Success);
    Core::DeviceProfileInfo recorderProfiles;
    recorderProfiles.deviceID = "nvr";
    recorderProfiles.profiles["1"]["1"].profileID = "101";
    recorderProfiles.profiles["1"]["3"].profileID = "103";
    ASSERT_EQ(StoreDevice(OneChannelDevice("nvr", 2, "00:00:00:00:06:02", "1", "3"), recorderProfiles),
              ErrorCode::Success);
    auto cam = Register("cam");
    auto nvr = Register("nvr");

    struct Case
    {
        const char* what;
        std::string deviceID;
        int streamType;
        std::string given;
        ErrorCode code;
        std::string sent; // profile id the device was asked for; "-" = not asked
    };
    const std::vector<Case> cases = {
        {"camera high", "cam", 1, "", ErrorCode::Success, "2"},
        {"camera low is not set", "cam", 2, "", ErrorCode::NetworkError, "-"},
        {"recorder high: device-side value", "nvr", 1, "", ErrorCode::Success, "101"},
        {"recorder low: device-side value", "nvr", 2, "", ErrorCode::Success, "103"},
        {"given profile is kept", "cam", 2, "7", ErrorCode::Success, "7"},
        {"playback passes unchanged", "cam", 3, "", ErrorCode::Success, ""},
        {"unknown device, live", "ghost", 1, "", ErrorCode::NetworkError, "-"},
        {"unknown device, playback", "ghost", 3, "", ErrorCode::InvalidRequest, "-"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mediaID = "media-" + std::to_string(++n);
        auto client = c.deviceID == "nvr" ? nvr : cam;
        const auto before = client->CallCount("DeviceMediaOpen");
        auto answer = Open(OpenRequest(c.deviceID, c.streamType, mediaID, c.given));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->errorCode, c.code);
        if (c.sent == "-") {
            EXPECT_EQ(client->CallCount("DeviceMediaOpen"), before);
            EXPECT_FALSE(HasMediaSession(mediaID)) << "a refused open leaves no media session";
        } else {
            ASSERT_EQ(client->CallCount("DeviceMediaOpen"), before + 1);
            EXPECT_EQ(client->LastRequest<DeviceMediaOpenRequest>("DeviceMediaOpen")->mediaRequestInfo.profileId,
                      c.sent);
            EXPECT_TRUE(HasMediaSession(mediaID));
        }
    }
}

TEST_F(DeviceMediaTest, OpenAndCloseDriveTheMediaSessionAndItsAudit)
{
    auto client = Register("dev-A");
    std::vector<std::shared_ptr<Media::MediaSourceFrameBase>> seen;
    auto request = OpenRequest("dev-A", 3);
    request->mediaRequestInfo.mediaStreamHandler = [&seen](const auto& frame) { seen.push_back(frame); };

    auto opened = Open(request);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->errorCode, ErrorCode::Success);
    EXPECT_TRUE(HasMediaSession("m1"));

    // The stream's frames pass the media session before they reach the caller.
    auto sent = client->LastRequest<DeviceMediaOpenRequest>("DeviceMediaOpen");
    ASSERT_TRUE(sent->mediaRequestInfo.mediaStreamHandler);
    sent->mediaRequestInfo.mediaStreamHandler(Video(TenOClock));
    sent->mediaRequestInfo.mediaStreamHandler(Video(TenOClock + 4000));
    EXPECT_EQ(seen.size(), 2u);

    auto closed = Close(CloseRequest("dev-A"));
    ASSERT_TRUE(closed);
    EXPECT_EQ(client->CallCount("DeviceMediaClose"), 1u);
    EXPECT_FALSE(HasMediaSession("m1"));

    const auto actions = AuditActions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "Watching Playback"), 1);
}

TEST_F(DeviceMediaTest, RefusedOpenLeavesNoSessionAndACloseStillReachesTheDevice)
{
    auto client = Register("dev-A");
    client->SetErrorCode("DeviceMediaOpen", ErrorCode::NetworkError);
    auto request = OpenRequest("dev-A", 3);
    auto opened = Open(request);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->errorCode, ErrorCode::NetworkError);
    // A frame that still arrives is not audited.
    client->LastRequest<DeviceMediaOpenRequest>("DeviceMediaOpen")->mediaRequestInfo.mediaStreamHandler(Video(TenOClock));
    EXPECT_FALSE(HasMediaSession("m1"));

    client->SetErrorCode("DeviceMediaClose", ErrorCode::InvalidRequest);
    auto closed = Close(CloseRequest("dev-A"));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->errorCode, ErrorCode::InvalidRequest);
    EXPECT_EQ(client->CallCount("DeviceMediaClose"), 1u);

    const auto actions = AuditActions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "Watching Playback"), 0);
}

TEST_F(DeviceMediaTest, SeekWhoseSessionClosedMeanwhileStillAnswers)
{
    auto client = Register("dev-A");
    ASSERT_TRUE(Open(OpenRequest("dev-A", 3)));
    client->HoldAnswers(true);
    auto seek = std::make_shared<DeviceMediaControlRequest>();
    seek->deviceID = "dev-A";
    seek->channelID = "1";
    seek->mediaID = "m1";
    seek->controlType = 1;
    seek->time = TenOClock;
    AnswerBox answers;
    m_core->DeviceMediaControl(seek, answers.handler());
    ASSERT_TRUE(client->WaitForCalls("DeviceMediaControl", 1));

    client->HoldAnswers(false);
    ASSERT_TRUE(Close(CloseRequest("dev-A")));
    EXPECT_FALSE(HasMediaSession("m1"));
    EXPECT_EQ(client->AnswerHeld(), 1u);
    auto answer = answers.wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorCode, ErrorCode::Success);
    EXPECT_FALSE(HasMediaSession("m1"));
}

TEST_F(DeviceMediaTest, PtzCommandsOfOneBurstMakeOneAuditEntry)
{
    auto client = Register("dev-A");
    LogInWithRights(true, false, false);
    auto continuous = std::make_shared<DevicePTZContinuousRequest>();
    continuous->deviceID = "dev-A";
    continuous->channelID = "1";
    auto preset = std::make_shared<DeviceMovePresetRequest>();
    preset->deviceID = "dev-A";
    preset->channelID = "1";
    auto stop = std::make_shared<DevicePTZStopRequest>();
    stop->deviceID = "dev-A";
    stop->channelID = "1";
    m_core->DevicePTZContinuous(continuous, {});
    m_core->DeviceMovePreset(preset, {});
    m_core->DevicePTZStopControl(stop, {});
    // Focus is no PTZ movement and is not audited.
    auto focus = std::make_shared<DevicePTZFocusRequest>();
    focus->deviceID = "dev-A";
    focus->channelID = "1";
    m_core->DevicePTZFocus(focus, {});
    ASSERT_TRUE(client->WaitForCalls("DevicePTZFocus", 1));
    EXPECT_EQ(client->CallCount("DevicePTZContinuous"), 1u);
    EXPECT_EQ(client->CallCount("DeviceMovePreset"), 1u);
    EXPECT_EQ(client->CallCount("DevicePTZStopControl"), 1u);

    const auto actions = AuditActions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "PTZ Control"), 1);
}
