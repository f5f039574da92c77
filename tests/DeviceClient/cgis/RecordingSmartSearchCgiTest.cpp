// The smart search's start request: keys, order and values of the drawn
// areas and lines; and the hit types.

#include "cgis/RecordingSmartSearchCgi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Corvane::Device;

namespace {

// The command takes a shared request, so it gets its own copy and the caller's stays untouched.
// Only the URI is built; nothing is sent.
std::string StartUri(const DeviceSmartSearchRequest& request)
{
    RecordingSmartSearchControl command("[t]", std::make_shared<DeviceSmartSearchRequest>(request));
    return command.RequestUri();
}

DeviceSmartSearchRequest Base()
{
    DeviceSmartSearchRequest r;
    // Dates are milliseconds since 1970 in UTC: 1714557600000 is 2024-05-01T10:00:00Z. The end
    // date's 999 ms are dropped, not rounded up, which gives 10:30:00Z.
    r.fromDate = 1714557600000;
    r.toDate = 1714559400999; // milliseconds are cut
    r.channelId = "1";
    return r;
}

} // namespace

TEST(RecordingSmartSearchCgi, CoordinatesAsNineDigitFloats)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Nine significant digits are enough to get the same float back, hence 0.100000001 for 0.1f.
    // Values that need fewer digits are written short, so -1.0f is "-1".
    EXPECT_EQ(SmartSearchCoordinates({0.5f, -1.0f, 0.1f, 1.0f / 3.0f}), "0.5,-1,0.100000001,0.333333343");
    EXPECT_EQ(SmartSearchCoordinates({nan, -nan, inf, -inf}), "nan,-nan,inf,-inf");
    EXPECT_EQ(SmartSearchCoordinates({}), "");
}

TEST(RecordingSmartSearchCgi, StartRequestTable)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*edit)(DeviceSmartSearchRequest&);
        const char* tail; // after the dates
    };
    // An area lists its number, event types, object classes, type and coordinates. Event types 0,
    // 1, 2 are Motion, Enter, Exit, and any other tested number becomes Exit, so {1, 9} gives
    // "Enter,Exit". An empty list leaves out its key altogether. Only type 1 gives Outside here; 0
    // and 5 both give Inside.
    const Case cases[] = {
        {"area motion exit inside, no filter",
         [](DeviceSmartSearchRequest& r) { r.areas.push_back({1, {0, 2}, {}, 0, {0.5f, 0.5f, -0.5f, 0.5f}}); },
         "&Area.1.Type=Inside&Area.1.EventType=Motion,Exit&Area.1.Coordinates=0.5,0.5,-0.5,0.5"},
        {"all classes, outside, no event types",
         [](DeviceSmartSearchRequest& r) { r.areas.push_back({1, {}, {0, 1, 2}, 1, {0, 0, 1, 1}}); },
         "&Area.1.Type=Outside&Area.1.Filter=Person,Vehicle,Unknown&Area.1.Coordinates=0,0,1,1"},
        {"area type 5 is inside, unknown kinds are exit/unknown",
         [](DeviceSmartSearchRequest& r) { r.areas.push_back({1, {1, 9}, {7}, 5, {0, 0}}); },
         "&Area.1.Type=Inside&Area.1.EventType=Enter,Exit&Area.1.Filter=Unknown&Area.1.Coordinates=0,0"},
        {"lines only, both directions for 0 and 7",
         [](DeviceSmartSearchRequest& r) {
             // A line lists its number, direction and coordinates. Direction 1 is Left, while 0
             // and the unknown 7 both fall back to BothDirections.
             r.lines.push_back({1, 0, {-1, 0, 1, 0}});
             r.lines.push_back({2, 7, {0, -1, 0, 1}});
             r.lines.push_back({3, 1, {0, 0, 1, 1}});
         },
         "&Line.1.EventType=BothDirections&Line.1.Coordinates=-1,0,1,0"
         "&Line.2.EventType=BothDirections&Line.2.Coordinates=0,-1,0,1"
         "&Line.3.EventType=Left&Line.3.Coordinates=0,0,1,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSmartSearchRequest r = Base();
        c.edit(r);
        // The whole URI is compared, so the order of the keys is checked too. OverlappedID is -1
        // because Base leaves it unset.
        EXPECT_EQ(StartUri(r), std::string("/vlk-cgi/recording.cgi?msubmenu=smartsearch&action=control&Mode=Start"
                                           "&Channel=0&OverlappedID=-1&FromDate=2024-05-01T10:00:00Z"
                                           "&ToDate=2024-05-01T10:30:00Z") +
                                   c.tail);
    }
}

TEST(RecordingSmartSearchCgi, ChannelCountedFromZero)
{
    // "16" becomes 15, while text that is no number falls back to channel 0. The closing "&" in
    // each expected text keeps "&Channel=1" from matching a longer number such as 15.
    const std::pair<const char*, const char*> cases[] = {{"1", "&Channel=0&"}, {"x", "&Channel=0&"},
                                                         {"16", "&Channel=15&"}, {"", "&Channel=0&"}};
    for (const auto& [channel, expected] : cases) {
        DeviceSmartSearchRequest r = Base();
        r.channelId = channel;
        r.overlappedId = 7;
        const std::string uri = StartUri(r);
        EXPECT_NE(uri.find(expected), std::string::npos) << channel << " " << uri;
        EXPECT_NE(uri.find("&OverlappedID=7&"), std::string::npos);
    }
}

TEST(RecordingSmartSearchCgi, ResultTypeNames)
{
    EXPECT_EQ(SmartSearchResultTypeOf("Motion"), 0);
    EXPECT_EQ(SmartSearchResultTypeOf("Enter"), 1);
    EXPECT_EQ(SmartSearchResultTypeOf("Exit"), 2);
    EXPECT_EQ(SmartSearchResultTypeOf("Pass"), 3);
    // Names are compared with case. Anything unknown gives 3, the same as "Pass", so the number
    // alone does not tell the two apart.
    EXPECT_EQ(SmartSearchResultTypeOf("motion"), 3);
    EXPECT_EQ(SmartSearchResultTypeOf(""), 3);
}
