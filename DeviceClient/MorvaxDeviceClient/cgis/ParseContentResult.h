#pragma once

#include "ErrorCode.h"

#include <cstdint>
#include <string>

namespace Corvane::Device {

// Kind of a CGI reply, recognised from its Content-Type.
enum class ContentKind : int32_t {
    Text = 0, // name=value text, the fallback
    Json = 1,
    Xml = 2,
    Binary = 3,
    Jpeg = 4,
};

// Outcome of BaseCommand::ParseContent.
struct ParseContentResult {
    bool isSuccess = true;
    int deviceErrorCode = 0;  // from the device's error reply
    std::string errorDetails; // device error text, or a parse-failure text
    ErrorCode errorCode = ErrorCode::Success; // what the caller reports on failure
    ContentKind contentKind = ContentKind::Text;
};

} // namespace Corvane::Device
