/*
 * Drives the audio, AAC and metadata sources with hand-built RTP packets and checks the frames
 * that come out: payload, numbering, codec fields and timestamps. Media describes the stream, the
 * factory picks the source for it, and PushPacket feeds one packet and drains the result. Most
 * tests use this push and pull path, while the test for closing goes through ReadData and the
 * delivery callback. Sources keep state between packets, so table-driven tests create a new one
 * for each case.
 */
#include "Media/AudioSourceFrame.h"
#include "Media/MetadataSourceFrame.h"
#include "RtpSource/AacRtpSource.h"
#include "RtpSource/RtpAudioSource.h"
#include "RtpSource/RtpSourceFactory.h"
#include "RtpTestSupport.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;
using namespace Corvane::Media;
using namespace RtpTest;

namespace {

using Frames = std::vector<std::shared_ptr<MediaSourceFrameBase>>;

// A clock rate of 0 or an empty codec name stands for a value the SDP did not give, which lets the
// tests check the defaults.
SdpMedia Media(const std::string& codec, int payloadType, int clockRate,
               std::map<std::string, std::string> fmtp = {})
{
    SdpMedia media;
    media.codecName = codec;
    media.payloadType = payloadType;
    media.clockRate = clockRate;
    media.fmtp = std::move(fmtp);
    return media;
}

// Pushes one packet and pulls what it completed; checks the invariants.
Frames PushPacket(RtpSource& source, Bytes packet)
{
    source.Push(packet.data(), packet.size());
    EXPECT_TRUE(source.checkInvariants());
    Frames frames;
    // Pulling until null leaves nothing queued, so the frames returned by a call belong to the
    // packet it pushed.
    while (auto frame = source.Pull())
        frames.push_back(frame);
    return frames;
}

// The length is passed explicitly because frame data has no terminator and may contain zero bytes.
std::string Payload(const MediaSourceFrameBase& frame)
{
    return std::string(reinterpret_cast<const char*>(frame.data.get()), frame.dataSize);
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// NTP seconds of 2024-01-01T00:00:00Z and its Unix milliseconds.
constexpr uint32_t kNtp2024 = 3913056000u;
// The NTP epoch of 1900 lies 2208988800 seconds before the Unix epoch: 3913056000 - 2208988800 =
// 1704067200 seconds.
constexpr int64_t kUnix2024Ms = 1704067200000;

// Lays out 12 bytes, three words, in network order: NTP seconds, fraction, a zero byte, cseq and
// the signed minutes. Going through uint16_t keeps the two's complement bits, so -540 is sent as
// 0xFD 0xE4.
Extension AbsoluteTime(uint16_t profile, uint32_t seconds, uint32_t fraction, uint8_t cseq, int16_t minutes)
{
    Extension ext;
    ext.profile = profile;
    ext.data = {uint8_t(seconds >> 24), uint8_t(seconds >> 16), uint8_t(seconds >> 8), uint8_t(seconds),
                uint8_t(fraction >> 24), uint8_t(fraction >> 16), uint8_t(fraction >> 8), uint8_t(fraction),
                0, cseq, uint8_t(uint16_t(minutes) >> 8), uint8_t(minutes)};
    return ext;
}

} // namespace

TEST(RtpSource, MalformedPacketsAreDroppedAndTheSourceStaysUsable)
{
    auto source = CreateRtpSource(Media("PCMU", 0, 8000), "rtsp://t/a", 0, nullptr);
    ASSERT_TRUE(source);
    // 14 bytes: the 12-byte fixed header and a payload of two. The packets below each break one
    // thing in it. It is never pushed itself, so the source has seen no valid packet before the
    // last one.
    Bytes good = MakeRtp({1, 0, false, 0}, Text("ab"));
    Bytes shortPacket(good.begin(), good.begin() + 11);
    Bytes version1 = good;
    version1[0] = 0x40;
    Bytes headerOnly(good.begin(), good.begin() + 12);
    Bytes csrcBeyond = good;
    csrcBeyond[0] |= 0x0F; // 15 CSRCs claimed, none there
    Bytes extensionBeyond = good;
    // An extension header needs four bytes, and only the two payload bytes are left.
    extensionBeyond[0] |= 0x10;
    Bytes paddingBeyond = good;
    paddingBeyond[0] |= 0x20;
    paddingBeyond.back() = 200;
    Bytes paddingAll = good;
    paddingAll[0] |= 0x20;
    // A padding count of 2 covers both payload bytes, so nothing would remain to deliver.
    paddingAll.back() = 2;
    for (const Bytes& bad : {shortPacket, version1, headerOnly, csrcBeyond, extensionBeyond, paddingBeyond,
                             paddingAll})
        EXPECT_TRUE(PushPacket(*source, bad).empty());
    const Frames frames = PushPacket(*source, MakeRtp({2, 160, false, 0}, Text("cd")));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Payload(*frames[0]), "cd");
}

TEST(RtpSource, SequenceGapsAdvanceTheFrameSequence)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> seqs;
        std::vector<int32_t> frameSequences;
    };
    // A gap costs one extra frame number: after 1 and 2 the next frame is 4. The comparison has to
    // work modulo 65536, or the step from 65535 to 0 would look like a loss.
    const Case cases[] = {
        {"first packet need not be 1", {500, 501}, {1, 2}},
        {"65535 then 0 is no gap", {65534, 65535, 0, 1}, {1, 2, 3, 4}},
        {"gap", {1, 2, 4}, {1, 2, 4}},
        {"duplicate counts as a gap", {1, 2, 2}, {1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = CreateRtpSource(Media("PCMU", 0, 8000), "rtsp://t/a", 0, nullptr);
        std::vector<int32_t> sequences;
        // Grows by 160 ticks per packet, 20 ms at 8000 Hz, so even a repeated sequence number
        // arrives with a new timestamp.
        uint32_t ts = 0;
        for (uint16_t seq : c.seqs)
            for (const auto& frame : PushPacket(*source, MakeRtp({seq, ts += 160, false, 0}, Text("x"))))
                sequences.push_back(frame->frameSequence);
        EXPECT_EQ(sequences, c.frameSequences);
    }
}

TEST(RtpAudioSource, CodecTable)
{
    struct Case {
        SdpMedia media;
        int codec, sampleRate, bits, bitrate;
    };
    // For G.726 the bitrate is bits per sample times rate: 2 * 8000 = 16000. G726-40 has clock
    // rate 0 and still expects 8000 Hz, giving 5 * 8000 = 40000. DVI4 gets a source, but its
    // codec, bits and bitrate stay 0. The AAC bitrate comes from the fmtp text, where spaces and a
    // plus sign must be tolerated.
    const Case cases[] = {
        {Media("", 0, 0), 1, 8000, 8, 64000}, // PCMU without rtpmap: 8000 Hz assumed
        {Media("PCMU", 0, 8000), 1, 8000, 8, 64000},
        {Media("DVI4", 5, 16000), 0, 16000, 0, 0},
        {Media("G726-16", 96, 8000), 4, 8000, 2, 16000},
        {Media("G726-24", 96, 8000), 4, 8000, 3, 24000},
        {Media("G726-32", 96, 8000), 4, 8000, 4, 32000},
        {Media("G726-40", 96, 0), 4, 8000, 5, 40000},
        {Media("MPEG4-GENERIC", 97, 44100, {{"bitrate", " +96000 "}}), 5, 44100, 0, 96000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media.codecName);
        auto source = CreateRtpSource(c.media, "rtsp://t/a", 0, nullptr);
        ASSERT_TRUE(source);
        // The marker is set for the AAC row, whose source holds a frame back until it sees one.
        const Frames frames = PushPacket(*source, MakeRtp({1, 0, true, uint8_t(c.media.payloadType)}, Text("abcd")));
        ASSERT_EQ(frames.size(), 1u);
        const auto& audio = static_cast<const AudioSourceFrame&>(*frames[0]);
        EXPECT_EQ(audio.getMediaType(), 2);
        EXPECT_EQ(audio.sourceType, 1);
        EXPECT_EQ(audio.audioCodec, c.codec);
        EXPECT_EQ(audio.channels, 1);
        EXPECT_EQ(audio.sampleRate, c.sampleRate);
        EXPECT_EQ(audio.bitsPerSample, c.bits);
        EXPECT_EQ(audio.bitrate, c.bitrate);
    }
    // A codec without a source gives a null pointer, which callers must check before use.
    EXPECT_FALSE(CreateRtpSource(Media("PCMA", 8, 8000), "rtsp://t/a", 0, nullptr));
    EXPECT_FALSE(CreateRtpSource(Media("OPUS", 111, 48000), "rtsp://t/a", 0, nullptr));
}

TEST(RtpAudioSource, OnlyTheThreeWordExtensionIsStripped)
{
    auto source = CreateRtpSource(Media("PCMU", 0, 8000), "rtsp://t/a", 0, nullptr);
    // Both extensions carry the same profile, so only their length can decide whether they are
    // stripped. Twelve bytes is also the size AbsoluteTime builds.
    Extension threeWords{0xABAC, Bytes(12, 7)};
    Extension fiveWords{0xABAC, Bytes(20, 7)};
    PacketFields fields{1, 0, false, 0};
    fields.extension = &threeWords;
    Frames frames = PushPacket(*source, MakeRtp(fields, Text("pcm")));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Payload(*frames[0]), "pcm");
    // This replaces the whole struct, so the extension pointer has to be set again afterwards.
    fields = {2, 160, false, 0};
    fields.extension = &fiveWords;
    frames = PushPacket(*source, MakeRtp(fields, Text("pcm")));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->dataSize, 4 + 20 + 3u); // the payload begins at the extension header
}

TEST(AacRtpSource, SkipsTheAuHeaderSectionAndEndsOnTheMarker)
{
    // A non-zero sizelength makes the source skip an AU header section. The length field 0x0010
    // counts bits, so 2 bytes of length and 2 of header come off each packet, leaving "ab" and
    // "cd". The first packet has no marker, so its data waits for the second.
    auto source = CreateRtpSource(Media("MPEG4-GENERIC", 97, 16000, {{"sizelength", "13"}}), "rtsp://t/aac", 0,
                                  nullptr);
    // AU-headers-length 16 bits: one 2-byte AU header, then the data.
    Frames frames = PushPacket(*source, MakeRtp({1, 0, false, 97}, {0x00, 0x10, 0x00, 0x18, 'a', 'b'}));
    EXPECT_TRUE(frames.empty());
    frames = PushPacket(*source, MakeRtp({2, 0, true, 97}, {0x00, 0x10, 0x00, 0x10, 'c', 'd'}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Payload(*frames[0]), "abcd");
    // One byte cannot hold the 16-bit length field, so the packet gives no frame in spite of its
    // marker.
    EXPECT_TRUE(PushPacket(*source, MakeRtp({3, 1024, true, 97}, {0x00})).empty()); // too short for the length

    auto plain = CreateRtpSource(Media("MPEG4-GENERIC", 97, 16000), "rtsp://t/aac", 0, nullptr);
    frames = PushPacket(*plain, MakeRtp({1, 0, true, 97}, {0x00, 0x10, 'x'}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->dataSize, 3u); // sizelength 0: nothing skipped
}

// The XML of one metadata document split into two packets at every offset
// gives the same frame.
TEST(RtpMetaDataSource, DocumentSplitAtEveryOffset)
{
    const std::string xml = "<tt:MetadataStream><tt:Event/></tt:MetadataStream>";
    // A metadata stream without a clock rate falls back to 90000 Hz.
    EXPECT_EQ(CreateRtpSource(Media("VND.ONVIF.METADATA", 107, 0), "rtsp://t/m", 0, nullptr)->ClockRate(), 90000);
    // The cut runs from 1 to size - 1 so that both parts hold data; a packet with no payload is
    // dropped as malformed. Both packets share a timestamp, and only the second has the marker.
    for (size_t cut = 1; cut < xml.size(); ++cut) {
        auto source = CreateRtpSource(Media("VND.ONVIF.METADATA", 107, 90000), "rtsp://t/m", 0, nullptr);
        EXPECT_TRUE(PushPacket(*source, MakeRtp({1, 90000, false, 107}, Text(xml.substr(0, cut)))).empty());
        EXPECT_EQ(source->state(), RtpSource::State::Assembling);
        const Frames frames = PushPacket(*source, MakeRtp({2, 90000, true, 107}, Text(xml.substr(cut))));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(Payload(*frames[0]), xml);
        EXPECT_EQ(frames[0]->getMediaType(), 3);
        EXPECT_EQ(static_cast<const MetadataSourceFrame&>(*frames[0]).metaDataType, 1);
    }
}

// A peer that never ends a frame cannot make the buffer grow without bound.
TEST(RtpMetaDataSource, FrameAboveTheMaximumSizeIsDropped)
{
    auto source = CreateRtpSource(Media("VND.ONVIF.METADATA", 107, 90000), "rtsp://t/m", 0, nullptr);
    // Three packets of 300 bytes make 900 and fit. The fourth would reach 1200, so the source
    // drops the frame and ignores the rest of it.
    source->SetMaxFrameSize(1000);
    uint16_t seq = 1;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(PushPacket(*source, MakeRtp({seq++, 0, false, 107}, Bytes(300, 'x'))).empty());
    EXPECT_EQ(source->state(), RtpSource::State::Discarding);
    // The marker ends the discarded frame without delivering its tail. Only then can the next
    // packet start a new frame.
    EXPECT_TRUE(PushPacket(*source, MakeRtp({seq++, 0, true, 107}, Text("end"))).empty());
    const Frames frames = PushPacket(*source, MakeRtp({seq++, 9000, true, 107}, Text("<next/>")));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Payload(*frames[0]), "<next/>");
}

TEST(RtpSource, CloseStopsDelivery)
{
    // Declared before the source, so it outlives the callback that holds a reference to it.
    int delivered = 0;
    auto source = CreateRtpSource(Media("PCMU", 0, 8000), "rtsp://t/a", 0,
                                  [&](const std::shared_ptr<MediaSourceFrameBase>&) { ++delivered; });
    Bytes packet = MakeRtp({1, 0, false, 0}, Text("a"));
    source->ReadData(packet.data(), packet.size());
    EXPECT_EQ(delivered, 1);
    source->Close();
    packet = MakeRtp({2, 160, false, 0}, Text("a"));
    // Reading after Close is allowed: the packet is well formed, but the callback must not run
    // again.
    source->ReadData(packet.data(), packet.size());
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(source->checkInvariants());
}

TEST(RtpSource, LiveTimesFollowTheStartTimeThenTheSenderReport)
{
    auto source = CreateRtpSource(Media("PCMU", 0, 8000), "rtsp://t/a", 0, nullptr);
    source->SetStartTime(kUnix2024Ms);
    std::vector<int64_t> times;
    auto push = [&](uint16_t seq, uint32_t ts) {
        for (const auto& frame : PushPacket(*source, MakeRtp({seq, ts, false, 0}, Text("a"))))
            times.push_back(frame->timestampMsec);
    };
    // Across the 32-bit wrap the time keeps stepping forward.
    push(1, 0xFFFFFB00u);
    // At 8000 Hz, 800 ticks are 100 ms. The start value lies 1280 ticks before the wrap, so this
    // packet comes before it and the next one, at 1600, lands 320 ticks past it.
    push(2, 0xFFFFFB00u + 800);
    push(3, 0xFFFFFB00u + 1600);
    EXPECT_EQ(times, (std::vector<int64_t>{kUnix2024Ms, kUnix2024Ms + 100, kUnix2024Ms + 200}));
    // A sender report taken before the wrap still places later frames right.
    source->SetTimeBase(kUnix2024Ms + 5000, 0xFFFFFF00u);
    times.clear();
    // The difference to the time base must be taken as a signed 32-bit value. 8000 ticks ahead
    // crosses the wrap and gives 5000 + 1000 ms; 8000 ticks behind gives 5000 - 1000 ms, not a
    // jump of several days.
    push(4, 0xFFFFFF00u + 8000);
    push(5, 0xFFFFFF00u - 8000);
    EXPECT_EQ(times, (std::vector<int64_t>{kUnix2024Ms + 6000, kUnix2024Ms + 4000}));
}

// A clock rate below 1000 Hz would make a zero millisecond divisor.
TEST(RtpSource, SlowClockRateStillTimesFrames)
{
    auto source = CreateRtpSource(Media("VND.ONVIF.METADATA", 107, 500), "rtsp://t/m", 0, nullptr);
    source->SetStartTime(1000);
    Frames a = PushPacket(*source, MakeRtp({1, 100, true, 107}, Text("<a/>")));
    Frames b = PushPacket(*source, MakeRtp({2, 600, true, 107}, Text("<b/>")));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // From tick 100 to 600 is 500 ticks, one full second at 500 Hz.
    EXPECT_EQ(b[0]->timestampMsec - a[0]->timestampMsec, 1000);
}

TEST(RtpSource, PlaybackTimesComeFromTheAbsoluteTimeExtension)
{
    struct Case {
        const char* name;
        int streamMode;
        uint16_t profile;
        uint32_t fraction;
        int16_t minutes;
        int64_t expected;
    };
    // A fraction of 0x80000000 is half of 2^32, so 500 ms, while profile 0x4D48 reads 250000 as
    // microseconds, so 250 ms. The offset of -540 minutes moves the time back nine hours, in mode
    // 2 only. Live frames keep the start time of 42, and an unknown profile leaves the time at 0.
    const Case cases[] = {
        {"camera playback adds the minutes offset", 2, 0xABAC, 0x80000000u, -540, kUnix2024Ms + 500 - 540 * 60000LL},
        {"recorder playback ignores it", 4, 0xABAC, 0x80000000u, -540, kUnix2024Ms + 500},
        {"recorder 0x4D48 fraction counts microseconds", 4, 0x4D48, 250000, 0, kUnix2024Ms + 250},
        {"live ignores the extension", 0, 0xABAC, 0, 0, 42},
        {"unknown profile", 2, 0x1234, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = CreateRtpSource(Media("VND.ONVIF.METADATA", 107, 90000), "rtsp://t/m", c.streamMode, nullptr);
        if (c.streamMode == 0)
            source->SetStartTime(42);
        const Extension ext = AbsoluteTime(c.profile, kNtp2024, c.fraction, 0x5A, c.minutes);
        PacketFields fields{1, 0, true, 107};
        fields.extension = &ext;
        const Frames frames = PushPacket(*source, MakeRtp(fields, Text("<x/>")));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0]->timestampMsec, c.expected);
        // The XML must come out intact in each case, so the extension is kept out of the payload
        // even when its time is not used.
        EXPECT_EQ(Payload(*frames[0]), "<x/>");
    }
}
