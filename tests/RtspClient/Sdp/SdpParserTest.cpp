/*
 * Checks what SdpParser makes of session descriptions, first whole ones as servers, tools and
 * devices write them, then short texts that each aim at one rule. Parse reports whether the text
 * was accepted and fills MediaList with one entry for each "m=" section it took. A malformed "m="
 * line makes Parse fail but leaves the sections before it in the list, while unusable values in
 * other lines leave their fields at the defaults.
 */
#include "Sdp/SdpParser.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;

namespace {

// As a GStreamer RTSP server describes an H.264 + PCMU mount.
const char* kGStreamer =
    "v=0\r\n"
    "o=- 1188340656180883 1 IN IP4 127.0.0.1\r\n"
    "s=Session streamed with GStreamer\r\n"
    "i=rtsp-server\r\n"
    "t=0 0\r\n"
    "a=tool:GStreamer\r\n"
    "a=type:broadcast\r\n"
    "a=control:*\r\n"
    "a=range:npt=0-\r\n"
    "m=video 0 RTP/AVP 96\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "b=AS:2097\r\n"
    "a=rtpmap:96 H264/90000\r\n"
    "a=framerate:30\r\n"
    "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA==,aOvjyyLA;profile-level-id=64000c;level-asymmetry-allowed=1\r\n"
    "a=control:stream=0\r\n"
    "a=ts-refclk:local\r\n"
    "a=mediaclk:sender\r\n"
    "m=audio 0 RTP/AVP 0\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "b=AS:64\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=control:stream=1\r\n";

// As ffmpeg's RTP muxer writes it (LF line ends, no blank line).
const char* kFfmpeg =
    "v=0\n"
    "o=- 0 0 IN IP4 127.0.0.1\n"
    "s=No Name\n"
    "c=IN IP4 127.0.0.1\n"
    "t=0 0\n"
    "a=tool:libavformat 60.16.100\n"
    "m=video 5006 RTP/AVP 96\n"
    "a=rtpmap:96 H265/90000\n"
    "a=fmtp:96 sprop-vps=QAEMAf//AWAAAAMAkAAAAwAAAwA8lZgJ; sprop-sps=QgEBAWAAAAMAkAAAAwAAAwA8oAoIDxZZWaSTK8BaAgAAAwACAAADABQQ; sprop-pps=RAHBcrRiQA==\n"
    "m=audio 5008 RTP/AVP 97\n"
    "b=AS:69\n"
    "a=rtpmap:97 MPEG4-GENERIC/44100/2\n"
    "a=fmtp:97 profile-level-id=1;mode=AAC-hbr;sizelength=13;indexlength=3;indexdeltalength=3; config=121056E500\n";

// The device's QUICKPLAY reply: interleaved channels, picture size and rate,
// a metadata session and a metadata image session, playback range by clock.
const char* kDevice =
    "v=0\r\n"
    "o=- 0 0 IN IP4 192.168.0.10\r\n"
    "s=Media Presentation\r\n"
    "t=0 0\r\n"
    "a=control:rtsp://192.168.0.10/profile2/media.smp\r\n"
    "a=range:clock=20240101T000000Z-20240101T010000Z\r\n"
    "m=video 42000/2 RTP/AVP 97\r\n"
    "a=range:clock=20240101T000000Z-20240101T010000Z\r\n"
    "a=rtpmap:97 H265/90000\r\n"
    "a=control:rtsp://192.168.0.10/profile2/media.smp/trackID=v\r\n"
    "a=framesize:97 1920-1080\r\n"
    "a=x-framerate:29.97\r\n"
    "a=transport:RTP/AVP/TCP;unicast;interleaved=0-1\r\n"
    "a=recvonly\r\n"
    "m=application 0 RTP/AVP 107\r\n"
    "a=rtpmap:107 vnd.onvif.metadata/90000\r\n"
    "a=control:trackID=m\r\n"
    "a=transport:RTP/AVP/TCP;unicast;interleaved=4-5\r\n"
    "\r\n"
    "m=application 0 RTP/AVP 26\r\n"
    "i=MetaImageSession\r\n"
    "a=x-dimensions:640,480\r\n"
    "a=control:trackID=mi\r\n"
    "a=rtcp-mux\r\n"
    "a=sendonly\r\n";

} // namespace

// One parser reads all three texts in turn, so anything left over from an earlier text would show
// in the next.
TEST(SdpParser, RealWorldDescriptions)
{
    SdpParser parser;
    ASSERT_TRUE(parser.Parse(kGStreamer));
    ASSERT_EQ(parser.MediaList().size(), 2u);
    // The reference points into the parser's list, so it is used only until the next Parse
    // replaces that list.
    const SdpMedia& video = parser.MediaList()[0];
    EXPECT_EQ(video.mediaType, "video");
    EXPECT_EQ(video.protocol, "RTP/AVP");
    EXPECT_EQ(video.codecName, "H264");
    EXPECT_EQ(video.clockRate, 90000);
    // "H264/90000" has no third part, and the channel count is then 1. The AAC line further down
    // ends in "/2" and gives 2.
    EXPECT_EQ(video.channels, 1);
    EXPECT_EQ(video.bandwidth, 2097);
    EXPECT_FLOAT_EQ(video.frameRate, 30.0f);
    EXPECT_EQ(video.control, "stream=0");
    EXPECT_EQ(video.range, ""); // session-level lines do not reach the media
    // Only the first '=' separates name and value, so the padding at the end of the base64 text
    // and the comma between the two sets stay in the value.
    EXPECT_EQ(video.fmtp.at("sprop-parameter-sets"), "Z2QADKzZQUH7ARAAAAMAEAAAAwFA8UKZYA==,aOvjyyLA");
    EXPECT_EQ(video.fmtp.at("level-asymmetry-allowed"), "1");
    const SdpMedia& audio = parser.MediaList()[1];
    EXPECT_EQ(audio.codecName, "PCMU");
    EXPECT_EQ(audio.payloadType, 0);
    EXPECT_EQ(audio.clockRate, 8000);

    ASSERT_TRUE(parser.Parse(kFfmpeg));
    ASSERT_EQ(parser.MediaList().size(), 2u); // the list is replaced
    EXPECT_EQ(parser.MediaList()[0].codecName, "H265");
    EXPECT_EQ(parser.MediaList()[0].port, 5006);
    // The names in this line follow "; ", so the blank after the semicolon must not become part of
    // the name. If it did, at() would throw and the test would fail.
    EXPECT_EQ(parser.MediaList()[0].fmtp.at("sprop-pps"), "RAHBcrRiQA==");
    const SdpMedia& aac = parser.MediaList()[1];
    EXPECT_EQ(aac.codecName, "MPEG4-GENERIC");
    EXPECT_EQ(aac.clockRate, 44100);
    EXPECT_EQ(aac.channels, 2);
    EXPECT_EQ(aac.fmtp.at("sizelength"), "13");
    EXPECT_EQ(aac.fmtp.at("config"), "121056E500");

    ASSERT_TRUE(parser.Parse(kDevice));
    // The blank line after the second section does not end the parse: the "m=" line that follows
    // it still opens a third one.
    ASSERT_EQ(parser.MediaList().size(), 3u);
    const SdpMedia& h265 = parser.MediaList()[0];
    // The line says "42000/2"; the port is the part before the slash.
    EXPECT_EQ(h265.port, 42000);
    // The "clock=" in front is dropped. The value comes from the section's own range line, since
    // the session's does not reach a media.
    EXPECT_EQ(h265.range, "20240101T000000Z-20240101T010000Z");
    EXPECT_EQ(h265.width, 1920);
    EXPECT_EQ(h265.height, 1080);
    // "x-framerate" fills the same field as the "framerate" line in the first text.
    EXPECT_FLOAT_EQ(h265.frameRate, 29.97f);
    EXPECT_TRUE(h265.hasInterleaved);
    EXPECT_EQ(h265.interleavedRtp, 0);
    EXPECT_EQ(h265.interleavedRtcp, 1);
    const SdpMedia& meta = parser.MediaList()[1];
    // Codec names are stored in upper case, so "vnd.onvif.metadata" is compared in that form.
    EXPECT_EQ(meta.codecName, "VND.ONVIF.METADATA");
    EXPECT_EQ(meta.interleavedRtp, 4);
    EXPECT_EQ(meta.interleavedRtcp, 5);
    // Both metadata sections are of type "application"; the one with "i=MetaImageSession" is the
    // image session.
    EXPECT_FALSE(meta.metaImage);
    const SdpMedia& image = parser.MediaList()[2];
    EXPECT_TRUE(image.metaImage);
    EXPECT_EQ(image.codecName, "");
    // There is no rtpmap line in this section, so the payload type comes from the "m=" line alone
    // and the codec name stays empty.
    EXPECT_EQ(image.payloadType, 26);
    // Width and height are written "640,480" here and "1920-1080" in the video section; both forms
    // end up in the same two fields.
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_TRUE(image.rtcpMux);
    EXPECT_TRUE(image.sendOnly);
}

// Each case is one text with the result of Parse, the number of sections and, where fields matter,
// a check on them.
TEST(SdpParser, LineRules)
{
    struct Case {
        const char* name;
        std::string sdp;
        // False where an "m=" line has more or fewer than four words. Junk in attribute lines does
        // not make it false.
        bool result;
        // Counts the sections taken before a bad line. In the five-word case the good audio line
        // after it is not reached, so the count is 1 and not 2.
        size_t medias;
        std::function<void(const std::vector<SdpMedia>&)> check;
    };
    const Case cases[] = {
        {"session lines only", "v=0\r\ns=x\r\ni=y\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\na=control:*\r\na=range:npt=0-\r\n",
         true, 0, nullptr},
        {"five-word m= line stops the parse", "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\nm=audio 0 RTP/AVP 0 8\r\nm=audio 0 RTP/AVP 0\r\n",
         false, 1, [](auto& m) { EXPECT_EQ(m[0].codecName, "H264"); }},
        {"three-word m= line", "m=video 0 RTP/AVP\r\n", false, 0, nullptr},
        {"rtpmap of another payload type", "m=video 0 RTP/AVP 96\r\na=rtpmap:97 H264/90000\r\n", true, 1,
         [](auto& m) { EXPECT_EQ(m[0].codecName, ""); EXPECT_EQ(m[0].clockRate, 0); }},
        {"rtpmap lower case", "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 pcmu/8000/1\r\n", true, 1,
         [](auto& m) { EXPECT_EQ(m[0].codecName, "PCMU"); EXPECT_EQ(m[0].clockRate, 8000); EXPECT_EQ(m[0].channels, 1); }},
        {"fmtp names lower-cased, first = splits", "m=video 0 RTP/AVP 96\r\na=fmtp:96 Packetization-Mode=1; config=a=b;flag\r\n",
         true, 1, [](auto& m) {
             // Names are lower-cased so that lookups need not care how a server writes them.
             EXPECT_EQ(m[0].fmtp.at("packetization-mode"), "1");
             EXPECT_EQ(m[0].fmtp.at("config"), "a=b");
             // A parameter without '=' is kept with an empty value, so its presence can still be
             // seen.
             EXPECT_EQ(m[0].fmtp.at("flag"), "");
         }},
        {"fmtp of another payload type", "m=video 0 RTP/AVP 96\r\na=fmtp:97 a=1\r\n", true, 1,
         [](auto& m) { EXPECT_TRUE(m[0].fmtp.empty()); }},
        // Clock rates that would make a divisor of zero or a negative time
        // step are not taken; the depacketiser then uses its default.
        {"zero, negative and junk clock rates", "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/0\r\nm=video 0 RTP/AVP 97\r\na=rtpmap:97 H264/-90000\r\nm=video 0 RTP/AVP 98\r\na=rtpmap:98 H264/9x\r\n",
         true, 3, [](auto& m) { for (auto& media : m) EXPECT_EQ(media.clockRate, 0); }},
        {"junk numbers leave defaults", "m=video abc RTP/AVP 96\r\nb=AS:fast\r\na=framerate:-5\r\na=framesize:96 big-small\r\na=x-dimensions:99999,1\r\n",
         true, 1, [](auto& m) {
             EXPECT_EQ(m[0].port, 0);
             EXPECT_EQ(m[0].bandwidth, 0);
             EXPECT_EQ(m[0].frameRate, 0.0f);
             // A size is taken as a pair or not at all: in "99999,1" the height alone would do,
             // yet both stay 0.
             EXPECT_EQ(m[0].width, 0);
             EXPECT_EQ(m[0].height, 0);
         }},
        {"blank line ends the section", "m=video 0 RTP/AVP 96\r\n\r\na=rtpmap:96 H264/90000\r\n", true, 1,
         [](auto& m) { EXPECT_EQ(m[0].codecName, ""); }},
        {"empty text", "", true, 0, nullptr},
        // A multicast mount of a GStreamer server: the group and ttl in "c=",
        // port 0 in "m=" (the pair is named only in the SETUP reply).
        {"media connection line", "m=video 0 RTP/AVP 96\r\nc=IN IP4 239.255.42.1/1\r\n", true, 1,
         [](auto& m) { EXPECT_EQ(m[0].connectionAddress, "239.255.42.1"); EXPECT_EQ(m[0].connectionTtl, 1); EXPECT_EQ(m[0].port, 0); }},
        {"session connection line holds until a media has its own",
         "c=IN IP4 224.2.1.1/127\r\nm=video 5000 RTP/AVP 96\r\nm=audio 5002 RTP/AVP 0\r\nc=IN IP4 224.2.1.2/16\r\n", true, 2,
         [](auto& m) {
             // The first section has no "c=" line and takes the session's address and ttl; the
             // second has its own, which replaces both.
             EXPECT_EQ(m[0].connectionAddress, "224.2.1.1");
             EXPECT_EQ(m[0].connectionTtl, 127);
             EXPECT_EQ(m[1].connectionAddress, "224.2.1.2");
             EXPECT_EQ(m[1].connectionTtl, 16);
         }},
        {"IPv6 count is no ttl, short and junk lines", "m=video 0 RTP/AVP 96\r\nc=IN IP6 ff15::101/3\r\nm=audio 0 RTP/AVP 0\r\nc=IN IP4\r\nm=audio 0 RTP/AVP 0\r\nc=IN IP4 239.1.1.1/999\r\n",
         true, 3, [](auto& m) {
             EXPECT_EQ(m[0].connectionAddress, "ff15::101");
             // In an IPv6 address the number after the slash counts addresses, so the 3 must not
             // be stored as a ttl.
             EXPECT_EQ(m[0].connectionTtl, 0);
             EXPECT_EQ(m[1].connectionAddress, "");
             EXPECT_EQ(m[2].connectionAddress, "239.1.1.1");
             // 999 is beyond the 255 that a ttl can hold, so it is left at 0 while the address
             // before it is still used.
             EXPECT_EQ(m[2].connectionTtl, 0);
         }},
        {"truncated attribute lines", "m=video 0 RTP/AVP 96\r\na=rtpmap:\r\na=fmtp:\r\na=framesize:\r\na=transport:\r\na=x-dimensions:\r\n",
         true, 1, [](auto& m) { EXPECT_TRUE(m[0].hasInterleaved); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parser for each case, so no case depends on the ones before it.
        SdpParser parser;
        EXPECT_EQ(parser.Parse(c.sdp), c.result);
        // This has to stop the test on a mismatch, because the checks index the list without
        // looking at its size.
        ASSERT_EQ(parser.MediaList().size(), c.medias);
        // Cases given nullptr hold an empty function, and calling one would throw.
        if (c.check)
            c.check(parser.MediaList());
    }
}
