#pragma once

// State of one AI attribute or OCR search, carried by its steps (the client
// keeps none): the request, the caller's handler, the token and announced
// count, and the page size.

#include "ResponseBase.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device {

struct AiSearchRun {
    // The page size of a declared limit: the limit when it is below 100,
    // else 100; a device that declares none (0) is paged by 100.
    static int PageSize(int declaredLimit);

    std::shared_ptr<DeviceMetaAttributeSearchRequest> request;
    ResponseHandler handler;
    bool ocr = false;
    uint64_t generation = 0;
    std::string token;
    int totalCount = 0;
    int pageSize = 100;
    std::string deviceId;
    std::shared_ptr<DeviceMetaAttributeSearchResponse> response; // carries totalCount to the first page
};

} // namespace Corvane::Device
