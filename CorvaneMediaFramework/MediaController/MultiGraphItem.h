#pragma once

#include <Responses/DeviceSearchResponses.h>

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Media {

// Where, in one row picture of the multi-channel timeline, the day spans of
// two or more overlapped recordings of a channel cover the same time (whole
// pixel positions).
struct OverlappedBlock
{
    float startX = 0;
    float endX = 0;
};

// One camera tile of the selected wall as the multi-channel timeline keeps
// it. A channel shown in two tiles has two of these but one row.
struct MultiGraphItem
{
    QString itemId;
    QString channelName;
    std::string deviceId;
    std::string channelId;
    int overlappedId = -1;
    QImage graphImage;
    QList<OverlappedBlock> overlappedBlocks;
};

// The records of one channel on one local day, per overlapped id, in the
// order the device sent them, and per overlapped id the span they cover.
struct DayTimelineData
{
    std::unordered_map<int, std::vector<Device::ChannelTimeline>> timelines;
    std::unordered_map<int, Device::ChannelTimeline> periods;
};

// The cached days of every channel of one device (channel id -> day start
// in ms -> that day's records).
struct DeviceTimelineData
{
    std::unordered_map<std::string, std::map<std::int64_t, DayTimelineData>> channels;
};

} // namespace Corvane::Media
