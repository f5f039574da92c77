/*
 * Checks how a device's answer to the deviceinfo request is parsed and judged. Reply builds a text
 * body from a model, a CGI version and a device type; ParseContent reads it, and the tests compare
 * its result with the fields kept in deviceInfo(). A device passes when it names a model, a known
 * type and a version of at least 2.3.1. The connect-time command goes through the same gate but
 * reports a refusal with another code, and the version comparison is also tested by itself.
 */
#include "cgis/SystemCgi.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

// An empty model or version leaves its whole line out, while an empty device type still gives the
// line "DeviceType=". The table below therefore tests a missing field for the first two and a
// blank value for the third.
std::string Reply(const std::string& model, const std::string& cgiVersion, const std::string& deviceType)
{
    std::string body;
    if (!model.empty())
        body += "Model=" + model + "\r\n";
    body += "FirmwareVersion=1.02.03\r\n";
    if (!cgiVersion.empty())
        body += "CGIVersion=" + cgiVersion + "\r\n";
    body += "DeviceType=" + deviceType + "\r\nConnectedMACAddress=00:11:22:33:44:55\r\n"
            "DeviceName=Lobby\r\nPasswordStrength=2\r\n";
    return body;
}

} // namespace

TEST(SystemDeviceInfoView, RequestTarget)
{
    SystemDeviceInfoView command("[test] ", std::make_shared<ResponseBase>());
    EXPECT_EQ(command.RequestUri(), "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view");
    EXPECT_EQ(command.ProcessPost(), nullptr);
}

TEST(SystemDeviceInfoView, VersionAndTypeGate)
{
    struct Case {
        const char* model;
        const char* cgiVersion;
        const char* deviceType;
        bool supported;
        DeviceCategory category;
        bool webSocket;
    };
    // Components compare as numbers, so 2.10.0 is above 2.3.1 although it sorts lower as text.
    // Three components are required, and 99999999999 does not fit in 32 bits. The WebSocket flag
    // follows the version alone: 2.5.4 sets it even for the type Toaster or without a model, while
    // 2.4.0 does not. Type names match whole and, as "nvr" shows, without regard to case.
    const Case cases[] = {
        {"XNV-1", "2.3.1", "NWC", true, DeviceCategory::Camera, false},
        {"XNV-1", "2.3.0", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "2.2.9", "NWC", false, DeviceCategory::Unknown, false},
        {"XRN-1", "2.5.4", "nvr", true, DeviceCategory::Recorder, true},
        {"XRN-1", "3.0.0", "DVR", true, DeviceCategory::Recorder, true},
        {"XRN-1", "2.10.0", "Hybrid", true, DeviceCategory::Recorder, true},
        {"SPE-1", "2.4.0", "Encoder", true, DeviceCategory::Encoder, false},
        {"XNV-1", "2.5.4a", "NWC", true, DeviceCategory::Camera, true}, // trailing letters ignored
        {"XNV-1", "2..5.4", "NWC", true, DeviceCategory::Camera, true}, // a run of stops is one
        {"XNV-1", "2.5.4.", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "2.3", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "2.3.1.0", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "2.x.1", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "garbage", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "-", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "99999999999.0.0", "NWC", false, DeviceCategory::Unknown, false},
        {"XNV-1", "2.5.4", "Toaster", false, DeviceCategory::Unknown, true},
        {"XNV-1", "2.5.4", "", false, DeviceCategory::Unknown, true},
        {"XNV-1", "2.5.4", "NWCX", false, DeviceCategory::Unknown, true},
        {"", "2.5.4", "NWC", false, DeviceCategory::Unknown, true}, // no model
        {"XNV-1", "", "NWC", false, DeviceCategory::Unknown, false}, // no CGI version
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + "/" + c.cgiVersion + "/" + c.deviceType);
        auto response = std::make_shared<ResponseBase>();
        SystemDeviceInfoView command("[test] ", response);
        const ParseContentResult result = command.ParseContent("text/plain", Reply(c.model, c.cgiVersion, c.deviceType));
        const SystemDeviceInfo& info = command.deviceInfo();
        EXPECT_EQ(result.isSuccess, c.supported);
        EXPECT_EQ(result.errorCode, c.supported ? ErrorCode::Success : ErrorCode::NotSupportDevice);
        EXPECT_EQ(info.isSupported, c.supported);
        EXPECT_EQ(info.category, c.category);
        EXPECT_EQ(info.isWebSocketSupported, c.webSocket);
        // The plain fields are read even when the gate refuses the device, so these checks hold
        // for each row.
        EXPECT_EQ(info.firmwareVersion, "1.02.03");
        EXPECT_EQ(info.connectedMacAddress, "00:11:22:33:44:55");
        EXPECT_EQ(info.deviceName, "Lobby");
        EXPECT_EQ(info.passwordStrength, "2");
    }
}

TEST(SystemDeviceInfoView, DeviceErrorReplyIsNotAGateFailure)
{
    SystemDeviceInfoView command("[test] ", std::make_shared<ResponseBase>());
    // Code 702 in the NG body must come through as its own error rather than as NotSupportDevice,
    // which would make a busy device look like an unsupported one.
    const ParseContentResult result =
        command.ParseContent("text/plain", "NG\r\nError Code: 702\r\nError Details\r\nSystem menu in use\r\n");
    EXPECT_FALSE(result.isSuccess);
    EXPECT_EQ(result.errorCode, ErrorCode::SystemMenuUsed);
}

TEST(SystemDeviceInfoView, ConnectTimeVariantUsesSameGate)
{
    for (const auto& [version, supported] : {std::pair{"2.3.1", true}, {"2.3.0", false}}) {
        SystemDeviceInfoViewTry command("[test] ", std::make_shared<ResponseBase>());
        const ParseContentResult result = command.ParseContent("", Reply("XNV-1", version, "NWC"));
        EXPECT_EQ(result.isSuccess, supported) << version;
        // Its own failure is the general one; only the full view reports "not supported".
        EXPECT_EQ(result.errorCode, supported ? ErrorCode::Success : ErrorCode::InvalidRequest) << version;
        EXPECT_EQ(command.deviceInfo().category, supported ? DeviceCategory::Camera : DeviceCategory::Unknown);
    }
}

TEST(SystemDeviceInfoView, IsSupportedVersionComparesComponentsInOrder)
{
    // The first differing component decides: 3.0.0 passes although its second component is below
    // 3, and 1.9.9 fails although its 9 is above 3.
    EXPECT_TRUE(IsSupportedVersion(2, 3, 1, "3.0.0"));
    EXPECT_TRUE(IsSupportedVersion(2, 3, 1, "2.4.0"));
    EXPECT_TRUE(IsSupportedVersion(2, 3, 1, "2.3.1"));
    EXPECT_FALSE(IsSupportedVersion(2, 3, 1, "2.3.0"));
    EXPECT_FALSE(IsSupportedVersion(2, 3, 1, "1.9.9"));
    EXPECT_FALSE(IsSupportedVersion(2, 3, 1, ".2.3"));
    EXPECT_FALSE(IsSupportedVersion(2, 3, 1, ""));
}
