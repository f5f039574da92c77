#pragma once

// Per-installation settings of the core service kept outside the databases:
// the cloud account endpoints and switches, the P2P relay library's log
// level and the parameters every device client gets. Stored as TOML in
// "coreservice_settings.conf" in the data folder; the file is written only
// when it does not exist.

#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Core {

struct CoreServiceConfig
{
    static constexpr const char* FileName = "coreservice_settings.conf";

    // All cloud values are texts, the port and switches included; the cloud
    // account service interprets them.
    std::map<std::string, std::string> cloud;
    // Construction gives 8 (the relay library's debug bit) so that a config
    // that was never read is recognisable; every Read sets it from the file
    // or to the default 0.
    int32_t logLevel = 8;
    int64_t keepAliveTime = 10;
    bool allowRelay = false;
    int32_t z4RtspTimeout = 20;
    int32_t z4SipTimeout = 20;
    // The optional [remoteaccess] table: the maker's DDNS directory host
    // ("ddnsdirectory"), the partner DDNS host ("partnerddns") and its SEED
    // key and IV as 32 hexadecimal digits each ("partnerddnskey",
    // "partnerddnsiv"). All empty unless the installation sets them: without
    // them no lookup leaves the machine.
    std::map<std::string, std::string> remoteAccess;
    // The optional [statistics] table: where the usage summary is uploaded
    // and with which account ("apikey", "testapikey", "email", "password",
    // "identityurl", "databaseurl", "testdatabaseurl", "passphrase"). Empty
    // unless the installation sets them: then nothing is uploaded.
    std::map<std::string, std::string> statistics;

    // Reads folder/coreservice_settings.conf. Each table is read on its own:
    // a missing table logs an error and leaves that table's defaults, and
    // the other tables are still read; a key missing or of another type takes
    // its default. A file that does not parse gives all defaults and is left
    // as it is. A missing file is replaced by the default file. Returns true
    // when every table was read or the default file was written; the fields
    // hold usable values either way.
    bool Read(const QString& folder);

    void SetCloudDefault();
    void SetDefault();

    // Writes the commented default file and sets the defaults. False (after
    // an error line) when the file cannot be created.
    bool WriteDefault(const std::string& path);

    // The text WriteDefault writes.
    static const std::string& DefaultFileText();
};

} // namespace Corvane::Core
