/*
 * Requests the device information and decides from the reply whether the client supports the
 * device. In both views parseIni copies the reply's values into m_deviceInfo and then runs the
 * shared CheckVersion, whose result is stored in isSupported and also returned as the outcome of
 * the parse. SystemDeviceInfoView goes on to test the version for web sockets and sets a failure
 * code. ProcessPost gives no response in either view, so the results are read through
 * deviceInfo().
 */
#include "cgis/SystemCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>

#include <vector>

namespace Corvane::Device {
namespace {

constexpr const char* DeviceInfoUri = "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view";

// Pieces between full stops, a run of full stops counting as one separator;
// a leading or trailing full stop still leaves an empty piece at that end.
std::vector<std::string> SplitVersion(const std::string& text)
{
    std::vector<std::string> pieces;
    // "2..5.4" gives "2", "5", "4". ".2.5" gives an empty piece, "2" and "5", so it passes the
    // count check in IsSupportedVersion and is left to the number conversion there.
    boost::algorithm::split(pieces, text, [](char c) { return c == '.'; }, boost::algorithm::token_compress_on);
    return pieces;
}

} // namespace

DeviceCategory DeviceCategoryFromText(const std::string& text)
{
    using boost::algorithm::iequals;
    if (iequals(text, "NWC"))
        return DeviceCategory::Camera;
    if (iequals(text, "Encoder"))
        return DeviceCategory::Encoder;
    if (iequals(text, "NVR") || iequals(text, "DVR") || iequals(text, "Hybrid"))
        return DeviceCategory::Recorder;
    // CheckVersion refuses Unknown, so a new device type has to be added above before such a
    // device is accepted.
    return DeviceCategory::Unknown;
}

bool IsSupportedVersion(int major, int minor, int patch, const std::string& versionText,
                        const std::string& logPrefix)
{
    const std::vector<std::string> pieces = SplitVersion(versionText);
    if (pieces.size() != 3) {
        CLOG_ERROR(logPrefix.c_str(), "Not supported version syntax = {}", versionText);
        return false;
    }
    const int minimum[3] = {major, minor, patch};
    // Compares from the most significant component down, as numbers, and the first difference
    // decides. Against 2.5.4, "2.10.0" passes because 10 > 5, although as text "10" sorts before
    // "5"; "2.5.3" fails at 3 < 4. Three equal components run off the end of the loop and count as
    // supported.
    for (int i = 0; i < 3; ++i) {
        int component = -1;
        if (!tryStoi(pieces[i], component, -1))
            return false;
        // A larger component settles the matter, so the lower ones must not be compared: against
        // 2.3.1, "3.0.0" would otherwise fail at 0 < 3.
        if (component > minimum[i])
            break;
        if (component < minimum[i]) {
            CLOG_ERROR(logPrefix.c_str(), "Not supported version={}, mininum required version={}.{}.{}",
                       versionText, major, minor, patch);
            return false;
        }
    }
    CLOG_INFO(logPrefix.c_str(), "Supported version={}, mininum required version={}.{}.{}", versionText, major,
              minor, patch);
    return true;
}

SystemDeviceInfoView::SystemDeviceInfoView(std::string logPrefix, std::shared_ptr<ResponseBase> response)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response))
{
}

SystemDeviceInfoView::~SystemDeviceInfoView() = default;

std::string SystemDeviceInfoView::RequestUri()
{
    return DeviceInfoUri;
}

std::shared_ptr<ResponseBase> SystemDeviceInfoView::ProcessPost()
{
    return nullptr;
}

bool SystemDeviceInfoView::CheckVersion(SystemDeviceInfo& info, const std::string& logPrefix)
{
    // The category is set only once the model and version tests have passed; on an earlier refusal
    // it keeps the value it had. The verdict is just returned, and storing it in isSupported is up
    // to the caller.
    if (info.model.empty()) {
        CLOG_ERROR(logPrefix.c_str(), "Unknown Model Name.");
        return false;
    }
    if (info.cgiVersion.empty()) {
        CLOG_ERROR(logPrefix.c_str(), "Unknown CGI Version");
        return false;
    }
    if (!IsSupportedVersion(2, 3, 1, info.cgiVersion, logPrefix))
        return false;
    info.category = DeviceCategoryFromText(info.deviceType);
    // A good version is not enough: an unrecognised type also refuses the device, with no log line
    // from this method.
    return info.category != DeviceCategory::Unknown;
}

bool SystemDeviceInfoView::parseIni(const NameValueText& table)
{
    SystemDeviceInfo& info = m_deviceInfo;
    info.model = table.getString("Model");
    info.firmwareVersion = table.getString("FirmwareVersion");
    info.deviceType = table.getString("DeviceType");
    info.connectedMacAddress = table.getString("ConnectedMACAddress");
    info.cgiVersion = table.getString("CGIVersion");
    info.deviceName = table.getString("DeviceName");
    info.passwordStrength = table.getString("PasswordStrength");

    // Must follow the assignments above, since the gate reads model, cgiVersion and deviceType
    // from info.
    info.isSupported = CheckVersion(info, m_logPrefix);

    // Worked out apart from isSupported: "2.4.0" can pass the 2.3.1 gate and still leave this flag
    // false, while a device of unknown type with "2.5.4" gets true though it is unsupported. Code
    // using the flag should look at isSupported too.
    if (info.cgiVersion.empty()) {
        CLOG_ERROR(m_logPrefix.c_str(), "Unknown CGI Version");
        info.isWebSocketSupported = false;
    } else {
        info.isWebSocketSupported = IsSupportedVersion(2, 5, 4, info.cgiVersion, m_logPrefix);
        if (!info.isWebSocketSupported)
            CLOG_ERROR(m_logPrefix.c_str(), "Not supported websocket version={}, mininum required version=2.5.4",
                       info.cgiVersion);
    }
    // Set before the false result is returned, so that the refusal carries its own error code.
    if (!info.isSupported)
        m_failErrorCode = ErrorCode::NotSupportDevice;
    return info.isSupported;
}

SystemDeviceInfoViewTry::SystemDeviceInfoViewTry(std::string logPrefix, std::shared_ptr<ResponseBase> response)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response))
{
}

SystemDeviceInfoViewTry::~SystemDeviceInfoViewTry() = default;

std::string SystemDeviceInfoViewTry::RequestUri()
{
    return DeviceInfoUri;
}

std::shared_ptr<ResponseBase> SystemDeviceInfoViewTry::ProcessPost()
{
    return nullptr;
}

bool SystemDeviceInfoViewTry::parseIni(const NameValueText& table)
{
    // These are the three fields CheckVersion reads. The other texts stay empty and
    // isWebSocketSupported stays false whatever the version, so the full view is needed for those.
    m_deviceInfo.model = table.getString("Model");
    m_deviceInfo.deviceType = table.getString("DeviceType");
    m_deviceInfo.cgiVersion = table.getString("CGIVersion");
    m_deviceInfo.isSupported = SystemDeviceInfoView::CheckVersion(m_deviceInfo, m_logPrefix);
    return m_deviceInfo.isSupported;
}

} // namespace Corvane::Device
