#pragma once

// State of one text (POS) search, carried by its steps (the client keeps
// none besides the shared flag, generation and status timer).

#include "ResponseBase.h"

#include <Requests/DeviceSearchRequests.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device {

struct TextSearchRun {
    std::shared_ptr<DeviceTextSearchRequest> request;
    ResponseHandler handler;
    uint64_t generation = 0;
    std::string deviceID;
    std::string token;
};

} // namespace Corvane::Device
