// The channel panel's view model: selection by "device_channel" ids, the
// profile rows as the device gives them, and what a save carries.

#include "DevicePageFixture.h"

#include <ChannelListViewModel.h>

#include <Events/DeviceProfileInfoEvent.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Responses/ServiceDeviceResponses.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <cmath>
#include <string>
#include <vector>

namespace DevicePageTest {
namespace {

using Corvane::Viewer::ChannelListViewModel;

VideoProfileInfo Profile(const std::string& id, const std::string& name, int codec)
{
    VideoProfileInfo profile;
    profile.profileID = id;
    profile.name = name;
    profile.codec = codec;
    profile.width = 1920;
    profile.height = 1080;
    profile.frameRate = 30;
    profile.bitrate = 6144;
    return profile;
}

class ChannelListViewModelTest : public DevicePageFixture
{
protected:
    void SetUp() override
    {
        DevicePageFixture::SetUp();
        // Keys as the device client files them; ids as the device gives them.
        m_core->SetAnswer("GetDeviceProfile", [](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<GetDeviceProfileResponse>();
            auto& channel = response->deviceProfileInfo.profiles["1"];
            channel["a"] = Profile("2", "MOBILE", 2);
            channel["b"] = Profile("1", "MJPEG", 3);
            channel["c"] = Profile("2", "DUPLICATE", 1);
            channel["d"] = Profile("x7", "BROKEN", 2);
            channel["e"] = Profile("10", "FUTURE", 9);
            channel["f"] = Profile("3", "OLD", 0);
            response->deviceProfileInfo.profiles["2"]["a"] = Profile("5", "OTHER", 1);
            return response;
        });
    }

    void SelectAndLoad(ChannelListViewModel& model, const QStringList& ids)
    {
        QSignalSpy high(&model, &ChannelListViewModel::highProfileChanged);
        model.selectChannels(ids);
        ASSERT_TRUE(BridgeTest::WaitFor([&] { return !high.isEmpty() && model.rowCountProperty() > 0; }));
    }
};

TEST_F(ChannelListViewModelTest, SelectionTakesOnlyKnownChannelIdsOnce)
{
    ChannelListViewModel model(m_bridge.get());
    QSignalSpy answered(&model, &QAbstractItemModel::modelReset);
    struct Case
    {
        QStringList ids;
        int count;
    } cases[] = {
        {{"rec"}, 0},
        {{"rec_1_2", "rec_9", "cam_1"}, 0},
        {{"rec_1", "rec_1"}, 1},
        {{"rec_1", "rec_2"}, 2},
    };
    for (const Case& c : cases) {
        model.selectChannels(c.ids);
        EXPECT_EQ(model.channelCount(), c.count) << c.ids.join(',').toStdString();
    }
    EXPECT_EQ(model.channelName(), "2 channels");
    // The one channel asked for its profiles; the answer is taken in before
    // the model goes, not sent to it while it is being destroyed.
    EXPECT_TRUE(BridgeTest::WaitFor([&] { return !answered.isEmpty(); }));
}

TEST_F(ChannelListViewModelTest, ProfileRowsAsTheDeviceGivesThem)
{
    ChannelListViewModel model(m_bridge.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_NO_FATAL_FAILURE(SelectAndLoad(model, {"rec_1"}));
    EXPECT_EQ(model.deviceId(), "rec");
    EXPECT_EQ(model.channelId(), "1");
    EXPECT_EQ(model.channelName(), "Cam1");
    // Ascending numbers, the first profile of a number kept, a non-decimal
    // id skipped, codecs outside 1-7 "UNKNOWN".
    const std::vector<std::vector<QString>> expected = {
        {"1", "MJPEG", "MJPEG", "1920X1080", "30", "6144"},
        {"2", "MOBILE", "H264", "1920X1080", "30", "6144"},
        {"3", "OLD", "UNKNOWN", "1920X1080", "30", "6144"},
        {"10", "FUTURE", "UNKNOWN", "1920X1080", "30", "6144"},
    };
    ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(model.columnCount(), 6);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariantMap map = model.get(row);
        const auto& want = expected[static_cast<std::size_t>(row)];
        EXPECT_EQ(map.value("profileNumber").toString(), want[0]);
        EXPECT_EQ(map.value("profileName").toString(), want[1]);
        EXPECT_EQ(map.value("codec").toString(), want[2]);
        EXPECT_EQ(map.value("resolution").toString(), want[3]);
        EXPECT_EQ(map.value("framerate").toString(), want[4]);
        EXPECT_EQ(map.value("bitrate").toString(), want[5]);
    }
    EXPECT_EQ(model.getProfileId("MOBILE"), "2");
    EXPECT_EQ(model.getProfileId("DUPLICATE"), "");
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());

    // A profile event of any device asks again.
    const auto before = m_core->CallsOf("GetDeviceProfile").size();
    QSignalSpy reloaded(&model, &ChannelListViewModel::highProfileChanged);
    auto event = std::make_shared<Corvane::Device::DeviceProfileInfoEvent>();
    event->deviceID = "cam";
    Deliver(event);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return m_core->CallsOf("GetDeviceProfile").size() == before + 1; }));
    // Its answer is taken before the model goes, so no request is left in flight.
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !reloaded.isEmpty(); }));
}

TEST_F(ChannelListViewModelTest, SaveOfOneChannelCarriesNameProfilesAndUse)
{
    ChannelListViewModel model(m_bridge.get());
    ASSERT_NO_FATAL_FAILURE(SelectAndLoad(model, {"rec_1"}));
    QSignalSpy applied(&model, &ChannelListViewModel::applyResult);
    model.changeChannelInfo(false, false, 2, "FV-9080", model.getProfileId("MJPEG"), model.getProfileId("MOBILE"),
                            "Front door", 90.0f);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return applied.size() == 1; }));
    EXPECT_TRUE(applied.at(0).at(0).toBool());
    auto saved = std::static_pointer_cast<SaveChannelsRequest>(m_core->CallsOf("SaveChannels").at(0).request);
    ASSERT_EQ(saved->channels.size(), 1u);
    const DeviceChannel& channel = saved->channels[0];
    EXPECT_EQ(channel.name, "Front door");
    EXPECT_EQ(channel.highProfileID, "1");
    EXPECT_EQ(channel.lowProfileID, "2");
    EXPECT_FALSE(channel.use);
    // Dewarping off keeps the stored fisheye settings.
    EXPECT_EQ(channel.fisheyeMount, 0);
    EXPECT_EQ(channel.fisheyeLensType, "");
}

TEST_F(ChannelListViewModelTest, SaveOfTwoChannelsKeepsTheirNames)
{
    ChannelListViewModel model(m_bridge.get());
    model.selectChannels({"rec_1", "rec_2"});
    QSignalSpy applied(&model, &ChannelListViewModel::applyResult);
    model.changeChannelInfo(true, true, 7, "FV-9360", "1", "", "ignored", 45.0f);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return applied.size() == 1; }));
    auto saved = std::static_pointer_cast<SaveChannelsRequest>(m_core->CallsOf("SaveChannels").at(0).request);
    ASSERT_EQ(saved->channels.size(), 2u);
    for (const DeviceChannel& channel : saved->channels) {
        EXPECT_EQ(channel.name, "Cam" + channel.channelID);
        EXPECT_EQ(channel.fisheyeMount, 0); // 7 is no mount
        EXPECT_EQ(channel.fisheyeLensType, "FV-9360");
        EXPECT_EQ(channel.fisheyeRollAngle, 0.0f);
        EXPECT_EQ(channel.highProfileID, "1");
        EXPECT_EQ(channel.lowProfileID, "");
    }

    // Nothing selected: nothing sent.
    model.selectChannels({});
    model.changeChannelInfo(true, false, 0, "", "1", "1", "x", 0.0f);
    m_core->Drain();
    EXPECT_EQ(m_core->CallsOf("SaveChannels").size(), 1u);
}

TEST(ChannelListTexts, FisheyeModelsAndCodecs)
{
    QString matched;
    EXPECT_TRUE(ChannelListViewModel::IsFisheyeModel("XX-FV-9080R-A", matched));
    EXPECT_EQ(matched, "FV-9080"); // tried in character order
    EXPECT_FALSE(ChannelListViewModel::IsFisheyeModel("BOX-2000", matched));
    const char* const codecs[] = {"UNKNOWN", "H265", "H264", "MJPEG", "MPEG4", "VP8", "VP9", "AV1", "UNKNOWN"};
    for (int codec = 0; codec <= 8; ++codec)
        EXPECT_EQ(ChannelListViewModel::CodecText(codec), codecs[codec]);
    EXPECT_EQ(ChannelListViewModel::CodecText(-1), "UNKNOWN");
}

} // namespace
} // namespace DevicePageTest
