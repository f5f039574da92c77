#include "CoreServiceConfig.h"

#include "Log.h"
#include "Utility/DataSaveProblems.h"
#include "Utility/PrivateDataFiles.h"
#include "Utility/TomlNesting.h"
#include "Utility/Utf8Text.h"

#include <QDir>

#include <toml.hpp>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace Corvane::Core {

namespace {

using Corvane::LogTag::Service;

// Key and default of every [cloud] entry, in file order. The hosts are the
// installation's to give: empty, the cloud is never asked.
const std::array<std::pair<const char*, const char*>, 8> kCloudDefaults = {{
    {"iothuburl", ""},
    {"apiurl", ""},
    {"authurl", ""},
    {"turnurl", ""},
    {"port", "443"},
    {"useSTUN", "true"},
    {"useTURN", "true"},
    {"useNewCloudAPI", "true"},
}};

constexpr int32_t kDefaultLogLevel = 0;
constexpr int64_t kDefaultKeepAliveTime = 10;
constexpr bool kDefaultAllowRelay = false;
constexpr int32_t kDefaultZ4RtspTimeout = 20;
constexpr int32_t kDefaultZ4SipTimeout = 20;

const toml::value* FindKey(const toml::value& table, const char* key)
{
    if (!table.is_table())
        return nullptr;
    const auto& entries = table.as_table();
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

// TOML integers are 64-bit; the settings keep their low 32 bits.
int32_t Int32Or(const toml::value& table, const char* key, int32_t fallback)
{
    const toml::value* value = FindKey(table, key);
    if (!value || !value->is_integer())
        return fallback;
    return static_cast<int32_t>(static_cast<uint32_t>(value->as_integer()));
}

} // namespace

const std::string& CoreServiceConfig::DefaultFileText()
{
    static const std::string text = [] {
        std::string out =
            "\n"
            "# [cloud] holds the connection information of the cloud account service.\n"
            "# The hosts are empty until this installation is given them; without them the cloud is never asked.\n"
            "# useSTUN = \"true\" allows a direct P2P connection.\n"
            "# useTURN = \"true\" allows a relayed connection.\n"
            "[cloud]\n";
        for (const auto& [key, value] : kCloudDefaults)
            out += std::string(key) + " = \"" + value + "\"\n";
        out += "\n"
               "# P2P relay library log level, a sum of bits: None 0, App 1, Fatal 2, Error 4, Debug 8, Warn 16,\n"
               "# Info 32, Print 64, Cmd 128, Sdk 256, Profile 512, eAll 0xffff\n"
               "[easyconnection]\n"
               "loglevel=0\n"
               "\n"
               "[morvaxdeviceclient]\n"
               "keepalivetime=10\n"
               "allowRelay=false\n"
               "z4_rtsp_timeout = 20\n"
               "z4_sip_timeout = 20\n"
               "\n";
        return out;
    }();
    return text;
}

void CoreServiceConfig::SetCloudDefault()
{
    cloud.clear();
    for (const auto& [key, value] : kCloudDefaults)
        cloud.emplace(key, value);
}

void CoreServiceConfig::SetDefault()
{
    SetCloudDefault();
    remoteAccess.clear();
    statistics.clear();
    logLevel = kDefaultLogLevel;
    keepAliveTime = kDefaultKeepAliveTime;
    allowRelay = kDefaultAllowRelay;
    z4RtspTimeout = kDefaultZ4RtspTimeout;
    z4SipTimeout = kDefaultZ4SipTimeout;
}

bool CoreServiceConfig::WriteDefault(const std::string& path)
{
    // Like every data file, owner-only from its creation on.
    PrivateDataFiles::MakeFile(QString::fromLocal8Bit(path.c_str()));
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out) {
        CLOG_ERROR(Service, "Failed to write a defult config file. Path={}", path);
        DataSaveProblems::Report(FileName, path, std::strerror(errno));
        SetDefault();
        return false;
    }
    SetDefault();
    out << DefaultFileText();
    out.close();
    return true;
}

bool CoreServiceConfig::Read(const QString& folder)
{
    const std::string path =
        QDir::toNativeSeparators(folder + QDir::separator() + QString::fromLatin1(FileName))
            .toLocal8Bit()
            .toStdString();
    CLOG_INFO(Service, "CoreService Configuration Path={}", path);

    // Only a file that is not there is replaced by the default text: one that
    // exists but cannot be read or parsed is the user's and stays untouched.
    std::error_code existsError;
    if (!std::filesystem::exists(path, existsError) && !existsError) {
        if (WriteDefault(path)) {
            CLOG_INFO(Service, "Writed a defult config.");
            return true;
        }
        CLOG_WARN(Service, "Read a config in a memroy.");
        return false;
    }

    toml::value root;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open the file for reading");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The TOML reader must only see UTF-8: it reads out of bounds on
        // some malformed sequences.
        if (const std::size_t bad = FirstNonUtf8Byte(text); bad != std::string::npos)
            throw std::runtime_error("the file is not UTF-8 text (byte " + std::to_string(bad) + ")");
        if (const std::size_t deep = FirstTooDeepTomlByte(text); deep != std::string::npos)
            throw std::runtime_error("the file nests arrays, tables or keys deeper than "
                                     + std::to_string(kTomlMaxNesting) + " levels (byte " + std::to_string(deep)
                                     + ")");
        std::istringstream stream(text);
        root = toml::parse(stream, path);
    } catch (const std::exception& error) {
        CLOG_ERROR(Service, "Failed to read a coreservice_settings.conf. Path={}, Exception={}", path,
                   error.what());
        SetDefault();
        return false;
    }

    bool complete = true;

    if (const toml::value* section = FindKey(root, "cloud")) {
        cloud.clear();
        for (const auto& [key, fallback] : kCloudDefaults) {
            const toml::value* value = FindKey(*section, key);
            cloud.emplace(key, value && value->is_string() ? value->as_string().str : std::string(fallback));
        }
    } else {
        CLOG_ERROR(Service, "Failed to read a cloud section in a coreservice_settings.conf. Path={}, Exception={}",
                   path, "[cloud] is missing");
        SetCloudDefault();
        complete = false;
    }

    if (const toml::value* section = FindKey(root, "easyconnection")) {
        logLevel = Int32Or(*section, "loglevel", kDefaultLogLevel);
    } else {
        CLOG_ERROR(Service,
                   "Failed to read a easyconnection section in a coreservice_settings.conf. Path={}, Exception={}",
                   path, "[easyconnection] is missing");
        logLevel = kDefaultLogLevel;
        complete = false;
    }

    if (const toml::value* section = FindKey(root, "morvaxdeviceclient")) {
        keepAliveTime = Int32Or(*section, "keepalivetime", static_cast<int32_t>(kDefaultKeepAliveTime));
        const toml::value* relay = FindKey(*section, "allowRelay");
        allowRelay = relay && relay->is_boolean() ? relay->as_boolean() : kDefaultAllowRelay;
        z4RtspTimeout = Int32Or(*section, "z4_rtsp_timeout", kDefaultZ4RtspTimeout);
        z4SipTimeout = Int32Or(*section, "z4_sip_timeout", kDefaultZ4SipTimeout);
    } else {
        CLOG_ERROR(Service,
                   "Failed to read a morvaxdeviceclient section in a coreservice_settings.conf. Path={}, "
                   "Exception={}",
                   path, "[morvaxdeviceclient] is missing");
        keepAliveTime = kDefaultKeepAliveTime;
        allowRelay = kDefaultAllowRelay;
        z4RtspTimeout = kDefaultZ4RtspTimeout;
        z4SipTimeout = kDefaultZ4SipTimeout;
        complete = false;
    }

    // Optional: an installation without remote-access services has none.
    remoteAccess.clear();
    if (const toml::value* section = FindKey(root, "remoteaccess")) {
        for (const char* key : {"ddnsdirectory", "partnerddns", "partnerddnskey", "partnerddnsiv"}) {
            const toml::value* value = FindKey(*section, key);
            if (value && value->is_string())
                remoteAccess.emplace(key, value->as_string().str);
        }
    }

    statistics.clear();
    if (const toml::value* section = FindKey(root, "statistics")) {
        for (const char* key : {"apikey", "testapikey", "email", "password", "identityurl", "databaseurl",
                                "testdatabaseurl", "passphrase"}) {
            const toml::value* value = FindKey(*section, key);
            if (value && value->is_string())
                statistics.emplace(key, value->as_string().str);
        }
    }

    if (complete)
        CLOG_INFO(Service, "Successfully read a coreservice configuration.");
    return complete;
}

} // namespace Corvane::Core
