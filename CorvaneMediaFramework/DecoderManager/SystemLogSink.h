#pragma once

#include <Requests/ServiceEventRequests.h>

#include <memory>

namespace Corvane::Media {

// Where the media framework writes system-log entries. The framework never
// links the core service: the viewer supplies an implementation that posts
// the request to the core's AddLog without waiting for the answer.
class ISystemLogSink
{
public:
    virtual ~ISystemLogSink() = default;
    virtual void AddLog(const std::shared_ptr<Core::AddLogRequest>& request) = 0;
};

} // namespace Corvane::Media
