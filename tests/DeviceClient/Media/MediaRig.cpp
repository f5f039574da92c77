/*
 * Starts the RTSP emulator as a child process and sets up a client with a made-up device that
 * streams from it. What the emulator received is read from its log file, while the frames the
 * client delivers are gathered in a FrameLog. The client's state is set and read through onStrand,
 * because the client works on other threads than the test. A test starts the emulator first,
 * builds the rig on its port, sends requests, and then waits for log lines, frames or answers,
 * since all of them arrive some time later.
 */
#include "MediaRig.h"

#include "DeviceObjectComposer.h"
#include "RtspClient.h"
#include "media/DeviceMediaSessions.h"
#include "media/DeviceTalkSessions.h"

#include <sstream>
#include <thread>

using namespace Corvane;
using namespace Corvane::Device;

namespace CorvaneTest::Media {

RtspEmulator::RtspEmulator(std::vector<std::string> args)
{
    m_port = FreeTcpPort();
    std::vector<std::string> argv{"/usr/bin/python3", SourceDir() + "/tests/emulator/rtsp_emulator.py", "--port",
                                   std::to_string(m_port)};
    argv.insert(argv.end(), args.begin(), args.end());
    m_process = std::make_unique<ChildProcess>(argv, m_dir.file("emulator.log"));
    WaitForPort("127.0.0.1", m_port, std::chrono::seconds(10));
}

std::string RtspEmulator::log() const
{
    // The file is read anew on each call, so the result is what the emulator has written up to
    // that moment.
    return ReadFile(m_dir.file("emulator.log"));
}

std::vector<std::string> RtspEmulator::lines(const std::string& prefix) const
{
    std::vector<std::string> out;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

// Polls the log every 10 ms, as the child process has no way to signal the test. It returns as
// soon as at least n lines start with the prefix; more than n is also a success.
bool RtspEmulator::waitCount(const std::string& prefix, std::size_t n, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (count(prefix) >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

MediaRig::MediaRig(int rtspPort, DeviceShape shape, std::chrono::milliseconds rtspTimeout)
{
    onStrand([&] {
        auto composer = impl->objectComposer();
        SystemDeviceInfo info;
        info.category = static_cast<DeviceCategory>(shape.category);
        composer->setDeviceInfo(info);
        // Channel IDs are the numbers from 1 as text: four channels give "1" to "4". Each needs
        // both its channel entry and its status.
        for (int i = 1; i <= shape.channels; ++i) {
            composer->device().channels[std::to_string(i)].channelID = std::to_string(i);
            composer->deviceStatus().channelStatuses[std::to_string(i)].status = 2;
        }
        composer->attributes().maxPlaybackChannels = shape.maxPlaybackChannels;
        composer->attributes().quickPlayClientType = shape.quickPlay;
        // Keys are named from 0, so five keys give K0 to K4, and a shape with no keys leaves the
        // list as it is.
        for (int i = 0; i < shape.keys; ++i)
            composer->setSessionKey({"K" + std::to_string(i), std::string()});
        auto& connection = impl->connectionInfo();
        connection.host = "127.0.0.1";
        connection.rtspPort = static_cast<uint16_t>(rtspPort);
        connection.user = "admin";
        connection.password = "pw";
        connection.mediaProtocolType = shape.mediaProtocolType;
        // The timeout is captured by value because the sessions keep this function and call it for
        // clients made after the constructor has returned.
        auto tuning = [rtspTimeout](Rtsp::RtspClient& client) { client.SetRequestTimeouts(rtspTimeout, rtspTimeout); };
        impl->mediaSessions().setClientTuning(tuning);
        impl->talkSessions().setClientTuning(tuning);
    });
}

std::shared_ptr<DeviceMediaOpenRequest> MediaRig::openRequest(const std::string& mediaID, int streamType,
                                                              const std::string& channel, const std::string& profile,
                                                              const std::string& session)
{
    auto request = std::make_shared<DeviceMediaOpenRequest>();
    request->deviceID = "test-device-uuid";
    request->channelID = channel;
    request->mediaID = mediaID;
    request->mediaRequestInfo.streamType = streamType;
    request->mediaRequestInfo.profileId = profile;
    request->mediaRequestInfo.sessionId = session;
    // Types from 3 up get a fixed time span: the two values are 3,600,000 ms apart, which is one
    // hour. Lower types leave both times at their defaults.
    if (streamType >= 3) {
        request->mediaRequestInfo.startTime = 1700000000000LL;
        request->mediaRequestInfo.endTime = 1700003600000LL;
    }
    return request;
}

std::vector<std::pair<std::string, std::string>> MediaRig::keys()
{
    return onStrand([&] { return impl->objectComposer()->sessionKeys(); });
}

std::size_t MediaRig::agentCount()
{
    return onStrand([&] { return impl->mediaSessions().agents().size(); });
}

// The handler holds a bare pointer to this log, so the log must outlive any stream that may still
// call it. Frames come in on the client's threads, hence the lock.
MediaSourceFrameHandler FrameLog::handler()
{
    return [this](const std::shared_ptr<Corvane::Media::MediaSourceFrameBase>& frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
        m_cv.notify_all();
    };
}

bool FrameLog::waitCount(std::size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is checked before waiting too, so frames that came earlier count, and a
    // spurious wake-up does not end the wait.
    return m_cv.wait_for(lock, timeout, [&] { return m_frames.size() >= n; });
}

// Returns a copy of the list, so a test can go through it while more frames arrive. The frames
// themselves are shared, not copied.
std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>> FrameLog::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::size_t FrameLog::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

// An entry is text with the code after its first colon: "x:11" gives 11. Without a colon the
// result is -1, and text after the colon that is no number makes stoi throw.
int Code(const std::string& entry)
{
    auto colon = entry.find(':');
    return colon == std::string::npos ? -1 : std::stoi(entry.substr(colon + 1));
}

} // namespace CorvaneTest::Media
