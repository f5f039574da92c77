#pragma once

#include "Media/MediaSourceFrameBase.h"
#include "RtpSource/MediaFrame.h"
#include "Sdp/SdpMedia.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Corvane::Rtsp {

// Stream modes given to the RTSP client (and to each depacketiser).
enum class StreamMode : int { Live = 0, BackChannel = 1, CameraPlayback = 2, RecorderPlayback = 4 };

// Turns the RTP packets of one SDP media into encoded media frames.
//
// Shape: Push() one packet, then Pull() complete frames until it returns
// null. ReadData() does both and hands every frame to the frame callback;
// the RTP session uses that. A packet may be rewritten in place (fragment
// headers are rebuilt in the received bytes).
//
// Between calls: no bytes are buffered unless a frame is in progress
// (state Assembling), nothing is buffered while a damaged frame is being
// skipped (state Discarding), and the buffer never exceeds the maximum frame
// size. checkInvariants() states this; tests and fuzzers call it after every
// step.
//
// Threading: Push/ReadData come from one receiving thread at a time;
// SetStartTime/SetTimeBase may come from other threads (the time fields are
// guarded by a mutex); Close may come from anywhere.
class RtpSource : public std::enable_shared_from_this<RtpSource>
{
public:
    enum class State {
        Idle,       // no frame in progress, buffer empty
        Assembling, // a frame is in progress in the reassembly buffer
        Discarding, // a packet of the current frame was lost; skipping the rest of it
    };

    static constexpr size_t kSmallBufferCapacity = 10240;
    static constexpr size_t kVideoBufferCapacity = 512000;
    static constexpr size_t kDefaultMaxFrameSize = 16u * 1024u * 1024u;
    // Frames waiting for Pull(); older ones are dropped beyond this.
    static constexpr size_t kMaxReadyFrames = 64;

    RtpSource();
    virtual ~RtpSource();
    RtpSource(const RtpSource&) = delete;
    RtpSource& operator=(const RtpSource&) = delete;

    void Initialize(const std::string& url, int streamMode, Media::MediaSourceFrameHandler frameCallback,
                    size_t bufferCapacity);
    virtual void Setup(const SdpMedia& media);

    // Push one packet and deliver every completed frame to the frame callback.
    void ReadData(uint8_t* packet, size_t length);
    // Push one packet; completed frames wait for Pull().
    void Push(uint8_t* packet, size_t length);
    // The next completed frame, or null.
    std::shared_ptr<Media::MediaSourceFrameBase> Pull();

    // Live mode: the next completed frame carries exactly this time (ms since 1970).
    void SetStartTime(int64_t timeMs);
    // Live mode: RTCP sender-report time base (NTP time in ms since 1970, RTP timestamp).
    void SetTimeBase(int64_t ntpTimeMs, uint32_t rtpTimestamp);
    // When the RTSP session began opening (first-frame statistics).
    void SetSteadyStartTime(std::chrono::steady_clock::time_point startTime);
    void Close();
    bool IsClosed() const { return m_closed.load(); }

    void SetMaxFrameSize(size_t maxBytes);

    bool checkInvariants() const;
    State state() const { return m_state; }
    const std::string& CodecName() const { return m_codecName; }
    int PayloadType() const { return m_payloadType; }
    int ClockRate() const { return m_clockRate; }
    const std::string& Url() const { return m_url; }
    int32_t FrameSequence() const { return m_frameSequence; }

protected:
    // Looks at the payload header of one packet; may rewrite payload bytes in
    // place; sets m_beginFlag/m_endFlag; skip = leading bytes that are not
    // media data. False rejects the packet.
    virtual bool ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip);
    // Appends media data to the reassembly buffer; remainBytes = trailing
    // bytes of data to pass again (next unit of an aggregation packet).
    // True when the frame is complete.
    virtual bool WritePayload(const uint8_t* data, size_t length, size_t& remainBytes);
    // Builds the frame object from the reassembly buffer.
    virtual std::shared_ptr<Media::MediaSourceFrameBase> MakeFrame() = 0;
    // Whether one frame may span several packets (false: every packet is a
    // frame, so a lost packet damages nothing that follows).
    virtual bool FramesSpanPackets() const { return true; }
    // Whether the frame in progress holds picture data (a flush on a new
    // timestamp only completes frames that do).
    virtual bool BufferHasPicture() const { return true; }
    // Called whenever the reassembly buffer is emptied (frame done or dropped).
    virtual void OnBufferCleared() {}

    // Appends to the reassembly buffer; a frame that would exceed the maximum
    // size marks the frame as overflowed and is dropped by the caller.
    bool Append(const uint8_t* bytes, size_t count);
    bool BufferEmpty() const { return m_frameBuffer.Empty(); }
    // Drops what the buffer holds (a stale partial frame) without ending the packet.
    void ClearBuffer();
    const MediaFrame& Buffer() const { return m_frameBuffer; }
    void FillBase(Media::MediaSourceFrameBase& frame) const;

    int m_payloadType = 0;
    int m_clockRate = 0;
    std::string m_codecName;
    std::string m_url;
    int m_streamMode = 0;
    uint32_t m_rtpTimestamp = 0;
    const uint8_t* m_packet = nullptr;
    size_t m_packetLength = 0;
    size_t m_extensionLength = 0;
    size_t m_extensionOffset = 0;
    uint16_t m_extensionProfile = 0;
    bool m_acceptAnyExtension = true;
    bool m_marker = false;
    bool m_beginFlag = true;
    bool m_endFlag = true;
    uint8_t m_cseq = 0;
    uint8_t m_lastFrameCseq = 0;
    int64_t m_frameTime = 0;    // guarded by m_timeMutex
    int64_t m_outFrameTime = 0; // time of the frame being made (receiving thread only)
    uint32_t m_frameRtpMs = 0;
    int32_t m_frameSequence = 0;
    std::chrono::steady_clock::time_point m_startTime;

private:
    void CompleteFrame();
    void DropFrame(State next);
    void ComputeFrameTime(uint32_t rtpTimestamp);
    void ComputeFrameTimeLocked(uint32_t rtpTimestamp);
    bool ReadExtension(size_t headerLength, size_t& payloadOffset);

    MediaFrame m_frameBuffer{0, kDefaultMaxFrameSize};
    Media::MediaSourceFrameHandler m_frameCallback;
    std::atomic<bool> m_closed{false};
    State m_state = State::Idle;
    bool m_haveSeq = false;
    uint16_t m_lastSeq = 0;
    bool m_overflow = false;
    uint32_t m_bufferRtp = 0;  // RTP timestamp of the last packet appended to the frame
    uint32_t m_discardRtp = 0; // timestamp of the damaged frame being skipped
    std::deque<std::shared_ptr<Media::MediaSourceFrameBase>> m_ready;

    // Frame timing (guarded: the RTSP session and RTCP set the bases).
    mutable std::mutex m_timeMutex;
    int64_t m_startTimeMs = 0;
    int64_t m_ticksSinceStart = 0; // sum of 32-bit modular RTP differences since the start time
    bool m_haveLastFrameRtp = false;
    uint32_t m_lastFrameRtp = 0;
    bool m_hasTimeBase = false;
    int64_t m_timeBaseMs = 0;
    uint32_t m_timeBaseRtp = 0;
};

} // namespace Corvane::Rtsp
