/*
 * Checks the parts of an RTP session without sockets or waiting. The reorder buffer is given its
 * time as an argument, so the tests move packets through its 100 ms window by naming instants. The
 * back-channel sink is checked on the header bytes it writes, and the RTCP reader on hand-built
 * reports and date strings.
 */
#include "RtpSession/BackChannelRtpSink.h"
#include "RtpSession/RtcpReader.h"
#include "RtpSession/RtpReorderBuffer.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;
using namespace std::chrono_literals;

namespace {

// A bare 12-byte RTP header. Timestamp and SSRC stay zero, so the sequence number is all that
// tells two packets apart.
std::vector<uint8_t> Rtp(uint16_t seq)
{
    std::vector<uint8_t> p(12, 0);
    p[0] = 0x80;
    p[1] = 96;
    p[2] = static_cast<uint8_t>(seq >> 8);
    p[3] = static_cast<uint8_t>(seq);
    return p;
}

// Wraps the buffer with a fixed start time and records the sequence numbers in the order they are
// delivered. `deliver` captures `this`, so an instance must stay where it was built. Invariants
// are checked after each push and poll.
struct Reorder {
    RtpReorderBuffer buffer{100ms};
    RtpReorderBuffer::Clock::time_point t0 = RtpReorderBuffer::Clock::now();
    std::vector<uint16_t> out;
    RtpReorderBuffer::Deliver deliver = [this](uint8_t* d, std::size_t) {
        out.push_back(static_cast<uint16_t>((d[2] << 8) | d[3]));
    };
    void Push(uint16_t seq, std::chrono::milliseconds at)
    {
        // `p` is gone when Push returns, yet a held packet is delivered by a later call, so these
        // tests rely on the buffer keeping its own bytes.
        auto p = Rtp(seq);
        buffer.Push(p.data(), p.size(), t0 + at, deliver);
        EXPECT_TRUE(buffer.checkInvariants());
    }
    void Poll(std::chrono::milliseconds at)
    {
        buffer.Poll(t0 + at, deliver);
        EXPECT_TRUE(buffer.checkInvariants());
    }
};

std::vector<uint8_t> SenderReport(uint32_t ntpSeconds, uint32_t fraction, uint32_t rtp)
{
    // The RTCP length field counts 32-bit words minus one: 6 means 28 bytes, which are these 8
    // plus the five words below.
    std::vector<uint8_t> p = {0x80, 200, 0, 6, 1, 2, 3, 4};
    for (uint32_t w : {ntpSeconds, fraction, rtp, 0u, 0u})
        for (int i = 3; i >= 0; --i)
            p.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return p;
}

} // namespace

TEST(RtpReorderBuffer, ShuffledStartLeavesInOrder)
{
    // The second case crosses the 16-bit wrap: 65534 and 65535 come before 0 and 1, and 65534 must
    // lead although it arrived third.
    const std::vector<std::vector<uint16_t>> cases = {{10, 12, 11}, {65535, 1, 65534, 0}};
    const std::vector<std::vector<uint16_t>> expected = {{10, 11, 12}, {65534, 65535, 0, 1}};
    for (std::size_t c = 0; c < cases.size(); ++c) {
        Reorder r;
        int at = 0;
        for (auto seq : cases[c])
            r.Push(seq, std::chrono::milliseconds(at += 5));
        EXPECT_TRUE(r.out.empty()) << "held during the first window";
        r.Poll(110ms);
        EXPECT_EQ(r.out, expected[c]);
    }
}

TEST(RtpReorderBuffer, InOrderPacketsLeaveAtOnceAndGapsWaitOneWindowOnly)
{
    Reorder r;
    r.Push(1, 0ms);
    r.Push(2, 60ms);
    r.Poll(101ms); // first window over
    r.Push(3, 120ms); // in sequence: leaves at once
    EXPECT_EQ(r.out, (std::vector<uint16_t>{1, 2, 3}));
    r.Push(5, 130ms); // 4 lost
    r.Push(6, 140ms);
    EXPECT_EQ(r.out.size(), 3u);
    r.Poll(200ms);
    EXPECT_EQ(r.out.size(), 3u);
    // 5 arrived at 130 ms, so its wait ends at 230. 6 has waited only 91 ms but leaves as well,
    // because it follows 5 directly.
    r.Poll(231ms); // 5 has waited a whole window
    EXPECT_EQ(r.out, (std::vector<uint16_t>{1, 2, 3, 5, 6}));
    r.Push(4, 232ms); // too late now
    r.Push(6, 233ms); // duplicate
    EXPECT_EQ(r.out.size(), 5u);
    EXPECT_EQ(r.buffer.dropped(), 2u);
}

TEST(RtpReorderBuffer, PauseFlushesAndStartsNewWindow)
{
    Reorder r;
    r.Push(100, 0ms);
    r.Push(102, 10ms);
    // The last packet came at 10 ms, so 190 ms have passed in silence. Both packets leave although
    // 101 never came, and the next packet opens a fresh window.
    r.Poll(200ms); // no packet for more than a window
    EXPECT_EQ(r.out, (std::vector<uint16_t>{100, 102}));
    r.Push(7, 300ms); // numbering restarted after the pause: not "late"
    EXPECT_EQ(r.out.size(), 2u);
    r.Poll(401ms);
    EXPECT_EQ(r.out.back(), 7);
}

TEST(RtpReorderBuffer, BackwardsJumpBeyondTheWindowStartsOverWithoutAPause)
{
    // Packets keep coming 10 ms apart (never a pause that would flush).
    Reorder r;
    r.Push(30000, 0ms);
    r.Push(30001, 50ms);
    r.Poll(101ms); // first window over
    r.Push(30003, 110ms); // 30002 missing: held
    ASSERT_EQ(r.out, (std::vector<uint16_t>{30000, 30001}));
    r.Push(29990, 115ms); // a little behind: a late packet, dropped
    EXPECT_EQ(r.buffer.dropped(), 1u);
    // The restart hands on 30003 without waiting for 30002 and opens a new window at 120 ms. That
    // window is over by the poll at 230, after packets 6 to 15 arrived between 130 and 220.
    r.Push(5, 120ms); // far behind: the sender restarted its numbering
    EXPECT_EQ(r.out, (std::vector<uint16_t>{30000, 30001, 30003})) << "held packets handed on, none lost";
    for (uint16_t s = 6; s < 16; ++s)
        r.Push(s, std::chrono::milliseconds(120 + 10 * (s - 5)));
    r.Poll(230ms);
    std::vector<uint16_t> expected = {30000, 30001, 30003};
    for (uint16_t s = 5; s < 16; ++s)
        expected.push_back(s);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.buffer.dropped(), 1u);
}

TEST(BackChannelRtpSink, SplitsAndStampsPackets)
{
    BackChannelRtpSink sink(0, 8000);
    std::vector<uint8_t> audio(3000, 0x55);
    auto t = std::chrono::system_clock::now();
    sink.MakePackets(audio.data(), audio.size(), t);
    ASSERT_EQ(sink.packets.size(), 3u);
    // 3000 bytes split into two full pieces of 1444 and a rest of 112. All three belong to one
    // block of audio and share its timestamp.
    const std::size_t sizes[] = {1444, 1444, 112};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& d = sink.packets[i]->data;
        EXPECT_EQ(d.size(), 12 + sizes[i]);
        EXPECT_EQ(d[0], 0x80);
        EXPECT_EQ((d[1] & 0x80) != 0, i == 2) << "marker on the last piece only";
        EXPECT_EQ((d[2] << 8) | d[3], 2000 + static_cast<int>(i));
        EXPECT_EQ((d[4] << 24) | (d[5] << 16) | (d[6] << 8) | d[7], 10000);
    }
    sink.Clear();
    sink.MakePackets(audio.data(), 160, t + 20ms);
    const auto& d = sink.packets[0]->data;
    // The timestamp follows the time passed in, not the bytes sent: 20 ms at 8000 Hz add 160,
    // where the 3000 bytes before would have added 3000. The sequence number runs on across Clear.
    EXPECT_EQ((d[4] << 24) | (d[5] << 16) | (d[6] << 8) | d[7], 10160);
    EXPECT_EQ((d[2] << 8) | d[3], 2003);
}

TEST(RtcpReader, SenderReportTimes)
{
    // NTP counts seconds from 1900, and 2208988800 of them lead up to 1970. What remains is 1000
    // s, and the fraction 0x80000000 is half a second, giving 1000500 ms.
    auto sr = SenderReport(2208988800u + 1000, 0x80000000u, 4242);
    auto t = ReadSenderReport(sr.data(), sr.size(), "u");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ntpMs, 1000500);
    EXPECT_EQ(t->rtpTimestamp, 4242u);

    // A 12-byte APP packet stands in front (length 2, so three words); the reader has to step over
    // it to find the report.
    std::vector<uint8_t> compound = {0x80, 204, 0, 2, 0, 0, 0, 1, 'n', 'a', 'm', 'e'};
    compound.insert(compound.end(), sr.begin(), sr.end());
    auto t2 = ReadSenderReport(compound.data(), compound.size(), "u");
    ASSERT_TRUE(t2);
    EXPECT_EQ(t2->ntpMs, 1000500);

    auto bad = sr;
    // 60 would mean 61 words, or 244 bytes, where only 28 are there. The call below passes 3
    // bytes, less than one RTCP header.
    bad[3] = 60; // length beyond the data
    EXPECT_FALSE(ReadSenderReport(bad.data(), bad.size(), "u"));
    EXPECT_FALSE(ReadSenderReport(sr.data(), 3, "u"));
}

TEST(RtcpReader, PlayDateFormats)
{
    auto rfc1123 = ParsePlayDate("Sun, 06 Nov 1994 08:49:37 GMT");
    auto rfc850 = ParsePlayDate("Sunday, 06-Nov-94 08:49:37 GMT");
    auto asctime = ParsePlayDate("Sun Nov  6 08:49:37 1994");
    ASSERT_TRUE(rfc1123 && rfc850 && asctime);
    // The three spellings name the same second, so the two-digit year 94 must become 1994 and the
    // form without a zone must be read as GMT.
    EXPECT_EQ(*rfc1123, 784111777);
    EXPECT_EQ(*rfc850, *rfc1123);
    EXPECT_EQ(*asctime, *rfc1123);
    EXPECT_FALSE(ParsePlayDate("yesterday"));
}
