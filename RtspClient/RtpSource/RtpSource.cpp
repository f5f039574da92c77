/*
 * Reassembles RTP packets into media frames and queues them for delivery. Push() checks the header
 * and sequence number, strips extension and padding, then lets the virtual ProcessSpecialHeader()
 * and WritePayload() pick out the media bytes and tell when a frame ends. CompleteFrame() computes
 * the frame time, has MakeFrame() build the object from the buffer and puts it in m_ready, where
 * Pull() finds it. m_state must agree with what the buffer holds, so frames are abandoned through
 * DropFrame(), which changes both. Initialize() comes before Setup(), and packets follow after
 * that.
 */
#include "RtpSource/RtpSource.h"

#include "Log.h"

#include <cmath>

namespace Corvane::Rtsp {

namespace {
constexpr const char* kRtpSourceTag = "[RTSP-RTPS] ";
// Seconds between the NTP epoch (1900) and the Unix epoch (1970).
constexpr int64_t kNtpToUnixSeconds = 2208988800LL;

// RTP fields are big-endian: the bytes 0x12 0x34 read as 0x1234. The caller must have checked that
// the bytes lie in the packet.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Read32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more shifted
    // as a signed int would reach the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
} // namespace

RtpSource::RtpSource() { CLOG_DEBUG(kRtpSourceTag, "RtpSource()"); }

RtpSource::~RtpSource() { CLOG_DEBUG(kRtpSourceTag, "~RtpSource(), url={}", m_url); }

void RtpSource::Initialize(const std::string& url, int streamMode, Media::MediaSourceFrameHandler frameCallback,
                           size_t bufferCapacity)
{
    m_url = url;
    m_streamMode = streamMode;
    m_frameCallback = std::move(frameCallback);
    // The new buffer takes over the old limit, so a SetMaxFrameSize() made before Initialize()
    // stays in force.
    m_frameBuffer = MediaFrame(bufferCapacity, m_frameBuffer.MaxSize());
}

void RtpSource::Setup(const SdpMedia& media)
{
    m_codecName = media.codecName;
    if (m_codecName.empty() && media.payloadType == 26)
        m_codecName = "JPEG";
    else if (m_codecName.empty() && media.payloadType == 0)
        m_codecName = "PCMU"; // static payload type sent without an rtpmap line
    m_payloadType = media.payloadType;
    // A clock rate that is not a positive number counts as absent; the
    // subclasses put their default in its place.
    m_clockRate = media.clockRate > 0 ? media.clockRate : 0;
    CLOG_DEBUG(kRtpSourceTag, "Setup(), url={}, codec={}, payload={}, clockrate={}", m_url, m_codecName, m_payloadType,
               m_clockRate);
}

void RtpSource::SetMaxFrameSize(size_t maxBytes)
{
    // A partial frame already above the new limit is dropped at once, otherwise the size rule in
    // checkInvariants() would be broken until the next packet.
    m_frameBuffer.SetMaxSize(maxBytes);
    if (m_frameBuffer.Length() > maxBytes)
        DropFrame(State::Idle);
}

void RtpSource::SetStartTime(int64_t timeMs)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_startTimeMs = timeMs;
    m_frameTime = timeMs;
    // With no ticks summed and no previous RTP timestamp, the next live frame computed from the
    // start time adds no difference and lands exactly on timeMs.
    m_ticksSinceStart = 0;
    m_haveLastFrameRtp = false;
}

void RtpSource::SetTimeBase(int64_t ntpTimeMs, uint32_t rtpTimestamp)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_hasTimeBase = true;
    m_timeBaseMs = ntpTimeMs;
    m_timeBaseRtp = rtpTimestamp;
}

void RtpSource::SetSteadyStartTime(std::chrono::steady_clock::time_point startTime) { m_startTime = startTime; }

void RtpSource::Close()
{
    CLOG_DEBUG(kRtpSourceTag, "Close(), url={}", m_url);
    // Only raises a flag that CompleteFrame() reads. Packets are still parsed afterwards but make
    // no new frames, while frames already in m_ready can still be pulled.
    m_closed = true;
}

bool RtpSource::checkInvariants() const
{
    if (m_frameBuffer.Length() > m_frameBuffer.MaxSize())
        return false;
    if (m_ready.size() > kMaxReadyFrames)
        return false;
    // The state and the buffer must tell the same story: bytes are held exactly while a frame is
    // being assembled.
    switch (m_state) {
    case State::Idle:
    case State::Discarding: return m_frameBuffer.Empty();
    case State::Assembling: return !m_frameBuffer.Empty();
    }
    return false;
}

bool RtpSource::Append(const uint8_t* bytes, size_t count)
{
    // Overflow is sticky: after one refused append, later smaller pieces are refused too, so a
    // frame with a hole in it cannot be completed. ClearBuffer() resets it.
    if (m_overflow)
        return false;
    if (!m_frameBuffer.Append(bytes, count)) {
        m_overflow = true;
        return false;
    }
    return true;
}

void RtpSource::ClearBuffer()
{
    // Leaves m_state alone, so a subclass can discard stale bytes in the middle of a packet;
    // Push() sets the state again after WritePayload().
    m_frameBuffer.Clear();
    m_overflow = false;
    OnBufferCleared();
}

void RtpSource::FillBase(Media::MediaSourceFrameBase& frame) const
{
    frame.sourceType = 1;
    // Reads the copy made by ComputeFrameTime() rather than m_frameTime, which other threads may
    // change under the mutex.
    frame.timestampMsec = m_outFrameTime;
    frame.frameSequence = m_frameSequence;
}

void RtpSource::DropFrame(State next)
{
    ClearBuffer();
    m_state = next;
}

bool RtpSource::ProcessSpecialHeader(uint8_t*, size_t, size_t& skip)
{
    // By default every packet ends a frame and has no payload header to skip. Codecs whose frames
    // span packets override this.
    m_endFlag = true;
    skip = 0;
    return true;
}

bool RtpSource::WritePayload(const uint8_t* data, size_t length, size_t& remainBytes)
{
    remainBytes = 0;
    // The result is not needed here because Push() looks at m_overflow right after this call.
    Append(data, length);
    return m_endFlag;
}

std::shared_ptr<Media::MediaSourceFrameBase> RtpSource::Pull()
{
    if (m_ready.empty())
        return nullptr;
    auto frame = std::move(m_ready.front());
    m_ready.pop_front();
    return frame;
}

void RtpSource::ReadData(uint8_t* packet, size_t length)
{
    Push(packet, length);
    // One packet can finish several frames, for example a flushed old frame and its own, so the
    // queue is drained. Without a callback the frames are simply released.
    while (auto frame = Pull()) {
        if (m_frameCallback)
            m_frameCallback(frame);
    }
}

bool RtpSource::ReadExtension(size_t headerLength, size_t& payloadOffset)
{
    // The caller checked that the 4-byte extension header lies in the packet.
    const uint8_t* ext = m_packet + headerLength;
    m_extensionOffset = headerLength;
    m_extensionProfile = Read16(ext);
    // The length field counts 32-bit words without the 4-byte extension header: a value of 3 means
    // 12 bytes.
    m_extensionLength = size_t(Read16(ext + 2)) * 4;
    const size_t room = m_packetLength - headerLength - 4;

    bool removed;
    if (m_acceptAnyExtension) {
        removed = m_extensionLength <= room;
        if (!removed)
            CLOG_DEBUG(kRtpSourceTag, "ReadData() Extension header size is too big, ignore it... ex_size={}, url={}",
                       m_extensionLength, m_url);
    } else {
        // In the strict mode only an extension of exactly 12 bytes is taken off; one of another
        // size stays in the payload for the subclass.
        removed = m_extensionLength == 12 && m_extensionLength <= room;
    }
    if (!removed) {
        // Left in place: the payload then begins at the extension header.
        m_extensionLength = 0;
        m_extensionOffset = 0;
        payloadOffset = headerLength;
        return false;
    }
    payloadOffset = headerLength + 4 + m_extensionLength;

    const bool playback = m_streamMode > 1;
    const bool absoluteTimeProfile =
        m_extensionProfile == 0xABAC || m_extensionProfile == 0xABAD || m_extensionProfile == 0x4D48;
    // Twelve bytes of extension data cover every read below, up to ext[15]. Live and back channel
    // streams, modes 0 and 1, do not take their time from here.
    if (m_extensionLength >= 12 && playback && absoluteTimeProfile) {
        const uint32_t seconds = Read32(ext + 4);
        const uint32_t fraction = Read32(ext + 8);
        m_cseq = ext[13];
        const int16_t minutesOffset = static_cast<int16_t>(Read16(ext + 14));
        // The subtraction is modulo 2^32 on purpose. When the NTP seconds wrap in 2036, a value of
        // 0 gives 2085978496, which is the right Unix time.
        const int64_t unixSeconds = static_cast<uint32_t>(seconds - static_cast<uint32_t>(kNtpToUnixSeconds));
        int64_t timeMs;
        if (m_streamMode == static_cast<int>(StreamMode::RecorderPlayback) && m_extensionProfile == 0x4D48) {
            // This profile's fraction counts microseconds.
            timeMs = unixSeconds * 1000 + fraction / 1000;
        } else {
            // The fraction is in units of 1/2^32 second, rounded to the nearest microsecond:
            // 0x80000000 gives 500000 and so 500 ms.
            const uint64_t micros = (uint64_t(fraction) * 1000000u + (1ull << 31)) >> 32;
            timeMs = unixSeconds * 1000 + int64_t(micros / 1000);
            if (m_streamMode == static_cast<int>(StreamMode::CameraPlayback))
                timeMs += int64_t(minutesOffset) * 60000;
        }
        std::lock_guard<std::mutex> lock(m_timeMutex);
        // Playback frames completed from now on carry this time, as ComputeFrameTimeLocked()
        // leaves it untouched outside live mode.
        m_frameTime = timeMs;
    }
    return true;
}

void RtpSource::Push(uint8_t* packet, size_t length)
{
    if (length < 12) {
        CLOG_DEBUG(kRtpSourceTag, "ReadData() Rtp should be bigger than 12 bytes:: bytes={}, url={}", length, m_url);
        return;
    }
    if ((packet[0] & 0xC0) != 0x80) {
        CLOG_DEBUG(kRtpSourceTag, "ReadData() RTP version is not 2, url={}", m_url);
        return;
    }
    m_packet = packet;
    m_packetLength = length;
    // The sequence state is updated before the extension and payload are looked at, so a packet
    // rejected further down still counts as received and causes no gap.
    const uint16_t seq = Read16(packet + 2);
    const uint32_t timestamp = Read32(packet + 4);
    m_rtpTimestamp = timestamp;
    m_marker = (packet[1] & 0x80) != 0;

    // Sequence rule. The first packet starts the count; a gap drops the frame
    // it hit and, where frames span packets, the rest of that frame.
    const uint16_t expected = static_cast<uint16_t>(m_lastSeq + 1);
    // The cast above makes 0 the successor of 65535. Any other number counts as a gap, including a
    // repeated or late packet.
    const bool gap = m_haveSeq && seq != expected;
    m_haveSeq = true;
    m_lastSeq = seq;
    if (gap) {
        CLOG_DEBUG(kRtpSourceTag, "ReadData() Initialize buffer for RTP SEQ NO...expectedSeq={}, currentSeq={}, url={}",
                   expected, seq, m_url);
        // An extra step on top of the one in CompleteFrame() lets the consumer see the loss: after
        // frame 7 the next one is 9.
        ++m_frameSequence;
        if (FramesSpanPackets()) {
            // The packet that reveals the gap is skipped as well, by the block below, because it
            // is unknown whether the start of its frame was lost.
            m_discardRtp = timestamp;
            DropFrame(State::Discarding);
        } else {
            DropFrame(State::Idle);
        }
    }
    if (m_state == State::Discarding) {
        if (timestamp == m_discardRtp) {
            // Still the damaged frame; its marker ends it.
            if (m_marker)
                m_state = State::Idle;
            return;
        }
        m_state = State::Idle;
    }

    // Device quirk (MissingMarker): some senders never set the marker bit;
    // a packet with a new timestamp then ends the frame in progress.
    if (m_state == State::Assembling && timestamp != m_bufferRtp && BufferHasPicture())
        CompleteFrame();

    const size_t csrcCount = packet[0] & 0x0F;
    // Each CSRC entry takes 4 bytes, so a packet with two of them has a 20-byte header.
    const size_t headerLength = 12 + 4 * csrcCount;
    const bool hasExtension = (packet[0] & 0x10) != 0;
    m_extensionLength = 0;
    m_extensionOffset = 0;
    m_extensionProfile = 0;
    // Also protects ReadExtension(), whose unsigned subtraction for the remaining room would wrap
    // on a shorter packet.
    if (headerLength + (hasExtension ? 4 : 0) > length)
        return;
    size_t payloadOffset = headerLength;
    if (hasExtension)
        ReadExtension(headerLength, payloadOffset);

    size_t end = length;
    if (packet[0] & 0x20) {
        // The last byte gives the padding length, itself included. A count larger than the packet
        // sets end to 0, and the packet is dropped by the next check.
        const size_t padding = packet[length - 1];
        end = padding <= length ? length - padding : 0;
    }
    if (end <= payloadOffset)
        return; // no payload left after the header: dropped without a line

    uint8_t* payload = packet + payloadOffset;
    const size_t payloadLength = end - payloadOffset;
    size_t skip = 0;
    if (!ProcessSpecialHeader(payload, payloadLength, skip)) {
        CLOG_DEBUG(kRtpSourceTag, "RtpSource::ReadData() ProcessSpecialHeader() fail.. skip it. url={}", m_url);
        if (m_state == State::Assembling) {
            // A broken packet inside a frame damages that frame.
            m_discardRtp = timestamp;
            DropFrame(m_marker ? State::Idle : State::Discarding);
        }
        return;
    }
    // With an empty buffer only a packet that begins a frame may be stored; a continuation without
    // its start is ignored.
    if (m_frameBuffer.Empty() && !m_beginFlag) {
        CLOG_DEBUG(kRtpSourceTag, "RtpSource::ReadData() It's not begine frame.. skip it. url={}", m_url);
        return;
    }
    if (skip >= payloadLength) {
        CLOG_DEBUG(kRtpSourceTag, "RtpSource::ReadData() skipBytes is too big.. skip, psize={}, skipbytes={}, url={}",
                   payloadLength, skip, m_url);
        return;
    }

    const uint8_t* data = payload + skip;
    size_t n = payloadLength - skip;
    // An aggregation packet holds several units, and each pass writes one. With n = 100 and remain
    // = 40, 60 bytes were used and the next pass starts 60 bytes further on.
    while (true) {
        size_t remain = 0;
        // Set before the write, since CompleteFrame() takes the frame's timestamp from here.
        m_bufferRtp = timestamp;
        const bool complete = WritePayload(data, n, remain);
        if (m_overflow) {
            CLOG_DEBUG(kRtpSourceTag, "ReadData() frame exceeds {} bytes, dropped, seq={}, url={}", m_frameBuffer.MaxSize(),
                       seq, m_url);
            m_discardRtp = timestamp;
            // With the marker set this was the frame's last packet, so nothing is left to skip.
            // Otherwise packets with the same timestamp are ignored until the marker or a new
            // timestamp.
            DropFrame(m_marker ? State::Idle : State::Discarding);
            return;
        }
        m_state = m_frameBuffer.Empty() ? State::Idle : State::Assembling;
        if (complete)
            CompleteFrame();
        // A remainder that did not shrink would repeat the same bytes forever, so it ends the loop
        // as well.
        if (remain == 0 || remain >= n)
            break;
        data += n - remain;
        n = remain;
    }
    m_state = m_frameBuffer.Empty() ? State::Idle : State::Assembling;
}

void RtpSource::ComputeFrameTime(uint32_t rtpTimestamp)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    ComputeFrameTimeLocked(rtpTimestamp);
    // The copy is taken under the same lock, so a concurrent SetStartTime() cannot change the time
    // between computing and using it.
    m_outFrameTime = m_frameTime;
}

void RtpSource::ComputeFrameTimeLocked(uint32_t rtpTimestamp)
{
    const int64_t clock = m_clockRate > 0 ? m_clockRate : 90000;
    // Rounded to the nearest millisecond by adding half the clock: at 90000 Hz a timestamp of 45
    // gives 1. The product is 64-bit because a large timestamp times 1000 exceeds 32 bits.
    m_frameRtpMs = static_cast<uint32_t>((uint64_t(rtpTimestamp) * 1000u + uint64_t(clock / 2)) / uint64_t(clock));
    if (m_streamMode != static_cast<int>(StreamMode::Live))
        return; // playback modes keep the time of the absolute-time extension
    if (m_hasTimeBase) {
        // 32-bit modular difference: a timestamp that wrapped since the
        // report is still a small step, not a jump of 13 hours.
        const int64_t ticks = static_cast<int32_t>(rtpTimestamp - m_timeBaseRtp);
        // Ticks may be negative for a frame older than the report. At 90000 Hz, 45000 ticks after
        // it add 500 ms.
        m_frameTime = m_timeBaseMs + ticks * 1000 / clock;
        return;
    }
    // The ticks are summed and divided once, so rounding does not build up: three steps of 3000 at
    // 90000 Hz give 100 ms, not three times 33.
    if (m_haveLastFrameRtp)
        m_ticksSinceStart += static_cast<int32_t>(rtpTimestamp - m_lastFrameRtp);
    m_frameTime = m_startTimeMs + m_ticksSinceStart * 1000 / clock;
}

void RtpSource::CompleteFrame()
{
    const uint32_t rtp = m_bufferRtp;
    // Comes before MakeFrame(), which reads m_outFrameTime through FillBase() and may use
    // m_frameRtpMs.
    ComputeFrameTime(rtp);
    if (!m_closed.load()) {
        ++m_frameSequence;
        if (auto frame = MakeFrame()) {
            // A consumer that does not pull loses the oldest frame first, which bounds the memory
            // held.
            if (m_ready.size() >= kMaxReadyFrames)
                m_ready.pop_front();
            m_ready.push_back(std::move(frame));
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_timeMutex);
        // Recorded even when closed or when no frame was made, so the next difference spans just
        // one frame.
        m_lastFrameRtp = rtp;
        m_haveLastFrameRtp = true;
    }
    // Must follow MakeFrame(), where the video source compares the two values to notice a new
    // command.
    m_lastFrameCseq = m_cseq;
    m_beginFlag = true;
    // The buffer is emptied last because MakeFrame() builds the frame from it.
    DropFrame(State::Idle);
}

} // namespace Corvane::Rtsp
