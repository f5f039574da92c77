#pragma once

// Where the anonymous usage summary goes and how it signs in: settings of
// the installation, kept in the owner-only service configuration (table
// [statistics]). All empty unless the installation sets them: then the
// upload at exit sends nothing.

#include <QString>

#include <map>
#include <string>

namespace Corvane {

struct StatisticsSettings
{
    QString apiKey;          // identity service key of the production database
    QString testApiKey;      // the same for the test database
    QString email;           // the statistics account
    QString password;        // its password; never logged
    QString identityUrl;     // HTTPS base of the identity REST service
    QString databaseUrl;     // HTTPS base of the production JSON database, ending in "/"
    QString testDatabaseUrl; // HTTPS base of the test JSON database, ending in "/"
    // Keys the pseudonyms of machine and device ids. It must never change, so
    // that a machine keeps its database entry across runs and releases.
    QString passphrase = DefaultPassphrase();

    static QString DefaultPassphrase();

    // From the [statistics] table's texts: "apikey", "testapikey", "email",
    // "password", "identityurl", "databaseurl", "testdatabaseurl",
    // "passphrase" (an empty or missing passphrase keeps the default).
    static StatisticsSettings FromTable(const std::map<std::string, std::string>& table);

    // The process-wide settings the upload uses; set when the core service
    // reads its configuration. Thread-safe.
    static StatisticsSettings Current();
    static void SetCurrent(const StatisticsSettings& settings);
};

} // namespace Corvane
