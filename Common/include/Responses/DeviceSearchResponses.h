#pragma once

#include <ResponseBase.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Device {

// One recorded period of one channel.
struct ChannelTimeline
{
    std::int64_t startTime = 0; // ms since 1970 UTC
    std::int64_t endTime = 0;
    int type = 0; // record type bits, 0 for an unknown type name

    bool operator==(const ChannelTimeline& other) const
    {
        return startTime == other.startTime && endTime == other.endTime && type == other.type;
    }
};

struct OverlappedIdInfo
{
    std::vector<int> overlappedIdList; // reply order, duplicates kept
    std::unordered_map<std::string, std::vector<int>> channelOverlappedIdList;
};

struct TimelineInfo
{
    // channel id -> overlapped id -> periods in reply order
    std::unordered_map<std::string, std::unordered_map<int, std::vector<ChannelTimeline>>> channelTimelines;
};

// Entry d-1 is true when day d of the month holds recordings.
using DayRecordFlags = std::array<bool, 31>;

struct DeviceCalendarSearchResponse : ResponseBase
{
    DayRecordFlags dayRecordExist{};
    std::unordered_map<std::string, DayRecordFlags> channelDayRecordExist;
};

struct DeviceGetOverlappedIdResponse : ResponseBase
{
    OverlappedIdInfo overlappedIdInfo;
};

struct DeviceGetTimelineResponse : ResponseBase
{
    TimelineInfo timelineInfo;
};

struct DeviceGetRecordingPeriodResponse : ResponseBase
{
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
};

struct DeviceGetAllPeriodTimelineResponse : ResponseBase
{
    std::int64_t startTime = 0; // 0 when no period was found
    std::int64_t endTime = 0;
    OverlappedIdInfo overlappedIdInfo;
    TimelineInfo timelineInfo;
    // per channel, the overlapped ids whose timeline succeeded, once each, in answer order
    std::unordered_map<std::string, std::vector<int>> timelineOverlappedIdList;
};

// One best shot of the AI attribute or OCR search.
struct MetaAttribute
{
    std::string deviceId;
    bool flag = false;
    int resultIndex = 0; // 1-based position in the device's result list
    int channelId = 0;   // counted from 1
    std::int64_t deviceTime = 0;
    std::string imageUrl;
    int imageWidth = 0;
    int imageHeight = 0;
    int attributeType = 0; // an AiClassType value
    int objectId = 0;
    std::vector<std::string> personGender;
    std::vector<std::string> personClothingTopColor;
    std::vector<std::string> personClothingBottomColor;
    std::vector<std::string> personBag;
    std::vector<std::string> faceGender;
    std::vector<std::string> faceAge;
    std::vector<std::string> faceHat;
    std::vector<std::string> faceGlasses;
    std::vector<std::string> faceMask;
    std::vector<std::string> vehicleType;
    std::vector<std::string> vehicleColor;
    std::string ocrNumber;
    std::string bookmarkId;
    std::string eventLogId; // random UUID text (36 lower-case characters) naming the record on the screens
};

// One results page; isContinue is set on every page but the last.
struct DeviceMetaAttributeSearchResponse : ResponseBase
{
    std::string deviceId;
    int totalCount = 0;
    std::vector<MetaAttribute> results;
};

struct UrlSnapShot
{
    bool isSuccess = false;
    std::string url;
    std::vector<unsigned char> image; // the reply body, unchanged
};

struct DeviceUrlSnapShotResponse : ResponseBase
{
    std::vector<UrlSnapShot> snapShots; // in the order of the request's urlList
};

struct SmartSearchResult
{
    std::string channelId;       // counted from 1
    std::int32_t resultIndex = 0;
    std::int64_t eventTime = 0;
    std::int32_t eventType = 0;  // SmartSearchResultType
};

struct DeviceSmartSearchResponse : ResponseBase
{
    std::int32_t totalCount = 0;
    std::string searchToken;
    std::vector<SmartSearchResult> results;
};

struct EventSearchResult
{
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    std::string channelId; // counted from 1; empty when absent
    std::int32_t overlappedId = -1;
    std::string eventType;
    std::string bookmarkId;
};

struct DeviceEventSearchResponse : ResponseBase
{
    std::vector<EventSearchResult> results;
};

struct TextSearchResult
{
    std::string deviceID;
    std::string date;
    std::string playTime;
    std::int32_t posDeviceID = 0; // -1 when the text is not a number
    std::string textData;         // bytes in the POS device's encoding
    std::string keywordsMatched;
    std::string channelIDList;
};

struct DeviceTextSearchResultResponse : ResponseBase
{
    std::vector<TextSearchResult> results;
    std::string searchToken;
    std::string searchTokenExpiryTime;
    std::string intervalFrom;
    std::string intervalTo;
    std::int32_t totalResultsFound = 0;
    std::int32_t totalCount = 0;
};

// The answer type of DeviceTextSearch under the operation's own naming.
using DeviceTextSearchResponse = DeviceTextSearchResultResponse;

// One POS device configured on a recorder.
struct TextSearchItem
{
    std::string posID;
    std::string deviceName;
    bool enable = false;
    std::string encodingType;
    std::string channelIDList;
};

struct DeviceTextPosConfResponse : ResponseBase
{
    std::vector<TextSearchItem> posConfList; // ascending posID
};

} // namespace Corvane::Device
