#include "cgis/VideoCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace Corvane::Device {

namespace {

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's
// civil_from_days), valid over the whole int64 range of seconds we pass.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Floor division that cannot overflow for any int64 dividend.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

std::shared_ptr<ResponseBase> Succeed(const std::shared_ptr<ResponseBase>& response)
{
    response->errorCode = ErrorCode::Success;
    return response;
}

// Takes the JPEG over into `data`; an empty picture is a failure.
bool TakeJpeg(const std::string& logPrefix, const std::string& body, std::vector<unsigned char>& data)
{
    if (body.empty()) {
        CLOG_ERROR(logPrefix.c_str(), "JPEG size is zero.");
        return false;
    }
    data.reserve(data.size() + body.size());
    data.insert(data.end(), body.begin(), body.end());
    return true;
}

} // namespace

std::string ChannelKeyValue(const std::string& channelID)
{
    int number = 1;
    tryStoi(channelID, number, 1);
    // In 64 bits: "-2147483648" must not overflow.
    return std::to_string(static_cast<std::int64_t>(number) - 1);
}

std::string UtcSecondsText(std::int64_t milliseconds)
{
    const std::int64_t seconds = FloorDiv(milliseconds, 1000);
    const std::int64_t days = FloorDiv(seconds, 86400);
    const std::int64_t secondOfDay = seconds - days * 86400;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04" PRId64 "-%02u-%02uT%02u:%02u:%02uZ", year, month, day,
                  static_cast<unsigned>(secondOfDay / 3600), static_cast<unsigned>(secondOfDay / 60 % 60),
                  static_cast<unsigned>(secondOfDay % 60));
    return text;
}

VideoSnapshotView::VideoSnapshotView(std::string logPrefix, std::shared_ptr<DeviceSnapshotRequest> request)
    : BaseCommand(static_cast<JpegParser*>(this), std::move(logPrefix), std::make_shared<DeviceSnapshotResponse>())
    , m_request(std::move(request))
{
}

VideoSnapshotView::~VideoSnapshotView() = default;

std::string VideoSnapshotView::RequestUri()
{
    return "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=" + ChannelKeyValue(m_request->channelID);
}

std::shared_ptr<ResponseBase> VideoSnapshotView::ProcessPost()
{
    return Succeed(m_response);
}

bool VideoSnapshotView::parseJpeg(const std::string& body)
{
    return TakeJpeg(m_logPrefix, body, static_cast<DeviceSnapshotResponse&>(*m_response).data);
}

VideoThumbnailView::VideoThumbnailView(std::string logPrefix, std::shared_ptr<DeviceThumbnailRequest> request)
    : BaseCommand(static_cast<JpegParser*>(this), std::move(logPrefix), std::make_shared<DeviceThumbnailResponse>())
    , m_request(std::move(request))
{
}

VideoThumbnailView::~VideoThumbnailView() = default;

std::string VideoThumbnailView::RequestUri()
{
    const auto& r = *m_request;
    std::ostringstream uri;
    uri << "/vlk-cgi/video.cgi?msubmenu=thumbnail&action=view&Channel=" << ChannelKeyValue(r.channelID)
        << "&FromDate=" << UtcSecondsText(r.fromDate) << "&ToDate=" << UtcSecondsText(r.toDate)
        << "&Width=" << r.width << "&Height=" << r.height << "&Column=" << r.column << "&Row=" << r.row
        << "&OverlappedID=" << r.overlappedId;
    return uri.str();
}

std::shared_ptr<ResponseBase> VideoThumbnailView::ProcessPost()
{
    return Succeed(m_response);
}

bool VideoThumbnailView::parseJpeg(const std::string& body)
{
    return TakeJpeg(m_logPrefix, body, static_cast<DeviceThumbnailResponse&>(*m_response).data);
}

} // namespace Corvane::Device
