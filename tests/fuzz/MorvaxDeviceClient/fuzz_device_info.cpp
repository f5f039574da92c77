// Two things a device says before we know what it is: its device-information
// reply (model, CGI version, type) and the Location of a redirect to HTTPS.
// The first byte picks the reader:
//   bit 0 clear: the rest is a device-information reply, with the content
//                type chosen by bits 1-2; the full view and the connect-time
//                view must agree, and the gates must hold together.
//   bit 0 set:   the rest is a redirect Location.
#include "MorvaxDeviceClientUtil.h"
#include "cgis/SystemCgi.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

template <class View>
bool Parse(View& view, const std::string& contentType, const std::string& body)
{
    const ParseContentResult result = view.ParseContent(contentType, body);
    if (result.isSuccess != (result.errorCode == ErrorCode::Success))
        std::abort();
    return result.isSuccess;
}

void CheckDeviceInfo(const std::string& contentType, const std::string& body)
{
    SystemDeviceInfoView view("[fuzz] ", std::make_shared<ResponseBase>());
    const bool read = Parse(view, contentType, body);
    SystemDeviceInfoViewTry tryView("[fuzz] ", std::make_shared<ResponseBase>());
    if (Parse(tryView, contentType, body) != read)
        std::abort();

    const SystemDeviceInfo& info = view.deviceInfo();
    const SystemDeviceInfo& tried = tryView.deviceInfo();
    if (info.isSupported != tried.isSupported || info.category != tried.category || info.model != tried.model
        || info.cgiVersion != tried.cgiVersion || info.deviceType != tried.deviceType)
        std::abort();
    // The web-socket gate is the higher one: passing it passes the other.
    for (const std::string& version : {info.cgiVersion, body}) {
        if (IsSupportedVersion(2, 5, 4, version) && !IsSupportedVersion(2, 3, 1, version))
            std::abort();
    }
    if (!read)
        return; // callers read the information only from a reply that was read
    // A JSON, XML or binary reply has nothing for this view's name=value
    // parser and passes unparsed, the information left as constructed.
    if (contentType != "text/plain" && !contentType.empty())
        return;

    // A reply that reads is from a supported device: one with a model, a
    // version of at least 2.3.1 and a known type.
    if (!info.isSupported || info.model.empty() || info.category == DeviceCategory::Unknown
        || !IsSupportedVersion(2, 3, 1, info.cgiVersion) || DeviceCategoryFromText(info.deviceType) != info.category)
        std::abort();
    if (info.isWebSocketSupported != IsSupportedVersion(2, 5, 4, info.cgiVersion))
        std::abort();
    // The gate on the filled structure gives the same answer again.
    SystemDeviceInfo again = info;
    again.category = DeviceCategory::Unknown;
    if (!SystemDeviceInfoView::CheckVersion(again) || again.category != info.category)
        std::abort();
}

void CheckRedirect(const std::string& location)
{
    uint16_t port = 7;
    if (!ParseSSLPortFromUrl(location, port))
        return;
    if (port == 0 || location.compare(0, 8, "https://") != 0)
        std::abort();
    // Read again with the port written plainly: the same port.
    const std::string rest = location.substr(8);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t colon = authority.rfind(':');
    const std::size_t close = authority.rfind(']');
    const bool hasPort = colon != std::string::npos && (close == std::string::npos || colon > close);
    // A location without an explicit port is never followed.
    if (!hasPort)
        std::abort();
    const std::string host = authority.substr(0, colon);
    uint16_t again = 0;
    if (!ParseSSLPortFromUrl("https://" + host + ":" + std::to_string(port) + "/x", again) || again != port)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const char* const contentTypes[] = {"text/plain", "application/json", "text/xml", ""};
    if ((selector & 1) == 0)
        CheckDeviceInfo(contentTypes[(selector >> 1) & 3], text);
    else
        CheckRedirect(text);
    return 0;
}
