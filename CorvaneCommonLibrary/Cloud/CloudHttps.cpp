#include "CloudHttps.h"

#include "Json/JsonReader.h"
#include "Json/JsonWriter.h"
#include "Log.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <rapidjson/document.h>

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace Corvane::Library {

namespace {

constexpr const char* Tag = "[CloudHttps] ";

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::chrono::milliseconds& TimeoutSetting()
{
    static std::chrono::milliseconds timeout{30000};
    return timeout;
}
std::chrono::milliseconds RequestTimeout()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return TimeoutSetting();
}

bool Succeeded(int status)
{
    return status == 200 || status == 201;
}

// Form encoding of one value (RFC 3986 unreserved characters stay).
std::string FormEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

void ReadLinks(JsonReader& reader, std::string& self)
{
    reader.Member("links").StartObject().Member("self").ReadString(self).EndObject();
}

// Runs one step of an exchange on its own context: the stream's deadline
// ends a step that does not finish.
void RunStep(boost::asio::io_context& io, boost::system::error_code& ec)
{
    io.restart();
    io.run();
    if (ec)
        throw boost::system::system_error(ec);
}

} // namespace

void CloudHttps::SetRequestTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    TimeoutSetting() = timeout;
}

CloudHttps::CloudHttps(boost::asio::io_context& ioContext, const CloudHosts& hosts)
    : m_hosts(hosts)
    , m_ioContext(ioContext)
{
    CLOG_DEBUG(Tag, "CloudHttps::CloudHttps()");
}

CloudHttps::~CloudHttps()
{
    CLOG_DEBUG(Tag, "CloudHttps::~CloudHttps()");
}

void CloudHttps::requestPost(const std::string& verb, const std::string& host, const std::string& target,
                             const std::string& token, const std::string& body, int& status, std::string& response,
                             const std::string& contentType)
{
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    using asio::ip::tcp;

    CLOG_DEBUG(Tag, "CloudHttps::requestPost - START, host={}", host);
    try {
        asio::ssl::context context(asio::ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(context.native_handle(), TLS1_2_VERSION);
        context.set_options(asio::ssl::context::no_compression);
        CLOG_DEBUG(Tag, "CloudHttps::requestPost - set_default_verify_paths");
        context.set_default_verify_paths();
        CLOG_DEBUG(Tag, "CloudHttps::requestPost - set_verify_mode");
        context.set_verify_mode(asio::ssl::verify_peer);
        context.set_verify_callback(asio::ssl::host_name_verification(host));

        // The exchange runs on a context of its own so that its deadline
        // cannot be held up by other work of the cloud pool.
        asio::io_context io;
        beast::ssl_stream<beast::tcp_stream> stream(io, context);
        CLOG_DEBUG(Tag, "CloudHttps::requestPost - SSL_set_tlsext_host_name");
        if (!SSL_set_tlsext_host_name(stream.native_handle(), host.c_str()))
            throw boost::system::system_error(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category());

        const auto timeout = RequestTimeout();
        boost::system::error_code ec;
        CLOG_DEBUG(Tag, "CloudHttps::requestPost - resolve");
        tcp::resolver resolver(io);
        tcp::resolver::results_type endpoints;
        resolver.async_resolve(host, m_hosts.port, tcp::resolver::address_configured,
                               [&](const boost::system::error_code& e, tcp::resolver::results_type r) {
                                   ec = e;
                                   endpoints = std::move(r);
                               });
        io.restart();
        if (io.run_for(timeout) == 0 && !io.stopped()) {
            resolver.cancel();
            io.run();
        }
        if (ec)
            throw boost::system::system_error(ec);

        CLOG_DEBUG(Tag, "CloudHttps::requestPost - connect");
        beast::get_lowest_layer(stream).expires_after(timeout);
        beast::get_lowest_layer(stream).async_connect(
            endpoints, [&ec](const boost::system::error_code& e, const tcp::endpoint&) { ec = e; });
        RunStep(io, ec);

        CLOG_DEBUG(Tag, "CloudHttps::requestPost - handshake");
        beast::get_lowest_layer(stream).expires_after(timeout);
        stream.async_handshake(asio::ssl::stream_base::client, [&ec](const boost::system::error_code& e) { ec = e; });
        RunStep(io, ec);

        http::request<http::string_body> request{http::string_to_verb(verb), target, 11};
        request.set(http::field::host, host);
        request.set(http::field::user_agent, "Boost.Beast/347");
        if (!token.empty())
            request.set(http::field::authorization, "Bearer " + token);
        if (!body.empty()) {
            request.set(http::field::content_length, std::to_string(body.size()));
            request.set(http::field::content_type, contentType.empty() ? "application/json" : contentType);
            request.body() = body;
        }

        CLOG_DEBUG(Tag, "CloudHttps::requestPost - write");
        beast::get_lowest_layer(stream).expires_after(timeout);
        http::async_write(stream, request, [&ec](const boost::system::error_code& e, std::size_t) { ec = e; });
        RunStep(io, ec);

        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(MaxReplyBytes);
        beast::get_lowest_layer(stream).expires_after(timeout);
        http::async_read(stream, buffer, parser, [&ec](const boost::system::error_code& e, std::size_t) { ec = e; });
        RunStep(io, ec);

        CLOG_DEBUG(Tag, "CloudHttps::requestPost - Respone");
        const auto& message = parser.get();
        status = static_cast<int>(message.result_int());
        if (!message.body().empty()) {
            CLOG_DEBUG(Tag, "CloudHttps::requestPost - Respone Body size = {}", message.body().size());
            response = message.body();
        }

        auto& socket = beast::get_lowest_layer(stream).socket();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        if (ec && ec != asio::error::eof && ec != asio::error::not_connected)
            throw boost::system::system_error(ec);
        boost::system::error_code ignored;
        socket.close(ignored);
    } catch (const std::exception& error) {
        CLOG_ERROR(Tag, "Error = {}", error.what());
    }
}

std::string CloudHttps::TokenBody(const CloudCredential& credential)
{
    return "grant_type=password&username=" + FormEncode(credential.userName) + "&password="
        + FormEncode(credential.password) + "&client_id=" + ClientId;
}

int CloudHttps::GetToken(const CloudCredential& credential, std::string& accessToken, std::string& userId,
                         std::string& iotHubToken)
{
    // The credentials travel in the body of the POST, never in the URL that
    // proxies and server logs keep.
    const std::string target = "/v1.0/oauth2/token";
    CLOG_DEBUG(Tag, "target = {}", target);
    int status = 0;
    std::string response;
    requestPost("POST", m_hosts.authHost, target, {}, TokenBody(credential), status, response,
                "application/x-www-form-urlencoded");
    if (!Succeeded(status)) {
        CLOG_ERROR(Tag, "GetToken Failed - status={}", response);
        return status;
    }
    CloudToken token;
    ReadToken(response, token);
    accessToken = token.access_token;
    userId = token.userId;
    iotHubToken = token.access_token_iothub;
    return status;
}

std::string CloudHttps::CreateUserBody(const CloudCredential& credential)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("xvd").WriteString(credential.userName);
    writer.Member("password").WriteString(credential.password);
    writer.EndObject();
    return writer.GetString();
}

bool CloudHttps::CreateUser(const CloudCredential& credential)
{
    CLOG_DEBUG(Tag, "CloudHttps::CreateUser - START");
    int status = 0;
    std::string response;
    requestPost("POST", m_hosts.apiHost, "/v1.0/user-management/user", {}, CreateUserBody(credential), status,
                response);
    if (!Succeeded(status)) {
        CLOG_ERROR(Tag, "CreateUser Failed - status={}", response);
        return false;
    }
    CLOG_INFO(Tag, "CreateUser Succeeded - username={}", credential.userName);
    return true;
}

bool CloudHttps::GetDevices(const std::string& accessToken, const std::string& rId, CloudDeviceList& list)
{
    std::string target = "/v1.0/device-management/user/devices";
    if (!rId.empty())
        target += "?rId=" + rId;
    int status = 0;
    std::string response;
    requestPost("GET", m_hosts.apiHost, target, accessToken, {}, status, response);
    if (!Succeeded(status)) {
        CLOG_ERROR(Tag, "GetDevices Failed - status={}", response);
        return false;
    }
    CLOG_DEBUG(Tag, "before reader = {}", response);
    ReadDeviceList(response, list);
    CLOG_DEBUG(Tag, "devices size = {}", list.devices.size());
    for (const auto& device : list.devices) {
        CLOG_DEBUG(Tag, "Device Info - deviceId = {}", device.deviceId);
        CLOG_DEBUG(Tag, "Device Info - firmware = {}", device.firmware);
        CLOG_DEBUG(Tag, "Device Info - model = {}", device.model);
        CLOG_DEBUG(Tag, "Device Info - maxChannels = {} size()={}", device.maxChannels, device.encryption.size());
        for (const auto& method : device.encryption)
            CLOG_DEBUG(Tag, "Device Info - encryption = {}", method);
    }
    return true;
}

std::string CloudHttps::DeleteDevicesBody(const std::vector<std::string>& deviceIds)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("deviceIds").StartArray();
    for (const auto& id : deviceIds)
        writer.WriteString(id);
    writer.EndArray();
    writer.EndObject();
    return writer.GetString();
}

bool CloudHttps::DeleteDevices(const std::string& accessToken, const std::vector<std::string>& deviceIds)
{
    const std::string body = DeleteDevicesBody(deviceIds);
    CLOG_INFO(Tag, "DeleteDevices request = {}", body);
    int status = 0;
    std::string response;
    requestPost("DELETE", m_hosts.apiHost, "/v1.0/device-management/user/devices", accessToken, body, status,
                response);
    if (!Succeeded(status)) {
        CLOG_ERROR(Tag, "DeleteDevice Failed - status={}", response);
        return false;
    }
    CLOG_INFO(Tag, "Successfully DeleteDevice. Response={}", response);
    return true;
}

std::string CloudHttps::RegisterDeviceBody(const CloudDeviceRegistration& registration)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("rId").WriteString(registration.rId);
    writer.Member("deviceUser").WriteString(registration.deviceUser);
    writer.Member("devicePassword").WriteString(registration.devicePassword);
    writer.EndObject();
    return writer.GetString();
}

int CloudHttps::RegisterDevice(const std::string& accessToken, const CloudDeviceRegistration& registration,
                               std::string& deviceId)
{
    int status = 0;
    std::string response;
    requestPost("POST", m_hosts.apiHost, "/v1.0/device-management/user/device", accessToken,
                RegisterDeviceBody(registration), status, response);
    if (!Succeeded(status)) {
        CLOG_ERROR(Tag, "RegisterDevice Failed - status={}", response);
        return ReadErrorCode(response);
    }
    ReadRegistration(response, deviceId);
    CLOG_INFO(Tag, "Successfully registered device. DeviceId={}", deviceId);
    return status;
}

bool CloudHttps::GetTurnConfig(const std::string& accessToken, CloudIceServerList& list)
{
    int status = 0;
    std::string response;
    requestPost("POST", m_hosts.turnHost, "/v1.0/turn/token", accessToken, {}, status, response);
    if (!Succeeded(status)) {
        CLOG_ERROR(Tag, "GetTurnConfig Failed - status={}", response);
        return false;
    }
    ReadIceServerList(response, list);
    CLOG_DEBUG(Tag, "iceServers size = {}", list.iceServers.size());
    for (const auto& server : list.iceServers) {
        CLOG_DEBUG(Tag, "IceServer Info - url size = {}", server.urls.size());
        for (const auto& url : server.urls)
            CLOG_DEBUG(Tag, "  IceServer Info - url = {}", url);
        CLOG_DEBUG(Tag, "IceServer Info - username = {}", server.username);
    }
    return true;
}

bool CloudHttps::GetTurnConfig2(const std::string& accessToken, CloudTurnConfig& config)
{
    int status = 0;
    std::string response;
    requestPost("POST", m_hosts.turnHost, "/v1.0/turn/token", accessToken, {}, status, response);
    if (!Succeeded(status)) {
        CLOG_ERROR(Tag, "GetTurnConfig2 Failed - status={}", response);
        return false;
    }
    ReadTurnConfig(response, config);
    CLOG_DEBUG(Tag, "stunAddress = {}", config.stunAddress);
    CLOG_DEBUG(Tag, "turnAddress = {}", config.turnAddress);
    CLOG_DEBUG(Tag, "turnUserName = {}", config.turnUserName);
    return true;
}

void CloudHttps::ReadToken(const std::string& json, CloudToken& token)
{
    JsonReader reader(json.c_str());
    reader.StartObject();
    reader.Member("access_token").ReadString(token.access_token);
    reader.Member("access_token_iothub").ReadString(token.access_token_iothub);
    reader.Member("refresh_token").ReadString(token.refresh_token);
    reader.Member("token_type").ReadString(token.token_type);
    reader.Member("expires_in").ReadInt(token.expires_in);
    reader.Member("userId").ReadString(token.userId);
    reader.Member("jti").ReadString(token.jti);
    reader.Member("scope").ReadString(token.scope);
    reader.Member("sessionToken").ReadString(token.sessionToken);
    reader.EndObject();
}

void CloudHttps::ReadDeviceList(const std::string& json, CloudDeviceList& list)
{
    JsonReader reader(json.c_str());
    reader.StartObject();
    ReadLinks(reader, list.self);
    reader.Member("data").StartObject();
    reader.Member("nextPageNumber").ReadInt(list.nextPageNumber);
    std::size_t count = 0;
    reader.Member("devices").StartArray(&count);
    if (!reader.HasError())
        list.devices.resize(count);
    for (std::size_t i = 0; i < count && !reader.HasError(); ++i) {
        auto& device = list.devices[i];
        reader.StartObject();
        reader.Member("deviceId").ReadString(device.deviceId);
        reader.Member("firmware").ReadString(device.firmware);
        reader.Member("model").ReadString(device.model);
        reader.Member("maxChannels").ReadInt(device.maxChannels);
        reader.Member("rId").ReadString(device.rId);
        std::size_t methods = 0;
        reader.Member("encryption").StartArray(&methods);
        if (!reader.HasError())
            device.encryption.resize(methods);
        for (std::size_t m = 0; m < methods && !reader.HasError(); ++m)
            reader.ReadString(device.encryption[m]);
        reader.EndArray();
        reader.Member("latestIssuedDeviceId").ReadBool(device.latestIssuedDeviceId);
        reader.EndObject();
    }
    reader.EndArray();
    reader.EndObject();
    reader.EndObject();
}

void CloudHttps::ReadIceServerList(const std::string& json, CloudIceServerList& list)
{
    // Read by hand: "username" and "credential" are optional, which the
    // shared reader has no way to say. The same rules otherwise: the first
    // value of another shape ends the reading, what was read stays.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    auto text = [](const rapidjson::Value& value, std::string& out) {
        if (value.IsNull())
            out.clear();
        else if (value.IsString())
            out.assign(value.GetString(), value.GetStringLength());
        else
            return false;
        return true;
    };
    if (document.HasParseError() || !document.IsObject())
        return;
    const auto links = document.FindMember("links");
    if (links == document.MemberEnd() || !links->value.IsObject())
        return;
    const auto self = links->value.FindMember("self");
    if (self == links->value.MemberEnd() || !text(self->value, list.self))
        return;
    const auto data = document.FindMember("data");
    if (data == document.MemberEnd() || !data->value.IsObject())
        return;
    const auto servers = data->value.FindMember("iceServers");
    if (servers == data->value.MemberEnd() || !servers->value.IsArray())
        return;
    list.iceServers.resize(servers->value.Size());
    for (rapidjson::SizeType i = 0; i < servers->value.Size(); ++i) {
        const auto& element = servers->value[i];
        auto& server = list.iceServers[i];
        if (!element.IsObject())
            return;
        const auto urls = element.FindMember("urls");
        if (urls == element.MemberEnd() || !urls->value.IsArray())
            return;
        server.urls.resize(urls->value.Size());
        for (rapidjson::SizeType u = 0; u < urls->value.Size(); ++u)
            if (!text(urls->value[u], server.urls[u]))
                return;
        const auto username = element.FindMember("username");
        if (username != element.MemberEnd() && !text(username->value, server.username))
            return;
        const auto credential = element.FindMember("credential");
        if (credential != element.MemberEnd() && !text(credential->value, server.credential))
            return;
    }
}

void CloudHttps::ReadTurnConfig(const std::string& json, CloudTurnConfig& config)
{
    JsonReader reader(json.c_str());
    reader.StartObject();
    ReadLinks(reader, config.self);
    reader.Member("data").StartObject();
    reader.Member("stunAddress").ReadString(config.stunAddress);
    reader.Member("turnAddress").ReadString(config.turnAddress);
    reader.Member("turnUserName").ReadString(config.turnUserName);
    reader.Member("turnCredential").ReadString(config.turnCredential);
    reader.EndObject();
    reader.EndObject();
}

void CloudHttps::ReadRegistration(const std::string& json, std::string& deviceId)
{
    JsonReader reader(json.c_str());
    std::string self;
    reader.StartObject();
    ReadLinks(reader, self);
    reader.Member("data").StartObject().Member("deviceId").ReadString(deviceId).EndObject();
    reader.EndObject();
}

int CloudHttps::ReadErrorCode(const std::string& json)
{
    JsonReader reader(json.c_str());
    int code = 0;
    reader.StartObject().Member("code").ReadInt(code);
    return reader.HasError() ? 0 : code;
}

} // namespace Corvane::Library
