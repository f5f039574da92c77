#pragma once

#include <Requests/DeviceMediaRequests.h>

namespace Corvane::Media {

// The one place where the player's stream numbering (CorvaneMediaParam::
// StreamType, LiveAuto 0 ... PosBackup 10) becomes the device side's
// (Device::MediaStreamType, LiveHigh 1 ... PosBackup 9). The two share words
// but not numbers, so nothing else converts between them. The Auto types
// resolve to the high stream when `isHigh` holds; a number outside the
// player's scale asks for the high live stream.
Device::MediaStreamType ToMediaStreamType(int paramStreamType, bool isHigh);

// The label the player shows for a device stream type ("Live(H)" ...;
// "Unknown" for anything else).
const char* MediaStreamTypeLabel(int mediaStreamType);

} // namespace Corvane::Media
