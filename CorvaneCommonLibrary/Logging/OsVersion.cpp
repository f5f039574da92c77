#include "OsVersion.h"

#include <QFile>
#include <QOperatingSystemVersion>
#include <QString>
#include <QVersionNumber>

#include <sstream>

#ifdef Q_OS_UNIX
#include <sys/utsname.h>
#endif

namespace Corvane {

namespace {

// Leading numeric parts of `text`; false when it does not start with one.
bool SetVersion(const std::string& text, OsVersion& os)
{
    const QVersionNumber number = QVersionNumber::fromString(QString::fromStdString(text));
    if (number.isNull())
        return false;
    os.major = number.majorVersion();
    os.minor = number.minorVersion();
    os.micro = number.microVersion();
    return true;
}

// os-release values follow shell quoting: "..." with backslash escapes,
// '...' taken as written, or a bare word.
std::string Unquote(const std::string& value)
{
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return value.substr(1, value.size() - 2);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value;
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

} // namespace

OsVersion OsVersionFromOsRelease(const std::string& text)
{
    std::string name;
    std::string versionID;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        if (key == "NAME")
            name = Unquote(line.substr(equals + 1));
        else if (key == "VERSION_ID")
            versionID = Unquote(line.substr(equals + 1));
    }
    OsVersion os;
    if (name.empty() || !SetVersion(versionID, os))
        return {};
    os.name = name;
    return os;
}

OsVersion OsVersionFromUname(const std::string& sysname, const std::string& release)
{
    OsVersion os;
    os.name = sysname;
    SetVersion(release, os);
    return os;
}

OsVersion CurrentOsVersion()
{
    const QOperatingSystemVersion qt = QOperatingSystemVersion::current();
    if (qt.type() != QOperatingSystemVersion::Unknown)
        return {qt.name().toStdString(), qt.majorVersion(), qt.minorVersion(), qt.microVersion()};
#ifdef Q_OS_UNIX
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        OsVersion os = OsVersionFromOsRelease(file.readAll().toStdString());
        if (!os.name.empty())
            return os;
        break; // the first file that exists is the system's
    }
    utsname names{};
    if (uname(&names) == 0)
        return OsVersionFromUname(names.sysname, names.release);
#endif
    return {};
}

} // namespace Corvane
