// URLs of camera and recorder streams, the transport of each streaming
// protocol, and the mapping of RTSP results to error codes.

#include "media/DeviceRtspUrls.h"

#include "RtspSession/RtspTypes.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

Core::DeviceConnectionInfo Host()
{
    Core::DeviceConnectionInfo c;
    c.host = "H";
    c.rtspPort = 554;
    c.httpPort = 80;
    c.httpsPort = 443;
    return c;
}

struct UrlCase {
    bool recorder;
    std::size_t channels;
    bool dualTrack;
    int streamType;
    const char* profile;
    int overlappedId;
    int transport;
    const char* channel;
    const char* key;
    const char* expected;
};

} // namespace

TEST(DeviceRtspUrls, BuildsEveryStreamKind)
{
    const UrlCase cases[] = {
        // camera, one channel, TCP, profile 2, live
        {false, 1, false, 1, "2", -1, 2, "1", "", "rtsp://H:554/profile2/media.qmf"},
        // camera, four channels, channel 3, multicast, profile 1
        {false, 4, false, 1, "1", -1, 1, "3", "", "rtsp://H:554/2/multicast/profile1/media.qmf"},
        // camera playback over the HTTP tunnel, overlapped id 1
        {false, 1, false, 3, "", 1, 3, "1", "", "http://H:80/recording/OverlappedID=1/play.qmf"},
        // recorder, channel 1, live, profile 3
        {true, 16, false, 1, "3", -1, 2, "1", "K", "rtsp://H:554/LiveChannel/0/media.qmf/profile=3&session=K"},
        // recorder, channel 5, low backup, overlapped 0, dual-track recording
        {true, 16, true, 6, "", 0, 2, "5", "K", "rtsp://H:554/BackupChannel/4/media.qmf/session=K&overlap=0&substream"},
        // recorder without a key for the stream
        {true, 16, false, 3, "", -1, 2, "1", "", "rtsp://H:554/PlaybackChannel/0/media.qmf"},
        // overlapped id 0 is no camera parameter; -1 none anywhere
        {false, 1, false, 3, "", 0, 2, "1", "", "rtsp://H:554/recording/play.qmf"},
        {true, 16, false, 3, "", -1, 2, "1", "K", "rtsp://H:554/PlaybackChannel/0/media.qmf/session=K"},
        // empty profile on recorder live: no profile parameter
        {true, 16, false, 2, "", -1, 2, "2", "K", "rtsp://H:554/LiveChannel/1/media.qmf/session=K"},
        // substream never for types 3 and 5, nor without a key
        {true, 16, true, 3, "", 2, 2, "1", "K", "rtsp://H:554/PlaybackChannel/0/media.qmf/session=K&overlap=2"},
        {true, 16, true, 5, "", -1, 2, "1", "K", "rtsp://H:554/BackupChannel/0/media.qmf/session=K"},
        {true, 16, true, 4, "", 0, 2, "1", "", "rtsp://H:554/PlaybackChannel/0/media.qmf"},
        // POS live with multicast, without and with a key
        {true, 16, false, 7, "", -1, 1, "1", "", "rtsp://H:554/PosLive/0/media.qmf/multicast"},
        {true, 16, false, 7, "", -1, 1, "1", "K", "rtsp://H:554/PosLive/0/media.qmf/multicast&session=K"},
        {true, 16, false, 8, "", -1, 2, "3", "K", "rtsp://H:554/PosPlayback/2/media.qmf/session=K"},
        {true, 16, false, 9, "", -1, 2, "1", "", "rtsp://H:554/PosBackup/0/media.qmf"},
        // a single-channel camera never gets a channel segment
        {false, 1, false, 2, "1", -1, 2, "2", "", "rtsp://H:554/profile1/media.qmf"},
        // a channel id that is no number addresses index 0; HTTPS tunnel base
        {false, 4, false, 1, "1", -1, 4, "x", "", "https://H:443/0/profile1/media.qmf"},
        // POS types on a camera and unknown types: the base alone
        {false, 1, false, 7, "1", -1, 2, "1", "", "rtsp://H:554"},
        {true, 16, false, 0, "1", -1, 2, "1", "", "rtsp://H:554"},
    };
    for (const auto& c : cases) {
        MediaRequestInfo info;
        info.streamType = c.streamType;
        info.profileId = c.profile;
        info.overlappedId = c.overlappedId;
        RtspUrlDevice device{c.channels, c.dualTrack};
        const std::string url = c.recorder ? MakeNvrRtspUrl(Host(), device, info, c.transport, c.channel, c.key)
                                           : MakeCameraRtspUrl(Host(), device, info, c.transport, c.channel);
        EXPECT_EQ(url, c.expected) << "type " << c.streamType << " channel " << c.channel;
    }
}

TEST(DeviceRtspUrls, DialledAddressWinsOverTheEnteredHost)
{
    auto connection = Host();
    connection.ip = "127.0.0.1";
    connection.rtspPort = 10554;
    MediaRequestInfo info;
    info.streamType = 1;
    info.profileId = "1";
    EXPECT_EQ(MakeCameraRtspUrl(connection, {}, info, 2, "1"), "rtsp://127.0.0.1:10554/profile1/media.qmf");
}

TEST(DeviceRtspUrls, StreamingProtocolPicksTheTransport)
{
    // {protocol, ssl, transport}
    const int cases[][3] = {{0, 0, 2}, {1, 0, 0}, {2, 0, 3}, {2, 1, 4}, {3, 0, 1}, {3, 1, 1}, {4, 0, 2}, {-1, 1, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TransportMethodFor(c[0], c[1] != 0), c[2]) << c[0] << " ssl " << c[1];
}

TEST(DeviceRtspUrls, RtspResultsMapToErrorCodes)
{
    struct {
        bool success;
        int16_t status;
        ErrorCode expected;
    } cases[] = {
        {true, 454, ErrorCode::Success},          {false, 200, ErrorCode::Success},
        {false, 10002, ErrorCode::NoResponse},    {false, 401, ErrorCode::PermissionDenied},
        {false, 403, ErrorCode::PermissionDenied}, {false, 560, ErrorCode::UserFull},
        {false, 561, ErrorCode::UserFull},        {false, 562, ErrorCode::UserFull},
        {false, 563, ErrorCode::NetworkError},    {false, 454, ErrorCode::NetworkError},
        {false, 503, ErrorCode::NetworkError},    {false, 0, ErrorCode::NetworkError},
        {false, 10003, ErrorCode::NetworkError},
    };
    for (const auto& c : cases) {
        auto response = std::make_shared<Rtsp::RtspResponse>();
        response->isSuccess = c.success;
        response->statusCode = c.status;
        EXPECT_EQ(RtspStatusToErrorCode(response), c.expected) << c.status;
    }
    EXPECT_EQ(RtspStatusToErrorCode(nullptr), ErrorCode::NetworkError);
}
