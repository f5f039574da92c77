#pragma once

// Network settings of a discovered device, set without a connection to it:
// the IP-setting request names the device by MAC address and goes out by
// broadcast from every local IPv4 address; the device's report or a refusal
// answers it. Requests to several devices wait side by side, keyed by MAC
// address: a report answers the request of the MAC it names, or NoResponse
// when the time runs out; a new request to the same device answers the
// older one with NoResponse. A refusal (wrong password, invalid request)
// carries no MAC address we can trust, so it answers the request sent
// last. Everything runs on the object's strand.

#include "DiscoveryTransport.h"
#include "Ipv4SocketSet.h"

#include <Requests/ServiceDeviceRequests.h>
#include <ResponseBase.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

struct IpSettingDeviceResponse;

class IpSetting : public std::enable_shared_from_this<IpSetting>
{
public:
    // `receiver`: the reply port's socket shared with discovery and first
    // passwords; without one IP setting makes its own.
    explicit IpSetting(boost::asio::io_context& ioContext, DiscoveryTransport transport = {},
                       std::shared_ptr<DiscoveryReceiver> receiver = nullptr);
    ~IpSetting();
    IpSetting(const IpSetting&) = delete;
    IpSetting& operator=(const IpSetting&) = delete;

    void Start(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler);

private:
    struct Pending {
        std::shared_ptr<IpSettingDeviceRequest> request;
        ResponseHandler handler;
        std::shared_ptr<boost::asio::steady_timer> timer;
        std::uint64_t id = 0;
    };

    void SendIpSetting(const std::shared_ptr<IpSettingDeviceRequest>& request, const ResponseHandler& handler);
    void Answer(const std::string& macAddress, const std::shared_ptr<IpSettingDeviceResponse>& response);
    void Cancel();
    void OnDatagram(const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram);

    boost::asio::io_context& m_ioContext;
    Ipv4SocketSet::Strand m_strand;
    Ipv4SocketSet m_sockets;
    std::map<std::string, Pending> m_pending;
    std::uint64_t m_nextId = 1;
};

} // namespace Corvane::Core
