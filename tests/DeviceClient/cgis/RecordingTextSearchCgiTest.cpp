// The text search's results reply: the counts, the hit table it sizes and
// the "Result.<n>.<attribute>" keys it fills; and the keyword's encoding.

#include "cgis/NameValueText.h"
#include "cgis/RecordingTextSearchCgi.h"

#include <gtest/gtest.h>

#include <string>

using namespace Corvane::Device;

namespace {

// The view lives inside the struct and is filled in place, so a test can still read its hits and
// counts after Parse returns.
struct Parsed {
    bool ok = false;
    RecordingTextSearchResultView view{"[t]", "dev-1", "tok", ""};
};

void Parse(Parsed& out, const std::string& text)
{
    NameValueText table;
    table.parse(text);
    out.ok = out.view.parseIni(table);
}

// TotalResultsFound is left out because each test appends its own value, which sizes the hit
// table.
const char* const kHeader = "SearchTokenExpirytime=60\nTotalCount=3\nIntervalFrom=a\nIntervalTo=b\n";

} // namespace

TEST(RecordingTextSearchCgi, HitsByNumberAndAttribute)
{
    Parsed p;
    // Numbers count from 1, so Result.1 fills hits[0]. With three hits announced, the lines for 9,
    // 0 and "y" have no place and are dropped, and "Result.2" without a value leaves hits[1] as it
    // was created.
    Parse(p, std::string(kHeader) + "TotalResultsFound=3\n"
                                    "Result.1.DeviceID=4\nResult.1.TextData=first\nResult.1.Date=d1\n"
                                    "Result.1.PlayTime=p1\nResult.1.ChannelIDList=0,1\nResult.1.KeywordsMatched=k\n"
                                    "Result.3.DeviceID=x\nResult.3.TextData=third=with equals\n"
                                    "Result.9.TextData=out of range\nResult.y.TextData=not a number\n"
                                    "Result.0.TextData=zero\nResult.2\nResult.1.TextData=second line ignored\n");
    ASSERT_TRUE(p.ok);
    const auto& hits = p.view.results();
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(p.view.totalResultsFound(), 3);
    EXPECT_EQ(p.view.totalCount(), 3);
    EXPECT_EQ(p.view.intervalFrom(), "a");
    EXPECT_EQ(hits[0].deviceID, "dev-1");
    EXPECT_EQ(hits[0].posDeviceID, 4);
    EXPECT_EQ(hits[0].textData, "first"); // the first line of a key wins
    EXPECT_EQ(hits[0].date, "d1");
    EXPECT_EQ(hits[0].playTime, "p1");
    EXPECT_EQ(hits[0].channelIDList, "0,1");
    EXPECT_EQ(hits[0].keywordsMatched, "k");
    // The device's id is set only on a hit that received an attribute, so an empty id marks a
    // number the reply announced but never described.
    EXPECT_TRUE(hits[1].deviceID.empty());
    EXPECT_EQ(hits[1].posDeviceID, 0);
    // -1 is an id that was sent but is not a number; 0 above is one that was not sent.
    EXPECT_EQ(hits[2].posDeviceID, -1);
    // A line is split at its first "=", so later ones stay in the value.
    EXPECT_EQ(hits[2].textData, "third=with equals");
}

TEST(RecordingTextSearchCgi, CountsTable)
{
    struct Case {
        const char* total;
        bool ok;
        std::size_t hits;
    };
    // The number is read from the front of the text, so " +2xyz" is 2. The reply built below has
    // six lines, which is why 50 hits are refused before a table of that size is made.
    const Case cases[] = {
        {" +2xyz", true, 2},   // leading blank, sign, trailing text
        {"0", true, 0},
        {"abc", false, 0},
        {"-1", false, 0},
        {"99999999999", false, 0}, // past int32
        {"50", false, 0},          // more hits than the reply has lines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        Parsed p;
        Parse(p, std::string(kHeader) + "TotalResultsFound=" + c.total + "\nResult.1.TextData=t\n");
        EXPECT_EQ(p.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(p.view.results().size(), c.hits);
        }
    }
    Parsed badCount;
    Parse(badCount, "TotalResultsFound=1\nTotalCount=many\nResult.1.TextData=t\n");
    // The reply is refused even though its TotalResultsFound is usable.
    EXPECT_FALSE(badCount.ok);
}

TEST(RecordingTextSearchCgi, KeywordIsOneValue)
{
    // "&" and "=" have to be encoded, or the keyword would break up into further query parameters.
    // A blank becomes %20, not "+".
    EXPECT_EQ(PercentEncodeKeyword("a&b=c d"), "a%26b%3Dc%20d");
    EXPECT_EQ(PercentEncodeKeyword("A-z_0.9~"), "A-z_0.9~");
    // Text beyond ASCII is encoded byte by byte, so one three-byte UTF-8 character gives three
    // escapes.
    EXPECT_EQ(PercentEncodeKeyword("\xea\xb9\x80/+"), "%EA%B9%80%2F%2B");
    auto r = std::make_shared<DeviceTextSearchRequest>();
    r->deviceIDList = "pos";
    r->fromDate = 1;
    r->toDate = 1001;
    RecordingTextSearchControl control("[t]", r);
    // The device list "pos" is no number and is sent as 0. Unset texts keep their keys with empty
    // values, and the dates 1 and 1001 ms are cut to seconds 0 and 1.
    EXPECT_EQ(control.RequestUri(), "/vlk-cgi/recording.cgi?msubmenu=metadata&action=control&Mode=&MetadataType="
                                    "&DeviceIDList=0&OverlappedID=&Keyword=&IsWholeWord=False"
                                    "&IsCaseSensitive=False&FromDate=1970-01-01T00:00:00Z"
                                    "&ToDate=1970-01-01T00:00:01Z");
}
