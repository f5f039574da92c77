#pragma once

// Rigs for the media-session tests: the RTSP emulator as a device's stream
// server, a device client pointed at it as a camera or a recorder, and
// recorders of frames.

#include "../Impl/ImplRig.h"

#include "Media/MediaSourceFrameBase.h"
#include "Requests/DeviceMediaRequests.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTest::Media {

class RtspEmulator
{
public:
    explicit RtspEmulator(std::vector<std::string> args = {"--describe", "av"});
    int port() const { return m_port; }
    std::string log() const;
    // Lines of the log that begin with the prefix ("REQ DESCRIBE", "BACKCHANNEL" ...).
    std::vector<std::string> lines(const std::string& prefix) const;
    std::size_t count(const std::string& prefix) const { return lines(prefix).size(); }
    bool waitCount(const std::string& prefix, std::size_t n,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    TempDir m_dir;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

struct DeviceShape {
    int category = 1; // 1 camera, 2 recorder
    int channels = 1;
    int keys = 0; // session keys "K0".."K<n-1>" (recorders)
    int maxPlaybackChannels = 16;
    int mediaProtocolType = 0;
    bool quickPlay = false;
};

struct MediaRig : Impl::ClientRig {
    // Points the client at the emulator with that shape; RTSP request
    // time-outs shortened to `rtspTimeout`.
    MediaRig(const RtspEmulator& emulator, DeviceShape shape,
             std::chrono::milliseconds rtspTimeout = std::chrono::milliseconds(3000))
        : MediaRig(emulator.port(), shape, rtspTimeout)
    {
    }
    MediaRig(int rtspPort, DeviceShape shape, std::chrono::milliseconds rtspTimeout);
    std::shared_ptr<Corvane::Device::DeviceMediaOpenRequest>
    openRequest(const std::string& mediaID, int streamType, const std::string& channel = "1",
                const std::string& profile = "1", const std::string& session = "");
    std::vector<std::pair<std::string, std::string>> keys();
    std::size_t agentCount();
};

// Frames one handler received, in order.
class FrameLog
{
public:
    Corvane::Device::MediaSourceFrameHandler handler();
    bool waitCount(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>> frames() const;
    std::size_t count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>> m_frames;
};

// The error codes a reply handler received, as "response:N" entries (see Answers).
int Code(const std::string& entry);

} // namespace CorvaneTest::Media
