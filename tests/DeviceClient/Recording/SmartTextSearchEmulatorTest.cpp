// The smart search and the text (POS) search through the device client
// against the device emulator: the wire form of the start requests, the
// polling, the hits, the release of the token, the public cancel and the
// device's bad answers; and the POS configuration view.

#include "RecordingRig.h"

#include "TestSupport.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Recording;

namespace {

// Milliseconds since the epoch. Ten hours add 36000000 ms to kMay1, and the expected requests
// below show the sum as 2024-05-01T10:00:00Z.
constexpr std::int64_t kTenOClock = kMay1 + 10 * 3600000LL;

// Keeps the order and the repeats of the input, so the size of the result is the number of
// matching requests. Callers that index the result assert its size first.
std::vector<std::string> Containing(const std::vector<std::string>& targets, const std::string& part)
{
    std::vector<std::string> out;
    for (const auto& t : targets)
        if (t.find(part) != std::string::npos)
            out.push_back(t);
    return out;
}

// Builds a fresh request on each call, so a test may spoil one field without touching another
// test's data. The ids and codes are the client's: channel "2" leaves as Channel=1, and event code
// 2 becomes Exit for an area but Right for a line.
std::shared_ptr<DeviceSmartSearchRequest> SmartRequest()
{
    auto r = std::make_shared<DeviceSmartSearchRequest>();
    r->fromDate = kTenOClock;
    r->toDate = kTenOClock + 30 * 60000LL;
    r->channelId = "2";
    SmartSearchArea area;
    area.index = 1;
    area.eventTypes = {0, 2};
    area.areaType = 0;
    // 0.1f has no exact binary form and goes out with nine significant digits as 0.100000001. The
    // other values are exact fractions and keep their short form.
    area.coordinates = {-0.5f, 0.5f, 0.1f, 0.5f, 0.1f, -0.25f};
    r->areas.push_back(area);
    SmartSearchLine line;
    line.index = 1;
    line.eventType = 2;
    line.coordinates = {-1.0f, 0.0f, 1.0f, 0.0f};
    r->lines.push_back(line);
    return r;
}

// The default keyword holds what a query string can't carry raw: "&", "=", a space and a
// three-byte UTF-8 syllable. Unescaped, "&b=c" would read as a parameter of its own. On the wire
// it is a%26b%3Dc%20%EA%B9%80, while the receipt that comes back has the same syllable as the two
// EUC-KR bytes B1 E8.
std::shared_ptr<DeviceTextSearchRequest> TextRequest(const std::string& keyword = "a&b=c \xea\xb9\x80")
{
    auto r = std::make_shared<DeviceTextSearchRequest>();
    r->deviceID = "recorder-A";
    r->mode = "Start";
    r->metadataType = "POS";
    // Counted from 1 here and from 0 on the wire: "3" leaves as DeviceIDList=2.
    r->deviceIDList = "3";
    r->overlappedID = "-1";
    r->keyword = keyword;
    r->fromDate = kTenOClock;
    r->toDate = kTenOClock + 3600000LL;
    r->isWholeWord = true;
    return r;
}

// Uses the default recording fixture. The extra strings are handed on to RecordingRig, which is
// how one test below loads a device fixture.
struct SearchRig : RecordingRig {
    explicit SearchRig(std::vector<std::string> extra = {})
        : RecordingRig(RecordingFixture{}, std::move(extra))
    {
    }
    std::vector<std::string> searchTargets(const std::string& submenu) const
    {
        return targets("/vlk-cgi/recording.cgi?msubmenu=" + submenu);
    }
    // Polls the request log up to 400 times, 25 ms apart, so it gives up after about ten seconds.
    // It is needed for requests that follow the answer, such as the release of the token. More
    // than count matches also give true, so a test that wants an exact number compares it
    // afterwards.
    bool waitRequests(const std::string& submenu, const std::string& part, std::size_t count)
    {
        for (int i = 0; i < 400; ++i) {
            if (Containing(searchTargets(submenu), part).size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
};

// An unchecked downcast, valid for answers to a smart search, failed ones included. The reference
// points into the object the shared pointer owns, so the caller must keep the answer while using
// it.
const auto& Smart(const std::shared_ptr<ResponseBase>& r)
{
    return static_cast<const DeviceSmartSearchResponse&>(*r);
}

const auto& Text(const std::shared_ptr<ResponseBase>& r)
{
    return static_cast<const DeviceTextSearchResultResponse&>(*r);
}

} // namespace

// Follows one search from start to release. The start request is compared as a whole string, so a
// change in the order or the spelling of its parameters fails here.
TEST(SmartSearchEmulator, DrawnAreaAndLineThenPollsHitsAndRelease)
{
    SearchRig f;
    f.setSearchKnobs(R"({"runningPolls": 2})");
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceSmartSearch(SmartRequest(), h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    const auto& hits = Smart(answer).results;
    ASSERT_EQ(hits.size(), 12u);
    // Channel entry 0 first, then 1; the device counts channels from 0.
    EXPECT_EQ(hits[0].channelId, "1");
    EXPECT_EQ(hits[5].channelId, "1");
    EXPECT_EQ(hits[6].channelId, "2");
    // The client's index is the device's result number plus one. The numbers run across the
    // channels, so the first hit of channel 2 already has 2.
    EXPECT_EQ(hits[0].resultIndex, 1);
    EXPECT_EQ(hits[0].eventTime, kTenOClock);
    EXPECT_EQ(hits[0].eventType, 0);   // Motion
    EXPECT_EQ(hits[6].resultIndex, 2); // the device's Result 1
    // 10250 ms after the start of the range: the fraction of a second must survive the parsing.
    EXPECT_EQ(hits[6].eventTime, kTenOClock + 10000 + 250);
    EXPECT_EQ(hits[6].eventType, 1); // Enter
    EXPECT_EQ(hits[1].eventType, 2); // Exit
    EXPECT_EQ(hits[7].eventType, 3); // Pass
    EXPECT_EQ(Smart(answer).totalCount, 12);
    EXPECT_FALSE(Smart(answer).searchToken.empty());

    const auto targets = f.searchTargets("smartsearch");
    // One Start, three Status and one Results make five. The Cancel may or may not have arrived by
    // now, hence "at least".
    ASSERT_GE(targets.size(), 5u);
    EXPECT_EQ(targets[0], "/vlk-cgi/recording.cgi?msubmenu=smartsearch&action=control&Mode=Start&Channel=1"
                          "&OverlappedID=-1&FromDate=2024-05-01T10:00:00Z&ToDate=2024-05-01T10:30:00Z"
                          "&Area.1.Type=Inside&Area.1.EventType=Motion,Exit"
                          "&Area.1.Coordinates=-0.5,0.5,0.100000001,0.5,0.100000001,-0.25"
                          "&Line.1.EventType=Right&Line.1.Coordinates=-1,0,1,0");
    // Two polls that report a running search, then the one that reports its end.
    EXPECT_EQ(Containing(targets, "Type=Status").size(), 3u);
    // Must stop the test on failure, since the next check takes the first element.
    ASSERT_EQ(Containing(targets, "Type=Results").size(), 1u);
    // The token went back encoded once ("+" as %2b).
    EXPECT_NE(Containing(targets, "Type=Results")[0].find("SearchToken=smart%2b"), std::string::npos);
    // The answer doesn't wait for the release, so the release has to be waited for here.
    EXPECT_TRUE(f.waitRequests("smartsearch", "Mode=Cancel", 1));
}

// The client's own poll period, in simulated time: the wait before every
// further status poll is a second (the other cases poll every 20 ms).
TEST(SmartSearchEmulator, PollsOneSecondApartByDefault)
{
    std::mutex mutex;
    // The hook below writes to this list and to the mutex by reference. Both are declared before
    // the rig, so they are destroyed after it.
    std::vector<std::chrono::milliseconds> waits;
    auto timings = Impl::FastTimings(); // fast keep-alive only; the search periods as shipped
    // Takes the place of the timer: it notes the wait asked for and goes on at once.
    timings.searchStatusWait = [&](std::chrono::milliseconds wait, std::function<void()> then) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            waits.push_back(wait);
        }
        // Called after the lock is gone. The continuation leads to the next poll, and if that came
        // back into this hook on the same thread, a held std::mutex would deadlock.
        then();
    };
    // The plain rig is used because SearchRig has no parameter for the timings.
    RecordingRig f(RecordingFixture{}, {}, timings);
    f.setSearchKnobs(R"({"runningPolls": 3})");
    // Taken after the rig is up, so its start doesn't count towards the limit checked at the end.
    const auto started = std::chrono::steady_clock::now();
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceSmartSearch(SmartRequest(), h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    EXPECT_EQ(Smart(answer).results.size(), 12u);
    // Three running polls and the final one.
    EXPECT_EQ(Containing(f.targets("/vlk-cgi/recording.cgi?msubmenu=smartsearch"), "Type=Status").size(), 4u);
    std::lock_guard<std::mutex> lock(mutex);
    // Four polls have three waits between them: the first status request goes out without one.
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(1000)));
    // Nothing waited the three seconds for real.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
}

// Covers three ways to end without hits: refused by the client, failed by the device and cancelled
// by the caller. The request log runs on through all three, so later counts include earlier
// searches.
TEST(SmartSearchEmulator, RefusedFailedAndCancelled)
{
    SearchRig f;
    auto bad = SmartRequest();
    // A zero start date is refused with code 2 before any request is sent, which the empty log
    // confirms.
    bad->fromDate = 0;
    auto refused = Maintenance::Await([&](auto h) { f.rig.impl->DeviceSmartSearch(bad, h); });
    EXPECT_EQ(Maintenance::Code(refused), 2);
    EXPECT_TRUE(f.searchTargets("smartsearch").empty());

    // A failed status answers the device's code, no hits, no release.
    f.setSearchKnobs(R"({"failJson": "status"})");
    auto failed = Maintenance::Await([&](auto h) { f.rig.impl->DeviceSmartSearch(SmartRequest(), h); });
    // The device's own code reaches the caller here, unlike in the text search below, where a
    // failed reply becomes an empty success.
    EXPECT_EQ(Maintenance::Code(failed), 27);
    EXPECT_TRUE(Smart(failed).results.empty());

    // Cancelled while polling: no answer, polling stops within one period,
    // the token stays on the device.
    f.setSearchKnobs(R"({"runningPolls": 100000})");
    // Collects answers without blocking. Await would be no use here, as this search is expected to
    // give no answer.
    AnswerList cancelled;
    f.rig.impl->DeviceSmartSearch(SmartRequest(), cancelled.handler());
    // Makes sure polling is under way before the cancel. The failed search's status request is in
    // the same log, so the count is set well above one.
    ASSERT_TRUE(f.waitRequests("smartsearch", "Type=Status", 4));
    // The smart search's cancel (the client's shared search cancel).
    auto cancel = Maintenance::Await(
        [&](auto h) { f.rig.impl->DeviceSearchCancel(std::make_shared<DeviceRequestBase>(), h); });
    EXPECT_EQ(Maintenance::Code(cancel), 0);
    // Lets a poll that was already on its way arrive before the count is taken. The 200 ms after
    // that span about ten poll periods of 20 ms, enough for a search still alive to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto polls = Containing(f.searchTargets("smartsearch"), "Type=Status").size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Containing(f.searchTargets("smartsearch"), "Type=Status").size(), polls);
    EXPECT_EQ(cancelled.size(), 0u);
    // Looks at the whole log, so it also shows that the failed search sent no release.
    EXPECT_TRUE(Containing(f.searchTargets("smartsearch"), "Mode=Cancel").empty());
}

// Follows a text search through start, status, results and release, and checks both the escaped
// keyword on the wire and the unconverted receipt text in the hits.
TEST(TextSearchEmulator, KeywordTillAndReceiptsThenRelease)
{
    SearchRig f;
    f.setSearchKnobs(R"({"runningPolls": 1})");
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceTextSearch(TextRequest(), h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    const auto& r = Text(answer);
    ASSERT_EQ(r.results.size(), 3u);
    EXPECT_EQ(r.totalResultsFound, 3);
    EXPECT_EQ(r.totalCount, 3);
    EXPECT_EQ(r.searchTokenExpiryTime, "60");
    EXPECT_EQ(r.results[0].deviceID, "recorder-A");
    // The request named till "3", the wire carries 2, and the hit reports 2.
    EXPECT_EQ(r.results[0].posDeviceID, 2);
    EXPECT_EQ(r.results[0].date, "2024-05-01T10:00:00Z");
    EXPECT_EQ(r.results[1].playTime, std::to_string((kTenOClock + 60000) / 1000)); // seconds
    EXPECT_EQ(r.results[0].channelIDList, "0");
    // The receipt's bytes as the till wrote them (EUC-KR), keyword and all.
    EXPECT_EQ(r.results[0].textData,
              "\xbf\xb5\xbc\xf6\xc1\xf5 1 \xb1\xe8\xb9\xe4 3500\xbf\xf8 a&b=c \xb1\xe8");

    const auto targets = f.searchTargets("metadata");
    // One Start, two Status and one Results. The release may come later and is waited for at the
    // end.
    ASSERT_GE(targets.size(), 4u);
    EXPECT_EQ(targets[0], "/vlk-cgi/recording.cgi?msubmenu=metadata&action=control&Mode=Start&MetadataType=POS"
                          "&DeviceIDList=2&OverlappedID=-1&Keyword=a%26b%3Dc%20%EA%B9%80&IsWholeWord=True"
                          "&IsCaseSensitive=False&FromDate=2024-05-01T10:00:00Z&ToDate=2024-05-01T11:00:00Z");
    EXPECT_EQ(Containing(targets, "Type=Status").size(), 2u);
    const auto results = Containing(targets, "Type=Results");
    ASSERT_EQ(results.size(), 1u);
    // Results are asked for from 1, not 0. The page size is left open, so changing it doesn't
    // break this test.
    EXPECT_NE(results[0].find("&ResultFromIndex=1&MaxResults="), std::string::npos);
    EXPECT_TRUE(f.waitRequests("metadata", "Mode=Cancel", 1));
}

// First a reply with a gap in it, then a table of bad or empty replies, and last a request the
// client refuses itself.
TEST(TextSearchEmulator, DeviceAnswersThatYieldEmptyOrPartialHits)
{
    SearchRig f;
    // Keys for hits 1 and 3 only: three hits, the second empty.
    f.setSearchKnobs(R"({"textSkip": [2]})");
    auto partial = Maintenance::Await([&](auto h) { f.rig.impl->DeviceTextSearch(TextRequest("x"), h); });
    // The list is sized by the reported total, not by the keys found. A hit without keys keeps its
    // place with default values, so the third receipt is still at index 2.
    ASSERT_EQ(Text(partial).results.size(), 3u);
    EXPECT_TRUE(Text(partial).results[1].deviceID.empty());
    EXPECT_TRUE(Text(partial).results[1].textData.empty());
    EXPECT_EQ(Text(partial).results[1].posDeviceID, 0);
    EXPECT_EQ(Text(partial).results[2].posDeviceID, 2);
    // Its release follows the answer; counted before the cases below.
    ASSERT_TRUE(f.waitRequests("metadata", "Mode=Cancel", 1));

    // One bad or empty reply: the knobs that make the emulator give it, and whether a release must
    // follow.
    struct Case {
        const char* knobs;
        bool released; // a results reply that parsed is followed by the release
    };
    const Case cases[] = {
        {R"({"textTotal": "many"})", false},   // unparsable count
        {R"({"textTotal": "100000"})", false}, // more hits than lines
        {R"({"textTotal": "-1"})", false},
        {R"({"textTotal": "0"})", true},       // no hits: empty answer, token released
        {R"({"failJson": "start"})", false},
        {R"({"failJson": "status"})", false},
        {R"({"failJson": "results"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knobs);
        // The log keeps the releases of earlier cases, so each case is measured against its own
        // starting count.
        const auto before = Containing(f.searchTargets("metadata"), "Mode=Cancel").size();
        f.setSearchKnobs(c.knobs);
        auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceTextSearch(TextRequest("x"), h); });
        // Code 0 for all the cases, even where the device refused the start, the status or the
        // results. A caller can't tell these from a search without hits.
        EXPECT_EQ(Maintenance::Code(answer), 0);
        EXPECT_TRUE(Text(answer).results.empty());
        EXPECT_EQ(Text(answer).totalResultsFound, 0);
        if (c.released) {
            EXPECT_TRUE(f.waitRequests("metadata", "Mode=Cancel", before + 1));
        }
        // Gives an unwanted or a second release time to arrive. waitRequests accepts more than it
        // asks for, so the exact count has to be checked after this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(Containing(f.searchTargets("metadata"), "Mode=Cancel").size(), before + (c.released ? 1 : 0));
    }
    auto bad = TextRequest();
    // The end date is checked like the start date of the smart search: zero is refused with code
    // 2.
    bad->toDate = 0;
    auto refused = Maintenance::Await([&](auto h) { f.rig.impl->DeviceTextSearch(bad, h); });
    EXPECT_EQ(Maintenance::Code(refused), 2);
}

// The tills come in the text order of their ids, not by number: "10" stands before "2" because '1'
// sorts before '2'.
TEST(TextSearchEmulator, PosConfigurationInIdentifierOrder)
{
    SearchRig f({"--device-fixture", DataPath("devices/recorder16")});
    auto answer = Maintenance::Await(
        [&](auto h) { f.rig.impl->DeviceTextPosConf(std::make_shared<DeviceTextPosConfRequest>(), h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    const auto& list = static_cast<const DeviceTextPosConfResponse&>(*answer).posConfList;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].posID, "10");
    EXPECT_FALSE(list[0].enable); // "true" in lower case
    EXPECT_EQ(list[0].encodingType, "UTF-8");
    EXPECT_EQ(list[1].posID, "2");
    EXPECT_TRUE(list[1].enable);
    EXPECT_EQ(list[1].deviceName, "Till 2");
    EXPECT_EQ(list[1].encodingType, "EUC-KR");
    EXPECT_EQ(list[1].channelIDList, "1,2");
}

// An unsupported view is reported as success with no tills, so the code alone doesn't show that
// the device lacks it.
TEST(TextSearchEmulator, PosConfigurationFailureIsAnEmptyList)
{
    SearchRig f; // no fixture: the view is not supported
    auto answer = Maintenance::Await(
        [&](auto h) { f.rig.impl->DeviceTextPosConf(std::make_shared<DeviceTextPosConfRequest>(), h); });
    EXPECT_EQ(Maintenance::Code(answer), 0);
    EXPECT_TRUE(static_cast<const DeviceTextPosConfResponse&>(*answer).posConfList.empty());
}
