#pragma once

// Records exchanged between RtspClient, RtspSession and the RTSP sockets.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Rtsp {

// Which media of the SDP a Setup or QuickPlay sets up.
struct SetupParam {
    bool video = false;
    bool audio = false;
    bool metadata = false;
    // Carried for the media layer; metadata-image media are set up whenever
    // they appear (their video flag does not gate them), so this flag only
    // records the caller's wish.
    bool metadataImage = false;
};

// Parameters of PLAY and QUICKPLAY.
struct PlayParam {
    bool rateControl = false;
    bool immediate = false;
    int64_t startTime = 0; // seconds since 1970 UTC, 0 = none
    int64_t endTime = 0;   // seconds since 1970 UTC, 0 = open end
    float scale = 0.0f;    // +-100000 = one frame step
    // Carried for the media layer; no stream mode of this client reads them.
    bool keepPosition = false;
    int framesMode = 0; // 0 none, 1 all, 2 intra, 3 predicted
};

// Result of one command of RtspClient.
struct RtspResponse {
    bool isSuccess = false;
    uint8_t cseq = 1;
    int16_t statusCode = 0;
    std::string errorDetails;
};

// Connection event outside any request: type 0 = connection lost or failed.
struct RtspEvent {
    int eventType = 0;
};

struct BackChannelData {
    std::vector<uint8_t> data;
    uint32_t size() const { return static_cast<uint32_t>(data.size()); }
};

enum RtspCommandType : int {
    CommandSetup = 0,
    CommandSetupBackChannel = 1,
    CommandPlay = 2,
    CommandPause = 3,
    CommandTeardown = 4,
    CommandQuickPlay = 6,
};

using ResponseCallback = std::function<void(const std::shared_ptr<RtspResponse>&)>;

struct RtspCommandItem {
    int type = CommandSetup;
    ResponseCallback callback;
    std::optional<PlayParam> playParam;
    std::optional<SetupParam> setupParam;
};

// Transport status codes beside the RTSP status.
inline constexpr int16_t kStatusTimeout = 10002;
inline constexpr int16_t kStatusPeerClosed = 10003;
inline constexpr int16_t kStatusTransportFailure = 0;

// Transport methods.
enum RtspTransportMethod : int {
    TransportUdp = 0,
    TransportMulticast = 1,
    TransportTcp = 2,
    TransportHttp = 3,
    TransportHttps = 4,
};

// Stream modes.
enum RtspStreamMode : int {
    StreamLive = 0,
    StreamBackChannel = 1,
    StreamCameraPlayback = 2,
    StreamRecorderPlayback = 4,
};

using HeaderTable = std::unordered_multimap<std::string, std::string>;

struct RtspSocketResponse;
using SocketResponseCallback = std::function<void(const std::shared_ptr<RtspSocketResponse>&)>;

struct RtspSocketRequest {
    std::string method;
    std::string url;
    std::string extraHeaders; // lines each ending in CR LF
    SocketResponseCallback callback;
};

struct RtspSocketResponse {
    uint8_t cseq = 1;
    bool isSuccess = true;
    std::string errorDetails;
    std::string content;
    int16_t statusCode = 200;
    HeaderTable headers; // names lower case, values trimmed

    // First value of a header (name in lower case).
    std::optional<std::string> Header(const std::string& lowerName) const
    {
        auto it = headers.find(lowerName);
        if (it == headers.end())
            return std::nullopt;
        return it->second;
    }
};

} // namespace Corvane::Rtsp
