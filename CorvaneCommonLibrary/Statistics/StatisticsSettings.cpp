/*
 * Builds the settings from a text table and keeps one process-wide copy of them. FromTable only
 * returns a new object; Current gives it out once a caller has handed it to SetCurrent. Both
 * accessors hold the same mutex and pass whole copies, so a reader gets no half-written set and
 * can use its copy without the lock.
 */
#include "StatisticsSettings.h"

#include <mutex>

namespace Corvane {

namespace {

std::mutex& CurrentMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The reference may be used only while CurrentMutex is held.
StatisticsSettings& CurrentSettings()
{
    static StatisticsSettings settings;
    return settings;
}

// A missing key and a value of blanks both come out empty, so a passphrase of blanks keeps the
// default.
QString Text(const std::map<std::string, std::string>& table, const char* key)
{
    const auto it = table.find(key);
    return it == table.end() ? QString() : QString::fromStdString(it->second).trimmed();
}

} // namespace

QString StatisticsSettings::DefaultPassphrase()
{
    return QStringLiteral("quendorvix");
}

StatisticsSettings StatisticsSettings::FromTable(const std::map<std::string, std::string>& table)
{
    StatisticsSettings settings;
    settings.apiKey = Text(table, "apikey");
    settings.testApiKey = Text(table, "testapikey");
    settings.email = Text(table, "email");
    // A password is taken as written: spaces may belong to it.
    const auto password = table.find("password");
    if (password != table.end())
        settings.password = QString::fromStdString(password->second);
    settings.identityUrl = Text(table, "identityurl");
    settings.databaseUrl = Text(table, "databaseurl");
    settings.testDatabaseUrl = Text(table, "testdatabaseurl");
    const QString passphrase = Text(table, "passphrase");
    if (!passphrase.isEmpty())
        settings.passphrase = passphrase;
    return settings;
}

StatisticsSettings StatisticsSettings::Current()
{
    std::lock_guard<std::mutex> lock(CurrentMutex());
    return CurrentSettings();
}

void StatisticsSettings::SetCurrent(const StatisticsSettings& settings)
{
    std::lock_guard<std::mutex> lock(CurrentMutex());
    CurrentSettings() = settings;
}

} // namespace Corvane
