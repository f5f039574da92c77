#pragma once

// What a device client holds of the remote-access services and of the media
// sessions, as narrow interfaces: the client only asks a relay link for its
// connection type and stops it, tells the partner SIP link to let the device
// go, and closes media agents. The real objects implement these; until a
// connect opens one, a client holds the empty relay link below.
//
// GetConnectionType, StopP2PService and Disconnect may block for seconds
// (they talk to the relay library or to a local daemon), so the client never
// calls them on its strand: see MorvaxDeviceClientImpl::runBlocking.

#include <memory>

namespace Corvane::Device {

class IRemoteAccessLink
{
public:
    virtual ~IRemoteAccessLink() = default;
    // -1 while no relay link is open; 1 when the link runs through the relay
    // server; other values are direct P2P links.
    virtual int GetConnectionType() = 0;
    // Stops the local relay servers and closes the link; harmless when none.
    virtual void StopP2PService() = 0;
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
};

class IMediaAgent
{
public:
    virtual ~IMediaAgent() = default;
    // Removes the frame handlers and closes the RTSP client; never fails.
    virtual void close() = 0;
};

} // namespace Corvane::Device
