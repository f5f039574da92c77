#pragma once

// The partner edition's DDNS service: the current public address and HTTP,
// HTTPS and RTSP ports of a device, by its MAC address. One question over
// TCP port 11002 in a SEED-CBC encrypted packet, one encrypted answer; the
// answer may name another server that holds the device's record, which is
// then asked the same (at most MaxRedirections times in a row).
//
// The first server's host name and the cipher key and IV must match the
// partner's deployment: they are settings of the installation
// (SetService). Without them a query fails with a log line and nothing
// leaves the machine. SEED comes from OpenSSL's legacy provider, loaded
// once per process (LoadLegacyProvider); without it queries fail.
//
// A short-lived client, made for one lookup; Query blocks its caller, each
// exchange bounded by the exchange time-out.

#include <boost/asio/io_context.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Library {

struct Z4DDNSService
{
    std::string host;
    std::vector<uint8_t> key; // 16 bytes
    std::vector<uint8_t> iv;  // 16 bytes
};

// The plain answer body of a server, at its fixed offsets.
struct Z4DDNSReply
{
    uint16_t result = 0xFFFF;
    std::string deviceAddress;
    uint16_t http = 0, https = 0, rtsp = 0;
    std::string serverAddress;
    uint16_t serverPort = 0;
};

class Z4DDNS
{
public:
    static constexpr uint16_t ServerPort = 11002;
    static constexpr int MaxRedirections = 5;
    static constexpr std::size_t PlainReplySize = 80;

    // Loads OpenSSL's legacy provider (SEED) next to the default one; true
    // when SEED-CBC is available. Once per process; later calls answer the
    // first outcome.
    static bool LoadLegacyProvider();
    static void SetService(const Z4DDNSService& service);
    static void SetExchangeTimeout(std::chrono::milliseconds timeout);

    explicit Z4DDNS(boost::asio::io_context& ioContext);
    virtual ~Z4DDNS();
    Z4DDNS(const Z4DDNS&) = delete;
    Z4DDNS& operator=(const Z4DDNS&) = delete;

    // With an empty server address the first server is looked up by its
    // host name and asked on 11002; otherwise that server and port. Raises
    // std::invalid_argument("Invalid input string") for a MAC text that is
    // not hexadecimal, before any network activity.
    virtual bool Query(const std::string& mac, std::string& address, uint16_t& http, uint16_t& https,
                       uint16_t& rtsp, std::string serverAddress, uint16_t serverPort);

    static uint16_t Crc16X25(const uint8_t* data, std::size_t size);
    // The request packet for a MAC text (empty body when encryption fails).
    static std::vector<uint8_t> BuildRequest(const std::string& mac, const std::vector<uint8_t>& key,
                                             const std::vector<uint8_t>& iv);
    // Frames a body into a packet (length, fixed bytes, both CRCs).
    static std::vector<uint8_t> Frame(const std::vector<uint8_t>& encryptedBody);
    // Reads a received packet: false (a length error) when its body does
    // not lie within the bytes, exceeds 96 bytes or does not decrypt to
    // exactly 80 bytes.
    static bool ParseReply(const uint8_t* data, std::size_t size, const std::vector<uint8_t>& key,
                           const std::vector<uint8_t>& iv, Z4DDNSReply& reply);
    static bool SeedCbc(bool encrypt, const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                        const uint8_t* data, std::size_t size, std::vector<uint8_t>& out);

private:
    bool query(const std::string& mac, std::string& address, uint16_t& http, uint16_t& https, uint16_t& rtsp,
               std::string serverAddress, uint16_t serverPort, int redirections);

    boost::asio::io_context& m_ioContext;
    Z4DDNSService m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace Corvane::Library
