#pragma once

// The selected timeline as the timeline models pass it between them: per
// overlapped id (one of several recordings of a channel covering the same
// time; -1 for a local file), the recorded periods in the device's order.

#include <Responses/DeviceSearchResponses.h>

#include <QMetaType>

#include <unordered_map>
#include <vector>

namespace Corvane::Media {

using SelectedTimeline = std::unordered_map<int, std::vector<Device::ChannelTimeline>>;
using OverlappedIdList = std::vector<int>;

// Registers the types above for queued signals and QSignalSpy.
void RegisterTimelineMetaTypes();

} // namespace Corvane::Media

Q_DECLARE_METATYPE(Corvane::Media::SelectedTimeline)
Q_DECLARE_METATYPE(Corvane::Media::OverlappedIdList)
Q_DECLARE_METATYPE(std::vector<bool>)
