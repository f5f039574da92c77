#pragma once

// Scripted stand-ins of the remote-access services, for tests and for
// running the client without the platform libraries: each answers from a
// shared RemoteAccessScript and notes the call there ("ddns:<id>",
// "url:<url>", "z4ddns:<mac>", "z4sip:<mac>", "p2p:<productP2PID>",
// "p2p-stop", "z4sip-disconnect"), so a test can see what was asked in
// which order. Calls may come from any thread.

#include "MorvaxDeviceClientLinks.h"
#include "remote/UmbrixDDNS.h"
#include "Partner/Z4DDNS.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Corvane::Device {

struct RemoteAccessScript {
    struct Ddns {
        bool ok = false;
        std::string ip;
        uint16_t port = 0;
        std::string productP2PID;
        int status = 0;
    };
    struct Url {
        bool ok = false;
        std::string address;
    };
    struct PartnerDdns {
        bool ok = false;
        std::string peerAddress;
        uint16_t http = 0, https = 0, rtsp = 0;
    };
    struct PartnerSip {
        bool ok = false;
        uint16_t http = 0, https = 0;
        int16_t kind = -1;
    };
    struct P2P {
        bool ok = false;
        bool relayed = false;
        // The device's own ports as the relay reports them; 0: none.
        uint16_t deviceHttp = 80, deviceHttps = 443;
        // The local ports the relay serves them on.
        uint16_t localHttp = 0, localHttps = 0, localRtsp = 0;
    };

    Ddns ddns;
    Url url;
    PartnerDdns partnerDdns;
    PartnerSip partnerSip;
    P2P p2p;

    void note(std::string call);
    std::vector<std::string> calls() const;

    mutable std::mutex mutex;
    std::vector<std::string> callLog;
};

class ScriptedUmbrixDDNS : public UmbrixDDNS
{
public:
    ScriptedUmbrixDDNS(boost::asio::io_context& ioContext, std::shared_ptr<RemoteAccessScript> script);
    bool GetAddress(const std::string& id, std::string& ip, uint16_t& port, std::string& productP2PID,
                    int& status) override;
    bool GetUrlAddress(const std::string& url, std::string& address, bool isSSL) override;

private:
    std::shared_ptr<RemoteAccessScript> m_script;
};

class ScriptedZ4DDNS : public Library::Z4DDNS
{
public:
    ScriptedZ4DDNS(boost::asio::io_context& ioContext, std::shared_ptr<RemoteAccessScript> script);
    bool Query(const std::string& mac, std::string& peerAddress, uint16_t& http, uint16_t& https, uint16_t& rtsp,
               std::string serverAddress, uint16_t serverPort) override;

private:
    std::shared_ptr<RemoteAccessScript> m_script;
};

class ScriptedZ4Sip : public IPartnerSipLink
{
public:
    explicit ScriptedZ4Sip(std::shared_ptr<RemoteAccessScript> script);
    bool GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& kind) override;
    void Disconnect() override;

private:
    std::shared_ptr<RemoteAccessScript> m_script;
};

// The relay link: GetConnectionType reports 1 while a relayed link is open,
// 0 while a direct one is, -1 otherwise.
class ScriptedEasyConnection : public IRemoteAccessLink
{
public:
    explicit ScriptedEasyConnection(std::shared_ptr<RemoteAccessScript> script);
    int GetConnectionType() override;
    void StopP2PService() override;
    bool GetIpAndPortFromP2PServer(Core::DeviceConnectionInfo& info, const Library::CloudP2PInfo& p2pInfo) override;

private:
    std::shared_ptr<RemoteAccessScript> m_script;
    std::mutex m_mutex;
    int m_open = -1;
};

// Factories whose clients all answer from the script.
RemoteAccessFactories ScriptedRemoteAccessFactories(const std::shared_ptr<RemoteAccessScript>& script);

} // namespace Corvane::Device
