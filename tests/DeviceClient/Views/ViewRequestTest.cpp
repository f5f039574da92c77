/*
 * Pins down the request path and query of the connect views and the two flags that say how the
 * framework treats a failed reply. The table holds finished commands, and the loop asks each
 * through the BaseCommand interface, without sending or parsing anything. A change to a view's
 * constructor arguments, query or flags shows up here as a mismatch in its row.
 */
#include "cgis/EventSourcesCgi.h"
#include "cgis/EventStatusCgi.h"
#include "cgis/IoCgi.h"
#include "cgis/MediaCgi.h"
#include "cgis/MediaProfileCgi.h"
#include "cgis/NetworkCgi.h"
#include "cgis/RecordingCgi.h"
#include "cgis/SystemDateCgi.h"

#include "ViewFixtures.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;

namespace {

// The case owns its command. The unique_ptr makes the struct movable but not copyable.
struct RequestCase {
    std::unique_ptr<BaseCommand> command;
    const char* uri;
    bool parseOnHttpError;
    bool postOnParseError;
};

} // namespace

// Request targets and the framework flags the connect sequence makes each
// view with.
TEST(ConnectViews, RequestTargetsAndFlags)
{
    // The policy view takes its channel as text counted from 1: "3" is sent as Channel=2,
    // unreadable "x" as Channel=0, and without an argument there is no Channel parameter. The
    // codec info view takes a number counted from 0 and sends 3 unchanged. The session key, video
    // source, RTSP and date views have both flags off, while the profile and policy views turn off
    // just the first.
    RequestCase cases[] = {
        {MakeView<EventSourcesAlarmInputView>(), "/vlk-cgi/eventsources.cgi?msubmenu=alarminput&action=view", true, true},
        {MakeView<EventSourcesNetworkAlarmInputView>(), "/vlk-cgi/eventsources.cgi?msubmenu=networkalarminput&action=view", true, true},
        {MakeView<EventStatusSchemaView>(), "/vlk-cgi/eventstatus.cgi?msubmenu=eventstatusschema&action=view", true, true},
        {MakeView<IoAlarmOutputView>(), "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=view", true, true},
        {MakeView<MediaAudioOutputView>(), "/vlk-cgi/media.cgi?msubmenu=audiooutput&action=view", true, true},
        {MakeView<MediaCameraRegisterView>(), "/vlk-cgi/media.cgi?msubmenu=cameraregister&action=view", true, true},
        {MakeView<MediaCameraUpgradeView>(), "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=view&SkipUpgradeServerCheck=True", true, true},
        {MakeView<MediaSessionkeyView>(), "/vlk-cgi/media.cgi?msubmenu=sessionkey&action=view", false, false},
        {MakeView<MediaVideoProfilePolicyView>(), "/vlk-cgi/media.cgi?msubmenu=videoprofilepolicy&action=view", false, true},
        {MakeView<MediaVideoProfilePolicyView>("3"), "/vlk-cgi/media.cgi?msubmenu=videoprofilepolicy&action=view&Channel=2", false, true},
        {MakeView<MediaVideoProfilePolicyView>("x"), "/vlk-cgi/media.cgi?msubmenu=videoprofilepolicy&action=view&Channel=0", false, true},
        {MakeView<MediaVideoProfileView>(), "/vlk-cgi/media.cgi?msubmenu=videoprofile&action=view", false, true},
        {MakeView<MediaVideoSourceView>(), "/vlk-cgi/media.cgi?msubmenu=videosource&action=view", false, false},
        {MakeView<NetworkInterfaceView>(), "/vlk-cgi/network.cgi?msubmenu=interface&action=view", true, true},
        {MakeView<NetworkRtspView>(), "/vlk-cgi/network.cgi?msubmenu=rtsp&action=view", false, false},
        {MakeView<RecordingGeneralView>(), "/vlk-cgi/recording.cgi?msubmenu=general&action=view", true, true},
        {MakeView<RecordingStorageView>(), "/vlk-cgi/recording.cgi?msubmenu=storage&action=view", true, true},
        {MakeView<RecordingTextPosConfView>(), "/vlk-cgi/recording.cgi?msubmenu=posconf&action=view", true, true},
        {MakeView<SystemDateView>(), "/vlk-cgi/system.cgi?msubmenu=date&action=view", false, false},
        {MakeView<MediaVideoCodecInfoView>(3), "/vlk-cgi/media.cgi?msubmenu=videocodecinfo&action=view&Channel=3", true, true},
    };
    // Bound by reference, because copying a case would not compile.
    for (RequestCase& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(c.command->RequestUri(), c.uri);
        EXPECT_EQ(c.command->parseOnHttpError(), c.parseOnHttpError);
        EXPECT_EQ(c.command->postOnParseError(), c.postOnParseError);
        // Called without a parsed reply; the views must return null even then.
        EXPECT_EQ(c.command->ProcessPost(), nullptr);
    }
}
