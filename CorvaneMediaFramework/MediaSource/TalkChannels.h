#pragma once

#include <memory>
#include <string>

namespace Corvane::Media {

// The microphone side of talk as a device source sees it: which channels the
// operator's voice is sent to. The application's one is the audio input
// manager; tests give their own.
class ITalkChannels
{
public:
    virtual ~ITalkChannels() = default;
    // Whether the microphone is sending to this channel.
    virtual bool isTalking(const std::string& deviceId, const std::string& channelId) = 0;
    // Starts or stops sending to this channel; false when the microphone
    // cannot serve it.
    virtual bool setTalking(const std::string& deviceId, const std::string& channelId, bool on) = 0;

    // The process's microphone (the audio input manager).
    static std::shared_ptr<ITalkChannels> microphone();
};

} // namespace Corvane::Media
