/*
 * Answers remote access calls from one shared RemoteAccessScript instead of asking a server. The
 * factories bind the script into the links they make; a lookup first notes its call as a prefixed
 * text in the script's log, then reads its prepared answer under the script's mutex and copies it
 * to the caller's arguments. Links on the same script thus share one log, and a changed answer
 * shows in the next lookup.
 */
#include "ScriptedRemoteAccess.h"

#include "Cloud/CloudService.h"

#include <Records/DeviceConnectionInfo.h>

namespace Corvane::Device {

// Takes the script's mutex itself, so the links call it before they lock: the mutex is not
// recursive, and the reverse order would deadlock.
void RemoteAccessScript::note(std::string call)
{
    std::lock_guard<std::mutex> lock(mutex);
    callLog.push_back(std::move(call));
}

std::vector<std::string> RemoteAccessScript::calls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return callLog;
}

ScriptedUmbrixDDNS::ScriptedUmbrixDDNS(boost::asio::io_context& ioContext, std::shared_ptr<RemoteAccessScript> script)
    : UmbrixDDNS(ioContext)
    , m_script(std::move(script))
{
}

bool ScriptedUmbrixDDNS::GetAddress(const std::string& id, std::string& ip, uint16_t& port,
                                    std::string& productP2PID, int& status)
{
    m_script->note("ddns:" + id);
    std::lock_guard<std::mutex> lock(m_script->mutex);
    const auto& answer = m_script->ddns;
    // The status is handed over even for a failed answer; the other outputs are then left
    // untouched.
    status = answer.status;
    if (!answer.ok)
        return false;
    ip = answer.ip;
    port = answer.port;
    productP2PID = answer.productP2PID;
    return true;
}

bool ScriptedUmbrixDDNS::GetUrlAddress(const std::string& url, std::string& address, bool)
{
    m_script->note("url:" + url);
    std::lock_guard<std::mutex> lock(m_script->mutex);
    if (!m_script->url.ok)
        return false;
    address = m_script->url.address;
    return true;
}

ScriptedZ4DDNS::ScriptedZ4DDNS(boost::asio::io_context& ioContext, std::shared_ptr<RemoteAccessScript> script)
    : Z4DDNS(ioContext)
    , m_script(std::move(script))
{
}

bool ScriptedZ4DDNS::Query(const std::string& mac, std::string& peerAddress, uint16_t& http, uint16_t& https,
                           uint16_t& rtsp, std::string, uint16_t)
{
    m_script->note("z4ddns:" + mac);
    std::lock_guard<std::mutex> lock(m_script->mutex);
    const auto& answer = m_script->partnerDdns;
    if (!answer.ok)
        return false;
    peerAddress = answer.peerAddress;
    http = answer.http;
    https = answer.https;
    rtsp = answer.rtsp;
    return true;
}

ScriptedZ4Sip::ScriptedZ4Sip(std::shared_ptr<RemoteAccessScript> script)
    : m_script(std::move(script))
{
}

bool ScriptedZ4Sip::GetPort(const std::string& mac, uint16_t& http, uint16_t& https, int16_t& kind)
{
    m_script->note("z4sip:" + mac);
    std::lock_guard<std::mutex> lock(m_script->mutex);
    const auto& answer = m_script->partnerSip;
    if (!answer.ok)
        return false;
    http = answer.http;
    https = answer.https;
    kind = answer.kind;
    // An answer marked ok with kind -1 still fails, but only after the ports and the kind have
    // been written.
    return kind != -1;
}

void ScriptedZ4Sip::Disconnect()
{
    m_script->note("z4sip-disconnect");
}

ScriptedEasyConnection::ScriptedEasyConnection(std::shared_ptr<RemoteAccessScript> script)
    : m_script(std::move(script))
{
}

int ScriptedEasyConnection::GetConnectionType()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

void ScriptedEasyConnection::StopP2PService()
{
    m_script->note("p2p-stop");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = -1;
}

bool ScriptedEasyConnection::GetIpAndPortFromP2PServer(Core::DeviceConnectionInfo& info,
                                                       const Library::CloudP2PInfo&)
{
    m_script->note("p2p:" + info.productP2PID);
    RemoteAccessScript::P2P answer;
    {
        // Copied so that the script's mutex is released before m_mutex is taken further down; the
        // two are not held together.
        std::lock_guard<std::mutex> lock(m_script->mutex);
        answer = m_script->p2p;
    }
    // A failed start leaves both info and the type reported by GetConnectionType as they were.
    if (!answer.ok)
        return false;
    // The same choice is kept in two codings: relayed gives connectedType 4 and GetConnectionType
    // 1, direct gives 3 and 0.
    info.connectedType = answer.relayed ? 4 : 3;
    info.ip = "127.0.0.1";
    if (answer.deviceHttp != 0)
        info.httpPort = answer.localHttp;
    if (answer.deviceHttps != 0)
        info.httpsPort = answer.localHttps;
    info.rtspPort = answer.localRtsp;
    // Example: deviceHttp 0 and deviceHttps 443 keep the caller's httpPort, set httpsPort to
    // localHttps and make isSSL true; a non-zero deviceHttp makes it false.
    info.isSSL = answer.deviceHttp == 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = answer.relayed ? 1 : 0;
    return true;
}

RemoteAccessFactories ScriptedRemoteAccessFactories(const std::shared_ptr<RemoteAccessScript>& script)
{
    // Each lambda holds its own shared_ptr, so the script lives at least as long as the factories
    // and the links made by them.
    RemoteAccessFactories factories;
    factories.umbrixDDNS = [script](boost::asio::io_context& io) {
        return std::make_unique<ScriptedUmbrixDDNS>(io, script);
    };
    factories.z4DDNS = [script](boost::asio::io_context& io) { return std::make_unique<ScriptedZ4DDNS>(io, script); };
    factories.z4Sip = [script](boost::asio::io_context&, uint16_t) { return std::make_shared<ScriptedZ4Sip>(script); };
    return factories;
}

} // namespace Corvane::Device
