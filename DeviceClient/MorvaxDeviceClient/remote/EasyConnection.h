#pragma once

// The P2P connection of one device client: opens the relay link to a device
// found through the cloud, serves the device's HTTP, HTTPS and RTSP ports on
// local TCP ports, and reports whether the link runs through the relay.
//
// The relay itself is a closed platform library that this build does not
// have: EasyConnection cannot open a link and reports none open.
// ScriptedEasyConnection (ScriptedRemoteAccess.h) stands in for tests.

#include "MorvaxDeviceClientLinks.h"

#include <string>

namespace Corvane::Device {

class EasyConnection : public IRemoteAccessLink
{
public:
    // Every P2P product identifier of the maker carries this mark.
    static constexpr const char* ProductMarker = "XARPU_";

    explicit EasyConnection(std::string deviceUUID);
    ~EasyConnection() override;

    int GetConnectionType() override;
    void StopP2PService() override;
    bool GetIpAndPortFromP2PServer(Core::DeviceConnectionInfo& info, const Library::CloudP2PInfo& p2pInfo) override;

    // True when the text is one of the maker's P2P product identifiers.
    static bool checkProductP2PID(const std::string& productP2PID);

private:
    std::string m_deviceUUID;
};

} // namespace Corvane::Device
