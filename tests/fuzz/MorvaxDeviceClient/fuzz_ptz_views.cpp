// The PTZ, auto-tracking and defog views read replies the device wrote: any
// body, sent as name=value text or as JSON, must give a clean result or a
// clean failure of the view's own answer type, and what a view answers must
// hold together. The first byte picks the view, the content type and the
// requested channel.
#include "cgis/EventSourcesCgi.h"
#include "cgis/ImageCgi.h"
#include "cgis/PtzConfigCgi.h"

#include <Responses/DevicePtzResponses.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Parses, then post-processes as the client does on success; the answer is
// always the view's typed response.
template <class Response, class View>
std::shared_ptr<Response> Run(View& view, const std::string& contentType, const std::string& body)
{
    const ParseContentResult result = view.ParseContent(contentType, body);
    Check(result.isSuccess == (result.errorCode == ErrorCode::Success));
    auto answer = std::dynamic_pointer_cast<Response>(result.isSuccess ? view.ProcessPost() : view.response());
    Check(answer != nullptr);
    // The client stamps a failed parse's code into the answer it sends on.
    if (!result.isSuccess)
        answer->errorCode = result.errorCode;
    return answer;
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
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string contentType = (selector & 0x08) ? "application/json" : "text/plain";
    auto request = std::make_shared<DeviceGetPresetRequest>();
    request->channelID = std::to_string((selector >> 4) + 1);

    switch (selector & 0x07) {
    case 0: {
        PTZConfigPresetView view("[fuzz] ", request, 255);
        auto answer = Run<DeviceGetPresetResponse>(view, contentType, body);
        Check(answer->errorCode != ErrorCode::Success || answer->maxPreset == 255);
        break;
    }
    case 1: {
        PTZConfigSwingView view("[fuzz] ", request);
        Run<DeviceGetSwingResponse>(view, contentType, body);
        break;
    }
    case 2: {
        PTZConfigGroupView view("[fuzz] ", request);
        Run<DeviceGetGroupResponse>(view, contentType, body);
        break;
    }
    case 3: {
        PTZConfigTourView view("[fuzz] ", request);
        Run<DeviceGetTourResponse>(view, contentType, body);
        break;
    }
    case 4: {
        PTZConfigTraceView view("[fuzz] ", request);
        Run<DeviceGetTraceResponse>(view, contentType, body);
        break;
    }
    case 5: {
        EventsourcesAutoTrackingView view("[fuzz] ", request);
        auto answer = Run<DeviceGetAutoTrackingResponse>(view, contentType, body);
        // Only a found channel may say true.
        Check(answer->errorCode == ErrorCode::Success || !answer->enable);
        break;
    }
    default: {
        ImageImageEnhancementsView view("[fuzz] ", request);
        auto answer = Run<DeviceGetDefogResponse>(view, contentType, body);
        Check(answer->defogMode >= 0 && answer->defogMode <= 2);
        break;
    }
    }
    return 0;
}
