#pragma once

// The RTSP addresses of a device's streams and how its configured streaming
// protocol becomes the RTSP client's transport. Cameras and recorders speak
// two URL grammars; a recorder's URL also carries a session key, which the
// caller picks (see DeviceMediaSessions::getSessionKey) and hands in.
//
// Pure functions: no state, no log. Also the one mapping of an RTSP result
// to the error code every media operation answers with.

#include "ErrorCode.h"
#include "Records/DeviceConnectionInfo.h"
#include "Requests/DeviceMediaRequests.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Corvane::Rtsp {
struct RtspResponse;
}

namespace Corvane::Device {

// What of the device model the builders read besides the connection.
struct RtspUrlDevice {
    std::size_t channelCount = 1;    // channels of the device record
    bool dualTrackRecording = false; // the recorder keeps a low-resolution track too
};

// Streaming protocol of the device list (0 TCP, 1 UDP, 2 HTTP, 3 multicast)
// to RTSP transport (0 UDP, 1 multicast, 2 TCP, 3 HTTP tunnel, 4 HTTPS tunnel).
int TransportMethodFor(int mediaProtocolType, bool isSSL);

// The channel index that URLs carry: the channel id counted from 1, minus 1;
// an id that is not a number addresses index 0.
int UrlChannelIndex(const std::string& channelID);

std::string MakeCameraRtspUrl(const Core::DeviceConnectionInfo& connection, const RtspUrlDevice& device,
                              const MediaRequestInfo& info, int transportMethod, const std::string& channelID);

// sessionKey empty: no session, overlap or substream parameters.
std::string MakeNvrRtspUrl(const Core::DeviceConnectionInfo& connection, const RtspUrlDevice& device,
                           const MediaRequestInfo& info, int transportMethod, const std::string& channelID,
                           const std::string& sessionKey);

// Success or 200 -> 0; 10002 (timed out) -> 3; 401, 403 -> 12; 560-562 -> 11;
// anything else (no response object included) -> 5.
ErrorCode RtspStatusToErrorCode(const std::shared_ptr<Rtsp::RtspResponse>& response);

} // namespace Corvane::Device
