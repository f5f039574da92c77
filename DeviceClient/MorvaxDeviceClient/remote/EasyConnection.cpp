#include "EasyConnection.h"

#include "Cloud/CloudService.h"
#include "Log.h"
#include "relay/VortellRelay.h"

#include <Records/DeviceConnectionInfo.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace Corvane::Device {

namespace {

constexpr int Direct = 3;  // connectedType P2P
constexpr int Relayed = 4; // connectedType P2P_RELAY

// Shared by every EasyConnection in the process, so probes made for different device clients run
// one after another.
std::mutex& PortProbeLock()
{
    static std::mutex lock;
    return lock;
}

// A free TCP port of this computer: the system's choice for a listener on
// the any-address of IPv4 and IPv6, free again once the listener is closed.
bool getAvailableTcpPort(std::mutex& lock, uint16_t& port)
{
    std::lock_guard<std::mutex> hold(lock);
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor probe(io);
    boost::system::error_code ec;
    probe.open(boost::asio::ip::tcp::v6(), ec);
    if (!ec)
        probe.set_option(boost::asio::ip::v6_only(false), ec);
    if (!ec)
        probe.bind({boost::asio::ip::address_v6::any(), 0}, ec);
    if (!ec)
        port = probe.local_endpoint(ec).port();
    boost::system::error_code ignored;
    probe.close(ignored);
    if (ec || port == 0)
        return false;
    CLOG_INFO("[EasyConnection] ", "Available Tcp Port is {}", port);
    return true;
}

// One port text in the manner of std::stoi (leading white space skipped,
// trailing text ignored); a value outside 0..65535 is refused rather than cut
// to 16 bits, which would dial another port.
uint16_t PortValue(const std::string& text)
{
    // Text without a leading number, or with one too big for an int, makes std::stoi throw;
    // parseDeviceInfoJson catches that together with the range error below.
    const int value = std::stoi(text);
    // For example, 65616 cut to 16 bits would become 80 (65616 - 65536).
    if (value < 0 || value > 65535)
        throw std::out_of_range("port out of range");
    return static_cast<uint16_t>(value);
}

} // namespace

EasyConnection::EasyConnection(std::string deviceUUID)
    : m_tag("[EasyConnection](" + deviceUUID + ") ")
{
}

EasyConnection::~EasyConnection() = default;

// The link names the running executable, so the folder does not depend on the working directory;
// only the fallback ".", used when the link cannot be read, does.
std::string EasyConnection::ProgramFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path(".") : exe.parent_path()).string();
}

// The four MQTT entries are set even when empty, whereas a TURN or STUN entry is left out when the
// cloud gave no text for it.
std::map<std::string, std::string> EasyConnection::RelayParameters(const Core::DeviceConnectionInfo& info,
                                                                   const Library::CloudP2PInfo& p2pInfo,
                                                                   const std::string& programFolder)
{
    std::map<std::string, std::string> params;
    params["MQTT_HOST"] = p2pInfo.mqttHost;
    params["MQTT_CLIENT_ID"] = p2pInfo.mqttClientId;
    params["MQTT_AUTH_ID"] = p2pInfo.mqttAuthId;
    params["MQTT_AUTH_PW"] = p2pInfo.mqttAuthPw;
    if (!p2pInfo.turnUrl.empty())
        params["TURN_URL"] = p2pInfo.turnUrl;
    if (!p2pInfo.turnId.empty())
        params["TURN_ID"] = p2pInfo.turnId;
    if (!p2pInfo.turnCredential.empty())
        params["TURN_CREDENTIAL"] = p2pInfo.turnCredential;
    if (!p2pInfo.stunUrl.empty())
        params["STUN_URL"] = p2pInfo.stunUrl;
    // usageDtlsMode counts only when the cloud reports DTLS support: without that no DTLS entry is
    // passed, even if the mode is on.
    if (p2pInfo.supportDtls)
        params["DTLS"] = info.usageDtlsMode ? "on" : "off";
    params["USE_SSL"] = "1";
    params["TRUST_STORE_FILE"] = programFolder + "/RootCA/ca-certificates.crt";
    return params;
}

bool EasyConnection::GetIpAndPortFromP2PServer(Core::DeviceConnectionInfo& info, const Library::CloudP2PInfo& p2pInfo)
{
    const char* tag = m_tag.c_str();
    CLOG_INFO(tag, "GetIpAndPortFromP2PServer - start");
    auto params = RelayParameters(info, p2pInfo, ProgramFolder());
    CLOG_DEBUG(tag, "p2pInfo.supportDtls = {} - usageDtlsMode = {}", p2pInfo.supportDtls, info.usageDtlsMode);
    // This must come before the open: the members are overwritten below, and the handles of an
    // earlier attempt would be lost without being stopped.
    StopP2PService();

    // Kept because the device-info call finds the open session by this identifier, not by the
    // session pointer.
    m_relayUid = p2pInfo.deviceId;
    CLOG_DEBUG(tag, "VORTELL_Open - Start");
    try {
        m_session = VORTELL_Open(m_relayUid, params);
    } catch (const VORTELL_Error& error) {
        // The library throws a bare enum value, which a handler for std::exception would not
        // catch.
        if (error == EXC_SESSION_EXCEED_MAX_CLIENT)
            CLOG_INFO(tag, "Failed to open VORTELL_Open. UID={}, Exception=EXC_SESSION_EXCEED_MAX_CLIENT", info.host);
        else
            CLOG_INFO(tag, "Failed to open VORTELL_Open. UID={}, Exception={}", info.host, static_cast<int>(error));
        return false;
    }
    if (!m_session) {
        CLOG_INFO(tag, "Failed to open VORTELL_Open. UID={}", info.host);
        return false;
    }
    CLOG_DEBUG(tag, "VORTELL_Open - Success");

    CLOG_DEBUG(tag, "VORTELL_GetDeviceInfo - start");
    std::string deviceInfo;
    if (!VORTELL_GetDeviceInfo(m_relayUid, "", deviceInfo)) {
        CLOG_INFO(tag, "Failed to get VORTELL_GetDeviceInfo. UID={}", info.host);
        return false;
    }
    CLOG_DEBUG(tag, "VORTELL_GetDeviceInfo - Success");

    // Zero stands for a port the device did not name, since parseDeviceInfoJson leaves the value
    // alone in that case; a port text of "0" ends up the same.
    uint16_t http = 0, https = 0, rtsp = 0;
    if (!parseDeviceInfoJson(deviceInfo, http, https, rtsp)) {
        CLOG_INFO(tag, "Failed to parse deviceinfo on VORTELL. UID={}", info.host);
        return false;
    }
    if (http == 0 && https == 0) {
        CLOG_ERROR(tag, "Unknown DevicePort And HttpsPort . UID={}", info.host);
        return false;
    }
    if (rtsp == 0) {
        CLOG_ERROR(tag, "Unknown RtspPort . UID={}", info.host);
        return false;
    }
    CLOG_DEBUG(tag, "parseDeviceInfoJson - Success DevicePort:{}, HttpsPort:{}, RtspPort:{}", http, https, rtsp);

    const int type = GetConnectionType();
    if (type == 0) {
        info.connectedType = Direct;
        CLOG_DEBUG(tag, "VORTELL_GetConnectionType - ConnectedType : P2P");
    } else if (type == 1) {
        info.connectedType = Relayed;
        CLOG_DEBUG(tag, "VORTELL_GetConnectionType - ConnectedType : RELAY");
    } else {
        CLOG_DEBUG(tag, "VORTELL_GetConnectionType - ConnectedType : Unkown");
        // Any other type, including -1 after the last try, is recorded as direct and does not fail
        // the attempt.
        info.connectedType = Direct;
    }

    // Example: a device naming https 443 and rtsp 554 gets two servers; below, httpPort becomes 0,
    // httpsPort and rtspPort get the local ports, and isSSL becomes true.
    uint16_t localHttp = 0, localHttps = 0, localRtsp = 0;
    if (http != 0 && !startServer("DevicePort", http, localHttp, m_deviceServer))
        return false;
    if (https != 0 && !startServer("HttpsPort", https, localHttps, m_httpsServer))
        return false;
    if (!startServer("RTSP Port", rtsp, localRtsp, m_rtspServer))
        return false;

    // Address and ports are written only once the needed servers have started, so a failed start
    // leaves them as the caller set them; connectedType has already changed by then.
    info.ip = "127.0.0.1";
    info.httpPort = localHttp;
    if (https != 0)
        info.httpsPort = localHttps;
    info.rtspPort = localRtsp;
    if (http == 0)
        info.isSSL = true;
    CLOG_INFO(tag, "GetIpAndPortFromP2PServer Result: IP:{}, Device PORT:{}, RTSP PORT: {}, isSSL: {}", info.ip,
              info.httpPort, info.rtspPort, info.isSSL);
    return true;
}

// Picks a free local port and starts the server that carries it to devicePort. The handle goes
// straight into the member passed as server, so StopP2PService finds it even when a later server
// fails to start.
bool EasyConnection::startServer(const char* name, uint16_t devicePort, uint16_t& localPort, VORTELL_Server*& server)
{
    const char* tag = m_tag.c_str();
    const std::string which = name;
    // The log lines name the servers as the device client's other lines do.
    const std::string key = which == "DevicePort" ? "devicePort" : which == "HttpsPort" ? "httpsPort" : "rtspPort";
    const std::string failure = which == "DevicePort" ? "VORTELL_StartServerfor Device Port failed"
                                : which == "HttpsPort" ? "VORTELL_StartServerfor Https Port failed"
                                                       : "VORTELL_StartServer for RTSP Port failed";
    if (!getAvailableTcpPort(PortProbeLock(), localPort)) {
        CLOG_ERROR(tag, "Failed to get Available TCP Port.");
        return false;
    }
    CLOG_DEBUG(tag, "getAvailableTcpPort for {} - Available Port:{}", which, localPort);
    CLOG_DEBUG(tag, "VORTELL_StartServer {} - start", key);
    server = VORTELL_StartServer(m_session, "", localPort, devicePort);
    if (!server) {
        CLOG_ERROR(tag, "{}", failure);
        return false;
    }
    CLOG_DEBUG(tag, "VORTELL_StartServer {} - SUCCESS", key);
    return true;
}

// Asks up to five times with a second's pause after each -1, so a type that never settles blocks
// the caller for at least five seconds.
int EasyConnection::GetConnectionType()
{
    if (!m_session)
        return -1;
    for (int count = 0; count < 5; ++count) {
        CLOG_DEBUG(m_tag.c_str(), "VORTELL_GetConnectionType - Start : count={}", count);
        const int type = VORTELL_GetConnectionType(m_session);
        CLOG_DEBUG(m_tag.c_str(), "VORTELL_GetConnectionType - Success : type={}", type);
        if (type != -1)
            return type;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return -1;
}

void EasyConnection::StopP2PService()
{
    const char* tag = m_tag.c_str();
    // Holds the addresses of the members so that the loop can clear them. A handle is cleared even
    // if its stop fails or throws a std::exception, so a second call does not stop it again.
    const std::pair<VORTELL_Server**, const char*> servers[] = {
        {&m_deviceServer, "devicePort"}, {&m_rtspServer, "rtspPort"}, {&m_httpsServer, "httpsPort"}};
    for (const auto& [server, name] : servers) {
        if (!*server)
            continue;
        CLOG_DEBUG(tag, "VORTELL_StopServer {} - start", name);
        try {
            if (VORTELL_StopServer(*server))
                CLOG_DEBUG(tag, "VORTELL_StopServer {} - SUCCESS", name);
            else
                CLOG_ERROR(tag, "Failed to stop VORTELL_Stop for {}", name);
        } catch (const std::exception& e) {
            CLOG_ERROR(tag, "VORTELL_StopServer {} Exception: {}", name, e.what());
        }
        *server = nullptr;
    }
    // The session is closed last because the servers were started on it.
    if (m_session) {
        CLOG_DEBUG(tag, "VORTELL_Close - start");
        try {
            if (VORTELL_Close(m_session))
                CLOG_DEBUG(tag, "VORTELL_Close - SUCCESS");
            else
                CLOG_ERROR(tag, "Failed to close VORTELL_Close.");
        } catch (const std::exception& e) {
            CLOG_ERROR(tag, "VORTELL_Close Exception: {}", e.what());
        }
        m_session = nullptr;
    }
}

bool EasyConnection::checkProductP2PID(const std::string& productP2PID)
{
    if (productP2PID.empty()) {
        CLOG_DEBUG("[EasyConnection] ", "productP2PID is empty.");
        return false;
    }
    // The marker may stand anywhere in the text, not only at its start.
    if (productP2PID.find(ProductMarker) != std::string::npos)
        return true;
    CLOG_DEBUG("[EasyConnection] ", "productID is invalid. productID = {}", productP2PID);
    return false;
}

bool EasyConnection::parseDeviceInfoJson(const std::string& text, uint16_t& http, uint16_t& https,
                                         uint16_t& rtsp) const
{
    const char* tag = m_tag.c_str();
    // Text ahead of the first brace is skipped: from info={"http":"80"} only the object is parsed.
    // Anything but white space after the object is a parse error.
    const auto brace = text.find('{');
    if (brace == std::string::npos) {
        CLOG_DEBUG(tag, "Invalid Json format in VORTELL_deviceInfo message.");
        return false;
    }
    const std::string json = text.substr(brace);
    CLOG_DEBUG(tag, "Json of VORTELL_GetDeviceInfo: {}", json);
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        CLOG_ERROR(tag, "Failed to parse Json of VORTELL_GetDeviceInfo. ErrorOffset={}, ErrorMessage={}",
                   doc.GetErrorOffset(), rapidjson::GetParseError_En(doc.GetParseError()));
        return false;
    }
    // A missing member and one that is not a string both read as empty, so "http":80, a number,
    // counts as no HTTP port.
    auto member = [&doc](const char* name) {
        if (!doc.IsObject())
            return std::string();
        const auto it = doc.FindMember(name);
        return it != doc.MemberEnd() && it->value.IsString()
                   ? std::string(it->value.GetString(), it->value.GetStringLength())
                   : std::string();
    };
    const std::string httpText = member("http"), httpsText = member("https"), rtspText = member("rtsp");
    // The outputs are filled one by one, so a failure may leave some changed: http "80" with rtsp
    // "x" sets http to 80 and then returns false.
    try {
        if (!httpText.empty())
            http = PortValue(httpText);
        if (!rtspText.empty())
            rtsp = PortValue(rtspText);
        if (!httpsText.empty())
            https = PortValue(httpsText);
    } catch (const std::exception& e) {
        CLOG_ERROR(tag, "Invalid value in http({}) or rtsp({} or https({}), Exception={}", httpText, rtspText,
                   httpsText, e.what());
        return false;
    }
    return true;
}

} // namespace Corvane::Device
