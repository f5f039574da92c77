#include "Z4DDNS.h"

#include "BoundedExchange.h"
#include "MacTextToBytes.h"

#include "Log.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <mutex>

namespace Corvane::Library {

namespace {

constexpr const char* Tag = "[Z4-DDNS] ";
constexpr std::size_t ReceiveCapacity = 1024;
// An 80-byte plain body with PKCS#7 padding.
constexpr std::size_t MaxEncryptedReply = 96;

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}
Z4DDNSService& ServiceSetting()
{
    static Z4DDNSService service;
    return service;
}
std::chrono::milliseconds& TimeoutSetting()
{
    static std::chrono::milliseconds timeout{10000};
    return timeout;
}

uint16_t BigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

std::string Dotted(const uint8_t* p)
{
    return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." + std::to_string(p[3]);
}

} // namespace

bool Z4DDNS::LoadLegacyProvider()
{
    // Loading a provider by hand ends the automatic loading of the default
    // one, so both are loaded: TLS keeps its ciphers. They are unloaded at
    // the process's end, before OpenSSL's own clean-up.
    struct Providers
    {
        OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        ~Providers()
        {
            if (legacy)
                OSSL_PROVIDER_unload(legacy);
            if (defaults)
                OSSL_PROVIDER_unload(defaults);
        }
    };
    static const Providers providers;
    static const bool loaded = [] {
        EVP_CIPHER* seed = EVP_CIPHER_fetch(nullptr, "SEED-CBC", nullptr);
        const bool ok = providers.defaults && providers.legacy && seed;
        EVP_CIPHER_free(seed);
        if (!ok)
            CLOG_ERROR(Tag, "OpenSSL legacy provider not available: partner DDNS lookups fail");
        return ok;
    }();
    return loaded;
}

void Z4DDNS::SetService(const Z4DDNSService& service)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    ServiceSetting() = service;
}

void Z4DDNS::SetExchangeTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    TimeoutSetting() = timeout;
}

Z4DDNS::Z4DDNS(boost::asio::io_context& ioContext)
    : m_ioContext(ioContext)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    m_service = ServiceSetting();
    m_timeout = TimeoutSetting();
}

Z4DDNS::~Z4DDNS() = default;

uint16_t Z4DDNS::Crc16X25(const uint8_t* data, std::size_t size)
{
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        uint8_t a = static_cast<uint8_t>(data[i] ^ (crc & 0xFF));
        a = static_cast<uint8_t>(a ^ (a << 4));
        crc = static_cast<uint16_t>((a << 8) ^ (a << 3) ^ (a >> 4) ^ (crc >> 8));
    }
    return static_cast<uint16_t>(crc ^ 0xFFFF);
}

bool Z4DDNS::SeedCbc(bool encrypt, const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                     const uint8_t* data, std::size_t size, std::vector<uint8_t>& out)
{
    out.clear();
    if (key.size() != 16 || iv.size() != 16 || !LoadLegacyProvider())
        return false;
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(EVP_CIPHER_fetch(nullptr, "SEED-CBC", nullptr),
                                                                   &EVP_CIPHER_free);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!cipher || !ctx
        || EVP_CipherInit_ex(ctx.get(), cipher.get(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return false;
    out.resize(size + 16);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data, static_cast<int>(size)) != 1
        || EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(written + last));
    return true;
}

std::vector<uint8_t> Z4DDNS::Frame(const std::vector<uint8_t>& body)
{
    const std::size_t length = body.size() + 2;
    std::vector<uint8_t> packet{static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), 0x01, 0x00,
                                0x01};
    const uint16_t headerCrc = Crc16X25(packet.data(), packet.size());
    packet.push_back(static_cast<uint8_t>(headerCrc >> 8));
    packet.push_back(static_cast<uint8_t>(headerCrc & 0xFF));
    packet.insert(packet.end(), body.begin(), body.end());
    const uint16_t bodyCrc = Crc16X25(body.data(), body.size());
    packet.push_back(static_cast<uint8_t>(bodyCrc >> 8));
    packet.push_back(static_cast<uint8_t>(bodyCrc & 0xFF));
    return packet;
}

std::vector<uint8_t> Z4DDNS::BuildRequest(const std::string& mac, const std::vector<uint8_t>& key,
                                          const std::vector<uint8_t>& iv)
{
    std::array<uint8_t, 6> macBytes{};
    MacTextToBytes(mac, macBytes);
    std::vector<uint8_t> plain{0x41};
    plain.insert(plain.end(), macBytes.begin(), macBytes.end());
    std::vector<uint8_t> body;
    // A failed encryption sends the packet with an empty body all the same.
    SeedCbc(true, key, iv, plain.data(), plain.size(), body);
    return Frame(body);
}

bool Z4DDNS::ParseReply(const uint8_t* data, std::size_t size, const std::vector<uint8_t>& key,
                        const std::vector<uint8_t>& iv, Z4DDNSReply& reply)
{
    if (size < 2)
        return false;
    const std::size_t length = BigEndian16(data);
    if (length < 2)
        return false;
    const std::size_t bodySize = length - 2;
    if (bodySize > MaxEncryptedReply || 7 + bodySize > size)
        return false;
    std::vector<uint8_t> plain;
    if (!SeedCbc(false, key, iv, data + 7, bodySize, plain) || plain.size() != PlainReplySize)
        return false;
    reply.result = BigEndian16(&plain[1]);
    reply.deviceAddress = Dotted(&plain[44]);
    reply.http = BigEndian16(&plain[54]);
    reply.https = BigEndian16(&plain[56]);
    reply.rtsp = BigEndian16(&plain[58]);
    reply.serverAddress = Dotted(&plain[74]);
    reply.serverPort = BigEndian16(&plain[78]);
    return true;
}

bool Z4DDNS::Query(const std::string& mac, std::string& address, uint16_t& http, uint16_t& https, uint16_t& rtsp,
                   std::string serverAddress, uint16_t serverPort)
{
    return query(mac, address, http, https, rtsp, std::move(serverAddress), serverPort, 0);
}

bool Z4DDNS::query(const std::string& mac, std::string& address, uint16_t& http, uint16_t& https, uint16_t& rtsp,
                   std::string serverAddress, uint16_t serverPort, int redirections)
{
    namespace asio = boost::asio;
    using asio::ip::tcp;

    // Raises on a bad MAC text before anything goes out.
    std::array<uint8_t, 6> macBytes{};
    MacTextToBytes(mac, macBytes);

    if (m_service.host.empty() && serverAddress.empty()) {
        CLOG_ERROR(Tag, "resolve ddns server querry falied");
        return false;
    }

    tcp::endpoint endpoint;
    if (serverAddress.empty()) {
        boost::system::error_code ec;
        tcp::resolver resolver(m_ioContext);
        const auto results = resolver.resolve(m_service.host, "http", asio::ip::resolver_base::address_configured, ec);
        if (ec || results.empty()) {
            CLOG_ERROR(Tag, "resolve ddns server querry falied");
            return false;
        }
        for (const auto& result : results) {
            CLOG_DEBUG(Tag, "DDNS Server address: {}:{}", result.endpoint().address().to_string(), ServerPort);
            serverAddress = result.endpoint().address().to_string();
        }
        serverPort = ServerPort;
    }
    boost::system::error_code ec;
    const auto serverIp = asio::ip::make_address(serverAddress, ec);
    BoundedExchange exchange(m_timeout);
    if (!ec)
        ec = exchange.connect(tcp::endpoint(serverIp, serverPort));
    if (ec) {
        CLOG_ERROR(Tag, "DDNS server connection failed({}), Message:{}", ec.value(), ec.message());
        exchange.close();
        return false;
    }
    CLOG_DEBUG(Tag, "DDNS server connection success");

    exchange.send(BuildRequest(mac, m_service.key, m_service.iv));
    std::vector<uint8_t> received;
    ec = exchange.receive(ReceiveCapacity, received);
    exchange.close();
    if (ec) {
        if (ec == asio::error::eof)
            CLOG_ERROR(Tag, "DDNS server disconnected");
        else
            CLOG_ERROR(Tag, "DDNS server read failed({}), Message:{}", ec.value(), ec.message());
        return false;
    }

    Z4DDNSReply reply;
    if (!ParseReply(received.data(), received.size(), m_service.key, m_service.iv, reply)) {
        CLOG_ERROR(Tag, "Received data decrypt length error");
        return false;
    }
    if (reply.result != 0)
        return false;
    CLOG_DEBUG(Tag, "New DDNS Server address: {}:{}", reply.serverAddress, reply.serverPort);
    if (reply.serverAddress == serverAddress && reply.serverPort == ServerPort) {
        address = reply.deviceAddress;
        http = reply.http;
        https = reply.https;
        rtsp = reply.rtsp;
        return true;
    }
    // A server that keeps naming another (or itself on another port) must
    // not hold the lookup forever.
    if (redirections >= MaxRedirections) {
        CLOG_ERROR(Tag, "DDNS Server redirection limit ({}) reached", MaxRedirections);
        return false;
    }
    CLOG_DEBUG(Tag, "DDNS Server redirection");
    return query(mac, address, http, https, rtsp, reply.serverAddress, reply.serverPort, redirections + 1);
}

} // namespace Corvane::Library
