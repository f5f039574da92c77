#pragma once

#include <Records/DeviceConnectResponse.h>

namespace Corvane::Device {

// The connect answer is a core record; named here beside the other answers.
using Core::DeviceConnectResponse;

} // namespace Corvane::Device
