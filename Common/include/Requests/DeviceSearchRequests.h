#pragma once

#include <RequestBase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Device {

// Times are ms since 1970 UTC; channel ids are channel numbers counted from 1
// as decimal text.

struct DeviceGetOverlappedIdRequest : DeviceRequestBase
{
    std::vector<std::string> channelIDList;
    std::int64_t fromDate = 0;
    std::int64_t toDate = 0;
};

struct DeviceCalendarSearchRequest : DeviceRequestBase
{
    std::int64_t month = 0; // any instant in the month; 0 sends no month
    std::vector<std::string> channelIDList;
    std::string primaryDeviceIPAddress; // empty sends nothing
    bool ignoreChannelBasedResults = false;
};

struct DeviceGetTimelineRequest : DeviceRequestBase
{
    std::int64_t fromDate = 0;
    std::int64_t toDate = 0;
    int overlappedId = -1; // -1: every overlapped id of the range
    std::vector<std::string> channelIDList;
    std::string primaryDeviceIPAddress; // empty sends nothing
};

struct DeviceGetRecordingPeriodRequest : DeviceRequestBase
{
};

struct DeviceGetAllPeriodTimelineRequest : DeviceRequestBase
{
    std::vector<std::string> channelIDList;
    std::int64_t currentTime = 0;  // reference instant of the calendar-based period search
    unsigned int monthCount = 0;   // months searched back from currentTime's month
};

// AI object classes.
enum class AiClassType : int {
    Person = 0,
    Vehicle = 1,
    Face = 2,
    Ocr = 3,
};

// Shared by the AI attribute search and the OCR search.
struct DeviceMetaAttributeSearchRequest : DeviceRequestBase
{
    std::int64_t fromDate = 0; // 0 is refused
    std::int64_t toDate = 0;   // 0 is refused
    int classType = 0;         // an AiClassType value
    std::string searchText;    // licence-plate filter, OCR search only
    std::vector<std::string> channelIDList; // must not be empty
};

struct DeviceUrlSnapShotRequest : DeviceRequestBase
{
    std::vector<std::string> urlList; // picture addresses as the device reported them
};

enum class SmartSearchAreaEventType : int { Motion = 0, Enter = 1, Exit = 2 };
enum class SmartSearchAIType : int { Person = 0, Vehicle = 1, Unknown = 2 };
enum class SmartSearchAreaType : int { Inside = 0, Outside = 1 };
enum class SmartSearchLineEventType : int { BothDirection = 0, LeftDirection = 1, RightDirection = 2 };
enum class SmartSearchResultType : int { Motion = 0, Enter = 1, Exit = 2, Pass = 3 };

// Coordinates are x, y pairs in a view space running from -1 (left, bottom)
// to 1 (right, top).
struct SmartSearchArea
{
    std::int32_t index = 0;               // 1-based position in the request's areas
    std::vector<std::int32_t> eventTypes; // SmartSearchAreaEventType values
    std::vector<std::int32_t> aiTypes;    // SmartSearchAIType values; empty = no class filter
    std::int32_t areaType = 0;            // SmartSearchAreaType
    std::vector<float> coordinates;
};

struct SmartSearchLine
{
    std::int32_t index = 0;     // 1-based position in the request's lines
    std::int32_t eventType = 0; // SmartSearchLineEventType
    std::vector<float> coordinates; // x1, y1, x2, y2
};

struct DeviceSmartSearchRequest : DeviceRequestBase
{
    std::int64_t fromDate = 0; // 0 is refused
    std::int64_t toDate = 0;   // 0 is refused
    std::int32_t overlappedId = -1;
    std::string channelId;
    std::vector<SmartSearchArea> areas;
    std::vector<SmartSearchLine> lines;
};

struct DeviceEventSearchRequest : DeviceRequestBase
{
    std::int64_t fromDate = 0; // 0 is refused
    std::int64_t toDate = 0;   // 0 is refused
    std::vector<std::string> channelIDList; // empty: every channel
    std::vector<std::string> typeList;      // device event type names; empty: every type
};

struct DeviceTextSearchRequest : DeviceRequestBase
{
    std::string mode;          // "Mode"
    std::string metadataType;  // "MetadataType"
    std::string deviceIDList;  // the POS device, 1-based decimal
    std::string overlappedID;  // "OverlappedID"
    std::string keyword;       // UTF-8
    std::int64_t fromDate = 0;
    std::int64_t toDate = 0;
    bool isWholeWord = false;
    bool isCaseSensitive = false;
};

struct DeviceTextPosConfRequest : DeviceRequestBase
{
};

} // namespace Corvane::Device
