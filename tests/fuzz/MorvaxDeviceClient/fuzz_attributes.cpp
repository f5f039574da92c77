// The attributes document comes from the device: any body must give either a
// clean failure or a record that keeps the fields the document never sets.
#include "cgis/AttributesCgi.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);
    AttributesParser command("[fuzz] ", std::make_shared<ResponseBase>());
    const ParseContentResult result = command.ParseContent("text/xml", body);
    if (result.isSuccess != (result.errorCode == ErrorCode::Success))
        std::abort();
    const Core::DeviceAttributes& a = command.attributes();
    if (a.channelExpansionLimit != 0)
        std::abort();
    for (const auto& [number, image] : a.imageChannels)
        if (image.fisheyeLens)
            std::abort();
    if (!result.isSuccess && a.maxPlaybackChannels != 16)
        std::abort();
    // The debug dump must cope with whatever was read.
    (void)AttributesParser::DebugDump(a);
    return 0;
}
