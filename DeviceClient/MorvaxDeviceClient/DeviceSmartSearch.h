#pragma once

// State of one smart search, carried by its steps (the client keeps none
// besides the shared flag, generation and status timer).

#include "ResponseBase.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device {

struct SmartSearchRun {
    std::shared_ptr<DeviceSmartSearchRequest> request;
    ResponseHandler handler;
    uint64_t generation = 0;
    std::string token;
    std::shared_ptr<DeviceSmartSearchResponse> response; // what the caller receives
};

} // namespace Corvane::Device
