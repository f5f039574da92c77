#include "cgis/AttributesCgi.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Corvane;
using namespace Corvane::Device;
using Core::DeviceAttributes;
using Strings = std::vector<std::string>;

namespace {

struct Parsed {
    ParseContentResult result;
    DeviceAttributes attributes;
};

Parsed Parse(const std::string& xml)
{
    AttributesParser command("[test] ", std::make_shared<ResponseBase>());
    Parsed parsed;
    parsed.result = command.ParseContent("text/xml; charset=UTF-8", xml);
    parsed.attributes = command.attributes();
    return parsed;
}

// <capabilities><attributes> + groups + </attributes> + cgis </capabilities>
std::string Doc(const std::string& groups, const std::string& cgis = {})
{
    return "<capabilities><attributes>" + groups + "</attributes>" + cgis + "</capabilities>";
}

std::string Group(const std::string& group, const std::string& category, const std::string& body)
{
    return "<group name=\"" + group + "\"><category name=\"" + category + "\">" + body + "</category></group>";
}

std::string Attr(const std::string& name, const std::string& value)
{
    return "<attribute name=\"" + name + "\" value=\"" + value + "\"/>";
}

} // namespace

TEST(AttributesParser, RequestTarget)
{
    AttributesParser command("[test] ", std::make_shared<ResponseBase>());
    EXPECT_EQ(command.RequestUri(), "/vlk-cgi/attributes.cgi");
}

TEST(AttributesParser, FreshRecordHasOnlyPlaybackChannelsSet)
{
    const DeviceAttributes a;
    EXPECT_EQ(a.maxPlaybackChannels, 16);
    EXPECT_EQ(a.maxChannel, 0);
    EXPECT_EQ(a.maxAlarmInput, 0);
    EXPECT_TRUE(a.playbackSpeeds.empty());
    EXPECT_TRUE(a.mediaChannels.empty());
}

TEST(AttributesParser, RecorderFixtureFillsRecord)
{
    const Parsed p = Parse(CorvaneTest::ReadFile(CorvaneTest::DataPath("attributes/recorder.xml")));
    ASSERT_TRUE(p.result.isSuccess) << p.result.errorDetails;
    const DeviceAttributes& a = p.attributes;

    EXPECT_TRUE(a.fwUpdate && a.configBackup && a.configRestore && a.aiFeature && a.quickPlayClientType);
    EXPECT_FALSE(a.shutdown);
    EXPECT_EQ(a.maxChannel, 32); // raised to the expansion limit
    EXPECT_EQ(a.channelExpansionLimit, 0);
    EXPECT_EQ(a.maxPOS, 4);

    // Media: channel without a number skipped, "0x10" is 16, Limit-only 9 dropped.
    ASSERT_EQ(a.mediaChannels.size(), 3u);
    EXPECT_TRUE(a.mediaChannels.at(0).live && a.mediaChannels.at(0).audioIn && a.mediaChannels.at(0).metadata);
    EXPECT_EQ(a.mediaChannels.at(0).maxProfile, 10);
    EXPECT_EQ(a.mediaChannels.at(1).maxProfile, 1); // listed in Limit without MaxProfile
    EXPECT_TRUE(a.mediaChannels.at(16).videoSetting);
    EXPECT_EQ(a.mediaChannels.at(16).maxProfile, 0); // not in Limit
    EXPECT_EQ(a.mediaChannels.count(9), 0u);

    EXPECT_TRUE(a.alarmOutput && a.configurableIO && a.alarmReset);
    EXPECT_FALSE(a.aux);
    EXPECT_EQ(a.maxAlarmOutput, 4);
    EXPECT_EQ(a.maxAux, 0);
    EXPECT_EQ(a.maxConfigurableIO, 2);

    EXPECT_TRUE(a.overlapped && a.searchPeriod && a.searchByUTCTime && a.dualTrackRecording && a.manualRecordingStart);
    EXPECT_EQ(a.playbackSpeeds, (Strings{"-8x", "-4x", "1x", "2x", "4x", "8x", "16x"}));
    EXPECT_EQ(a.maxPlaybackChannels, 9);
    const auto& r0 = a.recordingChannels.at(0);
    EXPECT_TRUE(r0.backup && r0.searchCalendar && r0.searchTimeline && r0.searchEvent && r0.smartSearch);
    EXPECT_TRUE(r0.personSearch && r0.faceSearch);
    EXPECT_FALSE(r0.vehicleSearch); // " VehicleSearch": pieces are not trimmed
    const auto& r1 = a.recordingChannels.at(1);
    EXPECT_TRUE(r1.ocrSearch && r1.vehicleSearch && r1.searchTimeline);
    EXPECT_FALSE(r1.backup || r1.personSearch);

    EXPECT_TRUE(a.alarmInput && a.networkAlarmInput);
    EXPECT_EQ(a.maxAlarmInput, 8);
    EXPECT_EQ(a.maxNetworkAlarmInput, 4);
    EXPECT_EQ(a.trackingChannels, (std::unordered_map<int, bool>{{0, false}}));
    EXPECT_TRUE(a.imageChannels.empty());
    EXPECT_TRUE(a.ptzChannels.empty());

    EXPECT_TRUE(a.configBackupKeyEncrypted && a.configRestoreKeyEncrypted);
    EXPECT_TRUE(a.userAddUpdate && a.userPasswordEncrypted && a.passwordExpiry);
    EXPECT_TRUE(a.includeTimestamp);
    EXPECT_FALSE(a.schemaBased);
    EXPECT_TRUE(a.cameraRegister);
    EXPECT_FALSE(a.audioOutput || a.sessionKey || a.snapshot);
    EXPECT_TRUE(a.thumbnail);
    EXPECT_EQ(a.dynamicEventNames, (Strings{"MotionDetection", "AlarmInput"})); // entry without value skipped
    EXPECT_EQ(a.timelineTypes, (std::vector<int>{1, 4, 16, 0x2000000, 0}));
    EXPECT_TRUE(a.eventSearch);
    EXPECT_EQ(a.eventSearchMaxResults, 1000);
    EXPECT_EQ(a.eventSearchResultTypes, (Strings{"MotionDetection", "", "Videoloss"}));
    EXPECT_EQ(a.metaAttributeSearchMaxResults, 10000);
    EXPECT_EQ(a.ocrSearchMaxResults, 2000);
}

TEST(AttributesParser, CameraFixtureFillsRecord)
{
    const Parsed p = Parse(CorvaneTest::ReadFile(CorvaneTest::DataPath("attributes/camera.xml")));
    ASSERT_TRUE(p.result.isSuccess) << p.result.errorDetails;
    const DeviceAttributes& a = p.attributes;

    EXPECT_TRUE(a.fwUpdate && a.configBackup);
    EXPECT_FALSE(a.configRestore || a.quickPlayClientType); // empty QuickPlayClientType
    EXPECT_EQ(a.maxChannel, 1); // Limit present without MaxChannel
    EXPECT_EQ(a.maxPOS, 0);

    const auto& m = a.mediaChannels.at(0);
    EXPECT_TRUE(m.channelAudioOutput && m.audioIn && m.videoSetting && m.live && m.metadata);
    EXPECT_EQ(m.maxProfile, 10);

    const auto& i = a.imageChannels.at(0);
    EXPECT_TRUE(i.defog && i.simpleFocus && i.resetFocus && i.autoFocus && i.irLed && i.dis && i.pIris);
    EXPECT_TRUE(i.dewarpedView);
    EXPECT_FALSE(i.iris || i.profileBasedDewarpedView || i.multiImager || i.thermalFeatures);
    EXPECT_FALSE(i.fisheyeLens); // never taken from the document

    EXPECT_TRUE(a.alarmOutput && a.aux);
    EXPECT_EQ(a.maxAlarmOutput, 1);
    EXPECT_EQ(a.maxAux, 2);

    ASSERT_EQ(a.ptzChannels.size(), 1u); // Limit-only channel 3 dropped
    const auto& z = a.ptzChannels.at(0);
    EXPECT_TRUE(z.realPtz && z.preset && z.swing && z.group && z.tour && z.home && z.areaZoom);
    EXPECT_TRUE(z.continuousPan && z.continuousTilt && z.continuousZoom && z.continuousFocus);
    EXPECT_FALSE(z.trace || z.continuousIris || z.panTiltOnly || z.zoomOnly);
    EXPECT_EQ(z.auxCommands, (Strings{"Preset", "Home", ""}));
    EXPECT_EQ(z.maxPreset, 300);
    EXPECT_EQ(z.maxGroupCount, 6);

    EXPECT_TRUE(a.searchPeriod);
    EXPECT_EQ(a.playbackSpeeds, (Strings{"-1x", "-2x", "-4x", "-8x", "1x", "2x", "4x", "8x"}));
    EXPECT_EQ(a.maxPlaybackChannels, 16);
    EXPECT_TRUE(a.recordingChannels.at(0).searchCalendar);

    EXPECT_TRUE(a.alarmInput);
    EXPECT_EQ(a.maxAlarmInput, 1); // Limit present without MaxAlarmInput
    EXPECT_TRUE(a.trackingChannels.at(0));

    EXPECT_TRUE(a.includeTimestamp && a.schemaBased);
    EXPECT_EQ(a.defogModes, (Strings{"Off", "Auto", "", "Manual"})); // entry without value kept empty
    EXPECT_EQ(a.defogLevelMin, 1);
    EXPECT_EQ(a.defogLevelMax, 10);
    EXPECT_TRUE(a.audioOutput && a.sessionKey && a.snapshot);
    EXPECT_FALSE(a.cameraRegister || a.thumbnail || a.eventSearch);
    EXPECT_TRUE(a.normalizedSpeed && a.areaZoomProfile && a.digitalAutoTrackingProfile);
    EXPECT_EQ(a.panMin, -6);
    EXPECT_EQ(a.panMax, 6);
    EXPECT_EQ(a.tiltMin, -6);
    EXPECT_EQ(a.zoomMax, 4);
    EXPECT_FALSE(a.userAddUpdate || a.configBackupKeyEncrypted);
}

TEST(AttributesParser, ReadRules)
{
    using Check = std::function<bool(const DeviceAttributes&)>;
    struct Case {
        const char* name;
        std::string xml;
        Check check;
    };
    auto flag = [](const std::string& value) {
        return Doc(Group("System", "Support", Attr("FWUpdate", value)));
    };
    const Case cases[] = {
        {"no System group", Doc(""), [](auto& a) { return a.maxChannel == 0 && a.maxAlarmInput == 0; }},
        {"MaxChannel 2 raised to 4",
         Doc(Group("System", "Limit", Attr("MaxChannel", "2") + Attr("ChannelExpansionLimit", "4"))),
         [](auto& a) { return a.maxChannel == 4; }},
        {"MaxChannel 8 kept over 4",
         Doc(Group("System", "Limit", Attr("MaxChannel", "8") + Attr("ChannelExpansionLimit", "4"))),
         [](auto& a) { return a.maxChannel == 8; }},
        {"int saturates", Doc(Group("System", "Limit", Attr("MaxChannel", "99999999999"))),
         [](auto& a) { return a.maxChannel == INT_MAX; }},
        {"flag True", flag("True"), [](auto& a) { return a.fwUpdate; }},
        {"flag true", flag("true"), [](auto& a) { return a.fwUpdate; }},
        {"flag 1", flag("1"), [](auto& a) { return a.fwUpdate; }},
        {"flag yes", flag("yes"), [](auto& a) { return a.fwUpdate; }},
        {"flag False", flag("False"), [](auto& a) { return !a.fwUpdate; }},
        {"flag 0", flag("0"), [](auto& a) { return !a.fwUpdate; }},
        {"flag no", flag("no"), [](auto& a) { return !a.fwUpdate; }},
        {"flag empty", flag(""), [](auto& a) { return !a.fwUpdate; }},
        {"empty PlaybackSpeed", Doc(Group("Recording", "Support", Attr("PlaybackSpeed", ""))),
         [](auto& a) { return a.playbackSpeeds == Strings{""}; }},
        {"no Recording/Support", Doc(Group("Recording", "Limit", "")),
         [](auto& a) { return a.playbackSpeeds.empty() && a.maxPlaybackChannels == 16; }},
        {"empty AuxCommands",
         Doc(Group("PTZSupport", "Support", "<channel number=\"2\">" + Attr("AuxCommands", "") + "</channel>")),
         [](auto& a) { return a.ptzChannels.count(2) == 1 && a.ptzChannels.at(2).auxCommands.empty(); }},
        {"second channel element overwrites",
         Doc(Group("Eventsource", "Support",
                   "<channel number=\"1\">" + Attr("Tracking", "True") + "</channel><channel number=\"1\"/>")),
         [](auto& a) { return a.trackingChannels.at(1) == false; }},
        {"valid attributes without cgis keep cgi fields",
         Doc(Group("System", "Support", Attr("FWUpdate", "True"))),
         [](auto& a) { return a.fwUpdate && !a.schemaBased && a.timelineTypes.empty() && a.panMax == 0; }},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.xml);
        EXPECT_TRUE(p.result.isSuccess) << c.name;
        EXPECT_TRUE(c.check(p.attributes)) << c.name;
    }
}

TEST(AttributesParser, DocumentsWithoutAttributesFail)
{
    for (const char* xml : {"<capabilities/>", "<capabilities><cgis/></capabilities>", "<attributes/>"}) {
        const Parsed p = Parse(xml);
        EXPECT_FALSE(p.result.isSuccess) << xml;
        EXPECT_EQ(p.result.errorCode, ErrorCode::InvalidRequest) << xml;
        EXPECT_EQ(p.attributes.maxPlaybackChannels, 16) << xml;
    }
}

TEST(AttributesParser, MalformedXmlFailsClearly)
{
    for (const char* xml : {"", "<capabilities><attributes>", "not xml at all", "<capabilities></attributes>"}) {
        const Parsed p = Parse(xml);
        EXPECT_FALSE(p.result.isSuccess) << xml;
        EXPECT_EQ(p.result.errorCode, ErrorCode::InvalidRequest) << xml;
        EXPECT_EQ(p.result.errorDetails, "Can not load xml response") << xml;
    }
}

TEST(AttributesParser, TruncatedDocumentNeverCrashes)
{
    const std::string xml = CorvaneTest::ReadFile(CorvaneTest::DataPath("attributes/camera.xml"));
    for (std::size_t cut = 0; cut < xml.size(); ++cut) {
        const Parsed p = Parse(xml.substr(0, cut));
        // A cut document is either refused or yields a record no richer than the whole one.
        if (p.result.isSuccess)
            EXPECT_LE(p.attributes.ptzChannels.size(), 1u) << cut;
        else
            EXPECT_NE(p.result.errorCode, ErrorCode::Success) << cut;
    }
}

TEST(AttributesParser, DebugDumpLayout)
{
    DeviceAttributes a;
    a.playbackSpeeds = {"-1x", "2x"};
    a.dynamicEventNames = {"A"};
    const std::string dump = AttributesParser::DebugDump(a);
    EXPECT_EQ(dump.rfind("\n\n[SYSTEM SUPPORT/LIMIT]\nfwUpdate=false, configBackup=false", 0), 0u);
    EXPECT_NE(dump.find("maxPlaybackChannels=16\nplaybackSpeeds=:-1x:2x\n\n[MEDIA SUPPORT/LIMIT]"),
              std::string::npos);
    EXPECT_NE(dump.find("\n\n[EVENTRULE CGI VIEW]\nDynamicEventName=:A"), std::string::npos);
}
