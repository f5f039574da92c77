#include "ZoomAreaVisibility.h"

#include "MediaLayoutItemViewModel.h"

namespace Corvane::Media {

bool ZoomAreaVisibility::viewSupportsZoomAreas(bool dewarping, int viewMode)
{
    return !dewarping || viewMode == MediaLayoutItemViewModel::V_Original;
}

bool ZoomAreaVisibility::areaShown(bool sourceControlsShown, bool namesAlwaysShown, bool targetControlsShown,
                                   bool sourceMoving, bool ptzControlActive, bool dewarping, int viewMode)
{
    if (!viewSupportsZoomAreas(dewarping, viewMode))
        return false;
    if (targetControlsShown)
        return true;
    return (sourceControlsShown || namesAlwaysShown) && !sourceMoving && !ptzControlActive;
}

} // namespace Corvane::Media
