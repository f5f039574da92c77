// The rule table of the core's requests (RequestRights.h).
//
// The rights come from the user group record: playback, export, PTZ,
// device control, audio and microphone. Everything that changes how the
// installation is set up (users, groups, devices and their channels, web
// pages, resource groups, rules, schedules, e-mail, the directory, device
// maintenance, the service's backup, restore and reset) and everything
// only the set-up window reads (logs, rules, device profiles, discovery) is
// for administrators: no group right names them, and the group editor
// gives the "Setup" permission to the administrators' group alone.

#include "RequestRights.h"

#include <Interfaces/DeviceOperationList.h>
#include <Requests/DeviceMediaRequests.h>
#include <Responses/ServiceResponses.h>

#include <map>

namespace Corvane::Core {

namespace {

using Caller = RequestCaller;
using Right = RoleRight;

// The rules the table picks from: who may call, which group right is needed besides, and a flag
// that is true in the rules of the device operations and false in those of the service's own
// requests. Open is for requests that have to work without a login, such as Login itself.
constexpr RequestRule Open{Caller::Anyone, Right::None, false};
constexpr RequestRule Member{Caller::User, Right::None, false};
// Also the answer of RuleOf for a name the table doesn't hold, so changing this rule changes that
// fallback too.
constexpr RequestRule Admin{Caller::Administrator, Right::None, false};
constexpr RequestRule AdminDevice{Caller::Administrator, Right::None, true};
// The one rule that asks for an administrator and a group right together. It covers what can leave
// a device changed for good: its password, a restored configuration, new firmware.
constexpr RequestRule DeviceMaintenance{Caller::Administrator, Right::DeviceControl, true};
// Names no right, so that closing a stream or cancelling a search doesn't depend on the right that
// started it. DeviceMediaOpen starts from this rule too, and MediaOpenRule adds the right.
constexpr RequestRule OwnDevice{Caller::User, Right::None, true};
constexpr RequestRule Recorded{Caller::User, Right::Playback, true};
constexpr RequestRule Ptz{Caller::User, Right::PtzControl, true};
constexpr RequestRule Talk{Caller::User, Right::Microphone, true};
constexpr RequestRule Control{Caller::User, Right::DeviceControl, true};
// The same right as Recorded, but with the flag false: SaveBookmark and RemoveBookmarks are
// requests to the service, while the bookmark operations of a device use Recorded.
constexpr RequestRule StoredBookmark{Caller::User, Right::Playback, false};

// One row of the table. An operation has one row, and its name must match the request's name
// exactly, case included.
struct Entry
{
    // A string literal, which lives as long as the process. The maps below keep views of these
    // names and not copies, so a name built at run time must not be put here.
    const char* operation;
    RequestRule rule;
};

// In the order of the two interfaces.
constexpr Entry Table[] = {
    // ---- ICoreService -------------------------------------------------------------
    {"GetServiceInformation", Open},
    {"SetupService", Open}, // takes effect only on an installation never set up
    {"Login", Open},
    {"Logout", Open},
    {"StartEventService", Member},
    {"SaveUserGroup", Admin},
    {"RemoveUserGroups", Admin},
    {"SaveUser", Admin},
    {"RemoveUsers", Admin},
    {"SaveGroup", Admin},
    {"RemoveGroups", Admin},
    {"AddGroupMapping", Admin},
    {"RemoveGroupMapping", Admin},
    {"UpdateGroupMapping", Admin},
    {"AddGroupWithUpdateMapping", Admin},
    {"SaveLayout", Member},
    {"RemoveLayouts", Member},
    {"SaveSequenceLayout", Member},
    {"RemoveSequenceLayouts", Member},
    {"SaveWebpage", Admin},
    {"RemoveWebpages", Admin},
    {"AddDevice", Admin},
    {"UpdateDevices", Admin},
    {"RemoveDevices", Admin},
    {"DiscoverDevices", Admin},
    {"DiscoverIPv6Devices", Admin},
    {"IpSettingDevice", Admin},
    {"InitDevicePassword", Admin},
    {"GetAuditLog", Admin},
    {"GetEventLog", Admin},
    {"GetSystemLog", Admin},
    {"AddLog", Member},
    {"GetDeviceProfile", Admin},
    {"SaveBookmark", StoredBookmark},
    {"RemoveBookmarks", StoredBookmark},
    {"GetEventRule", Admin},
    {"SaveEventRule", Admin},
    {"RemoveEventRules", Admin},
    {"SaveChannels", Admin},
    {"SaveDevicesCredential", Admin},
    {"BackupService", Admin},
    {"RestoreService", Admin},
    {"ResetService", Admin},
    {"UpdateSoftwareService", Admin},
    {"SaveEventSchedule", Admin},
    {"RemoveEventSchedules", Admin},
    {"SaveEventEmail", Admin},
    {"RemoveEventEmail", Admin},
    {"UpdateLdapSetting", Admin},
    {"LdapConnect", Admin},
    // The program's own run counters, also written at an exit from the
    // login screen.
    {"UpdateStatistics", Open},

    // ---- device operations ----------------------------------------------------------
    {"DeviceConnect", AdminDevice},
    {"DeviceDisconnect", AdminDevice},
    {"DeviceMediaOpen", OwnDevice}, // and the stream's own right (MediaOpenRule)
    {"DeviceMediaClose", OwnDevice},
    {"DeviceMediaControl", OwnDevice},
    {"DeviceTalk", Talk},
    {"DeviceSendTalkData", Talk},
    {"DeviceGetOverlappedId", Recorded},
    {"DeviceCalendarSearch", Recorded},
    {"DeviceGetTimeline", Recorded},
    {"DeviceGetRecordingPeriod", Recorded},
    {"DeviceGetAllPeriodTimeline", Recorded},
    {"DeviceChangeUserPassword", DeviceMaintenance},
    {"DeviceSnapshot", OwnDevice},
    {"DeviceThumbnail", Recorded},
    {"DeviceConfigBackup", AdminDevice},
    {"DeviceConfigRestore", DeviceMaintenance},
    {"DeviceFirmwareUpdate", DeviceMaintenance},
    {"DeviceChannelFirmwareUpdate", DeviceMaintenance},
    {"DevicePTZContinuous", Ptz},
    {"DevicePTZFocus", Ptz},
    {"DeviceGetPreset", Ptz},
    {"DevicePTZStopControl", Ptz},
    {"DeviceImageFocusMode", Ptz},
    {"DeviceAddPreset", Ptz},
    {"DeviceRemovePreset", Ptz},
    {"DeviceMovePreset", Ptz},
    {"DeviceGetSwing", Ptz},
    {"DeviceMoveStopSwing", Ptz},
    {"DeviceGetGroup", Ptz},
    {"DeviceMoveGroup", Ptz},
    {"DeviceStopGroup", Ptz},
    {"DeviceGetTour", Ptz},
    {"DeviceMoveTour", Ptz},
    {"DeviceStopTour", Ptz},
    {"DeviceGetTrace", Ptz},
    {"DeviceMoveTrace", Ptz},
    {"DeviceStopTrace", Ptz},
    {"DevicePTZAuxControl", Ptz},
    {"DeviceAreaZoom", Ptz},
    {"DeviceGetAutoTracking", Ptz},
    {"DeviceSetAutoTracking", Ptz},
    {"DeviceSetDigitalAutoTracking", Ptz},
    {"DeviceSetTargetLockCoodinate", Ptz},
    {"DeviceGetDefog", Ptz},
    {"DeviceSetDefog", Ptz},
    {"DeviceSetAlarmOutput", Control},
    {"DeviceMetaAttributeSearch", Recorded},
    {"DeviceAiSearchCancel", OwnDevice},
    {"DeviceOcrSearch", Recorded},
    {"DeviceUrlSnapShot", Recorded},
    {"DeviceSmartSearch", Recorded},
    {"DeviceSmartSearchCancel", OwnDevice},
    {"DeviceEventSearch", Recorded},
    {"DeviceTextSearch", Recorded},
    {"DeviceTextPosConf", Recorded},
    {"DeviceStorageInfo", OwnDevice},
    {"DeviceGetPasswordExpiry", OwnDevice},
    {"DeviceExtendPasswordExpiration", AdminDevice},
    {"DeviceTryConnectingZ4DDNS", AdminDevice},
    {"DeviceAddBookmark", Recorded},
    {"DeviceUpdateBookmark", Recorded},
    {"DeviceRemoveBookmark", Recorded},
    {"DeviceGetAllBookmark", Recorded},
    {"DeviceNameInfo", OwnDevice},
};

// The table as a map for lookup by name. It is built on the first call, which the language makes
// safe between threads, and only read afterwards, so lookups need no lock.
const std::map<std::string_view, RequestRule>& Rules()
{
    static const std::map<std::string_view, RequestRule> rules = [] {
        std::map<std::string_view, RequestRule> map;
        // emplace keeps what is already there: if a name stood in two rows, the first would decide
        // and the second would have no effect, though Operations would list both.
        for (const Entry& entry : Table)
            map.emplace(entry.operation, entry.rule);
        return map;
    }();
    return rules;
}

// Makes an answer of the given type with nothing but the error code set; the other fields keep
// their defaults. Each use with a type yields a plain function, whose address fits Maker.
template <class Answer>
std::shared_ptr<ResponseBase> Make(ErrorCode code)
{
    auto answer = std::make_shared<Answer>();
    answer->errorCode = code;
    return answer;
}

using Maker = std::shared_ptr<ResponseBase> (*)(ErrorCode);

// Makers for the operations that answer with a type of their own, so that a refused request gets
// an object of that type and not a bare ResponseBase. An operation missing here is still refused,
// through the fallback in Refusal.
const std::map<std::string_view, Maker>& TypedRefusals()
{
    static const std::map<std::string_view, Maker> makers = [] {
        // The service's own requests are listed by hand, so a new one with its own answer type
        // needs a row here. Both discovery requests share one answer type.
        std::map<std::string_view, Maker> map = {
            {"GetServiceInformation", &Make<GetServiceInformationResponse>},
            {"Login", &Make<LoginResponse>},
            {"UpdateDevices", &Make<UpdateDevicesResponse>},
            {"SaveDevicesCredential", &Make<SaveDevicesCredentialResponse>},
            {"GetDeviceProfile", &Make<GetDeviceProfileResponse>},
            {"DiscoverDevices", &Make<DiscoverDevicesResponse>},
            {"DiscoverIPv6Devices", &Make<DiscoverDevicesResponse>},
            {"IpSettingDevice", &Make<IpSettingDeviceResponse>},
            {"GetEventRule", &Make<GetEventRuleResponse>},
            {"GetAuditLog", &Make<GetAuditLogResponse>},
            {"GetEventLog", &Make<GetEventLogResponse>},
            {"GetSystemLog", &Make<GetSystemLogResponse>},
            {"BackupService", &Make<BackupServiceResponse>},
            {"LdapConnect", &Make<LdapConnectResponse>},
        };
        using namespace ::Corvane::Device;
// Turns one entry of the operation list into one map row: #Operation makes the name from the
// identifier, and the request type isn't used. For a name already listed above, emplace would keep
// the row above.
#define CORVANE_REFUSAL(Operation, Request, Answer) map.emplace(#Operation, &Make<Answer>);
        // The list calls the macro once per device operation, so a new operation there gets its
        // typed refusal with no edit here. Its rule doesn't follow by itself: without a row in
        // Table it is for administrators only.
        CORVANE_DEVICE_OPERATIONS(CORVANE_REFUSAL)
#undef CORVANE_REFUSAL
        return map;
    }();
    return makers;
}

} // namespace

// Finds the rule by exact name. An unknown name gets the Admin rule, so a request added without a
// row is closed to ordinary users and not open to everyone; "login" in lower case would be treated
// that way as well.
RequestRule RequestRights::RuleOf(std::string_view operation)
{
    const auto& rules = Rules();
    const auto found = rules.find(operation);
    return found != rules.end() ? found->second : Admin;
}

RequestRule RequestRights::MediaOpenRule(int streamType)
{
    // A copy, so the right set below applies to this answer alone and the shared map keeps its
    // rule. The caller and the flag stay those of DeviceMediaOpen.
    RequestRule rule = RuleOf("DeviceMediaOpen");
    // Recorded video needs a right that depends on its use: PlaybackLow gives a logged-in user
    // with Playback, BackupLow one with ExportVideo, so a user may be allowed to watch a recording
    // and still not to export it.
    switch (static_cast<::Corvane::Device::MediaStreamType>(streamType)) {
    case ::Corvane::Device::MediaStreamType::PlaybackHigh:
    case ::Corvane::Device::MediaStreamType::PlaybackLow:
    case ::Corvane::Device::MediaStreamType::PosPlayback:
        rule.right = RoleRight::Playback;
        break;
    case ::Corvane::Device::MediaStreamType::BackupHigh:
    case ::Corvane::Device::MediaStreamType::BackupLow:
    case ::Corvane::Device::MediaStreamType::PosBackup:
        rule.right = RoleRight::ExportVideo;
        break;
    // The other stream types keep the rule of DeviceMediaOpen with no right added. A new type that
    // reads recordings needs a case above, or it would open without one.
    default:
        break;
    }
    return rule;
}

// The names in the order of the table, as strings of their own that the caller may keep or change.
std::vector<std::string> RequestRights::Operations()
{
    std::vector<std::string> names;
    for (const Entry& entry : Table)
        names.emplace_back(entry.operation);
    return names;
}

// Builds the answer for a request that is turned down. The object has the operation's own type
// where one is known, though it is returned through the base pointer, so a caller that casts to
// that type gets a valid answer holding the code.
std::shared_ptr<ResponseBase> RequestRights::Refusal(std::string_view operation, ErrorCode code)
{
    const auto& makers = TypedRefusals();
    if (const auto found = makers.find(operation); found != makers.end())
        return found->second(code);
    // For operations without an entry in TypedRefusals, such as SaveUser or Logout, the base type
    // carries the error code alone.
    return Make<ResponseBase>(code);
}

// A fixed English text for a right. The result points to a string literal, so it stays valid and
// must not be freed.
const char* RequestRights::RightName(RoleRight right)
{
    // There is no default case, which lets a compiler that checks enum switches warn when a right
    // is added without a text.
    switch (right) {
    case RoleRight::None:
        return "none";
    case RoleRight::Playback:
        return "playback";
    case RoleRight::ExportVideo:
        return "export video";
    case RoleRight::PtzControl:
        return "PTZ control";
    case RoleRight::DeviceControl:
        return "device control";
    case RoleRight::Audio:
        return "audio";
    case RoleRight::Microphone:
        return "microphone";
    }
    // Reached only by a value that none of the cases names, such as a number cast to RoleRight.
    return "unknown";
}

} // namespace Corvane::Core
