#pragma once

// Builders of the audit entries and their JSON detail texts. Kept apart from
// the log manager so that every producer (user session, PTZ aggregator,
// media sessions) makes entries of one shape.

#include <Records/AuditLog.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Corvane::Core {

enum class AuditItemType : std::uint32_t { None = 0, Device = 1, Channel = 2 };
enum class AuditOperationType : int { Updated = 0, Added = 1, Removed = 2, Connect = 3, Disconnect = 4, Fail = 5 };

namespace AuditAction {
inline constexpr const char* UserLogin = "User Login";
inline constexpr const char* DeviceSettings = "Device Settings";
inline constexpr const char* DeviceStatus = "Device Status";
inline constexpr const char* ChannelSettings = "Channel Settings";
inline constexpr const char* EventRuleSettings = "Event Rule Settings";
inline constexpr const char* UserSettings = "User Settings";
inline constexpr const char* UserGroupSettings = "User Group Settings";
inline constexpr const char* BackupSettings = "Backup Settings";
inline constexpr const char* RestoreSettings = "Restore Settings";
inline constexpr const char* InitializeSettings = "Initialize Settings";
inline constexpr const char* SoftwareUpgrade = "Software upgrade";
inline constexpr const char* WatchingLive = "Watching Live";
inline constexpr const char* WatchingPlayback = "Watching Playback";
inline constexpr const char* ExportingVideo = "Exporting Video";
inline constexpr const char* PtzControl = "PTZ Control";
} // namespace AuditAction

// A fresh random (version 4) UUID, lower-case 8-4-4-4-12.
std::string NewAuditLogID();

// The word of an operation type; any value outside 1-5 reads "Updated".
std::string AuditOperationWord(int operationType);

// Detail texts (indented JSON objects, keys in this order).
std::string AuditOperationDetail(int operationType);
std::string AuditOperationDetail(int operationType, const char* nameKey, const std::string& name);
std::string AuditSuccessDetail(bool isSuccess);
// "User Login": {"isSuccess", "startUtcTimeMsec", "endUtcTimeMsec"}.
std::string AuditLoginDetail(bool isSuccess, std::int64_t start, std::int64_t end);
std::string AuditPeriodDetail(std::int64_t start, std::int64_t end);
std::string AuditPeriodDetail(std::int64_t start, std::int64_t end, std::uint32_t trackID);

// The period of a PTZ or media entry; zeros when the text holds none.
struct UtcTimeRange
{
    std::int64_t startUtcTimeMsec = 0;
    std::int64_t endUtcTimeMsec = 0;
};
UtcTimeRange ReadUtcTimeRange(const std::string& detail);

// The audit action of a media stream type (1-2 live, 3-4 playback, 5-6
// backup); nothing for any other type.
std::optional<std::string> MediaAuditAction(int streamType);

// An entry with a fresh id and the given fields.
AuditLog MakeAuditLog(const std::string& sessionID, const std::string& userName, const std::string& host,
                      const std::string& actionType, std::int64_t createTime, AuditItemType itemType,
                      const std::string& itemID, const std::string& parentID, const std::string& detail);

} // namespace Corvane::Core
