#pragma once

// system.cgi maintenance commands: the storage summary, and the transfer
// of the device's configuration to a local file and back.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <Requests/DeviceMaintenanceRequests.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device {

// Sums of "Storage.<n>.UsedSpace" and "Storage.<n>.TotalSpace" over every
// storage, in the device's unit, and whether every "Storage.<n>.Status" is
// "Normal". Sums beyond the int32 range answer the largest int32.
class SystemStorageInfoView : public BaseCommand, public IniParser
{
public:
    explicit SystemStorageInfoView(std::string logPrefix);
    ~SystemStorageInfoView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

private:
    std::int64_t m_used = 0;
    std::int64_t m_total = 0;
    bool m_isNormal = true;
};

// Downloads the configuration into the request's file. The request's
// password (already encrypted when the device wants it so) is the body.
class ConfigBackupControl : public BaseCommand
{
public:
    ConfigBackupControl(std::string logPrefix, std::shared_ptr<DeviceConfigBackupRequest> request);
    ~ConfigBackupControl() override;

    std::string RequestUri() override;
    std::string RequestBody() override;
    std::string RequestFilePath() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;

private:
    std::shared_ptr<DeviceConfigBackupRequest> m_request;
};

// Uploads the request's file as the device's new configuration.
class ConfigRestoreControl : public BaseCommand
{
public:
    ConfigRestoreControl(std::string logPrefix, std::shared_ptr<DeviceConfigRestoreRequest> request);
    ~ConfigRestoreControl() override;

    std::string RequestUri() override;
    std::string RequestBody() override;
    std::string RequestFilePath() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;

private:
    std::shared_ptr<DeviceConfigRestoreRequest> m_request;
};

} // namespace Corvane::Device
