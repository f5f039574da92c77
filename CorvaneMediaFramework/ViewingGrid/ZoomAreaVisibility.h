#pragma once

#include <QObject>

namespace Corvane::Media {

// When a source tile draws the zoom area of one of its zoom targets. The
// areas belong to the source's overlay: they are drawn with its overlay
// controls (the focused tile), or on every tile while item names are always
// shown, but not while the tile is dragged nor while its PTZ or dewarped
// PTZ control is open (the picture is being steered). A zoom target's own
// controls also bring out its area, so that the user sees where its part
// lies. A dewarping source draws areas only while it shows the fisheye
// picture as it came: the outline a zoom target reports lies on that
// picture, not on a dewarped view.
class ZoomAreaVisibility : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // viewMode: MediaLayoutItemViewModel::FisheyeViewMode.
    Q_INVOKABLE static bool viewSupportsZoomAreas(bool dewarping, int viewMode);
    Q_INVOKABLE static bool areaShown(bool sourceControlsShown, bool namesAlwaysShown, bool targetControlsShown,
                                      bool sourceMoving, bool ptzControlActive, bool dewarping, int viewMode);
};

} // namespace Corvane::Media
