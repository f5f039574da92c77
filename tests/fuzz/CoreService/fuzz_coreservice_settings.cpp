// "coreservice_settings.conf" lies in the data folder, where an administrator
// may edit it: any bytes must read without crashing, leave the file as it
// was and give usable values. What was read is written out again as a plain
// settings file, which must read back to the same values.
#include "CoreServiceConfig.h"

#include <spdlog/spdlog.h>

#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using Corvane::Core::CoreServiceConfig;

namespace {

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Write(const CoreServiceConfig& config)
{
    std::string out = "[cloud]\n";
    for (const auto& [key, value] : config.cloud)
        out += key + " = " + Quote(value) + "\n";
    out += "[easyconnection]\nloglevel = " + std::to_string(config.logLevel) + "\n";
    out += "[morvaxdeviceclient]\nkeepalivetime = " + std::to_string(config.keepAliveTime)
           + "\nallowRelay = " + (config.allowRelay ? "true" : "false")
           + "\nz4_rtsp_timeout = " + std::to_string(config.z4RtspTimeout)
           + "\nz4_sip_timeout = " + std::to_string(config.z4SipTimeout) + "\n";
    return out;
}

bool Same(const CoreServiceConfig& a, const CoreServiceConfig& b)
{
    return a.cloud == b.cloud && a.logLevel == b.logLevel && a.keepAliveTime == b.keepAliveTime
           && a.allowRelay == b.allowRelay && a.z4RtspTimeout == b.z4RtspTimeout && a.z4SipTimeout == b.z4SipTimeout;
}

void WriteFile(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        spdlog::set_level(spdlog::level::off);
        const std::string name = "/tmp/fuzz_coreservice_settings." + std::to_string(getpid());
        std::filesystem::create_directories(name);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all("/tmp/fuzz_coreservice_settings." + std::to_string(getpid()), ignored);
        });
        return name;
    }();
    static const std::string path = folder + "/" + CoreServiceConfig::FileName;
    const std::string text(reinterpret_cast<const char*>(data), size);
    WriteFile(path, text.data(), text.size());

    CoreServiceConfig config;
    config.Read(QString::fromStdString(folder));
    // The file is the administrator's: reading never rewrites it.
    if (ReadFile(path) != text)
        std::abort();
    // Every cloud key has a value, read or default.
    if (config.cloud.size() != 8)
        std::abort();

    const std::string written = Write(config);
    WriteFile(path, written.data(), written.size());
    CoreServiceConfig again;
    if (!again.Read(QString::fromStdString(folder)) || !Same(again, config))
        std::abort();
    return 0;
}
