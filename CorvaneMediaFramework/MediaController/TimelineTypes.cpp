/*
 * Registers the timeline's value types with Qt by name, so that QVariant and queued signals can
 * carry them.
 */
#include "TimelineTypes.h"

namespace Corvane::Media {

void RegisterTimelineMetaTypes()
{
    qRegisterMetaType<SelectedTimeline>("Corvane::Media::SelectedTimeline");
    qRegisterMetaType<OverlappedIdList>("Corvane::Media::OverlappedIdList");
    qRegisterMetaType<std::vector<bool>>("std::vector<bool>");
}

} // namespace Corvane::Media
