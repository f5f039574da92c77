#pragma once

// Base of the control commands of one channel (PTZ movement, presets,
// swing/group/tour/trace, area zoom, auto tracking, defog): the request is
// shared with the caller and never changed; the reply body is not read, and
// a reply that is not a failure answers a fresh ResponseBase with code 0.

#include "cgis/BaseCommand.h"

#include <memory>
#include <string>
#include <utility>

namespace Corvane::Device {

template <class Request>
class ChannelControlCommand : public BaseCommand
{
public:
    ChannelControlCommand(std::string logPrefix, std::shared_ptr<const Request> request)
        : BaseCommand(nullptr, std::move(logPrefix), std::make_shared<ResponseBase>())
        , m_request(std::move(request))
    {
    }

    std::shared_ptr<ResponseBase> ProcessPost() override
    {
        m_response->errorCode = ErrorCode::Success;
        return m_response;
    }

protected:
    std::shared_ptr<const Request> m_request;
};

} // namespace Corvane::Device
