// Every request target of the PTZ, image, auto-tracking and defog commands,
// byte for byte: the documented examples and the edge cases of the channel
// key, the step mapping, the optional keys and the text encoding.

#include "cgis/CgiUri.h"
#include "cgis/EventSourcesCgi.h"
#include "cgis/ImageCgi.h"
#include "cgis/PtzConfigCgi.h"
#include "cgis/PtzControlCgi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

const char* const Prefix = "[test] ";

template <class Request>
std::shared_ptr<Request> On(const std::string& channelID)
{
    auto request = std::make_shared<Request>();
    request->deviceID = "dev";
    request->channelID = channelID;
    return request;
}

std::string Continuous(int pan, int tilt, int zoom, bool normalized = false, int viewMode = 0, int subView = 0,
                       const std::string& channel = "1")
{
    auto r = On<DevicePTZContinuousRequest>(channel);
    r->pan = pan;
    r->tilt = tilt;
    r->zoom = zoom;
    r->viewModeType = viewMode;
    r->subViewIndex = subView;
    return PTZControlContinuous(Prefix, r, normalized).RequestUri();
}

struct UriCase {
    const char* name;
    std::function<std::string()> build;
    const char* expected;
};

const std::vector<UriCase>& Cases()
{
    static const std::vector<UriCase> cases = {
        // ---- continuous movement
        {"continuous example", [] { return Continuous(50, 0, -1); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Pan=3&Zoom=-1"},
        {"all axes at rest send only the channel", [] { return Continuous(0, 0, 0); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0"},
        {"pan 1", [] { return Continuous(1, 0, 0); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Pan=1"},
        {"pan -1", [] { return Continuous(-1, 0, 0); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Pan=-1"},
        {"full speeds", [] { return Continuous(100, -100, 100); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Pan=6&Tilt=-6&Zoom=4"},
        {"normalized speeds unchanged", [] { return Continuous(37, -5, 0, true); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&NormalizedSpeed=True&Pan=37&Tilt=-5"},
        {"double panorama wins over the sub-view", [] { return Continuous(0, 0, 0, false, 2, 3); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&ViewModeType=DoublePanorama"},
        {"panorama", [] { return Continuous(0, 10, 0, false, 1, 0); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Tilt=1&ViewModeType=Panorama"},
        {"sub-view without a view mode", [] { return Continuous(0, 0, 0, false, 0, 3); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&SubViewIndex=3"},
        {"unknown view mode sends neither", [] { return Continuous(0, 0, 0, false, 7, 3); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0"},
        {"channel 4", [] { return Continuous(0, 0, 0, false, 0, 0, "4"); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=3"},
        {"empty channel counts as 1", [] { return Continuous(0, 0, 0, false, 0, 0, ""); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0"},
        {"non-numeric channel counts as 1", [] { return Continuous(0, 0, 0, false, 0, 0, "cam"); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0"},
        // ---- focus, stop, aux, focus mode
        {"focus near",
         [] {
             auto r = On<DevicePTZFocusRequest>("1");
             r->focusCommand = 1;
             return PTZControlFocus(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Focus=Near"},
        {"focus far",
         [] {
             auto r = On<DevicePTZFocusRequest>("2");
             r->focusCommand = 2;
             return PTZControlFocus(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=1&Focus=Far"},
        {"focus stop",
         [] {
             auto r = On<DevicePTZFocusRequest>("1");
             r->focusCommand = 3;
             return PTZControlFocus(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Focus=Stop"},
        {"focus 0 sends an empty value",
         [] { return PTZControlFocus(Prefix, On<DevicePTZFocusRequest>("1")).RequestUri(); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=continuous&action=control&Channel=0&Focus="},
        {"stop example", [] { return PTZControlStopControl(Prefix, On<DevicePTZStopRequest>("1")).RequestUri(); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=stop&action=control&Channel=0&OperationType=All"},
        {"aux text is one encoded value",
         [] {
             auto r = On<DevicePTZAuxControlRequest>("1");
             r->command = "wiper on&x=1 2";
             return PTZControlAux(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=aux&action=control&Channel=0&Command=wiper%20on%26x%3D1%202"},
        {"focus mode simple",
         [] {
             auto r = On<DeviceImageFocusModeRequest>("1");
             r->focusMode = 1;
             return ImageFocusModeControl(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=focus&action=control&Channel=0&Mode=SimpleFocus"},
        {"focus mode reset",
         [] {
             auto r = On<DeviceImageFocusModeRequest>("1");
             r->focusMode = 2;
             return ImageFocusModeControl(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=focus&action=control&Channel=0&Mode=Reset"},
        {"focus mode auto",
         [] {
             auto r = On<DeviceImageFocusModeRequest>("1");
             r->focusMode = 3;
             return ImageFocusModeControl(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=focus&action=control&Channel=0&Mode=AutoFocus"},
        {"focus mode unknown",
         [] {
             auto r = On<DeviceImageFocusModeRequest>("1");
             r->focusMode = 9;
             return ImageFocusModeControl(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=focus&action=control&Channel=0&Mode="},
        // ---- presets
        {"preset view on channel 2",
         [] { return PTZConfigPresetView(Prefix, On<DeviceGetPresetRequest>("2"), 255).RequestUri(); },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=preset&action=view&Channel=1"},
        {"preset add example",
         [] {
             auto r = On<DeviceAddPresetRequest>("1");
             r->presetNumber = 3;
             r->presetName = "Gate";
             return PTZConfigPresetAdd(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=preset&action=add&Channel=0&Preset=3&Name=Gate"},
        {"preset add with text to encode and a sub-view",
         [] {
             auto r = On<DeviceAddPresetRequest>("1");
             r->presetNumber = 4294967295u;
             r->presetName = "Gate & Door/\xc3\xa9";
             r->subViewIndex = 2;
             return PTZConfigPresetAdd(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=preset&action=add&Channel=0&Preset=4294967295&Name=Gate%20%26%20Door%2F%C3%A9"
         "&SubViewIndex=2"},
        {"preset remove",
         [] {
             auto r = On<DeviceRemovePresetRequest>("1");
             r->presetNumber = 7;
             return PTZConfigPresetRemove(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=preset&action=remove&Channel=0&Preset=7"},
        {"preset move",
         [] {
             auto r = On<DeviceMovePresetRequest>("1");
             r->presetNumber = 5;
             return PTZControlPresetMove(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=preset&action=control&Channel=0&Preset=5"},
        {"preset move with sub-view",
         [] {
             auto r = On<DeviceMovePresetRequest>("3");
             r->presetNumber = 5;
             r->subViewIndex = 1;
             return PTZControlPresetMove(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=preset&action=control&Channel=2&Preset=5&SubViewIndex=1"},
        // ---- swing, group, tour, trace
        {"swing view", [] { return PTZConfigSwingView(Prefix, On<ChannelRequestBase>("1")).RequestUri(); },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=swing&action=view&Channel=0"},
        {"swing pan-tilt",
         [] {
             auto r = On<DeviceMoveStopSwingRequest>("1");
             r->swingAction = 2;
             return PTZControlMoveStopSwing(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=swing&action=control&Channel=0&Mode=PanTilt"},
        {"swing stop",
         [] {
             auto r = On<DeviceMoveStopSwingRequest>("1");
             r->swingAction = 3;
             return PTZControlMoveStopSwing(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=swing&action=control&Channel=0&Mode=Stop"},
        {"swing 4 sends an empty mode",
         [] {
             auto r = On<DeviceMoveStopSwingRequest>("1");
             r->swingAction = 4;
             return PTZControlMoveStopSwing(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=swing&action=control&Channel=0&Mode="},
        {"group view example", [] { return PTZConfigGroupView(Prefix, On<ChannelRequestBase>("1")).RequestUri(); },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=group&action=view&Channel=0"},
        {"group start example",
         [] {
             auto r = On<DeviceMoveGroupRequest>("1");
             r->groupNumber = 2;
             return PTZControlMoveGroup(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=group&action=control&Channel=0&Group=2&Mode=Start"},
        {"group stop",
         [] {
             auto r = On<DeviceStopGroupRequest>("1");
             r->groupNumber = 2;
             return PTZControlStopGroup(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=group&action=control&Channel=0&Group=2&Mode=Stop"},
        {"tour view", [] { return PTZConfigTourView(Prefix, On<ChannelRequestBase>("1")).RequestUri(); },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=tour&action=view&Channel=0"},
        {"tour start on any channel names tour 1",
         [] { return PTZControlMoveTour(Prefix, On<ChannelRequestBase>("5")).RequestUri(); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=tour&action=control&Channel=4&Tour=1&Mode=Start"},
        {"tour stop example", [] { return PTZControlStopTour(Prefix, On<ChannelRequestBase>("1")).RequestUri(); },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=tour&action=control&Channel=0&Tour=1&Mode=Stop"},
        {"trace view", [] { return PTZConfigTraceView(Prefix, On<ChannelRequestBase>("1")).RequestUri(); },
         "/vlk-cgi/ptzconfig.cgi?msubmenu=trace&action=view&Channel=0"},
        {"trace start",
         [] {
             auto r = On<DeviceMoveTraceRequest>("1");
             r->traceNumber = 3;
             return PTZControlMoveTrace(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=trace&action=control&Channel=0&Trace=3&Mode=Start"},
        {"trace stop",
         [] {
             auto r = On<DeviceStopTraceRequest>("1");
             r->traceNumber = 3;
             return PTZControlStopTrace(Prefix, r).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=trace&action=control&Channel=0&Trace=3&Mode=Stop"},
        // ---- area zoom, auto tracking, digital auto tracking
        {"area zoom example",
         [] {
             auto r = On<DeviceAreaZoomRequest>("1");
             r->profile = 2;
             r->x1 = 100, r->y1 = 50, r->x2 = 300, r->y2 = 200, r->tileWidth = 640, r->tileHeight = 360;
             return PTZControlAreaZoomControl(Prefix, r, true).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=areazoom&action=control&Channel=0&Type=ZoomIn&X1=100&Y1=50&X2=300&Y2=200"
         "&TileWidth=640&TileHeight=360&Profile=2"},
        {"area zoom, capability, profile 0: no profile",
         [] {
             auto r = On<DeviceAreaZoomRequest>("1");
             r->x1 = 300, r->y1 = 200, r->x2 = -5, r->y2 = 9999, r->tileWidth = 640, r->tileHeight = 360;
             return PTZControlAreaZoomControl(Prefix, r, true).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=areazoom&action=control&Channel=0&Type=ZoomIn&X1=300&Y1=200&X2=-5&Y2=9999"
         "&TileWidth=640&TileHeight=360"},
        {"area zoom without the capability: no profile",
         [] {
             auto r = On<DeviceAreaZoomRequest>("1");
             r->profile = 2;
             return PTZControlAreaZoomControl(Prefix, r, false).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=areazoom&action=control&Channel=0&Type=ZoomIn&X1=0&Y1=0&X2=0&Y2=0"
         "&TileWidth=0&TileHeight=0"},
        {"auto tracking view",
         [] { return EventsourcesAutoTrackingView(Prefix, On<ChannelRequestBase>("1")).RequestUri(); },
         "/vlk-cgi/eventsources.cgi?msubmenu=autotracking&action=view&Channel=0"},
        {"auto tracking on",
         [] {
             auto r = On<DeviceSetAutoTrackingRequest>("1");
             r->enable = true;
             return EventsourcesAutoTrackingSet(Prefix, r).RequestUri();
         },
         "/vlk-cgi/eventsources.cgi?msubmenu=autotracking&action=set&Channel=0&Enable=True"},
        {"auto tracking off",
         [] { return EventsourcesAutoTrackingSet(Prefix, On<DeviceSetAutoTrackingRequest>("2")).RequestUri(); },
         "/vlk-cgi/eventsources.cgi?msubmenu=autotracking&action=set&Channel=1&Enable=False"},
        {"target lock example",
         [] {
             auto r = On<DeviceSetTargetLockCoordinateRequest>("1");
             r->x = 320, r->y = 180;
             return EventsourcesAutoTrackingTargetLockCoordinateControl(Prefix, r).RequestUri();
         },
         "/vlk-cgi/eventsources.cgi?msubmenu=autotracking&action=control&Channel=0&TargetLockCoordinate=320,180"},
        {"digital auto tracking stop without the capability",
         [] {
             auto r = On<DeviceSetDigitalAutoTrackingRequest>("1");
             r->profile = 3;
             return PTZControlDigitalAutoTrackingControl(Prefix, r, false).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=digitalautotracking&action=control&Channel=0&Mode=Stop"},
        {"digital auto tracking with the capability sends profile 0",
         [] {
             auto r = On<DeviceSetDigitalAutoTrackingRequest>("1");
             r->start = true;
             return PTZControlDigitalAutoTrackingControl(Prefix, r, true).RequestUri();
         },
         "/vlk-cgi/ptzcontrol.cgi?msubmenu=digitalautotracking&action=control&Channel=0&Profile=0&Mode=Start"},
        // ---- defog
        {"defog view", [] { return ImageImageEnhancementsView(Prefix, On<ChannelRequestBase>("1")).RequestUri(); },
         "/vlk-cgi/image.cgi?msubmenu=imageenhancements&action=view&Channel=0"},
        {"defog manual example",
         [] {
             auto r = On<DeviceSetDefogRequest>("1");
             r->defogMode = 2;
             r->defogLevel = 5;
             return ImageImageEnhancementsSetDefog(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=imageenhancements&action=set&Channel=0&DefogMode=Manual&DefogLevel=5"},
        {"defog off example sends no level",
         [] {
             auto r = On<DeviceSetDefogRequest>("1");
             r->defogLevel = 5;
             return ImageImageEnhancementsSetDefog(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=imageenhancements&action=set&Channel=0&DefogMode=Off"},
        {"defog auto",
         [] {
             auto r = On<DeviceSetDefogRequest>("1");
             r->defogMode = 1;
             r->defogLevel = 1;
             return ImageImageEnhancementsSetDefog(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=imageenhancements&action=set&Channel=0&DefogMode=Auto&DefogLevel=1"},
        {"defog mode 3: empty mode, then the level",
         [] {
             auto r = On<DeviceSetDefogRequest>("1");
             r->defogMode = 3;
             r->defogLevel = 4;
             return ImageImageEnhancementsSetDefog(Prefix, r).RequestUri();
         },
         "/vlk-cgi/image.cgi?msubmenu=imageenhancements&action=set&Channel=0&DefogMode=&DefogLevel=4"},
    };
    return cases;
}

} // namespace

TEST(PtzCommandUriTest, EveryCommandBuildsItsTargetExactly)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.build(), c.expected);
    }
}

TEST(PtzCommandUriTest, SpeedsMapToDeviceStepsRoundingAwayFromZero)
{
    struct Step {
        int speed;
        int panTilt;
        int zoom;
    };
    const Step steps[] = {{0, 0, 0},     {1, 1, 1},     {-1, -1, -1},  {16, 1, 1},   {17, 2, 1},   {10, 1, 1},
                          {50, 3, 2},    {67, 5, 3},    {100, 6, 4},   {-100, -6, -4}, {-50, -3, -2}, {-17, -2, -1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.speed);
        EXPECT_EQ(PTZControlContinuous::ToDeviceStep(s.speed, 6.0), s.panTilt);
        EXPECT_EQ(PTZControlContinuous::ToDeviceStep(s.speed, 4.0), s.zoom);
    }
}

TEST(PtzCommandUriTest, ChannelKeyAndQueryComponentEncoding)
{
    const std::pair<const char*, int> channels[] = {{"1", 0}, {"4", 3}, {"16", 15}, {"", 0}, {"abc", 0}, {" 2", 1},
                                                    {"3x", 2}, {"99999999999", 0}};
    for (const auto& [id, index] : channels) {
        SCOPED_TRACE(id);
        EXPECT_EQ(CgiUri::ChannelIndex(id), index);
    }
    EXPECT_EQ(CgiUri::EncodeQueryComponent("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(CgiUri::EncodeQueryComponent("a b&c=d?e/f+g%h#i"), "a%20b%26c%3Dd%3Fe%2Ff%2Bg%25h%23i");
    EXPECT_EQ(CgiUri::EncodeQueryComponent(std::string("\x00\xff", 2)), "%00%FF");
}
