#pragma once

// Network settings of a discovered device, set without a connection to it.
//
// The UDP protocol is not in this build yet: a round answers once, from the
// discovery pool, with InvalidRequest, so that callers see a prompt and
// clear failure instead of waiting for an answer that never comes.

#include <Requests/ServiceDeviceRequests.h>
#include <ResponseBase.h>

#include <boost/asio/io_context.hpp>

#include <memory>

namespace Corvane::Core {

class IpSetting : public std::enable_shared_from_this<IpSetting>
{
public:
    explicit IpSetting(boost::asio::io_context& ioContext);
    IpSetting(const IpSetting&) = delete;
    IpSetting& operator=(const IpSetting&) = delete;

    // Starts a round on the discovery pool and returns at once; the answer
    // comes through the handler from a discovery-pool thread.
    void StartIpSetting(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler);

private:
    boost::asio::io_context& m_ioContext;
};

} // namespace Corvane::Core
