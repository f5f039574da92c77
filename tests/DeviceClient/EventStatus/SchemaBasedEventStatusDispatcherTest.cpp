/*
 * Feeds JSON documents to a SchemaBasedEventStatusDispatcher and compares the recorded lines with
 * expected ones. Element and Document build the text, and Feed passes it as a single delivery to a
 * new dispatcher, so no row depends on another. The expected results differ from those for
 * name=value text: system events come without a latest status, alarm inputs count from 1, and a
 * first idle Videoloss is reported. Two further tests cover how a JSON value becomes text and how
 * very deep nesting is handled.
 */
#include "EventRecorder.h"
#include "SchemaBasedEventStatusDispatcher.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

using namespace Corvane::Device;
using EventStatusTest::Recorder;
using Lines = std::vector<std::string>;

namespace {

const std::string T = " t=1709634030000"; // 2024-03-05T10:20:30Z

// One "EventStatus" element.
std::string Element(const std::string& name, const std::string& source, const std::string& data,
                    const std::string& time = "2024-03-05T10:20:30Z")
{
    // Name and time are placed between quotes without escaping, so they must not hold quotes or
    // backslashes. Source and data go in as raw JSON, which lets a row pass "[]" or "{}" in place
    // of a normal object.
    return R"({"EventName":")" + name + R"(","Time":")" + time + R"(","Source":)" + source + R"(,"Data":)" + data +
           "}";
}

std::string Document(const std::string& elements)
{
    // An empty argument gives a valid document with an empty list. Several elements must be joined
    // with commas by the caller.
    return R"({"EventStatus":[)" + elements + "]}";
}

Lines Feed(const std::string& part)
{
    EventStatusTest::QuietLog quiet;
    SchemaBasedEventStatusDispatcher dispatcher("[MorvaxClient](uuid-1) ");
    Recorder recorder;
    recorder.Attach(dispatcher);
    dispatcher.Dispatch(part);
    // Runs for each row, so rows that expect no lines also fail if an event with a wrong id or
    // service time slips out.
    EXPECT_EQ(recorder.problems, Lines{});
    return recorder.lines;
}

} // namespace

TEST(SchemaBasedEventStatusDispatcher, JsonElements)
{
    // Data is read in two ways. With "State" present its value decides, so
    // {"ObjectType":"Person","State":false} gives data=0 in either order. Without it, {"Count":3}
    // gives data=1 and {} gives data=0. State itself is not listed as a data parameter.
    struct Case {
        std::string part;
        Lines expected;
    };
    // In the row of bad elements only the last one, with channel 5, leaves a line, as ch=6. The
    // others fail on a missing Time, a numeric name, a bare 7, a text channel for an alarm input,
    // a State that is no boolean, an alarm output without State, and a Source that is an array. A
    // text channel is accepted for MotionDetection, where "3" gives ch=4. The ConfigChange row
    // shows that an unreadable Time does not stop the notice. Two documents in one delivery give
    // nothing, even though each is valid alone.
    const Case cases[] = {
        {Document(Element("MotionDetection", R"({"Channel":0,"RegionID":2})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) MotionDetection channel ch=1 src:RegionID=2 data=1" + T}},
        // Alarm output keeps the device number; alarm inputs and system events count from 1.
        {Document(Element("AlarmOutput", R"({"Channel":1})", R"({"State":true})")),
         {"output 1 on", "AlarmOutStatusEvent(3) out=1 status=1" + T}},
        {Document(Element("AlarmInput", R"({"Channel":1})", R"({"State":false})")),
         {"DeviceAlarmEvent(4) AlarmInput device src:SystemID=2 data=0" + T}},
        {Document(Element("SDFull", R"({"Channel":0})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) SystemEvent.SDFull device src:SystemID=1 data=1" + T}},
        {Document(Element("SDFormat", R"({"Channel":0})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) SystemEvent.SDFormat device src:SystemID=1 data=1" + T}},
        {Document(Element("SystemEvent.HDDFail", R"({"Channel":2})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) SystemEvent.HDDFail device src:SystemID=3 data=1" + T}},
        {Document(Element("SystemEvent.ConfigRestore", R"({"Channel":0})", R"({"State":true})")), {}},
        {Document(Element("UserInput", R"({"Channel":0})", R"({"State":true})")), {}},
        // No first-end suppression here.
        {Document(Element("Videoloss", R"({"Channel":0})", R"({"State":false})")),
         {"DeviceAlarmEvent(4) Videoloss.End channel ch=1 data=0" + T}},
        {Document(Element("Tracking", R"({"Channel":3})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) Tracking.Start channel ch=4 data=1" + T}},
        // "State" decides when present, wherever it stands; without it any detail means active.
        {Document(Element("ObjectDetection", R"({"Channel":0})", R"({"State":false,"ObjectType":"Person"})")),
         {"DeviceAlarmEvent(4) ObjectDetection channel ch=1 data:ObjectType=Person data=0" + T}},
        {Document(Element("ObjectDetection", R"({"Channel":0})", R"({"ObjectType":"Person","State":false})")),
         {"DeviceAlarmEvent(4) ObjectDetection channel ch=1 data:ObjectType=Person data=0" + T}},
        {Document(Element("ObjectDetection", R"({"Channel":0})", R"({"Count":3,"State":true})")),
         {"DeviceAlarmEvent(4) ObjectDetection channel ch=1 data:Count=3 data=1" + T}},
        {Document(Element("ObjectDetection", R"({"Channel":0})", R"({"Count":3})")),
         {"DeviceAlarmEvent(4) ObjectDetection channel ch=1 data:Count=3 data=1" + T}},
        {Document(Element("ObjectDetection", R"({"Channel":0})", R"({})")),
         {"DeviceAlarmEvent(4) ObjectDetection channel ch=1 data=0" + T}},
        // Channel as a string, or missing.
        {Document(Element("MotionDetection", R"({"Channel":"3"})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) MotionDetection channel ch=4 data=1" + T}},
        {Document(Element("MotionDetection", R"({"RegionID":1})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) MotionDetection channel src:RegionID=1 data=1" + T}},
        // Configuration change: a notice, no event.
        {Document(R"({"EventName":"ConfigChange","Time":"x","Source":{"ChangedConfigURI":"media.cgi?msubmenu=videoprofile"}})"),
         {"config media.cgi?msubmenu=videoprofile"}},
        // Device time with an offset: the digits are UTC, the offset is not applied.
        {Document(Element("MotionDetection", R"({"Channel":0})", R"({"State":true})", "2024-03-05T10:20:30+09:00")),
         {"DeviceAlarmEvent(4) MotionDetection channel ch=1 data=1" + T}},
        // Bad elements are skipped, the rest still handled.
        {Document(R"({"EventName":"MotionDetection"},{"EventName":1,"Time":"x"},7,)" +
                  Element("AlarmInput", R"({"Channel":"0"})", R"({"State":true})") + "," +
                  Element("AlarmInput", R"({"Channel":0})", R"({"State":"on"})") + "," +
                  Element("AlarmOutput", R"({"Channel":0})", R"({})") + "," +
                  Element("MotionDetection", R"([])", R"({"State":true})") + "," +
                  Element("MotionDetection", R"({"Channel":5})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) MotionDetection channel ch=6 data=1" + T}},
        // Text before the document (a part header passed on) is skipped.
        {"Content-Length: 99\r\n" + Document(Element("AlarmInput", R"({"Channel":0})", R"({"State":true})")),
         {"DeviceAlarmEvent(4) AlarmInput device src:SystemID=1 data=1" + T}},
        // Not a document: nothing.
        {"Status=EndResponse\r\n", {}},
        {"", {}},
        {R"({"EventStatus":[)", {}},
        {R"({"Other":[]})", {}},
        {R"({"EventStatus":{}})", {}},
        {Document("") + Document(""), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Feed(c.part), c.expected) << c.part;
}

TEST(SchemaBasedEventStatusDispatcher, JsonValueToText)
{
    // The largest unsigned 64-bit number must keep all its digits, so it may not pass through a
    // double. Fractions are rounded to six significant digits: 12.345678 becomes 12.3457. Booleans
    // come out as "True" and "False", null as empty text, and objects and arrays as a fixed word
    // in place of their content.
    const std::pair<const char*, const char*> cases[] = {
        {"null", ""},
        {"false", "False"},
        {"true", "True"},
        {"{}", "Unknown-Object"},
        {"[1]", "Unknown-Array"},
        {"-5", "-5"},
        {"18446744073709551615", "18446744073709551615"},
        {"12.345678", "12.3457"},
        {"1e20", "1e+20"},
        {"\"abc\"", "abc"},
    };
    for (const auto& [json, text] : cases) {
        rapidjson::Document document;
        document.Parse(json);
        // Fatal, because the text of a document that failed to parse would prove nothing; the
        // remaining cases are then not run.
        ASSERT_FALSE(document.HasParseError()) << json;
        EXPECT_EQ(SchemaBasedEventStatusDispatcher::JsonValueToText(document), text) << json;
    }
}

TEST(SchemaBasedEventStatusDispatcher, DeepNestingIsRefusedWithoutRecursion)
{
    // The brackets balance, so the text is well-formed JSON and depth is the only unusual thing
    // about it. A parser that calls itself once per level would need 200000 nested calls and could
    // exhaust the stack, which would end the whole test program instead of failing one test.
    const std::string deep = R"({"EventStatus":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_EQ(Feed(deep), Lines{});
}
