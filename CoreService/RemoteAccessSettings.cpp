/*
 * Reads the remote-access settings by name and sets them on the two DDNS clients, through static
 * calls that hold for the whole process. The partner's key and IV are first turned from
 * hexadecimal text into bytes, and a bad value is reported by its setting's name.
 */
#include "RemoteAccessSettings.h"

#include "Log.h"
#include "Partner/Z4DDNS.h"
#include "remote/UmbrixDDNS.h"

#include <cstdint>
#include <vector>

namespace Corvane::Core {

namespace {

std::string Value(const std::map<std::string, std::string>& settings, const char* key)
{
    const auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
}

// 16 bytes from 32 hexadecimal digits; empty for anything else.
std::vector<uint8_t> Bytes16(const std::string& hex, const char* key)
{
    std::vector<uint8_t> out;
    // A setting left out is no error, so it gives no bytes and no log line.
    if (hex.empty())
        return out;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (hex.size() == 32) {
        for (std::size_t i = 0; i < 32; i += 2) {
            const int high = digit(hex[i]);
            const int low = digit(hex[i + 1]);
            if (high < 0 || low < 0) {
                out.clear();
                break;
            }
            // The first digit is the high half: "a7" gives 10 * 16 + 7 = 167.
            out.push_back(static_cast<uint8_t>(high << 4 | low));
        }
    }
    // Catches both a wrong length, where the loop never ran, and a bad digit, which emptied the
    // bytes.
    if (out.size() != 16) {
        CLOG_ERROR(LogTag::Service, "[remoteaccess] {} is not 32 hexadecimal digits: partner DDNS lookups fail", key);
        out.clear();
    }
    return out;
}

} // namespace

void ApplyRemoteAccessSettings(const std::map<std::string, std::string>& settings)
{
    ::Corvane::Device::UmbrixDDNS::SetDirectoryHost(Value(settings, "ddnsdirectory"));
    ::Corvane::Library::Z4DDNSService service;
    service.host = Value(settings, "partnerddns");
    service.key = Bytes16(Value(settings, "partnerddnskey"), "partnerddnskey");
    service.iv = Bytes16(Value(settings, "partnerddnsiv"), "partnerddnsiv");
    ::Corvane::Library::Z4DDNS::SetService(service);
    ::Corvane::Library::Z4DDNS::LoadLegacyProvider();
}

} // namespace Corvane::Core
