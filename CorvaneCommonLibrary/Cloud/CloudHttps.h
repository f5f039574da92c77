#pragma once

// REST client of the maker's cloud account service: the token, the cloud
// user, the user's devices, device registration and the TURN/STUN
// configuration. Every operation is one HTTPS exchange over TLS 1.2 with a
// certificate verified against the system's trust store (or SSL_CERT_FILE)
// and a host name that must match; no connection is reused.
//
// Synchronous: each call blocks its thread (a cloud worker) for the whole
// exchange, bounded by the request time-out (30 s unless set) and a reply of
// at most 1 MiB. The token request sends the credentials in its form body,
// never in the URL, and no log line carries a password, token or TURN
// credential.

#include "Cloud/CloudRecords.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace Corvane::Library {

class CloudHttps
{
public:
    static constexpr const char* ClientId = "7e2b9d31-c5f0-4a68-9d12-b3e8f0a7c615";
    static constexpr std::size_t MaxReplyBytes = 1024 * 1024;

    static void SetRequestTimeout(std::chrono::milliseconds timeout);

    CloudHttps(boost::asio::io_context& ioContext, const CloudHosts& hosts);
    ~CloudHttps();
    CloudHttps(const CloudHttps&) = delete;
    CloudHttps& operator=(const CloudHttps&) = delete;

    // The HTTP status, 0 without an answer; outputs only for 200 and 201.
    int GetToken(const CloudCredential& credential, std::string& accessToken, std::string& userId,
                 std::string& iotHubToken);
    bool CreateUser(const CloudCredential& credential);
    bool GetDevices(const std::string& accessToken, const std::string& rId, CloudDeviceList& list);
    bool DeleteDevices(const std::string& accessToken, const std::vector<std::string>& deviceIds);
    // The status (200 or 201) on success, else the error answer's "code"
    // (0 when there is none).
    int RegisterDevice(const std::string& accessToken, const CloudDeviceRegistration& registration,
                       std::string& deviceId);
    bool GetTurnConfig(const std::string& accessToken, CloudIceServerList& list);
    bool GetTurnConfig2(const std::string& accessToken, CloudTurnConfig& config);

    // One exchange. `contentType` empty means application/json. Every
    // failure is caught and logged; status stays as the caller set it unless
    // an answer was read.
    void requestPost(const std::string& verb, const std::string& host, const std::string& target,
                     const std::string& token, const std::string& body, int& status, std::string& response,
                     const std::string& contentType = {});

    // Bodies as they are sent, for tests.
    static std::string CreateUserBody(const CloudCredential& credential);
    static std::string DeleteDevicesBody(const std::vector<std::string>& deviceIds);
    static std::string RegisterDeviceBody(const CloudDeviceRegistration& registration);
    static std::string TokenBody(const CloudCredential& credential);
    // Readers of the answers (the reader's rules: the first shape error
    // stops the reading, what was read stays).
    static void ReadToken(const std::string& json, CloudToken& token);
    static void ReadDeviceList(const std::string& json, CloudDeviceList& list);
    static void ReadIceServerList(const std::string& json, CloudIceServerList& list);
    static void ReadTurnConfig(const std::string& json, CloudTurnConfig& config);
    static void ReadRegistration(const std::string& json, std::string& deviceId);
    static int ReadErrorCode(const std::string& json);

private:
    CloudHosts m_hosts;
    boost::asio::io_context& m_ioContext;
};

} // namespace Corvane::Library
