#pragma once

// First password of a factory-new device, set over the discovery protocol:
// ask the devices for their RSA keys, take the key of the named device (by
// MAC address), encrypt the password with it and broadcast the
// password-setting request;
// the device answers whether it took it. Requests to several devices wait
// side by side, keyed by MAC address, each answered by its own device or
// with NoResponse when its time runs out. Everything runs on the strand.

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

class InitPassword : public std::enable_shared_from_this<InitPassword>
{
public:
    // `receiver`: the reply port's socket shared with discovery and IP
    // setting; without one the exchange makes its own.
    explicit InitPassword(boost::asio::io_context& ioContext, DiscoveryTransport transport = {},
                          std::shared_ptr<DiscoveryReceiver> receiver = nullptr);
    ~InitPassword();
    InitPassword(const InitPassword&) = delete;
    InitPassword& operator=(const InitPassword&) = delete;

    void Start(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler);

private:
    struct Pending {
        std::shared_ptr<InitDevicePasswordRequest> request;
        ResponseHandler handler;
        std::shared_ptr<boost::asio::steady_timer> timer;
        std::uint64_t id = 0;
        bool passwordSent = false;
    };

    void RequestRsaKey(const std::shared_ptr<InitDevicePasswordRequest>& request, const ResponseHandler& handler);
    void SendPassword(Pending& pending, const std::string& publicKey);
    void Answer(const std::string& macAddress, ErrorCode code);
    bool EnsureReceiving();
    void Cancel();
    void OnDatagram(const boost::system::error_code& ec, const Ipv4SocketSet::Datagram& datagram);

    boost::asio::io_context& m_ioContext;
    Ipv4SocketSet::Strand m_strand;
    Ipv4SocketSet m_sockets;
    std::map<std::string, Pending> m_pending;
    std::uint64_t m_nextId = 1;
};

} // namespace Corvane::Core
