#pragma once

// Records exchanged with the maker's cloud account service: what the REST
// client (CloudHttps) sends and reads, and what the cloud service hands to
// the P2P relay connection.

#include <string>
#include <vector>

namespace Corvane::Library {

struct CloudCredential
{
    std::string userName;
    std::string password; // never logged
};

// The token answer; only three members leave the token request.
struct CloudToken
{
    std::string access_token;
    std::string access_token_iothub;
    std::string refresh_token;
    std::string token_type;
    int expires_in = 0;
    std::string userId;
    std::string jti;
    std::string scope;
    std::string sessionToken;
};

struct CloudDevice
{
    std::string deviceId;
    std::string firmware;
    std::string model;
    int maxChannels = 0;
    std::string rId;
    std::vector<std::string> encryption;
    bool latestIssuedDeviceId = false;
};

struct CloudDeviceList
{
    std::string self;
    int nextPageNumber = 0;
    std::vector<CloudDevice> devices;
};

struct CloudDeviceRegistration
{
    std::string rId;
    std::string deviceUser;
    std::string devicePassword; // never logged
};

struct CloudIceServer
{
    std::vector<std::string> urls;
    std::string username;
    std::string credential; // never logged
};

struct CloudIceServerList
{
    std::string self;
    std::vector<CloudIceServer> iceServers;
};

struct CloudTurnConfig
{
    std::string self;
    std::string stunAddress;
    std::string turnAddress;
    std::string turnUserName;
    std::string turnCredential; // never logged
};

// The hosts and port of the cloud's three REST services.
struct CloudHosts
{
    std::string apiHost;
    std::string authHost;
    std::string turnHost;
    std::string port = "443";
};

} // namespace Corvane::Library
