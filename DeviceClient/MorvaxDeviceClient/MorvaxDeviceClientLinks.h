#pragma once

// What a device client holds of the remote-access services and of the media
// sessions, as narrow interfaces: the client asks a relay link to open the
// device (P2P) and for its connection type and stops it, asks the partner
// SIP link for the device's local ports and tells it to let the device go,
// and closes media agents. The real objects implement these; until a
// connect opens one, a client holds the empty relay link below.
//
// GetConnectionType, StopP2PService, GetIpAndPortFromP2PServer, GetPort and
// Disconnect may block for seconds (they talk to the relay library or to a
// local daemon), so the client never calls them on its strand: see
// MorvaxDeviceClientImpl::runBlocking.
//
// RemoteAccessFactories makes the short-lived lookup clients (the maker's
// DDNS, the partner DDNS) and the partner SIP link of one client; tests fill
// it with scripted stand-ins.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
}

namespace Corvane::Core {
struct DeviceConnectionInfo;
} // namespace Corvane::Core

namespace Corvane::Library {
struct CloudP2PInfo;
class Z4DDNS;
} // namespace Corvane::Library

namespace Corvane::Device {

class UmbrixDDNS;

class IRemoteAccessLink
{
public:
    virtual ~IRemoteAccessLink() = default;
    // -1 while no relay link is open; 1 when the link runs through the relay
    // server; other values are direct P2P links.
    virtual int GetConnectionType() = 0;
    // Stops the local relay servers and closes the link; harmless when none.
    virtual void StopP2PService() = 0;
    // Opens the relay link for the device and local servers for its ports.
    // On success writes into info: connectedType 3 (direct or unknown) or 4
    // (relayed), ip "127.0.0.1", the local ports in httpPort (when the device
    // has an HTTP port), httpsPort (when it has an HTTPS port) and rtspPort,
    // and isSSL true when the device has no HTTP port. False on any failure,
    // info untouched. A link without a relay library cannot open one.
    virtual bool GetIpAndPortFromP2PServer(Core::DeviceConnectionInfo& info, const Library::CloudP2PInfo& p2pInfo)
    {
        (void)info;
        (void)p2pInfo;
        return false;
    }
};

// The relay link of a client that has not opened one.
class NoRemoteAccessLink : public IRemoteAccessLink
{
public:
    int GetConnectionType() override { return -1; }
    void StopP2PService() override {}
};

class IPartnerSipLink
{
public:
    virtual ~IPartnerSipLink() = default;
    // Tells the local partner SIP daemon to release the device.
    virtual void Disconnect() = 0;
    // Asks the local daemon for the device with that MAC: on a connect
    // answer the local HTTP and HTTPS ports and the connection kind (0
    // direct, other values relayed). True exactly when a kind other than -1
    // was received. A link without a daemon knows no device.
    virtual bool GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& kind)
    {
        (void)mac;
        (void)http;
        (void)https;
        (void)kind;
        return false;
    }
};

class IMediaAgent
{
public:
    virtual ~IMediaAgent() = default;
    // Removes the frame handlers and closes the RTSP client; never fails.
    virtual void close() = 0;
};

// Makers of one client's remote-access clients; an empty member means the
// built-in client (remote/UmbrixDDNS.h, Partner/Z4DDNS.h of the common library,
// remote/PartnerSipLink.h).
struct RemoteAccessFactories {
    std::function<std::unique_ptr<UmbrixDDNS>(boost::asio::io_context&)> umbrixDDNS;
    std::function<std::unique_ptr<Library::Z4DDNS>(boost::asio::io_context&)> z4DDNS;
    std::function<std::shared_ptr<IPartnerSipLink>(boost::asio::io_context&, uint16_t daemonPort)> z4Sip;
};

} // namespace Corvane::Device
