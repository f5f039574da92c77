#pragma once

// First password of a factory-new device, set over the discovery protocol.
//
// The UDP protocol is not in this build yet: a round answers once, from the
// discovery pool, with InvalidRequest, so that callers see a prompt and
// clear failure instead of waiting for an answer that never comes.

#include <Requests/ServiceDeviceRequests.h>
#include <ResponseBase.h>

#include <boost/asio/io_context.hpp>

#include <memory>

namespace Corvane::Core {

class InitPassword : public std::enable_shared_from_this<InitPassword>
{
public:
    explicit InitPassword(boost::asio::io_context& ioContext);
    InitPassword(const InitPassword&) = delete;
    InitPassword& operator=(const InitPassword&) = delete;

    // Starts a round on the discovery pool and returns at once; the answer
    // comes through the handler from a discovery-pool thread.
    void StartInitPassword(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler);

private:
    boost::asio::io_context& m_ioContext;
};

} // namespace Corvane::Core
