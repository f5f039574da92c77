#pragma once

// The facts the connect settles about a device without a model of its own:
// which URL the RTSP "OPTIONS" probe asks, which media protocol its answer
// selects, and whether the MAC address in the device's TLS certificate is
// one of the device's own interfaces. The probe's socket and the connect
// steps around these live in the device client.

#include "cgis/NetworkCgi.h"

#include <cstdint>
#include <string>

namespace Corvane::Device {

// "rtsp://" ip ":" port + "/LiveChannel/0/media.qmf" for a recorder,
// "/H.264/media.qmf" for a device with more than one channel, else
// "/0/H.264/media.qmf". An IPv6 address is put in brackets.
std::string RtspProbeUrl(const std::string& ip, std::uint16_t rtspPort, bool isRecorder, std::int32_t maxChannel);

// 0 (RTSP over TCP) when the device answered the probe with 200, else 2
// (RTSP tunnelled over HTTP).
std::int32_t MediaProtocolAfterProbe(bool isSuccess);

// True when certificateMac (not empty; case ignored, taken as it is otherwise) equals
// one interface MAC with its ":" separators removed.
bool CertificateMacMatches(const NetworkInterfaceMap& interfaces, const std::string& certificateMac);

} // namespace Corvane::Device
