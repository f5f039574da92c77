#pragma once

#include <RequestBase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Device {

struct DeviceChangeUserPasswordRequest : DeviceRequestBase
{
    std::string password; // the new password
    // The operator agreed that, when the device offers no usable key, the
    // password may go unencrypted over plain HTTP; otherwise it is refused.
    bool unencryptedConfirmed = false;
};

struct DeviceSnapshotRequest : ChannelRequestBase
{
};

struct DeviceThumbnailRequest : ChannelRequestBase
{
    std::int64_t fromDate = 0; // ms since 1970 UTC
    std::int64_t toDate = 0;
    std::int32_t width = 0; // one thumbnail, px
    std::int32_t height = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t overlappedId = 0;
};

struct DeviceConfigBackupRequest : DeviceRequestBase
{
    std::string password; // empty for none; replaced by its encrypted form while the backup runs
    std::string filePath; // local file that receives the backup
};

struct DeviceConfigRestoreRequest : DeviceRequestBase
{
    bool excludeNetworkSettings = true;
    std::string password; // empty for none; replaced by its encrypted form while the restore runs
    std::string filePath; // local file to upload
};

struct DeviceFirmwareUpdateRequest : DeviceRequestBase
{
    std::string firmwarePath;  // local firmware image
    bool firmwareStop = false; // true cancels the running update
};

// One camera of a recorder to update.
struct FirmwareUpdatingItem
{
    std::string channelID; // recorder channel, decimal text counted from 1
    std::string fwPath;    // local camera firmware file
};

struct DeviceChannelFirmwareUpdateRequest : DeviceRequestBase
{
    std::vector<FirmwareUpdatingItem> firmwareUpdatingList; // in upload order
    bool firmwareStop = false;
};

// Status poll of a running recorder channel update.
struct DeviceUpgradeStatusRequest : DeviceRequestBase
{
    std::vector<FirmwareUpdatingItem> firmwareUpdatingList;
};

struct DeviceSetAlarmOutputRequest : DeviceRequestBase
{
    bool on = false;           // the state wanted
    std::string alarmOutputID; // the device's number of the output, e.g. "1"
};

struct DeviceStorageInfoRequest : DeviceRequestBase
{
};

struct DeviceNameRequest : DeviceRequestBase
{
};

} // namespace Corvane::Device
