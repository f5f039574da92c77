// The firmware CGI commands without a device: request targets, the parsers
// on their captured fixtures, and the percentage rules of the progress parts.

#include "DeviceFirmwareUpgradeEvent.h"
#include "TestSupport.h"
#include "cgis/MediaCameraUpgradeCgi.h"
#include "cgis/SystemFirmwareUpdateCgi.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;

namespace FirmwareCgiTest {

std::string Fixture(const std::string& name)
{
    return CorvaneTest::ReadFile(CorvaneTest::SourceDir() + "/tests/data/firmware/" + name);
}

std::shared_ptr<DeviceChannelFirmwareUpdateRequest> ChannelRequest(std::vector<FirmwareUpdatingItem> items)
{
    auto request = std::make_shared<DeviceChannelFirmwareUpdateRequest>();
    request->deviceID = "dev";
    request->firmwareUpdatingList = std::move(items);
    return request;
}

// Feeds one part to the command as the client does and returns what it reports.
std::shared_ptr<DeviceFirmwareUpdateResponse> Part(SystemFirmwareUpdateControl& command, const std::string& body,
                                                   bool hasMore = true)
{
    command.CreateResponse();
    command.SetProgress(hasMore);
    EXPECT_TRUE(command.ParseContent("text/plain", body).isSuccess);
    return std::static_pointer_cast<DeviceFirmwareUpdateResponse>(command.ProcessPost());
}

} // namespace FirmwareCgiTest

using namespace FirmwareCgiTest;

TEST(FirmwareCgi, RequestTargets)
{
    auto request = std::make_shared<DeviceFirmwareUpdateRequest>();
    request->firmwarePath = "/tmp/fw.img";
    SystemFirmwareUpdateControl upload("[test] ", request);
    EXPECT_EQ(upload.RequestUri(), "/vlk-cgi/system.cgi?msubmenu=firmwareupdate&action=control&Type=Normal");
    EXPECT_EQ(upload.RequestFilePath(), "/tmp/fw.img");

    MediaCameraUpgradeRequestTokenControl token("[test] ", std::make_shared<DeviceRequestBase>());
    EXPECT_EQ(token.RequestUri(), "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=control&Mode=Start");

    MediaRenewUpgradeTokenControl renew("[test] ", "tok en/+");
    EXPECT_EQ(renew.RequestUri(),
              "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=control&Mode=Renew&UpgradeToken=tok%20en%2F%2B");

    MediaCameraUpgradeRecorderStatusView status("[test] ", std::make_shared<DeviceUpgradeStatusRequest>(), "T~1._-");
    EXPECT_EQ(status.RequestUri(), "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=view"
                                   "&SkipUpgradeServerCheck=True&UpgradeToken=T~1._-");
}

TEST(FirmwareCgi, ChannelUploadTargets)
{
    struct Case {
        std::vector<FirmwareUpdatingItem> items;
        int index;
        std::string token;
        const char* expected;
    };
    const std::string head = "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=set&Mode=Start";
    const Case cases[] = {
        {{{"1", "C:/fw/cam.img"}, {"3", "C:\\fw\\b.img"}}, 0, "tok",
         "&Channel=0&downloadFromServer=False&UpgradeToken=tok&Extra=True&IgnoreMultipartResponse=True&FileName=cam.img"},
        {{{"1", "C:/fw/cam.img"}, {"3", "C:\\fw\\b.img"}}, 1, "tok",
         "&Channel=2&downloadFromServer=False&UpgradeToken=tok&Extra=False&IgnoreMultipartResponse=True&FileName=b.img"},
        {{{"abc", "cam.img"}}, 0, "a b&c=d",
         "&Channel=0&downloadFromServer=False&UpgradeToken=a%20b%26c%3Dd&Extra=False&IgnoreMultipartResponse=True"
         "&FileName=cam.img"},
        {{{"16", "/srv/fw/cam 2+x.img"}}, 0, "-",
         "&Channel=15&downloadFromServer=False&UpgradeToken=-&Extra=False&IgnoreMultipartResponse=True"
         "&FileName=cam%202%2Bx.img"},
    };
    for (const auto& c : cases) {
        MediaChannelFirmwareUpdateControl command("[test] ", ChannelRequest(c.items), c.token, c.index);
        EXPECT_EQ(command.RequestUri(), head + c.expected);
        EXPECT_EQ(command.RequestFilePath(), c.items[static_cast<std::size_t>(c.index)].fwPath);
    }
}

TEST(FirmwareCgi, FileNameStaysInsideItsFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:/fw/cam.img", "cam.img"},
        {"C:\\fw\\cam.img", "cam.img"},
        {"cam.img", "cam.img"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\x.img", "x.img"},
        {"fw/..", ""},
        {"fw\\.", ""},
        {"fw/", ""},
        {"", ""},
        {"a\nb.img", ""},
        {"a\x7f.img", ""},
        {"a\".img", ""},
        {"caf\xc3\xa9.img", "caf\xc3\xa9.img"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(FirmwareFileName(path), name) << path;
}

TEST(FirmwareCgi, ProgressPercentByStatus)
{
    struct Case {
        const char* body;
        int percent;
        int progressStatus;
        ErrorCode error;
    };
    const Case cases[] = {
        {"Status=Uploading\r\nProgress=50\r\n", 12, 0, ErrorCode::Success},
        {"Status=DownloadAck\r\nProgress=100\r\n", 50, 1, ErrorCode::Success},
        {"Status=DownloadOK\r\n", 50, 2, ErrorCode::Success},
        {"Status=Start\r\n", 55, 2, ErrorCode::Success},
        {"Status=OK\r\nFirmwareModule=Kernel\r\n", 60, 2, ErrorCode::Success},
        {"Status=Skip\r\nFirmwareModule=App\r\n", 65, 2, ErrorCode::Success},
        {"Status=OK\r\nFirmwareModule=Web\r\n", 70, 2, ErrorCode::Success},
        {"Status=OK\r\nFirmwareModule=ISP\r\n", 95, 2, ErrorCode::Success},
        {"Status=UpdatingISP\r\nProgress=40\r\n", 80, 2, ErrorCode::Success},
        {"Status=End\r\n", 100, 2, ErrorCode::Success},
        {"Status=OK\r\nFirmwareModule=Other\r\n", 0, 2, ErrorCode::Success},
        {"Status=Uploading\r\nProgress=x\r\n", 0, 0, ErrorCode::Success},
        {"Status=Uploading\r\nProgress=-400\r\n", 0, 0, ErrorCode::Success},
        {"Status=DownloadAck\r\nProgress=900\r\n", 50, 1, ErrorCode::Success},
        {"Status=uploading\r\nProgress=50\r\n", 0, 2, ErrorCode::Success},
        {"Status=DownloadFail\r\n", 0, 2, ErrorCode::InCompatibleFile},
        {"Status=Fail\r\n", 0, 2, ErrorCode::UpdateFail},
        {"Status=EndResponse\r\n", 0, 2, ErrorCode::Success},
        {"", 0, 2, ErrorCode::Success},
    };
    for (const auto& c : cases) {
        SystemFirmwareUpdateControl command("[test] ", std::make_shared<DeviceFirmwareUpdateRequest>());
        const auto response = Part(command, c.body);
        ASSERT_NE(response, nullptr) << c.body;
        EXPECT_EQ(response->percent, c.percent) << c.body;
        EXPECT_EQ(response->progressStatus, c.progressStatus) << c.body;
        EXPECT_EQ(response->errorCode, c.error) << c.body;
        EXPECT_TRUE(response->isContinue);
    }
}

TEST(FirmwareCgi, ProgressAcrossParts)
{
    SystemFirmwareUpdateControl command("[test] ", std::make_shared<DeviceFirmwareUpdateRequest>());
    EXPECT_EQ(Part(command, "Status=Alive\r\n"), nullptr);
    EXPECT_EQ(Part(command, Fixture("system.firmwareupdate.part.txt"))->percent, 80);
    // Parts that say nothing of the percentage repeat the last one.
    EXPECT_EQ(Part(command, "Status=OK\r\nFirmwareModule=Other\r\n")->percent, 80);
    EXPECT_EQ(Part(command, "Status=Uploading\r\nProgress=-1\r\n")->percent, 80);
    // A failure sticks to every later part, the closing one included.
    const auto failed = Part(command, "Status=Fail\r\n");
    EXPECT_EQ(failed->errorCode, ErrorCode::UpdateFail);
    EXPECT_EQ(failed->percent, 80);
    EXPECT_EQ(Part(command, "Status=End\r\n")->errorCode, ErrorCode::UpdateFail);
    const auto closing = Part(command, "Status=EndResponse\r\n", false);
    EXPECT_EQ(closing->errorCode, ErrorCode::UpdateFail);
    EXPECT_FALSE(closing->isContinue);
    EXPECT_EQ(closing->percent, 100);
}

TEST(FirmwareCgi, TokenReply)
{
    MediaCameraUpgradeRequestTokenControl command("[test] ", std::make_shared<DeviceRequestBase>());
    ASSERT_TRUE(command.ParseContent("text/plain", Fixture("media.cameraupgrade.token.txt")).isSuccess);
    EXPECT_EQ(std::static_pointer_cast<GetDeviceUpgradeTokenResponse>(command.ProcessPost())->upgradeToken,
              "0a1b/2c3d+=");

    MediaCameraUpgradeRequestTokenControl none("[test] ", std::make_shared<DeviceRequestBase>());
    ASSERT_TRUE(none.ParseContent("text/plain", "Other=1\r\n").isSuccess);
    EXPECT_EQ(std::static_pointer_cast<GetDeviceUpgradeTokenResponse>(none.ProcessPost())->upgradeToken, "-");

    MediaCameraUpgradeRequestTokenControl refused("[test] ", std::make_shared<DeviceRequestBase>());
    EXPECT_EQ(refused.ParseContent("text/plain", "NG\r\nError Code : 702\r\nError Details\r\nbusy\r\n").errorCode,
              ErrorCode::SystemMenuUsed);
}

TEST(FirmwareCgi, UploadReplyWithoutProgressKeepsPercent)
{
    MediaChannelFirmwareUpdateControl command("[test] ", ChannelRequest({{"1", "a.img"}}), "t", 0);
    struct Step {
        std::string body;
        const char* status;
        int percent;
        bool fresh;
    };
    const Step steps[] = {
        {"Status=Uploading\r\nProgress=40\r\n", "Uploading", 40, true},
        {Fixture("media.cameraupgrade.upload.txt"), "Uploading", 100, true},
        {"Status=Done\r\n", "Done", 100, false},
        {"Progress=abc\r\n", "-", 100, false},
        {"Status=Busy\r\nProgress=99999999999\r\n", "Busy", 100, false},
    };
    for (const auto& step : steps) {
        command.CreateResponse();
        ASSERT_TRUE(command.ParseContent("text/plain", step.body).isSuccess);
        const auto response = std::static_pointer_cast<DeviceChannelFirmwareUpdateResponse>(command.ProcessPost());
        EXPECT_EQ(response->status, step.status) << step.body;
        EXPECT_EQ(response->percent, step.percent) << step.body;
        EXPECT_EQ(command.progressInReply(), step.fresh) << step.body;
    }
}

TEST(FirmwareCgi, StatusViewReply)
{
    auto request = std::make_shared<DeviceUpgradeStatusRequest>();
    request->firmwareUpdatingList = {{"1", "a.img"}, {"2", "b.img"}, {"3", "c.img"}, {"x", "d.img"}};
    MediaCameraUpgradeRecorderStatusView command("[test] ", request, "t");
    ASSERT_TRUE(command.ParseContent("application/json", Fixture("media.cameraupgrade.status.json")).isSuccess);
    const auto response = std::static_pointer_cast<DeviceUpgradeStatusResponse>(command.ProcessPost());
    EXPECT_EQ(response->recorderUpgradeStatus, "UPGRADING");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"1", "Upgrading"}, {"1", "listed twice"}, {"3", "Done"}, {"x", "Upgrading"}, {"x", "listed twice"}};
    EXPECT_EQ(response->channelStatusList, expected);

    // Members of other types are skipped, not failed on.
    const char* odd[] = {"{\"Status\": \"DONE\", \"Data\": {}}", "{\"Status\": {\"UpgradeStatus\": 1}}", "[1, 2]",
                         "{}"};
    for (const char* body : odd) {
        MediaCameraUpgradeRecorderStatusView other("[test] ", request, "t");
        EXPECT_TRUE(other.ParseContent("application/json", body).isSuccess) << body;
        const auto parsed = std::static_pointer_cast<DeviceUpgradeStatusResponse>(other.ProcessPost());
        EXPECT_TRUE(parsed->recorderUpgradeStatus.empty()) << body;
        EXPECT_TRUE(parsed->channelStatusList.empty()) << body;
    }
}

TEST(FirmwareCgi, UpgradeEventText)
{
    auto event = MakeFirmwareUpgradeEvent("D-1", 1700000000123);
    EXPECT_EQ(event->ToString(), "eventType=DeviceAlarmEvent,serviceID=,serviceUtcTimeMsec=1700000000123,deviceID=D-1,"
                                 "deviceUtcTimeMsec=0,type=SystemEvent.CoreService.FirmwareUpgrade,channelID=,data=1,");
    EXPECT_TRUE(event->isDevice);
    EXPECT_FALSE(event->isChannel);
    EXPECT_EQ(event->EventTypeId(), 4);

    // Parameters in byte order of their keys, after the data piece.
    event->deviceUtcTimeMsec = -5;
    event->data = false;
    event->sourceParameters = {{"b", "2"}, {"B", ""}};
    event->dataParameters = {{"z", "1"}, {"a", "x"}};
    EXPECT_EQ(event->ToString(), "eventType=DeviceAlarmEvent,serviceID=,serviceUtcTimeMsec=1700000000123,deviceID=D-1,"
                                 "deviceUtcTimeMsec=-5,type=SystemEvent.CoreService.FirmwareUpgrade,channelID=,data=0,"
                                 "Source Parameter: B=,Source Parameter: b=2,Data Parameter: a=x,Data Parameter: z=1,");
}
