#pragma once

// What every request of the core asks of the session that sends it. The
// viewer hides what a user may not do, but the core answers any caller:
// each entry point names its operation, and before the operation runs the
// core looks its rule up here and has the session check it (UserSession::
// Admit). A request its sender may not make is answered PermissionDenied
// and changes nothing.
//
// The table holds every operation of ICoreService and of the device
// interface; an operation it does not hold is for administrators only, so a
// new entry point that forgets its rule fails closed.

#include <ErrorCode.h>
#include <ResponseBase.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Corvane::Core {

// Who may send a request at all.
enum class RequestCaller {
    Anyone,        // also before a login: service information, first set-up, login, logout, statistics
    User,          // a logged-in user
    Administrator, // a logged-in user of user type 0 (owner) or 1 (administrators' group)
};

// The right of the user's role (user group) a request needs besides.
enum class RoleRight { None, Playback, ExportVideo, PtzControl, DeviceControl, Audio, Microphone };

struct RequestRule
{
    RequestCaller caller = RequestCaller::Administrator;
    RoleRight right = RoleRight::None;
    // The devices and channels the request names must be the user's
    // (RequestScope); administrators use every device.
    bool scoped = false;
};

// The devices and channels one request names.
struct RequestScope
{
    // Empty: the request names no device.
    std::string deviceID;
    // The channels named; none: the request concerns the device as such
    // (the user needs at least one of its channels).
    std::vector<std::string> channelIDs;
    // The request covers every channel of the device (an empty channel list
    // that the device reads as "all").
    bool everyChannel = false;
};

class RequestRights
{
public:
    // The rule of `operation`, an operation name of ICoreService or of the
    // device interface ("SaveUser", "DevicePTZContinuous").
    static RequestRule RuleOf(std::string_view operation);
    // A media open needs the right of the stream it opens: playback streams
    // the playback right, backup (export) streams the export right.
    static RequestRule MediaOpenRule(int streamType);
    // Every operation the table holds, in table order.
    static std::vector<std::string> Operations();
    // The refusal of `operation`: an answer of the type its callers convert
    // a reply to, carrying `code`.
    static std::shared_ptr<ResponseBase> Refusal(std::string_view operation, ErrorCode code);
    // The text of a right in log lines.
    static const char* RightName(RoleRight right);

    // The scope of a device request: its device, and the channel or
    // channel list it carries.
    template <class Request>
    static RequestScope ScopeOf(const Request& request);
};

namespace RequestRightsDetail {
template <class T, class = void>
struct HasDeviceID : std::false_type {};
template <class T>
struct HasDeviceID<T, std::void_t<decltype(std::declval<const T&>().deviceID)>> : std::true_type {};
template <class T, class = void>
struct HasChannelID : std::false_type {};
template <class T>
struct HasChannelID<T, std::void_t<decltype(std::declval<const T&>().channelID)>> : std::true_type {};
template <class T, class = void>
struct HasChannelId : std::false_type {};
template <class T>
struct HasChannelId<T, std::void_t<decltype(std::declval<const T&>().channelId)>> : std::true_type {};
template <class T, class = void>
struct HasChannelIDList : std::false_type {};
template <class T>
struct HasChannelIDList<T, std::void_t<decltype(std::declval<const T&>().channelIDList)>> : std::true_type {};
} // namespace RequestRightsDetail

template <class Request>
RequestScope RequestRights::ScopeOf(const Request& request)
{
    using namespace RequestRightsDetail;
    RequestScope scope;
    if constexpr (HasDeviceID<Request>::value)
        scope.deviceID = request.deviceID;
    if constexpr (HasChannelID<Request>::value) {
        if (!request.channelID.empty())
            scope.channelIDs.push_back(request.channelID);
    }
    if constexpr (HasChannelId<Request>::value) {
        if (!request.channelId.empty())
            scope.channelIDs.push_back(request.channelId);
    }
    if constexpr (HasChannelIDList<Request>::value) {
        // A search over an empty list searches every channel of the device.
        if (request.channelIDList.empty())
            scope.everyChannel = true;
        scope.channelIDs.insert(scope.channelIDs.end(), request.channelIDList.begin(), request.channelIDList.end());
    }
    return scope;
}

} // namespace Corvane::Core
