#pragma once

#include <string>

namespace Corvane::Device {

// A device whose own firmware a maintenance run updates, from the moment its
// file is known until its update ends.
struct UpdatingDevice
{
    std::string firmwarePath; // local file, UTF-8
};

// One channel (the camera behind a recorder's channel) a run updates.
struct UpdatingChannel
{
    std::string channelID; // decimal, from "1"
    std::string fwPath;    // local file, UTF-8
};

} // namespace Corvane::Device
