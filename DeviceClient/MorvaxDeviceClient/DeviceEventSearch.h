#pragma once

// State of one event search, carried by its steps (the client keeps none):
// the whole search (request, merged answer, overlapped ids) and the device
// search of one overlapped id (token, that id's hits, page size).

#include "ResponseBase.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Device {

struct EventSearchRun {
    std::shared_ptr<DeviceEventSearchRequest> request;
    std::shared_ptr<DeviceEventSearchResponse> merged;
    ResponseHandler handler;
    std::vector<int> ids;
    uint64_t generation = 0;
};

struct EventSearchIdRun {
    std::shared_ptr<EventSearchRun> search;
    std::size_t index = 0; // of the id in search->ids
    int overlappedId = -1;
    std::string token;
    std::shared_ptr<DeviceEventSearchResponse> response; // this id's hits
    int pageSize = 0;
};

} // namespace Corvane::Device
