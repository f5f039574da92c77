#pragma once

// video.cgi: the channel's current picture (snapshot) and a picture of
// thumbnails of its recorded video between two instants. Both replies are
// JPEG files handed back unchanged.

#include "cgis/BaseCommand.h"
#include "cgis/JpegParser.h"

#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Device {

// The "Channel" value of a request's channel id: the decimal number at its
// start minus 1; an id without a number (or out of the int range) counts
// as channel 1.
std::string ChannelKeyValue(const std::string& channelID);

// An instant in milliseconds since 1970 UTC as yyyy-MM-ddTHH:mm:ssZ, the
// milliseconds dropped (rounded toward the past).
std::string UtcSecondsText(std::int64_t milliseconds);

class VideoSnapshotView : public BaseCommand, public JpegParser
{
public:
    VideoSnapshotView(std::string logPrefix, std::shared_ptr<DeviceSnapshotRequest> request);
    ~VideoSnapshotView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJpeg(const std::string& body) override;

private:
    std::shared_ptr<DeviceSnapshotRequest> m_request;
};

class VideoThumbnailView : public BaseCommand, public JpegParser
{
public:
    VideoThumbnailView(std::string logPrefix, std::shared_ptr<DeviceThumbnailRequest> request);
    ~VideoThumbnailView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJpeg(const std::string& body) override;

private:
    std::shared_ptr<DeviceThumbnailRequest> m_request;
};

} // namespace Corvane::Device
