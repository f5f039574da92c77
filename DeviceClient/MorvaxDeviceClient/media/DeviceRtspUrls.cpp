#include "DeviceRtspUrls.h"

#include "RtspSession/RtspTypes.h"
#include "cgis/NameValueText.h"

namespace Corvane::Device {

namespace {

bool IsLive(int type) { return type == 1 || type == 2; }
bool IsRecorded(int type) { return type >= 3 && type <= 6; }

// The address the client dialled (a relay's local address, a resolved
// name), as its HTTP sessions use; the entered host while none was set.
std::string UrlBase(const Core::DeviceConnectionInfo& connection, int transportMethod)
{
    const std::string& host = connection.ip.empty() ? connection.host : connection.ip;
    switch (transportMethod) {
    case Rtsp::TransportHttp: return "http://" + host + ":" + std::to_string(connection.httpPort);
    case Rtsp::TransportHttps: return "https://" + host + ":" + std::to_string(connection.httpsPort);
    default: return "rtsp://" + host + ":" + std::to_string(connection.rtspPort);
    }
}

const char* RecorderPath(int type)
{
    switch (type) {
    case 1:
    case 2: return "/LiveChannel/";
    case 3:
    case 4: return "/PlaybackChannel/";
    case 5:
    case 6: return "/BackupChannel/";
    case 7: return "/PosLive/";
    case 8: return "/PosPlayback/";
    case 9: return "/PosBackup/";
    default: return nullptr;
    }
}

} // namespace

int TransportMethodFor(int mediaProtocolType, bool isSSL)
{
    switch (mediaProtocolType) {
    case 1: return Rtsp::TransportUdp;
    case 3: return Rtsp::TransportMulticast;
    case 2: return isSSL ? Rtsp::TransportHttps : Rtsp::TransportHttp;
    default: return Rtsp::TransportTcp;
    }
}

int UrlChannelIndex(const std::string& channelID)
{
    int number = 1;
    tryStoi(channelID, number, 1);
    return number - 1;
}

std::string MakeCameraRtspUrl(const Core::DeviceConnectionInfo& connection, const RtspUrlDevice& device,
                              const MediaRequestInfo& info, int transportMethod, const std::string& channelID)
{
    std::string url = UrlBase(connection, transportMethod);
    if (IsLive(info.streamType)) {
        if (device.channelCount > 1)
            url += "/" + std::to_string(UrlChannelIndex(channelID));
        if (transportMethod == Rtsp::TransportMulticast)
            url += "/multicast";
        url += "/profile" + info.profileId + "/media.qmf";
    } else if (IsRecorded(info.streamType)) {
        // The time range is the RTSP client's to add when it plays.
        url += "/recording";
        if (info.overlappedId > 0)
            url += "/OverlappedID=" + std::to_string(info.overlappedId);
        url += "/play.qmf";
    }
    return url;
}

std::string MakeNvrRtspUrl(const Core::DeviceConnectionInfo& connection, const RtspUrlDevice& device,
                           const MediaRequestInfo& info, int transportMethod, const std::string& channelID,
                           const std::string& sessionKey)
{
    std::string url = UrlBase(connection, transportMethod);
    const int type = info.streamType;
    if (const char* path = RecorderPath(type))
        url += path + std::to_string(UrlChannelIndex(channelID)) + "/media.qmf/";
    // Parameters follow "media.qmf/" directly, each closed by "&"; the last
    // closing character (or the "/" when none was added) is cut at the end.
    if (IsLive(type)) {
        if (transportMethod == Rtsp::TransportMulticast)
            url += "multicast&";
        if (!info.profileId.empty())
            url += "profile=" + info.profileId + "&";
    } else if (type == 7 && transportMethod == Rtsp::TransportMulticast) {
        url += "multicast&";
    }
    if (!sessionKey.empty()) {
        url += "session=" + sessionKey + "&";
        if (info.overlappedId >= 0)
            url += "overlap=" + std::to_string(info.overlappedId) + "&";
        if ((type == 4 || type == 6) && device.dualTrackRecording)
            url += "substream&";
    }
    // Cuts the closing "&" or the "/" after "media.qmf"; a URL of an unknown
    // stream type is the bare base and keeps its last character.
    if (!url.empty() && (url.back() == '&' || url.back() == '/'))
        url.pop_back();
    return url;
}

ErrorCode RtspStatusToErrorCode(const std::shared_ptr<Rtsp::RtspResponse>& response)
{
    if (!response)
        return ErrorCode::NetworkError;
    if (response->isSuccess)
        return ErrorCode::Success;
    switch (response->statusCode) {
    case 200: return ErrorCode::Success;
    case Rtsp::kStatusTimeout: return ErrorCode::NoResponse;
    case 401:
    case 403: return ErrorCode::PermissionDenied;
    case 560:
    case 561:
    case 562: return ErrorCode::UserFull;
    default: return ErrorCode::NetworkError;
    }
}

} // namespace Corvane::Device
