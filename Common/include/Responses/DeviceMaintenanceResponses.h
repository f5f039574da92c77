#pragma once

#include <ResponseBase.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Device {

struct DeviceSnapshotResponse : ResponseBase
{
    std::string contentType = "image/jpeg";
    std::vector<unsigned char> data; // the JPEG file as the device sent it
};

struct DeviceThumbnailResponse : ResponseBase
{
    std::vector<unsigned char> data; // one JPEG; several columns lie side by side in it
};

// Answer of a configuration backup. Success means the device served the
// backup and it was written to filePath.
struct DeviceConfigBackupResponse : ResponseBase
{
    std::string filePath;         // the file written (or meant), after the name was made storable
    bool fileNameChanged = false; // the requested name held characters no file name can (NUL) and lost them
};

// One progress report of a device firmware upload (isContinue while more follow).
struct DeviceFirmwareUpdateResponse : ResponseBase
{
    int progressStatus = 0; // 0 uploading, 1 download acknowledged, 2 otherwise
    int percent = 0;        // overall 0..100
};

struct DeviceChannelFirmwareUpdateResponse : ResponseBase
{
    std::string status; // the upload reply's "Status", "-" when absent
    int percent = 0;    // the upload reply's "Progress"
};

struct DeviceUpgradeStatusResponse : ResponseBase
{
    std::vector<std::pair<std::string, std::string>> channelStatusList; // (channel id, status)
    std::string recorderUpgradeStatus;
};

struct GetDeviceUpgradeTokenResponse : ResponseBase
{
    std::string upgradeToken; // "-" when the reply has none
};

// Sums over the device's storages, in the device's unit.
struct DeviceStorageInfoResponse : ResponseBase
{
    bool isNormal = true;
    std::int32_t usedSpace = 0;
    std::int32_t totalSpace = 0;
};

struct DeviceGetPasswordExpiryResponse : ResponseBase
{
    bool passwordExpired = false;
    std::int32_t defaultExpiryDurationSettingInMonths = 0;
};

struct DeviceNameResponse : ResponseBase
{
    std::string deviceID;
    std::string deviceName;
    std::map<std::string, std::string> channelNames; // "1", "2", ... -> name
};

} // namespace Corvane::Device
