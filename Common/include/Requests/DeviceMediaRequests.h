#pragma once

#include <RequestBase.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Corvane::Media {
struct MediaSourceFrameBase;
struct AudioSourceFrame;
} // namespace Corvane::Media

namespace Corvane::Device {

// Receives every encoded frame of a stream. Same type as the media library's
// handler; spelled out here so this header stays free of the media library.
using MediaSourceFrameHandler = std::function<void(const std::shared_ptr<Media::MediaSourceFrameBase>&)>;

// Which stream a media open asks for.
enum class MediaStreamType : int {
    LiveHigh = 1,
    LiveLow = 2,
    PlaybackHigh = 3,
    PlaybackLow = 4,
    BackupHigh = 5,
    BackupLow = 6,
    PosLive = 7,
    PosPlayback = 8,
    PosBackup = 9,
};

enum class MediaControlType : int {
    Pause = 0,
    Play = 1,
    StepForward = 2,
    StepBackward = 3,
};

// What a media open asks for; copied by value into the stream agents.
struct MediaRequestInfo
{
    int streamType = 0;    // a MediaStreamType value
    std::string profileId; // video profile number as text (live streams)
    MediaSourceFrameHandler mediaStreamHandler;
    std::int64_t startTime = 0; // ms since 1970 UTC
    std::int64_t endTime = 0;   // ms since 1970 UTC; 0 = open end
    int overlappedId = -1;      // negative = none
    std::string sessionId;      // shared by the players of one synchronised playback
    float speed = 1.0f;
    bool pausedOpen = false;
};

struct DeviceMediaOpenRequest : ChannelRequestBase
{
    std::string mediaID; // key of the requester's frame handler inside the stream agent
    MediaRequestInfo mediaRequestInfo;
};

struct DeviceMediaCloseRequest : ChannelRequestBase
{
    std::string mediaID;
};

struct DeviceMediaControlRequest : ChannelRequestBase
{
    std::string mediaID;
    int controlType = 0; // a MediaControlType value
    float speed = 1.0f;
    std::int64_t time = 0; // player position, ms since 1970 UTC
};

struct DeviceTalkRequest : ChannelRequestBase
{
    bool talkStart = false;
};

struct DeviceSendTalkDataRequest : ChannelRequestBase
{
    std::shared_ptr<Media::AudioSourceFrame> audioFrame; // PCMU from the microphone
};

} // namespace Corvane::Device
