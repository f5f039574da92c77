#include "FixtureComposer.h"

#include "Records/DeviceEnums.h"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;
using namespace CorvaneTest;

namespace {

DeviceConnectionInfo Connection()
{
    DeviceConnectionInfo info;
    info.host = "lobby.example";
    info.ip = "10.0.0.5";
    info.user = "admin";
    info.mediaProtocolType = 2;
    return info;
}

std::vector<std::string> Keys(const std::map<std::string, DeviceChannel>& channels)
{
    std::vector<std::string> keys;
    for (const auto& [key, channel] : channels)
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(DeviceObjectComposer, RecorderFixture)
{
    auto composer = ComposerFromFixture("recorder16");
    composer->setDeviceCertificateResult(true, "Jzb device certified");
    composer->rebuildDeviceObject("dev-1", Connection());
    ASSERT_TRUE(composer->isRecorder());

    const Core::Device& d = composer->device();
    EXPECT_EQ(d.deviceID, "dev-1");
    EXPECT_EQ(d.connectionInfo.ip, "10.0.0.5");
    EXPECT_EQ(d.connectionInfo.mediaProtocolType, 2);
    EXPECT_EQ(d.modelName, "CRN-1610");
    EXPECT_EQ(d.deviceName, "Lobby Recorder");
    EXPECT_EQ(d.macAddress, "02:00:00:AB:CD:EF");
    EXPECT_EQ(d.firmwareVersion, "3.01.00_20240501");
    EXPECT_EQ(d.deviceType, 2);
    EXPECT_TRUE(d.websocketSupported);
    EXPECT_EQ(d.deviceCertificateResult, "Device is certified");
    EXPECT_TRUE(d.name.empty());

    // CET-1CEST in 2026 as the zone reader reads it.
    EXPECT_TRUE(d.dstEnable);
    EXPECT_EQ(d.utcOffsetMinutes, -60);
    EXPECT_EQ(d.dstBiasMinutes, -60);
    EXPECT_EQ(std::make_tuple(d.dstStartMonth, d.dstStartDay, d.dstStartHour, d.dstStartMinute),
              std::make_tuple(3, 29, 2, 0));
    EXPECT_EQ(std::make_tuple(d.dstEndMonth, d.dstEndDay, d.dstEndHour, d.dstEndMinute), std::make_tuple(10, 25, 3, 0));

    const DeviceCapability& cap = d.capability;
    EXPECT_TRUE(cap.supportConfigBackup);
    EXPECT_TRUE(cap.supportConfigRestore);
    EXPECT_TRUE(cap.supportFirmwareUpdate);
    EXPECT_TRUE(cap.supportManualRecording);
    EXPECT_TRUE(cap.supportSearchByUTCTime);
    EXPECT_FALSE(cap.supportSearchPeriod);
    EXPECT_TRUE(cap.supportDualTrackRecording);
    EXPECT_TRUE(cap.supportEventSearch);
    EXPECT_TRUE(cap.supportSnapshot);
    EXPECT_FALSE(cap.supportThumbnail);
    EXPECT_TRUE(cap.isRecorder);
    EXPECT_FALSE(cap.isNotRecorder);
    EXPECT_TRUE(cap.supportPlaybackSpeed);
    EXPECT_EQ(cap.playbackSpeeds, (std::vector<float>{-2.0f, 1.0f, 2.0f, -1.0f})); // "fast" is no number
    EXPECT_EQ(cap.dynamicEventNames, (std::vector<std::string>{"LoiteringAlert", "QueueFull"}));

    // Sixteen slots, in key text order.
    const std::vector<std::string> keys = Keys(d.channels);
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "10", "11", "12", "13", "14", "15", "16", "2", "3", "4", "5", "6",
                                              "7", "8", "9"}));

    const DeviceChannel& c1 = d.channels.at("1");
    EXPECT_EQ(c1.deviceID, "dev-1");
    EXPECT_EQ(c1.deviceChannelName, "Camera 01");
    EXPECT_TRUE(c1.supportLive && c1.supportAudioIn && c1.supportAudioOut);
    EXPECT_TRUE(c1.supportPlayback && c1.supportBackup && c1.supportEventSearch);
    EXPECT_TRUE(c1.supportSmartSearch && c1.supportSmartSearchFilter);
    EXPECT_TRUE(c1.supportPersonSearch && c1.supportVehicleSearch);
    EXPECT_FALSE(c1.supportFaceSearch || c1.supportOcrSearch);
    EXPECT_TRUE(c1.supportDualTrackRecording);
    EXPECT_FALSE(c1.supportPanTilt);
    EXPECT_EQ(c1.channelModelName, "CNB-6083");
    EXPECT_EQ(c1.channelIPAddress, "192.168.1.20");
    EXPECT_FALSE(c1.fisheyeEnable);
    EXPECT_EQ(c1.channelFirmwareVersion, "1.41.02");
    EXPECT_TRUE(c1.upgradeable);
    ASSERT_EQ(c1.channelInputs.size(), 1u);
    EXPECT_EQ(c1.channelInputs.at("1").channelID, "1");
    EXPECT_EQ(c1.channelInputs.at("1").channelInputID, "1");
    EXPECT_EQ(c1.highWidth, 0); // profile summaries are the database layer's

    const DeviceChannel& c2 = d.channels.at("2");
    EXPECT_TRUE(c2.supportPanTilt && c2.supportZoom && c2.supportPreset && c2.supportPtzHome);
    EXPECT_FALSE(c2.supportFocus || c2.supportIris || c2.supportSwing);
    EXPECT_EQ(c2.auxCommands, (std::vector<std::string>{"WiperOn", "WiperOff"}));
    EXPECT_TRUE(c2.supportAutoTracking);
    EXPECT_TRUE(c2.supportDefog && c2.supportAutoFocus);
    EXPECT_FALSE(c2.supportSmartSearchFilter);
    EXPECT_TRUE(c2.fisheyeEnable);
    EXPECT_EQ(c2.fisheyeLensType, "MVF-8010");
    EXPECT_EQ(c2.fisheyeMount, 0);
    EXPECT_EQ(c2.channelFirmwareVersion, "2.10.00");
    EXPECT_FALSE(c2.upgradeable);
    EXPECT_TRUE(c2.channelInputs.empty());
    // A network alarm input entry counts whatever its enable value.
    EXPECT_EQ(d.channels.at("3").channelInputs.size(), 1u);
    EXPECT_EQ(d.channels.at("4").channelFirmwareVersion, "-");
    EXPECT_EQ(d.channels.at("16").deviceChannelName, "Camera 16");

    // Channel states: On/Plugin with profiles 2, Off on a recorder 0, covert
    // and deactivated 3, an unknown text 0, On without profiles 0.
    const DeviceStatus& s = composer->deviceStatus();
    EXPECT_EQ(s.deviceID, "dev-1");
    EXPECT_EQ(s.status, 4);
    ASSERT_EQ(s.channelStatuses.size(), 16u);
    const std::pair<const char*, int> statuses[] = {{"1", 2}, {"2", 2}, {"3", 2}, {"4", 0}, {"5", 3}, {"6", 3},
                                                    {"7", 0}, {"8", 0}, {"16", 0}};
    for (const auto& [id, status] : statuses) {
        EXPECT_EQ(s.channelStatuses.at(id).status, status) << id;
        EXPECT_FALSE(s.channelStatuses.at(id).channel.has_value());
    }

    ASSERT_EQ(d.deviceInputs.size(), 2u);
    EXPECT_EQ(d.deviceInputs.at("1").deviceInputID, "1");
    ASSERT_EQ(d.deviceOutputs.size(), 2u);
    EXPECT_EQ(d.deviceOutputs.at("1").outputType, 0); // "Alarmout"
    EXPECT_EQ(d.deviceOutputs.at("2").outputType, 1); // "Relay"

    ASSERT_EQ(d.textPosDevices.size(), 2u);
    EXPECT_EQ(d.textPosDevices.at("2").posName, "Till 2");
    EXPECT_TRUE(d.textPosDevices.at("2").enable);
    EXPECT_FALSE(d.textPosDevices.at("10").enable);
    EXPECT_TRUE(d.textPosDevices.at("2").channelIDs.empty());
    EXPECT_TRUE(composer->anyTextPosEnabled());
}

TEST(DeviceObjectComposer, RecorderProfilesFollowThePolicy)
{
    auto composer = ComposerFromFixture("recorder16");
    composer->rebuildDeviceObject("dev-1", Connection());
    const auto& profiles = composer->profileInfo().profiles;
    EXPECT_EQ(composer->profileInfo().deviceID, "dev-1");
    // Channel index 3 has a policy but no profiles; index 2 profiles but no policy.
    ASSERT_EQ(profiles.size(), 2u);

    const auto& ch1 = profiles.at("1");
    ASSERT_EQ(ch1.size(), 3u);
    const VideoProfileInfo& record = ch1.at("1");
    EXPECT_EQ(record.aliasName, "Record");
    EXPECT_EQ(record.profileID, "3");
    EXPECT_EQ(record.codec, 1);
    EXPECT_EQ(record.width, 2560);
    const VideoProfileInfo& live = ch1.at("2");
    EXPECT_EQ(live.aliasName, "Live");
    EXPECT_EQ(live.profileID, "2");
    EXPECT_EQ(live.channelID, "1");
    EXPECT_EQ(live.name, "H.264");
    EXPECT_EQ(live.codec, 2);
    EXPECT_EQ(std::make_tuple(live.width, live.height, live.frameRate, live.bitrate, live.govLength),
              std::make_tuple(1920, 1080, 30, 6144, 30));
    EXPECT_EQ(live.profile, "High");
    EXPECT_EQ(live.bitrateControlType, "VBR");
    EXPECT_EQ(ch1.at("3").aliasName, "Remote");
    EXPECT_EQ(ch1.at("3").codec, 3);
    EXPECT_EQ(ch1.at("3").compressionLevel, 10);

    // The remote role names profile 5, which channel index 1 does not have.
    const VideoProfileInfo& missing = profiles.at("2").at("3");
    EXPECT_EQ(missing.profileID, "5");
    EXPECT_EQ(missing.aliasID, "3");
    EXPECT_EQ(missing.aliasName, "Remote");
    EXPECT_EQ(missing.deviceID, "dev-1");
    EXPECT_TRUE(missing.name.empty());
    EXPECT_EQ(missing.codec, 0);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(profiles.at("2").at("2").codec, 2); // "h264" in any letter case
}

TEST(DeviceObjectComposer, CameraFixture)
{
    auto composer = ComposerFromFixture("camera1");
    composer->rebuildDeviceObject("cam-1", Connection());
    const Core::Device& d = composer->device();
    EXPECT_EQ(d.deviceType, 1);
    EXPECT_TRUE(d.websocketSupported);
    EXPECT_FALSE(d.dstEnable);
    EXPECT_EQ(d.utcOffsetMinutes, -540);
    EXPECT_EQ(d.dstStartMonth, 0);
    EXPECT_FALSE(d.capability.isRecorder);
    EXPECT_TRUE(d.capability.isNotRecorder);
    EXPECT_TRUE(d.capability.supportSnapshot);
    EXPECT_FALSE(d.capability.supportConfigBackup);
    EXPECT_TRUE(d.capability.dynamicEventNames.empty());

    ASSERT_EQ(Keys(d.channels), std::vector<std::string>{"1"});
    const DeviceChannel& c = d.channels.at("1");
    EXPECT_EQ(c.deviceChannelName, "1");
    EXPECT_TRUE(c.supportLive && c.supportAudioIn && c.supportSimpleFocus && c.supportResetFocus);
    EXPECT_FALSE(c.supportAudioOut || c.supportAutoFocus);
    EXPECT_TRUE(c.channelInputs.empty());
    EXPECT_EQ(composer->deviceStatus().channelStatuses.at("1").status, 2);

    ASSERT_EQ(d.deviceInputs.size(), 1u);
    EXPECT_EQ(d.deviceOutputs.at("1").outputType, 0);
    EXPECT_TRUE(d.textPosDevices.empty());

    // A camera lists every profile, the alias being the profile number.
    const auto& profiles = composer->profileInfo().profiles.at("1");
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles.at("2").aliasID, "2");
    EXPECT_EQ(profiles.at("2").aliasName, "H.264");
    EXPECT_EQ(profiles.at("2").bitrate, 4096);
    EXPECT_EQ(profiles.at("1").codec, 3);
    EXPECT_EQ(profiles.at("3").codec, 1);
}

TEST(DeviceObjectComposer, EncoderFixture)
{
    auto composer = ComposerFromFixture("encoder4");
    composer->rebuildDeviceObject("enc-1", Connection());
    const Core::Device& d = composer->device();
    EXPECT_EQ(d.deviceType, 3);
    EXPECT_FALSE(d.websocketSupported); // CGI 2.4.0
    EXPECT_TRUE(d.dstEnable);
    EXPECT_EQ(d.utcOffsetMinutes, 300);
    EXPECT_EQ(std::make_tuple(d.dstStartMonth, d.dstStartDay, d.dstEndMonth, d.dstEndDay),
              std::make_tuple(3, 8, 11, 1));

    ASSERT_EQ(d.channels.size(), 4u);
    EXPECT_EQ(d.channels.at("1").deviceChannelName, "Yard West");
    EXPECT_EQ(d.channels.at("4").deviceChannelName, "Spare");
    // On with profiles 2; Off on an encoder 3; Deactive 3; On without profiles 0.
    const auto& statuses = composer->deviceStatus().channelStatuses;
    EXPECT_EQ(statuses.at("1").status, 2);
    EXPECT_EQ(statuses.at("2").status, 3);
    EXPECT_EQ(statuses.at("3").status, 3);
    EXPECT_EQ(statuses.at("4").status, 0);

    const auto& profiles = composer->profileInfo().profiles;
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles.at("1").at("2").aliasName, "Live4NVR");
    EXPECT_EQ(profiles.at("3").at("1").codec, 4); // MPEG4
}
