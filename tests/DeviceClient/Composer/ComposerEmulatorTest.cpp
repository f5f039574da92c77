// The connect views sent to the device emulator over a real HTTP session
// (Digest, keep-alive), their replies parsed and composed: the same model as
// from the fixture files, so the views and the emulator agree on the wire.
#include "../http/HttpPeers.h"
#include "FixtureComposer.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Http;

namespace {

// Sends the view's request and parses the reply as the framework would.
ParseContentResult Exchange(SessionRig& rig, BaseCommand& view)
{
    Deliveries d;
    rig.session->requestGet(view.RequestUri(), false, d.callback(), 5);
    EXPECT_TRUE(d.waitFinal()) << view.RequestUri();
    const HttpResponse reply = d.final();
    EXPECT_FALSE(reply.isFailed) << view.RequestUri();
    return view.ParseContent(reply.contentType, reply.body);
}

template <class View, class... Args>
std::unique_ptr<View> Sent(SessionRig& rig, Args&&... args)
{
    auto view = std::make_unique<View>("[test] ", std::make_shared<ResponseBase>(), std::forward<Args>(args)...);
    EXPECT_TRUE(Exchange(rig, *view).isSuccess) << view->RequestUri();
    return view;
}

} // namespace

TEST(DeviceObjectComposer, RecorderOverLoopback)
{
    Emulator emulator({"--device-fixture", DataPath("devices/recorder16")});
    SessionRig rig("127.0.0.1", emulator.port(), false);

    auto c = std::make_shared<DeviceObjectComposer>([] { return std::int64_t(1); });
    c->setDeviceInfo(Sent<SystemDeviceInfoView>(rig)->deviceInfo());
    c->setAttributes(Sent<AttributesParser>(rig)->attributes());
    c->setNetworkInterfaces(Sent<NetworkInterfaceView>(rig)->result());
    c->setSystemDate(Sent<SystemDateView>(rig)->result());
    c->setVideoSources(Sent<MediaVideoSourceView>(rig)->result());
    c->setVideoProfiles(Sent<MediaVideoProfileView>(rig)->result());
    c->setVideoProfilePolicies(Sent<MediaVideoProfilePolicyView>(rig)->result());
    c->setAlarmOutputs(Sent<IoAlarmOutputView>(rig)->result());
    c->setAlarmInputs(Sent<EventSourcesAlarmInputView>(rig)->result());
    c->setNetworkAlarmInputs(Sent<EventSourcesNetworkAlarmInputView>(rig)->result());
    c->setCameraRegisters(Sent<MediaCameraRegisterView>(rig)->result());
    c->setCameraUpgrades(Sent<MediaCameraUpgradeView>(rig)->result());
    c->setSchemaEventNames(Sent<EventStatusSchemaView>(rig)->result());
    c->setTextPosConfigs(Sent<RecordingTextPosConfView>(rig)->result());
    c->rebuildDeviceObject("dev-1", {});

    auto fromFiles = ComposerFromFixture("recorder16");
    fromFiles->rebuildDeviceObject("dev-1", {});
    EXPECT_EQ(c->device().channels.size(), 16u);
    EXPECT_EQ(c->device().modelName, fromFiles->device().modelName);
    EXPECT_EQ(c->device().capability.dynamicEventNames, fromFiles->device().capability.dynamicEventNames);
    EXPECT_EQ(c->device().channels.at("2").fisheyeLensType, "MVF-8010");
    EXPECT_EQ(c->device().channels.at("1").channelFirmwareVersion, "1.41.02");
    for (const auto& [id, status] : fromFiles->deviceStatus().channelStatuses)
        EXPECT_EQ(c->deviceStatus().channelStatuses.at(id).status, status.status) << id;
    EXPECT_EQ(c->profileInfo().profiles.size(), fromFiles->profileInfo().profiles.size());

    // The camera-upgrade request carried its parameter on the wire.
    const auto upgrades = emulator.requestsTo("/vlk-cgi/media.cgi");
    bool sawSkip = false;
    for (const QJsonObject& entry : upgrades)
        sawSkip = sawSkip || entry.value("target").toString().contains("SkipUpgradeServerCheck=True");
    EXPECT_TRUE(sawSkip);
}

TEST(DeviceObjectComposer, ProfileAddAndMissingViewsOverLoopback)
{
    Emulator emulator({"--device-fixture", DataPath("devices/camera1")});
    SessionRig rig("127.0.0.1", emulator.port(), false);

    // A view the camera does not offer comes back as the device's error reply.
    EventStatusSchemaView schema("[test] ", std::make_shared<ResponseBase>());
    const ParseContentResult refused = Exchange(rig, schema);
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.deviceErrorCode, 608);

    // An RTSP view with a garbled port fails on the encoder.
    Emulator encoder({"--device-fixture", DataPath("devices/encoder4")});
    SessionRig encoderRig("127.0.0.1", encoder.port(), false);
    NetworkRtspView rtsp("[test] ", std::make_shared<ResponseBase>());
    EXPECT_FALSE(Exchange(encoderRig, rtsp).isSuccess);

    auto profiles = Sent<MediaVideoProfileView>(rig);
    auto codecs = Sent<MediaVideoCodecInfoView>(rig, 0);
    const TargetProfile target = findTargetProfile(profiles->result(), codecs->codecInfo(), 0);
    MediaVideoProfileAdd add("[test] ", std::make_shared<ResponseBase>(), 0, target);
    EXPECT_TRUE(Exchange(rig, add).isSuccess);
    const auto adds = emulator.requestsTo("/vlk-cgi/media.cgi");
    ASSERT_FALSE(adds.empty());
    const QJsonObject last = adds.back();
    EXPECT_EQ(last.value("target").toString().toStdString(), add.RequestUri());
    EXPECT_EQ(last.value("profileAdd").toObject().value("Resolution").toString(), "640x360");
}
