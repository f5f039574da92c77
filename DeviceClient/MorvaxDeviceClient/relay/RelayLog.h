#pragma once

// The relay library's own log lines: handed to the installed callback when
// the mask given to VORTELL_SetLogLevel selects their kind.

#include "P2PRelayLog.h"

#include <string>

namespace Corvane::Device::Relay {

enum RelayLogKind : unsigned { RelayError = 4, RelayDebug = 8, RelayInfo = 32 };

inline void RelayLog(RelayLogKind kind, const std::string& line)
{
    if (P2PRelayLogLevel() & kind)
        P2PRelayWriteLog(line.c_str());
}

} // namespace Corvane::Device::Relay
