// When a source tile draws its zoom areas.

#include "MediaLayoutItemViewModel.h"
#include "ZoomAreaVisibility.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;

TEST(ZoomAreaVisibility, ShownWithTheOverlayHiddenWhileSteeredOrDewarped)
{
    constexpr int Original = MediaLayoutItemViewModel::V_Original;
    constexpr int Single = MediaLayoutItemViewModel::V_Single;
    constexpr int Quad = MediaLayoutItemViewModel::V_Quad;
    constexpr int Panorama = MediaLayoutItemViewModel::V_Panorama;
    struct Case
    {
        const char* what;
        bool sourceControls, namesAlways, targetControls, moving, ptz, dewarping;
        int viewMode;
        bool shown;
    };
    const Case cases[] = {
        {"focused source", true, false, false, false, false, false, Original, true},
        {"unfocused source", false, false, false, false, false, false, Original, false},
        {"names always shown", false, true, false, false, false, false, Original, true},
        {"source dragged", true, true, false, true, false, false, Original, false},
        {"PTZ control open", true, true, false, false, true, false, Original, false},
        {"target focused", false, false, true, false, false, false, Original, true},
        {"dewarping, lens picture", true, false, false, false, false, true, Original, true},
        {"dewarping, single view", true, true, false, false, false, true, Single, false},
        {"dewarping, quad", true, false, false, false, false, true, Quad, false},
        {"dewarping, panorama", true, false, false, false, false, true, Panorama, false},
        {"target focused, dewarping, lens picture", false, false, true, false, false, true, Original, true},
        {"target focused, dewarping, single view", false, false, true, false, false, true, Single, false},
        // A view mode kept on a tile that does not dewarp shows the picture.
        {"not dewarping, single view kept", true, false, false, false, false, false, Single, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZoomAreaVisibility::areaShown(c.sourceControls, c.namesAlways, c.targetControls, c.moving, c.ptz,
                                                c.dewarping, c.viewMode),
                  c.shown);
    }
}

} // namespace
