#pragma once

// system.cgi device-information view and the gates that decide whether the
// client supports a device: a model name, CGI interface version 2.3.1 or
// later and a known device type. CGI 2.5.4 or later also enables the
// web-socket features.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <cstdint>
#include <string>

namespace Corvane::Device {

enum class DeviceCategory : int32_t {
    Unknown = 0,
    Camera = 1,
    Recorder = 2,
    Encoder = 3,
};

// "NWC" camera, "Encoder", "NVR"/"DVR"/"Hybrid" recorder (any letter case,
// whole text); anything else Unknown.
DeviceCategory DeviceCategoryFromText(const std::string& text);

// True when the dotted version text (three components) is at least
// major.minor.patch. Runs of full stops count as one separator; each
// component reads leading digits (trailing letters ignored). Any other shape
// is refused.
bool IsSupportedVersion(int major, int minor, int patch, const std::string& versionText,
                        const std::string& logPrefix = {});

struct SystemDeviceInfo {
    bool isSupported = true;
    bool isWebSocketSupported = false;
    std::string model;
    std::string firmwareVersion;
    std::string deviceType;
    std::string connectedMacAddress;
    std::string cgiVersion;
    std::string deviceName;
    std::string passwordStrength;
    DeviceCategory category = DeviceCategory::Unknown;
};

class SystemDeviceInfoView : public BaseCommand, public IniParser
{
public:
    SystemDeviceInfoView(std::string logPrefix, std::shared_ptr<ResponseBase> response);
    ~SystemDeviceInfoView() override;

    std::string RequestUri() override;
    // Null: the caller reads deviceInfo() after completion.
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    const SystemDeviceInfo& deviceInfo() const { return m_deviceInfo; }

    // The support gate on a filled structure; sets info.category.
    static bool CheckVersion(SystemDeviceInfo& info, const std::string& logPrefix = {});

private:
    SystemDeviceInfo m_deviceInfo;
};

// Connect-time variant: same request and gate, reads only what the gate
// needs and sets no failure code of its own.
class SystemDeviceInfoViewTry : public BaseCommand, public IniParser
{
public:
    SystemDeviceInfoViewTry(std::string logPrefix, std::shared_ptr<ResponseBase> response);
    ~SystemDeviceInfoViewTry() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    const SystemDeviceInfo& deviceInfo() const { return m_deviceInfo; }

private:
    SystemDeviceInfo m_deviceInfo;
};

} // namespace Corvane::Device
