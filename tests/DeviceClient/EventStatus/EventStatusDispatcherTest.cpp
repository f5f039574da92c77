/*
 * Feeds name=value text to an EventStatusDispatcher and compares what it hands out with expected
 * lines. Feed sends its deliveries through one new dispatcher, so a test chooses which lines share
 * state by what it puts into one call: start/end state lasts across deliveries, device time does
 * not. The tests on empty handlers and on the size limit build the dispatcher themselves, because
 * they need other handlers or a generated text. The last test calls the parsing helpers and the
 * name check directly.
 */
#include "EventRecorder.h"
#include "EventStatusDispatcher.h"

#include <gtest/gtest.h>

using namespace Corvane::Device;
using EventStatusTest::Recorder;
using Lines = std::vector<std::string>;

namespace {

// 2024-03-05T10:20:30Z
const std::string T = " t=1709634030000";

// Returns the lines of all deliveries as one list, with no mark between deliveries. The dispatcher
// is new on each call, so nothing remembered in one call reaches the next.
Lines Feed(const std::vector<std::string>& deliveries)
{
    EventStatusTest::QuietLog quiet;
    EventStatusDispatcher dispatcher("[MorvaxClient](uuid-1) ");
    Recorder recorder;
    recorder.Attach(dispatcher);
    for (const auto& delivery : deliveries)
        dispatcher.Dispatch(delivery);
    // Checked here so that each caller also tests device id, service time and choice of handler.
    // It is EXPECT and not ASSERT because a fatal gtest assertion needs a function that returns
    // void.
    EXPECT_EQ(recorder.problems, Lines{});
    return recorder.lines;
}

} // namespace

TEST(EventStatusDispatcher, NameValueLines)
{
    // The part is the whole text of one delivery. An empty expected list means that none of the
    // recorder's four output handlers may be called.
    struct Case {
        std::string part;
        Lines expected;
    };
    // Some rows to trace: "Channel.2147483647" becomes 2147483648, so adding one must not overflow
    // a signed 32-bit int, while "Channel.x" holds no number, counts as 0 and becomes 1. Of the
    // spellings tried, "False" alone gives data=0; "false" reads as active. "SystemEvent.SDFull.1"
    // keeps its index as SystemID=1, but "Channel.0.SDFull" goes up by one to ChannelID=1. In
    // "ObjectDetection.Detail.Person.Count.2" Detail is dropped, Person joins the name and Count=2
    // becomes a source parameter. The value of ChangedConfigURI may hold a second "=" and must
    // come through whole.
    const Case cases[] = {
        // Device-level events: latest status first, then the alarm; system and
        // alarm-input indices as the device numbers them.
        {"SystemEvent.HDDFail.0=True\r\n",
         {"DeviceLatestStatusEvent(8) SystemEvent.HDDFail status=1",
          "DeviceAlarmEvent(4) SystemEvent.HDDFail device src:SystemID=0 data=1"}},
        {"SystemEvent.HDDFail.3=True\r\n",
         {"DeviceLatestStatusEvent(8) SystemEvent.HDDFail status=1",
          "DeviceAlarmEvent(4) SystemEvent.HDDFail device src:SystemID=3 data=1"}},
        {"SystemEvent.HDDFail.3.9=True\r\n",
         {"DeviceLatestStatusEvent(8) SystemEvent.HDDFail status=1",
          "DeviceAlarmEvent(4) SystemEvent.HDDFail device src:SystemID=3 data=1"}},
        {"SystemEvent.FanError=False\r\n",
         {"DeviceLatestStatusEvent(8) SystemEvent.FanError status=0",
          "DeviceAlarmEvent(4) SystemEvent.FanError device data=0"}},
        {"AlarmInput.1=False\r\n", {"DeviceAlarmEvent(4) AlarmInput device src:SystemID=1 data=0"}},
        {"AlarmInput.0=False\r\n", {"DeviceAlarmEvent(4) AlarmInput device src:SystemID=0 data=0"}},
        {"AlarmInput.1=TRUE\r\n", {"DeviceAlarmEvent(4) AlarmInput device src:SystemID=1 data=1"}},
        {"AlarmInput.1=false\r\n", {"DeviceAlarmEvent(4) AlarmInput device src:SystemID=1 data=1"}},
        // Alarm outputs keep the device's numbering.
        {"AlarmOutput.2=True\r\n", {"output 2 on", "AlarmOutStatusEvent(3) out=2 status=1"}},
        {"Channel.0.MotionDetection=True\r\n", {"DeviceAlarmEvent(4) MotionDetection channel ch=1 data=1"}},
        {"Channel.x.MotionDetection=True\r\n", {"DeviceAlarmEvent(4) MotionDetection channel ch=1 data=1"}},
        {"Channel.2147483647.MotionDetection=True",
         {"DeviceAlarmEvent(4) MotionDetection channel ch=2147483648 data=1"}},
        {"Channel.1.SDFail=True\r\n",
         {"DeviceLatestStatusEvent(8) SystemEvent.SDFail status=1",
          "DeviceAlarmEvent(4) SystemEvent.SDFail device src:ChannelID=2 data=1"}},
        {"SystemEvent.SDFull.1=True\r\nChannel.0.SDFull=True\r\n",
         {"DeviceLatestStatusEvent(8) SystemEvent.SDFull status=1",
          "DeviceAlarmEvent(4) SystemEvent.SDFull device src:SystemID=1 data=1",
          "DeviceLatestStatusEvent(8) SystemEvent.SDFull status=1",
          "DeviceAlarmEvent(4) SystemEvent.SDFull device src:ChannelID=1 data=1"}},
        {"Channel.0.SDFormat=True\r\nChannel.0.SDInsert=True\r\nChannel.0.SDRemove=True\r\n", {}},
        // Start/end: a first idle false is swallowed; a false after a true never is.
        {"Channel.0.Videoloss=False\r\n", {}},
        {"Channel.0.Videoloss=False\r\nChannel.0.Videoloss=False\r\n",
         {"DeviceAlarmEvent(4) Videoloss.End channel ch=1 data=0"}},
        {"Channel.0.Videoloss=True\r\nChannel.0.Videoloss=False\r\n",
         {"DeviceAlarmEvent(4) Videoloss.Start channel ch=1 data=1",
          "DeviceAlarmEvent(4) Videoloss.End channel ch=1 data=0"}},
        {"Channel.2.Tracking=True\nChannel.2.Tracking=False\nChannel.3.Tracking=False\n",
         {"DeviceAlarmEvent(4) Tracking.Start channel ch=3 data=1",
          "DeviceAlarmEvent(4) Tracking.End channel ch=3 data=0"}},
        // Name shapes by piece count.
        {"Channel.0.ObjectDetection.Detail.Person.Count.2=True",
         {"DeviceAlarmEvent(4) ObjectDetection.Person channel ch=1 src:Count=2 data=1"}},
        {"Channel.0.ObjectDetection.Disappering=True",
         {"DeviceAlarmEvent(4) ObjectDetection.Disappearing channel ch=1 data=1"}},
        {"Channel.0.VideoAnalysis.Passing=True", {"DeviceAlarmEvent(4) VideoAnalysis.Passing channel ch=1 data=1"}},
        {"Channel.4.Profile.2.MotionDetection=True", {"DeviceAlarmEvent(4) MotionDetection channel ch=5 data=1"}},
        {"Channel.0.MotionDetection.RegionID.2=True",
         {"DeviceAlarmEvent(4) MotionDetection channel ch=1 src:RegionID=2 data=1"}},
        {"Channel.0.AudioAnalysis.Scream.Level=False",
         {"DeviceAlarmEvent(4) AudioAnalysis.Scream.Level channel ch=1 data=0"}},
        {"Channel.0.VideoAnalysis.Entering.RuleID.1=True",
         {"DeviceAlarmEvent(4) VideoAnalysis.Entering channel ch=1 src:RuleID=1 data=1"}},
        {"Channel.0.A.B.C.D.E=True", {"DeviceAlarmEvent(4) A.B.C.D.E channel ch=1 data=1"}},
        {"Channel.0.A.B.C.D.E.F=True", {"DeviceAlarmEvent(4) A.B.C.D.E.F channel ch=1 data=1"}},
        {"Channel.0.OpenSDK.App.Alert=True", {"DeviceAlarmEvent(4) OpenSDK.App.Alert channel ch=1 data=1"}},
        // Refused, unknown and malformed lines leave nothing.
        {"Channel.0.RecordingStatus=True\r\nPOS.0=True\r\n", {}},
        {"UserInput.1=True\r\nFoo.Bar=True\r\nChannel.1=True\r\nNoDots=True\r\n", {}},
        {"Channel.0.MotionDetection\r\nA.B=c=d\r\n\r\n", {}},
        {"Status=EndResponse\r\n", {}},
        {"", {}},
        // Configuration notices.
        {"SystemEvent.ConfigRestore=False\r\n", {}},
        {"SystemEvent.ConfigRestore=True\r\n", {"config security.cgi?msubmenu=users"}},
        {"ChangedConfigURI=media.cgi?msubmenu=videoprofile\r\n", {"config media.cgi?msubmenu=videoprofile"}},
        // Device time: applies to the lines after it.
        {"Timestamp=2024-03-05T10:20:30Z\r\nChannel.0.MotionDetection=True\r\n",
         {"DeviceAlarmEvent(4) MotionDetection channel ch=1 data=1" + T}},
        {"Channel.0.MotionDetection=True\r\nTimestamp=2024-03-05T10:20:30Z\r\n",
         {"DeviceAlarmEvent(4) MotionDetection channel ch=1 data=1"}},
        // The digits are UTC; the device's offset is not applied.
        {"Timestamp=2024-03-05T10:20:30+09:00\r\nAlarmOutput.1=False\r\n",
         {"output 1 off", "AlarmOutStatusEvent(3) out=1 status=0" + T}},
        {"Timestamp=2024-02-30T10:20:30Z\r\nAlarmInput.2=True\r\n",
         {"DeviceAlarmEvent(4) AlarmInput device src:SystemID=2 data=1"}},
    };
    // Each row gets its own Feed call, since a Videoloss=False remembered from an earlier row
    // would turn a swallowed line into an event.
    for (const Case& c : cases)
        EXPECT_EQ(Feed({c.part}), c.expected) << c.part;
}

// Delivery by delivery: the first False is idle and swallowed, True gives Start, the next False
// gives End, and the last False gives End again. If reporting an End made the dispatcher forget
// the name, that last False would be swallowed and only two lines would remain.
TEST(EventStatusDispatcher, StartEndStateLastsForTheStream)
{
    // A new stream (new dispatcher) swallows the first idle false again.
    const Lines lines = Feed({"Channel.0.Videoloss=False\r\n", "Channel.0.Videoloss=True\r\n",
                             "Channel.0.Videoloss=False\r\n", "Channel.0.Videoloss=False\r\n"});
    EXPECT_EQ(lines, (Lines{"DeviceAlarmEvent(4) Videoloss.Start channel ch=1 data=1",
                            "DeviceAlarmEvent(4) Videoloss.End channel ch=1 data=0",
                            "DeviceAlarmEvent(4) Videoloss.End channel ch=1 data=0"}));
}

TEST(EventStatusDispatcher, DeviceTimeLastsForOneDelivery)
{
    // Each delivery starts without a device time; a time line dates only the
    // lines after it in its own delivery.
    const Lines lines = Feed({"Timestamp=2024-03-05T10:20:30Z\r\nAlarmInput.1=True\r\n",
                              "Channel.0.MotionDetection=True\r\n",
                              "Timestamp=2024-03-05T10:20:30Z\r\n", "AlarmOutput.1=False\r\n"});
    // The third delivery holds only a time line and adds nothing. Were its time kept, the alarm
    // output event of the fourth would end in a " t=" part. The "output 1 off" line could not show
    // this, as that handler receives no time.
    EXPECT_EQ(lines, (Lines{"DeviceAlarmEvent(4) AlarmInput device src:SystemID=1 data=1" + T,
                            "DeviceAlarmEvent(4) MotionDetection channel ch=1 data=1", "output 1 off",
                            "AlarmOutStatusEvent(3) out=1 status=0"}));
}

TEST(EventStatusDispatcher, EmptyHandlersAreSkipped)
{
    // Each handler left empty is skipped; the handlers that exist still get
    // everything meant for them, in order.
    const std::string part = "SystemEvent.HDDFail.0=True\r\nAlarmOutput.1=True\r\nChangedConfigURI=x\r\n"
                             "SystemEvent.ConfigRestore=True\r\nChannel.0.MotionDetection=True\r\n";
    EventStatusTest::QuietLog quiet;
    using EventStatusTest::Describe;
    {
        // Neither block sets a device id source or a clock, so Dispatch has to work without those
        // two as well. Describe prints neither the device id nor the service time, so the expected
        // lines look the same as in the table above.
        EventStatusDispatcher dispatcher("[test] ");
        Lines lines;
        dispatcher.SetEventHandler(
            [&lines](const std::shared_ptr<DeviceEventBase>& e) { lines.push_back(Describe(*e)); });
        dispatcher.Dispatch(part);
        // HDDFail leaves its alarm but no latest status, AlarmOutput leaves its event but no
        // output notice, and the two configuration lines leave nothing.
        EXPECT_EQ(lines, (Lines{"DeviceAlarmEvent(4) SystemEvent.HDDFail device src:SystemID=0 data=1",
                                "AlarmOutStatusEvent(3) out=1 status=1",
                                "DeviceAlarmEvent(4) MotionDetection channel ch=1 data=1"}));
    }
    {
        // The other half of the same input: the alarms and the alarm output event have no handler
        // now and drop out. ConfigRestore=True is reported as a fixed URI, while ChangedConfigURI
        // passes on its own value, here "x".
        EventStatusDispatcher dispatcher("[test] ");
        Lines lines;
        dispatcher.SetLatestStatusHandler(
            [&lines](const std::shared_ptr<DeviceEventBase>& e) { lines.push_back(Describe(*e)); });
        dispatcher.SetChangedConfigUriHandler([&lines](const std::string& uri) { lines.push_back("config " + uri); });
        dispatcher.SetAlarmOutputStatusHandler(
            [&lines](const std::string& id, bool state) { lines.push_back("output " + id + (state ? " on" : " off")); });
        dispatcher.Dispatch(part);
        EXPECT_EQ(lines, (Lines{"DeviceLatestStatusEvent(8) SystemEvent.HDDFail status=1", "output 1 on", "config x",
                                "config security.cgi?msubmenu=users"}));
    }
}

// Sends MaxTrackedNames + 10 different names, each in its idle state. The first MaxTrackedNames
// fill the set and are swallowed; the last 10 find it full and come out as events. The limit keeps
// a stream of ever new names from growing the set without end.
TEST(EventStatusDispatcher, TrackedNamesAreBounded)
{
    EventStatusTest::QuietLog quiet;
    EventStatusDispatcher dispatcher("[test] ");
    Recorder recorder;
    recorder.Attach(dispatcher);
    std::string part;
    // "c0", "c1" and so on are not numbers and would all become channel 1, so the count below
    // holds only if names are tracked by their raw text and not by the converted channel.
    for (std::size_t i = 0; i < EventStatusDispatcher::MaxTrackedNames + 10; ++i)
        part += "Channel.c" + std::to_string(i) + ".Videoloss=False\r\n";
    dispatcher.Dispatch(part);
    // Once the set is full, idle false states are reported rather than remembered.
    EXPECT_EQ(recorder.lines.size(), 10u);
}

TEST(EventStatusDispatcher, Helpers)
{
    struct TimeCase {
        const char* text;
        int64_t msec;
    };
    // ParseDeviceTime answers 0 for text that is no valid time, so the epoch itself looks the same
    // as a failure. February 29 passes in 2024 and fails in 2023, which takes a real calendar
    // check. Fractions are cut off: ".123" leaves the whole second. A date without a time of day
    // is refused, and so is the year 1399.
    const TimeCase times[] = {
        {"2024-03-05T10:20:30Z", 1709634030000},
        {"2024-03-05T10:20:30", 1709634030000},
        {"2024-03-05T10:20:30.123Z", 1709634030000},
        // The digits are UTC whatever follows them: an offset is not applied.
        {"2024-03-05T10:20:30+09:00", 1709634030000},
        {"2024-03-05T10:20:30+0900", 1709634030000},
        {"2024-03-05T10:20:30-05:00", 1709634030000},
        {"2024-03-05T10:20:30.5-05:00", 1709634030000},
        {"2024-03-05T10:20:30+9", 1709634030000},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2023-02-29T00:00:00Z", 0},
        {"2024-13-01T00:00:00Z", 0},
        {"2024-03-05", 0},
        {"garbage", 0},
        {"", 0},
        {"1399-12-31T23:59:59Z", 0},
    };
    for (const auto& c : times)
        EXPECT_EQ(IEventStatusDispatcher::ParseDeviceTime(c.text), c.msec) << c.text;

    // Leading blanks, a sign and trailing text are accepted: "5abc" is read as 5 and returned as
    // "6". Text without a number and a number that is too large both count as 0 and give "1",
    // while 2147483647 is still read in full. A negative value is kept, so "-1" gives "0".
    const std::pair<const char*, const char*> channels[] = {
        {"0", "1"}, {"7", "8"}, {" 3", "4"}, {"+2", "3"}, {"-1", "0"}, {"5abc", "6"},
        {"x", "1"}, {"", "1"}, {"99999999999", "1"}, {"2147483647", "2147483648"},
    };
    for (const auto& [in, out] : channels)
        EXPECT_EQ(IEventStatusDispatcher::ToOneBasedChannel(in), out) << in;

    EventStatusDispatcher d("[test] ");
    // Whole names are matched, not prefixes: "SDFull" passes and "SDFullX" does not. The answer
    // does not tell whether Dispatch will send an event: "AlarmOutput" is refused here yet gives
    // one in NameValueLines, while "SDFormat" is accepted here and its channel line gives none
    // there.
    EXPECT_TRUE(d.IsSupportedEvent("SystemEvent.HDDFail"));
    EXPECT_TRUE(d.IsSupportedEvent("SDFull"));
    EXPECT_TRUE(d.IsSupportedEvent("SDFormat"));
    EXPECT_TRUE(d.IsSupportedEvent("MotionDetection"));
    EXPECT_FALSE(d.IsSupportedEvent("SystemEvent.ConfigRestore"));
    EXPECT_FALSE(d.IsSupportedEvent("SystemEvent.SDFormat"));
    EXPECT_FALSE(d.IsSupportedEvent("SDFullX"));
    EXPECT_FALSE(d.IsSupportedEvent("UserInput"));
    EXPECT_FALSE(d.IsSupportedEvent("AlarmOutput"));
}
