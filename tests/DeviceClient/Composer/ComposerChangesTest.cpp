#include "FixtureComposer.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;
using namespace CorvaneTest;

namespace {

SystemDeviceInfo Info(DeviceCategory category)
{
    SystemDeviceInfo info;
    info.model = "M";
    info.category = category;
    return info;
}

VideoProfile Profile(const char* name)
{
    VideoProfile p;
    p.name = name;
    p.encodingType = "H264";
    p.width = 640;
    p.height = 360;
    return p;
}

// A recorder with four slots: 0 On, 1 Off, 2 On, 3 Covert1; profiles on 0-2.
std::shared_ptr<DeviceObjectComposer> SmallRecorder()
{
    auto c = std::make_shared<DeviceObjectComposer>([] { return std::int64_t(42); });
    c->setDeviceInfo(Info(DeviceCategory::Recorder));
    DeviceAttributes a;
    a.maxChannel = 4;
    a.mediaChannels[1].live = true;
    c->setAttributes(a);
    c->setVideoSources({{0, {"On", "A"}}, {1, {"Off", "B"}}, {2, {"On", "C"}}, {3, {"Covert1", "D"}}});
    VideoProfileMap profiles;
    for (int i = 0; i < 3; ++i)
        profiles[i][1] = Profile("P");
    c->setVideoProfiles(profiles);
    c->setVideoProfilePolicies({{0, {1, 1, 1}}});
    c->setNetworkAlarmInputs({{1, true}});
    DeviceConnectionInfo info;
    info.ip = "10.1.1.1";
    c->rebuildDeviceObject("rec", info);
    return c;
}

} // namespace

TEST(DeviceObjectComposer, NoChannelsStillFillsInputsOutputsAndPos)
{
    DeviceObjectComposer c;
    c.setDeviceInfo(Info(DeviceCategory::Recorder));
    c.setAlarmInputs({{1, {true, "x"}}, {3, {false, ""}}});
    c.setAlarmOutputs({{1, {"Alarmout", ""}}, {2, {"AlarmOut", ""}}});
    c.setTextPosConfigs({PosConf{"7", "Till", false, "UTF-8", "1"}});
    EXPECT_FALSE(c.anyTextPosEnabled());
    c.rebuildDeviceObject("d", {});
    EXPECT_TRUE(c.device().channels.empty());
    EXPECT_TRUE(c.deviceStatus().channelStatuses.empty());
    EXPECT_EQ(c.device().deviceInputs.size(), 2u);
    EXPECT_EQ(c.device().deviceInputs.count("3"), 1u); // the device's own numbering
    EXPECT_EQ(c.device().deviceOutputs.at("1").outputType, 0);
    EXPECT_EQ(c.device().deviceOutputs.at("2").outputType, 1); // "Alarmout" compares exactly
    EXPECT_EQ(c.device().textPosDevices.at("7").posName, "Till");
}

TEST(DeviceObjectComposer, CameraProfileInfoFollowsTheReplyNotMaxChannel)
{
    DeviceObjectComposer c;
    c.setDeviceInfo(Info(DeviceCategory::Camera));
    DeviceAttributes a;
    a.maxChannel = 1;
    c.setAttributes(a);
    c.setVideoProfiles({{0, {{1, Profile("A")}}}, {1, {{1, Profile("B")}}}});
    c.rebuildDeviceObject("cam", {});
    EXPECT_EQ(c.device().channels.size(), 1u);
    EXPECT_EQ(c.deviceStatus().channelStatuses.at("1").status, 2);
    EXPECT_EQ(c.profileInfo().profiles.size(), 2u);
    EXPECT_EQ(c.profileInfo().profiles.at("2").at("1").aliasName, "B");
}

TEST(DeviceObjectComposer, SetDeviceStatusDisconnectsEveryChannel)
{
    auto c = SmallRecorder();
    ASSERT_TRUE(c->isConnected());
    const auto profiles = c->profileInfo().profiles;
    c->setDeviceStatus(1);
    EXPECT_FALSE(c->isConnected());
    EXPECT_EQ(c->deviceStatus().status, 1);
    for (const auto& [id, status] : c->deviceStatus().channelStatuses)
        EXPECT_EQ(status.status, 0) << id;
    EXPECT_EQ(c->device().channels.size(), 4u);
    EXPECT_EQ(c->profileInfo().profiles.size(), profiles.size());
    c->setDeviceStatus(5);
    EXPECT_TRUE(c->isConnected());
}

TEST(DeviceObjectComposer, DateChangeRebuildsEverything)
{
    auto c = SmallRecorder();
    ConfigUriComposer changes;
    DeviceDateInfo date;
    date.dstEnable = true;
    date.utcOffsetMinutes = 120;
    date.dstStartMonth = 4;
    changes.systemDate = date;
    changes.videoProfile = VideoProfileMap{}; // ignored: the full rebuild's event is the only one
    const auto [deviceEvent, channelEvent, profileEvent] = c->rebuildDeviceWithConfigUri(changes);
    ASSERT_TRUE(deviceEvent);
    EXPECT_FALSE(channelEvent);
    EXPECT_FALSE(profileEvent);
    EXPECT_EQ(deviceEvent->deviceID, "rec");
    EXPECT_EQ(deviceEvent->deviceUtcTimeMsec, 42);
    EXPECT_EQ(deviceEvent->deviceStatus.status, 5);
    EXPECT_EQ(c->deviceStatus().status, 4);
    ASSERT_TRUE(deviceEvent->device);
    EXPECT_EQ(deviceEvent->device->utcOffsetMinutes, 120);
    EXPECT_EQ(deviceEvent->device->dstStartMonth, 4);
    EXPECT_EQ(deviceEvent->device->connectionInfo.ip, "10.1.1.1");
    ASSERT_TRUE(deviceEvent->profileInfo);
    EXPECT_TRUE(deviceEvent->profileInfo->profiles.empty()); // the new, empty profile reply
}

TEST(DeviceObjectComposer, VideoSourceChangeReportsChangedChannelsOnly)
{
    auto c = SmallRecorder();
    ASSERT_EQ(c->deviceStatus().channelStatuses.at("1").status, 2);
    ASSERT_EQ(c->deviceStatus().channelStatuses.at("2").status, 0);
    c->device().channels.at("1").name = "user's name"; // must survive a drop to 3

    ConfigUriComposer changes;
    // 0: On -> Deactive (2 -> 3); 1: Off -> On (0 -> 2); 2 unchanged; 3 gone (3 -> 3).
    changes.videoSource = VideoSourceMap{{0, {"Deactive", "A"}}, {1, {"On", "B2"}}, {2, {"On", "C"}}};
    const auto [deviceEvent, channelEvent, profileEvent] = c->rebuildDeviceWithConfigUri(changes);
    EXPECT_FALSE(deviceEvent);
    EXPECT_FALSE(profileEvent);
    ASSERT_TRUE(channelEvent);
    EXPECT_EQ(channelEvent->deviceUtcTimeMsec, 42);
    ASSERT_EQ(channelEvent->channelStatus.size(), 2u);

    const ChannelStatus& off = channelEvent->channelStatus.at("1");
    EXPECT_EQ(off.status, 3);
    EXPECT_FALSE(off.channel.has_value());
    EXPECT_EQ(c->device().channels.at("1").name, "user's name");

    const ChannelStatus& on = channelEvent->channelStatus.at("2");
    EXPECT_EQ(on.status, 2);
    ASSERT_TRUE(on.channel.has_value());
    EXPECT_EQ(on.channel->deviceChannelName, "B2");
    EXPECT_TRUE(on.channel->supportLive);
    EXPECT_EQ(on.channel->channelInputs.size(), 1u); // kept from the stored channel
    EXPECT_EQ(c->device().channels.at("2").deviceChannelName, "B2");

    EXPECT_EQ(c->deviceStatus().channelStatuses.at("1").status, 3);
    EXPECT_EQ(c->deviceStatus().channelStatuses.at("2").status, 2);
    EXPECT_FALSE(c->deviceStatus().channelStatuses.at("2").channel.has_value());

    // The same sources again change nothing.
    const auto again = c->rebuildDeviceWithConfigUri(changes);
    EXPECT_FALSE(std::get<1>(again));
}

TEST(DeviceObjectComposer, ProfileAndStorageChanges)
{
    auto c = SmallRecorder();
    ConfigUriComposer storageOnly;
    storageOnly.recordingStorage = RecordingStorage{true, true, false};
    storageOnly.recordingGeneral = RecordingGeneralMap{{0, {"Full", "Full", false}}};
    const auto none = c->rebuildDeviceWithConfigUri(storageOnly);
    EXPECT_FALSE(std::get<0>(none) || std::get<1>(none) || std::get<2>(none));
    EXPECT_TRUE(c->recordingStorage().overWrite);

    ConfigUriComposer policy;
    policy.videoProfilePolicy = VideoProfilePolicyMap{{0, {1, 1, 1}}, {2, {1, 1, 1}}};
    const auto events = c->rebuildDeviceWithConfigUri(policy);
    EXPECT_FALSE(std::get<0>(events));
    EXPECT_FALSE(std::get<1>(events));
    ASSERT_TRUE(std::get<2>(events));
    EXPECT_EQ(std::get<2>(events)->profileInfo.profiles.size(), 2u);
    EXPECT_EQ(c->profileInfo().profiles.count("3"), 1u);
}

TEST(DeviceObjectComposer, SessionKeys)
{
    DeviceObjectComposer c;
    c.setSessionKey({"k1", ""});
    c.setSessionKey({"k2", ""});
    c.setSessionKey({"k1", "alice"});
    c.setSessionKey({"k2", "bob"});
    using Keys = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(c.sessionKeys(), (Keys{{"k1", "alice"}, {"k2", "bob"}}));
    c.releaseSessionKey("carol"); // holds no key: nothing changes
    EXPECT_EQ(c.sessionKeys(), (Keys{{"k1", "alice"}, {"k2", "bob"}}));
    c.releaseSessionKey("bob");
    EXPECT_EQ(c.sessionKeys(), (Keys{{"k1", "alice"}, {"k2", ""}}));
}

TEST(DeviceObjectComposer, CertificateResult)
{
    const std::tuple<bool, const char*, const char*> cases[] = {
        {true, "Jzb device certified", "Device is certified"},
        {false, "Jzb device certified", "Device certicate's macaddress is invalid"},
        {true, "jzb device certified", "jzb device certified"},
        {false, "Certificate expired", "Certificate expired"},
        {true, "", ""},
    };
    for (const auto& [same, result, stored] : cases) {
        DeviceObjectComposer c;
        c.setDeviceCertificateResult(same, result);
        EXPECT_EQ(c.deviceCertificateResult(), stored) << result;
    }
}
