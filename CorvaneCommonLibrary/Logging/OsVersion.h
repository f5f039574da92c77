#pragma once

// The operating system's name and version as the start banner shows them.
// Qt names only Windows, macOS and the mobile systems; on Linux and the
// other Unix systems they come from os-release ("NAME", "VERSION_ID") and,
// where that file has no numeric version, from uname (kernel name and
// release).

#include <string>

namespace Corvane {

struct OsVersion
{
    std::string name;
    // -1 when unknown; a version given with fewer parts has the others 0.
    int major = -1;
    int minor = -1;
    int micro = -1;
};

// The running system.
OsVersion CurrentOsVersion();

// Name and version from the text of an os-release file ("KEY=value" lines,
// values optionally quoted); empty name when NAME or a numeric VERSION_ID is
// missing, so that name and version always come from one source.
OsVersion OsVersionFromOsRelease(const std::string& text);

// Name and version from uname's kernel name and release ("6.1.0-18-amd64"
// gives 6.1.0).
OsVersion OsVersionFromUname(const std::string& sysname, const std::string& release);

} // namespace Corvane
