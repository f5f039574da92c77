#include "MediaSource/CoreServiceFrameSource.h"

#include "DecoderManager/DecoderManager.h"
#include "Media/MediaSourceFrameQueue.h"
#include "Runnable/MediaThreadPool.h"
#include "MediaSource/PtzPresetItemModel.h"

#include "../Support/FakeHardware.h"
#include "SourceTestSupport.h"

#include <Requests/DeviceMediaRequests.h>
#include <Requests/DevicePtzRequests.h>
#include <Responses/DevicePtzResponses.h>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace Corvane::Media;
using namespace SourceTest;

namespace {

struct DeviceRig
{
    DeviceRig()
    {
        MediaThreadPool::Initialize(); // a worker thread for every source, as at start-up
        CoreServiceFrameSource::Services services;
        services.link = &link;
        services.talk = talk;
        services.decoderManager = manager.get();
        source = std::make_unique<CoreServiceFrameSource>(std::make_shared<MediaSourceFrameQueue>(), false, services);
        channel.deviceID = "dev-1";
        channel.channelID = "2";
        channel.name = "Gate";
    }

    void setUp(const UserPermission& permission, const std::function<void(Core::DeviceChannel&)>& capabilities)
    {
        capabilities(channel);
        source->updateChannel(channel);
        source->setUserPermission(permission);
    }

    RecordingLink link;
    std::shared_ptr<FakeTalkChannels> talk = std::make_shared<FakeTalkChannels>();
    std::unique_ptr<DecoderManager> manager
        = std::make_unique<DecoderManager>(std::make_shared<CorvaneMediaTest::FakeProbe>(std::set<int>{}), nullptr);
    std::unique_ptr<CoreServiceFrameSource> source;
    Core::DeviceChannel channel;
};

UserPermission rights(bool ptz, bool mic)
{
    UserPermission permission;
    permission.playback = true;
    permission.ptzControl = ptz;
    permission.mic = mic;
    return permission;
}

// Each PTZ, focus and talk request goes to the core only when the user has
// the right and the channel the capability; otherwise nothing is sent and
// the refusal names the reason (12 no right, 6 no capability).
TEST(CoreServiceFrameSourceDevice, RequestsNeedTheRightAndTheCapability)
{
    using Channel = Core::DeviceChannel;
    const auto none = [](Channel&) {};
    const auto ptz = [](Channel& c) { c.supportPanTilt = c.supportZoom = true; };
    const auto preset = [](Channel& c) { c.supportPreset = true; };
    const auto autoFocus = [](Channel& c) { c.supportAutoFocus = true; };
    const auto focus = [](Channel& c) { c.supportFocus = true; };
    const auto speaker = [](Channel& c) { c.supportAudioOut = true; };
    const auto trace = [](Channel& c) { c.supportTrace = true; };
    const struct
    {
        const char* name;
        UserPermission permission;
        std::function<void(Channel&)> capabilities;
        std::function<void(CoreServiceFrameSource&)> act;
        const char* sent;  // operation that reaches the core, or null
        int refusal;       // code of deviceRequestRefused, or -1
    } cases[] = {
        {"pan without right", rights(false, true), ptz, [](auto& s) { s.devicePtzContinuous(10, 0, 0); }, nullptr, 12},
        {"pan without capability", rights(true, false), none, [](auto& s) { s.devicePtzContinuous(10, 0, 0); },
         nullptr, 6},
        {"pan", rights(true, false), ptz, [](auto& s) { s.devicePtzContinuous(10, -5, 0); }, "DevicePTZContinuous", -1},
        {"stop without right", rights(false, false), ptz, [](auto& s) { s.devicePtzStop(); }, nullptr, 12},
        {"preset list without capability", rights(true, false), ptz, [](auto& s) { s.devicePtzPresetGet(); },
         nullptr, 6},
        {"preset add", rights(true, false), preset, [](auto& s) { s.devicePtzPresetAdd(4, "Door"); },
         "DeviceAddPreset", -1},
        {"trace without right", rights(false, true), trace, [](auto& s) { s.devicePtzTraceMove(1); }, nullptr, 12},
        {"focus without capability", rights(true, false), autoFocus, [](auto& s) { s.deviceFocusContinuous(1); },
         nullptr, 6},
        {"focus near", rights(true, false), focus, [](auto& s) { s.deviceFocusContinuous(1); }, "DevicePTZFocus", -1},
        {"auto focus without capability", rights(true, false), focus, [](auto& s) { s.deviceFocusModeControl(2); },
         nullptr, 6},
        {"auto focus", rights(true, false), autoFocus, [](auto& s) { s.deviceFocusModeControl(2); },
         "DeviceImageFocusMode", -1},
        {"talk without right", rights(true, false), speaker, [](auto& s) { s.deviceTalk(true); }, nullptr, 12},
        {"talk without speaker", rights(false, true), none, [](auto& s) { s.deviceTalk(true); }, nullptr, 6},
        {"talk", rights(false, true), speaker, [](auto& s) { s.deviceTalk(true); }, "DeviceTalk", -1},
        {"talk off without right", rights(false, false), none, [](auto& s) { s.deviceTalk(false); }, "DeviceTalk", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        rig.setUp(c.permission, c.capabilities);
        std::vector<int> refused;
        QObject::connect(rig.source.get(), &CoreServiceFrameSource::deviceRequestRefused,
                         [&](const QString&, int code) { refused.push_back(code); });
        std::vector<std::tuple<bool, bool, int>> talk;
        QObject::connect(rig.source.get(), &FrameSourceBase::deviceTalkResult,
                         [&](bool on, bool ok, int code) { talk.emplace_back(on, ok, code); });
        c.act(*rig.source);
        if (c.sent) {
            ASSERT_EQ(rig.link.core.calls.size(), 1u);
            EXPECT_EQ(rig.link.core.calls[0].operation, c.sent);
            auto request = std::dynamic_pointer_cast<ChannelRequestBase>(rig.link.core.calls[0].request);
            ASSERT_TRUE(request);
            EXPECT_EQ(request->deviceID, "dev-1");
            EXPECT_EQ(request->channelID, "2");
            EXPECT_TRUE(refused.empty());
        } else {
            EXPECT_TRUE(rig.link.core.calls.empty());
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0], c.refusal);
            if (std::string(c.name).rfind("talk", 0) == 0) {
                ASSERT_EQ(talk.size(), 1u);
                EXPECT_EQ(std::get<1>(talk[0]), false);
                EXPECT_EQ(std::get<2>(talk[0]), CoreServiceFrameSource::kTalkRefused);
            }
        }
    }
}

TEST(CoreServiceFrameSourceDevice, RequestFieldsFollowTheViewsNumbers)
{
    DeviceRig rig;
    rig.setUp(rights(true, false), [](Core::DeviceChannel& c) {
        c.supportPanTilt = c.supportZoom = c.supportFocus = c.supportSimpleFocus = true;
    });
    rig.source->devicePtzContinuous(10, -5, 3);
    rig.source->deviceFocusContinuous(0);
    rig.source->deviceFocusModeControl(0);
    ASSERT_EQ(rig.link.core.calls.size(), 3u);
    auto move = std::dynamic_pointer_cast<DevicePTZContinuousRequest>(rig.link.core.calls[0].request);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->pan, 10);
    EXPECT_EQ(move->tilt, -5);
    EXPECT_EQ(move->zoom, 3);
    auto focus = std::dynamic_pointer_cast<DevicePTZFocusRequest>(rig.link.core.calls[1].request);
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->focusCommand, 3); // release: stop
    auto mode = std::dynamic_pointer_cast<DeviceImageFocusModeRequest>(rig.link.core.calls[2].request);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->focusMode, 1); // simple focus
}

TEST(CoreServiceFrameSourceDevice, PresetAndGroupRepliesReplaceTheLists)
{
    DeviceRig rig;
    rig.setUp(rights(true, false), [](Core::DeviceChannel& c) { c.supportPreset = c.supportGroup = true; });
    SignalCount presets(rig.source.get(), &FrameSourceBase::ptzPresetsChanged);
    SignalCount setup(rig.source.get(), &FrameSourceBase::deviceUsingSetupChanged);

    rig.source->devicePtzPresetGet();
    auto reply = std::make_shared<DeviceGetPresetResponse>();
    reply->maxPreset = 255;
    reply->presets = {{3, "Yard"}, {1, "Gate"}};
    rig.link.answer(0, reply);
    ASSERT_EQ(rig.source->ptzPresets().size(), 2);
    EXPECT_EQ(rig.source->ptzPresets()[0]->presetNo(), 1);
    EXPECT_EQ(rig.source->ptzPresets()[0]->presetName(), "Gate");
    EXPECT_EQ(rig.source->ptzPresets()[1]->presetNo(), 3);
    EXPECT_EQ(rig.source->maxPtzPresets(), 255);
    EXPECT_EQ(presets.count(), 1);

    // The device's setup menu is open: the list stays, the player is told.
    rig.source->devicePtzPresetDelete(3);
    auto busy = std::make_shared<ResponseBase>();
    busy->errorCode = ErrorCode::SystemMenuUsed;
    rig.link.answer(1, busy);
    EXPECT_EQ(setup.count(), 1);
    EXPECT_EQ(rig.source->ptzPresets().size(), 2);
    EXPECT_EQ(rig.link.core.calls.size(), 2u); // no re-read after a failure

    // Success re-reads the list; an empty answer empties it.
    rig.source->devicePtzPresetDelete(3);
    rig.link.answer(2, std::make_shared<ResponseBase>());
    ASSERT_EQ(rig.link.core.calls.size(), 4u);
    EXPECT_EQ(rig.link.core.calls[3].operation, "DeviceGetPreset");
    rig.link.answer(3, std::make_shared<DeviceGetPresetResponse>());
    EXPECT_TRUE(rig.source->ptzPresets().empty());
    EXPECT_EQ(presets.count(), 2);

    rig.source->devicePtzGroupGet();
    auto groups = std::make_shared<DeviceGetGroupResponse>();
    groups->groupPresets = {{3, {5, 1, 5}}, {1, {}}};
    rig.link.answer(4, groups);
    EXPECT_EQ(rig.source->groupPresets().value(3), (QList<int>{5, 1, 5}));
    EXPECT_TRUE(rig.source->groupPresets().contains(1));
}

TEST(CoreServiceFrameSourceDevice, TalkResultTellsWhichSideFailed)
{
    const struct
    {
        const char* name;
        ErrorCode device;
        bool microphone;
        bool success;
        int error;
    } cases[] = {
        {"accepted", ErrorCode::Success, true, true, 0},
        {"device refused", ErrorCode::UserFull, true, false, CoreServiceFrameSource::kTalkDeviceRefused},
        {"no microphone", ErrorCode::Success, false, false, CoreServiceFrameSource::kTalkMicrophoneFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        rig.setUp(rights(false, true), [](Core::DeviceChannel& ch) { ch.supportAudioOut = true; });
        rig.talk->microphoneWorks = c.microphone;
        std::vector<std::tuple<bool, bool, int>> result;
        QObject::connect(rig.source.get(), &FrameSourceBase::deviceTalkResult,
                         [&](bool on, bool ok, int code) { result.emplace_back(on, ok, code); });
        rig.source->deviceTalk(true);
        auto answer = std::make_shared<ResponseBase>();
        answer->errorCode = c.device;
        rig.link.answer(0, answer);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(std::get<0>(result[0]), true);
        EXPECT_EQ(std::get<1>(result[0]), c.success);
        EXPECT_EQ(std::get<2>(result[0]), c.error);
        EXPECT_EQ(rig.talk->isTalking("dev-1", "2"), c.success);
    }
}

// A source that goes while its channel is talking switches talk off.
TEST(CoreServiceFrameSourceDevice, TalkEndsWithTheSource)
{
    DeviceRig rig;
    rig.setUp(rights(false, true), [](Core::DeviceChannel& c) { c.supportAudioOut = true; });
    rig.source->deviceTalk(true);
    rig.link.answer(0, std::make_shared<ResponseBase>());
    ASSERT_TRUE(rig.talk->isTalking("dev-1", "2"));
    rig.source.reset();
    EXPECT_FALSE(rig.talk->isTalking("dev-1", "2"));
    ASSERT_EQ(rig.link.core.calls.size(), 2u);
    auto off = std::dynamic_pointer_cast<DeviceTalkRequest>(rig.link.core.calls[1].request);
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->talkStart);
}

} // namespace
