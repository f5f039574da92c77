#pragma once

// The 16-character serial number of a device, a letter form of its MAC
// address with four CRC-16 check digits; devices of the partner edition are
// registered by it.

#include <QString>

namespace Corvane::Viewer {

// `mac` is 12 hexadecimal digits without separators; empty on anything else.
QString ConvertMacToSerial(const QString& mac);

} // namespace Corvane::Viewer
