#include "RtspSession/RtspRequestText.h"

#include <gtest/gtest.h>

using namespace Corvane::Rtsp;

TEST(RtspRequestText, RequestWithoutExtraHeadersEndsWithUserAgentAndBlankLine)
{
    EXPECT_EQ(FormatRtspRequest("OPTIONS", "rtsp://10.0.0.1/a", 255, std::nullopt, kDefaultUserAgent, ""),
              "OPTIONS rtsp://10.0.0.1/a RTSP/1.0\r\nCSeq: 255\r\nUser-Agent: Corvane viewer\r\n\r\n");
    EXPECT_EQ(FormatRtspRequest("DESCRIBE", "rtsp://h/x", 0, std::string("Digest a=b"), "UA",
                                "Accept: application/sdp\r\n"),
              "DESCRIBE rtsp://h/x RTSP/1.0\r\nCSeq: 0\r\nAuthorization: Digest a=b\r\nUser-Agent: UA\r\n"
              "Accept: application/sdp\r\n\r\n");
}

TEST(RtspRequestText, ParseUrlTable)
{
    struct Case {
        std::string url;
        bool ok;
        std::string ip;
        uint16_t port;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"rtsp://192.168.1.10/profile2/media", true, "192.168.1.10", 554, "/profile2/media"},
        {"rtsp://192.168.1.10:8554/profile2/media", true, "192.168.1.10", 8554, "/profile2/media"},
        {"RTSP://[fe80::1]:8554/a/b", true, "[fe80::1]", 8554, "/a/b"},
        {"RTSP://[fe80::1]/a/b", true, "[fe80::1]", 554, "/a/b"},
        {"RTSP://[fe80::1]:abc/a/b", true, "[fe80::1]", 554, "/a/b"},
        {"rtsp://10.0.0.1:99999/x", true, "10.0.0.1", 554, "/x"}, // not a 16-bit port: default kept
        {"rtsp://10.0.0.1//x///y", true, "10.0.0.1", 554, "/x/y"},
        {"rtsp://camera.local/x", true, "camera.local", 554, "/x"},
        {"rtsp://", false, "", 554, ""},
        // A bracket without its partner in the host is refused, never thrown over.
        {"rtsp://a[b", false, "", 554, ""},
        {"rtsp://a]b:554/0/H.264/media.qmf", false, "", 554, ""},
        {"rtsp://[::1", false, "", 554, ""},
        {"rtsp://::1]:554/x", false, "", 554, ""},
        {"rtsp://[fe80::1]x[y/z", false, "", 554, ""},
        {"rtsp://10.0.0.1/a[1]", true, "10.0.0.1", 554, "/a[1]"}, // brackets in the path only
    };
    for (const auto& c : cases) {
        ParsedUrl out;
        EXPECT_EQ(ParseRtspUrl(c.url, 554, out), c.ok) << c.url;
        if (!c.ok)
            continue;
        EXPECT_EQ(out.ip, c.ip) << c.url;
        EXPECT_EQ(out.port, c.port) << c.url;
        EXPECT_EQ(out.path, c.path) << c.url;
    }
}

TEST(RtspRequestText, RedactUrl)
{
    EXPECT_EQ(RedactUrl("rtsp://admin:secret@10.0.0.1:554/a@b"), "rtsp://10.0.0.1:554/a@b");
    EXPECT_EQ(RedactUrl("rtsp://10.0.0.1/a"), "rtsp://10.0.0.1/a");
}

TEST(RtspRequestText, HeadersByModeAndCommand)
{
    PlayParam playback;
    playback.startTime = 1700000000; // 2023-11-14 22:13:20 UTC
    playback.endTime = 1700003600;
    playback.scale = 2.0f;
    playback.rateControl = true;
    PlayParam stepForward;
    stepForward.rateControl = true;
    stepForward.scale = 100000.0f;
    PlayParam backwards;
    backwards.scale = -4.0f;
    PlayParam immediate;
    immediate.immediate = true;
    immediate.scale = 0.5f;
    immediate.rateControl = true;
    struct Case {
        const char* name;
        std::string actual;
        std::string expected;
    };
    const std::string bc = "Require: www.onvif.org/ver20/backchannel\r\n";
    const std::vector<Case> cases = {
        {"describe live", DescribeHeaders(0), "Accept: application/sdp\r\n"},
        {"describe talk", DescribeHeaders(1), bc + "Accept: application/sdp\r\n"},
        {"setup live tcp", SetupHeaders(0, TransportInterleavedLine(2, 3), ""),
         "Transport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n"},
        {"setup live udp with session", SetupHeaders(0, TransportUdpLine(false, 5000, 5001), "abc"),
         "Transport: RTP/AVP;unicast;client_port=5000-5001\r\nSession: abc\r\n"},
        {"setup multicast", SetupHeaders(0, TransportUdpLine(true, 6000, 0), ""),
         "Transport: RTP/AVP;multicast;client_port=6000-0\r\n"},
        {"setup talk", SetupHeaders(1, TransportInterleavedLine(0, 1), "s"),
         "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n" + bc + "Session: s\r\n"},
        {"setup camera playback", SetupHeaders(2, TransportInterleavedLine(0, 1), ""),
         "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nRequire: oskarin-replay-timezone\r\n"},
        {"setup recorder playback", SetupHeaders(4, TransportInterleavedLine(0, 1), ""),
         "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nRequire: onvif-replay\r\n"},
        {"play live", PlayHeaders(0, "s1", std::nullopt), "Session: s1\r\nRange: npt=0.000-\r\n"},
        {"play talk", PlayHeaders(1, "s1", std::nullopt), "Session: s1\r\n" + bc},
        {"play camera playback", PlayHeaders(2, "s1", playback),
         "Session: s1\r\nRequire: onvif-replay\r\nRange: clock=20231114T221320Z-20231114T231320Z\r\n"
         "Scale: 2.000\r\nRate-Control: yes\r\nScale: 2.000\r\n"},
        {"play camera playback without param", PlayHeaders(2, "s1", std::nullopt),
         "Session: s1\r\nRequire: onvif-replay\r\nRange: npt=0.000-\r\nScale: 0.000\r\nRate-Control: no\r\n"},
        {"play recorder step forward", PlayHeaders(4, "", stepForward),
         "Require: onvif-replay\r\nRange: npt=0.000-\r\nRate-Control: yes\r\nScale: +0.0\r\n"},
        {"play recorder backwards", PlayHeaders(4, "", backwards),
         "Require: onvif-replay\r\nRange: npt=0.000-\r\nRate-Control: no\r\nScale: -1.0\r\n"},
        {"play recorder immediate", PlayHeaders(4, "x", immediate),
         "Session: x\r\nRequire: onvif-replay\r\nRange: npt=0.000-\r\nRate-Control: yes\r\nScale: 0.500\r\n"
         "Immediate: yes\r\n"},
        {"play recorder open end", PlayHeaders(4, "", PlayParam{false, false, 86400, 0, 1.0f}),
         "Require: onvif-replay\r\nRange: clock=19700102T000000Z-\r\nRate-Control: no\r\nScale: 1.0\r\n"},
        {"quickplay live video audio", QuickPlayHeaders(0, "", std::nullopt, SetupParam{true, true, false}),
         "Range: npt=0.000-\r\nMedia-Type: video/audio\r\nAccept: application/sdp\r\n"},
        {"quickplay metadata", QuickPlayHeaders(0, "", std::nullopt, SetupParam{false, false, true}),
         "Range: npt=0.000-\r\nMedia-Type: metadata\r\nAccept: application/sdp\r\n"},
        {"pause", PauseTeardownHeaders(0, "s"), "Session: s\r\n"},
        {"teardown talk", PauseTeardownHeaders(1, "s"), "Session: s\r\n" + bc},
        {"get parameter", GetParameterHeaders("s"), "Session: s\r\n"},
        {"get parameter without session", GetParameterHeaders(""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(RtspRequestText, TimesAndScales)
{
    EXPECT_EQ(FormatClockTime(0), "19700101T000000Z");
    EXPECT_EQ(FormatClockTime(INT64_MAX), "1970-01-01T12:00:00Z");
    EXPECT_EQ(FormatScale(1.0f), "1.000");
    EXPECT_EQ(FormatScale(-2.0f), "-2.000");
    EXPECT_EQ(FormatScale(0.5f), "0.500");
}

TEST(RtspRequestText, SessionValueTable)
{
    struct Case {
        std::string value;
        unsigned timeoutBefore;
        std::string id;
        unsigned timeoutAfter;
    };
    const std::vector<Case> cases = {
        {"abc;timeout=60", 60, "abc", 60},
        {"abc;timeout=30", 60, "abc", 30},
        {"abc; timeout = 5", 60, "abc", 60}, // "timeout =" is not "timeout="
        {"abc", 60, "abc", 60},
        {"abc;timeout=30;x=1", 60, "abc;timeout=30;x=1", 60},
        {"abc;timeout=", 60, "abc", 20},
        {"abc;timeout=-5", 60, "abc", 60},
        {"abc;timeout=+7", 60, "abc", 7},
        {"abc;timeout=zz", 60, "abc", 60},
        {"abc;other=1", 60, "abc", 60},
    };
    for (const auto& c : cases) {
        std::string id;
        unsigned timeout = c.timeoutBefore;
        ReadSessionValue(c.value, id, timeout);
        EXPECT_EQ(id, c.id) << c.value;
        EXPECT_EQ(timeout, c.timeoutAfter) << c.value;
    }
}

TEST(RtspRequestText, KeepAliveInterval)
{
    const std::vector<std::pair<unsigned, unsigned>> cases = {{60, 30}, {5, 1}, {11, 5}, {6, 3}, {1, 1}, {0, 0}};
    for (auto [timeout, interval] : cases)
        EXPECT_EQ(KeepAliveIntervalSec(timeout), interval) << timeout;
}

TEST(RtspRequestText, TransportValue)
{
    auto t = ParseTransportValue("RTP/AVP;multicast;destination=239.1.2.3;port=5000-5001;ttl=1");
    EXPECT_TRUE(t.multicast);
    EXPECT_EQ(*t.destination, "239.1.2.3");
    uint16_t a = 0, b = 0;
    ASSERT_TRUE(ParsePortPair(*t.port, a, b));
    EXPECT_EQ(a, 5000);
    EXPECT_EQ(b, 5001);
    ASSERT_TRUE(ParsePortPair("7000", a, b));
    EXPECT_EQ(a, 7000);
    EXPECT_EQ(b, 7000);
    EXPECT_FALSE(ParsePortPair("x-1", a, b));
    int c1 = -1, c2 = -1;
    EXPECT_TRUE(ParseChannelPair("0-1", c1, c2));
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c2, 1);
    EXPECT_FALSE(ParseChannelPair("4", c1, c2));
    auto u = ParseTransportValue("RTP/AVP;unicast;client_port=4588-4589;server_port=6256-6257");
    EXPECT_FALSE(u.multicast);
    EXPECT_EQ(*u.clientPort, "4588-4589");
    EXPECT_EQ(*u.serverPort, "6256-6257");
    EXPECT_FALSE(u.interleaved.has_value());
}

TEST(RtspRequestText, MulticastTargetFollowsReplyThenSdp)
{
    SdpMedia gstreamer; // "m=video 0" and "c=IN IP4 239.255.42.1/1"
    gstreamer.connectionAddress = "239.255.42.1";
    gstreamer.connectionTtl = 1;
    SdpMedia announced; // a device that names its group and port in the SDP
    announced.port = 6000;
    announced.connectionAddress = "239.9.9.9";
    announced.connectionTtl = 32;
    SdpMedia muxed = announced;
    muxed.rtcpMux = true;
    SdpMedia unicastSdp;
    unicastSdp.connectionAddress = "10.0.0.5";
    struct Case {
        const char* transport;
        const SdpMedia& sdp;
        std::optional<MulticastTarget> expected; // bound ports are 40000-40001
    };
    const Case cases[] = {
        {"RTP/AVP;multicast;destination=239.255.42.1;ttl=1;port=5000-5001;mode=\"PLAY\"", gstreamer,
         MulticastTarget{"239.255.42.1", 5000, 5001, 1}},
        {"RTP/AVP;multicast;destination=239.1.1.1;port=7000-7001;ttl=4", announced,
         MulticastTarget{"239.1.1.1", 7000, 7001, 4}},
        {"RTP/AVP;multicast;destination=239.1.1.1;port=7000", announced, MulticastTarget{"239.1.1.1", 7000, 7000, 32}},
        {"RTP/AVP;multicast", announced, MulticastTarget{"239.9.9.9", 6000, 6001, 32}},
        {"RTP/AVP;multicast;ttl=0", muxed, MulticastTarget{"239.9.9.9", 6000, 6000, 32}},
        {"RTP/AVP;multicast;destination=239.1.1.1;port=junk;ttl=300", gstreamer,
         MulticastTarget{"239.1.1.1", 40000, 40001, 1}},
        {"RTP/AVP;multicast;destination=239.1.1.1;client_port=5500-5501", gstreamer,
         MulticastTarget{"239.1.1.1", 5500, 5501, 1}},
        {"RTP/AVP;multicast;port=5000-5001", unicastSdp, std::nullopt},
        {"RTP/AVP;multicast;destination=;port=5000-5001", SdpMedia{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transport);
        auto target = ResolveMulticastTarget(ParseTransportValue(c.transport), c.sdp, 40000, 40001);
        ASSERT_EQ(target.has_value(), c.expected.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->group, c.expected->group);
        EXPECT_EQ(target->rtpPort, c.expected->rtpPort);
        EXPECT_EQ(target->rtcpPort, c.expected->rtcpPort);
        EXPECT_EQ(target->ttl, c.expected->ttl);
    }
}

TEST(RtspRequestText, UrlRules)
{
    struct Case {
        std::string url, base;
    };
    const std::vector<Case> normalise = {
        {"HTTP://10.0.0.1/a", "rtsp://10.0.0.1/a"},
        {"https://10.0.0.1/a", "rtsp://10.0.0.1/a"},
        {"10.0.0.1:554/a", "rtsp://10.0.0.1:554/a"},
        {"RTSP://10.0.0.1/a", "RTSP://10.0.0.1/a"},
    };
    for (const auto& c : normalise)
        EXPECT_EQ(NormaliseBaseUrl(c.url), c.base) << c.url;

    EXPECT_EQ(ControlUrl("trackID=1", "rtsp://h/a/", "rtsp://h/b"), "rtsp://h/a/trackID=1");
    EXPECT_EQ(ControlUrl("trackID=1", "rtsp://h/a", "rtsp://h/b"), "rtsp://h/a/trackID=1");
    EXPECT_EQ(ControlUrl("trackID=1", "", "rtsp://h/b"), "rtsp://h/b/trackID=1");
    EXPECT_EQ(ControlUrl("rtsp://x/y", "rtsp://h/a/", "rtsp://h/b"), "rtsp://x/y");

    EXPECT_EQ(AggregateUrl("rtsp://h/a/", "rtsp://h/b", 0), "rtsp://h/a");
    EXPECT_EQ(AggregateUrl("rtsp://h/a/", "rtsp://h/b", 4), "rtsp://h/b");
    EXPECT_EQ(AggregateUrl("", "rtsp://h/b", 0), "rtsp://h/b");

    EXPECT_TRUE(IsCameraPlaybackUrl("rtsp://h/recording/20230101T000000Z/play.qmf"));
    EXPECT_FALSE(IsCameraPlaybackUrl("rtsp://h/x/play.qmf"));
    EXPECT_FALSE(IsCameraPlaybackUrl("rtsp://h/play.qmf/recording/x"));

    EXPECT_EQ(DefaultPortFor(3), 80);
    EXPECT_EQ(DefaultPortFor(4), 443);
    for (int t : {0, 1, 2})
        EXPECT_EQ(DefaultPortFor(t), 554);
}
