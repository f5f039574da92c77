#pragma once

// The P2P connection of one device client: opens a relay session to a device
// found through the cloud, asks it which HTTP, HTTPS and RTSP ports the
// device serves, and starts one local server per port; the device client
// then speaks to 127.0.0.1 at those ports. The relay library is our own
// (relay/VortellRelay.h). Called on the device client's strand, one call at
// a time; every call blocks.

#include "MorvaxDeviceClientLinks.h"

#include <cstdint>
#include <map>
#include <string>

struct VORTELL_Session;
struct VORTELL_Server;

namespace Corvane::Device {

class EasyConnection : public IRemoteAccessLink
{
public:
    // Every P2P product identifier of the maker carries this mark.
    static constexpr const char* ProductMarker = "XARPU_";

    explicit EasyConnection(std::string deviceUUID);
    ~EasyConnection() override;
    EasyConnection(const EasyConnection&) = delete;
    EasyConnection& operator=(const EasyConnection&) = delete;

    // 0 direct, 1 relayed, -1 no session or not known after five tries.
    int GetConnectionType() override;
    void StopP2PService() override;
    bool GetIpAndPortFromP2PServer(Core::DeviceConnectionInfo& info, const Library::CloudP2PInfo& p2pInfo) override;

    // True when the text is one of the maker's P2P product identifiers.
    static bool checkProductP2PID(const std::string& productP2PID);
    // The ports of the device-info text: from its first "{" on one JSON
    // object with optional string members "http", "https", "rtsp".
    bool parseDeviceInfoJson(const std::string& text, uint16_t& http, uint16_t& https, uint16_t& rtsp) const;
    // The relay parameters of an opening.
    static std::map<std::string, std::string> RelayParameters(const Core::DeviceConnectionInfo& info,
                                                              const Library::CloudP2PInfo& p2pInfo,
                                                              const std::string& programFolder);
    // Where the relay's trust store is looked for: <folder>/RootCA/ca-certificates.crt.
    static std::string ProgramFolder();

private:
    bool startServer(const char* name, uint16_t devicePort, uint16_t& localPort, VORTELL_Server*& server);

    std::string m_tag;
    std::string m_relayUid;
    VORTELL_Session* m_session = nullptr;
    VORTELL_Server* m_deviceServer = nullptr;
    VORTELL_Server* m_httpsServer = nullptr;
    VORTELL_Server* m_rtspServer = nullptr;
};

} // namespace Corvane::Device
