// The long device searches (event, AI attribute, OCR) through the device
// client against the device emulator: paging, polling, the public cancel,
// a search that takes over a running one, and the device's bad answers.

#include "RecordingRig.h"

#include "DeviceAiSearch.h"
#include "cgis/AiSearchCgi.h"

#include <Requests/DeviceSearchRequests.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Recording;

namespace {

// Runs whole searches and checks them from both sides: the answers the client's handlers receive
// and the requests in the emulator's log. SearchRig fixes the page sizes, and search knobs make
// the emulator stall, miscount or fail. An event search gives one answer with the hits of each
// overlapped id, while AI and OCR searches answer page by page until isContinue is false. Searches
// share one running slot, so cancelling, taking over and closing are judged by what no longer
// happens: no further polls and no late answer.
std::size_t Count(const std::vector<std::string>& targets, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(targets.begin(), targets.end(), [&](const std::string& t) {
        return t.find(part) != std::string::npos;
    }));
}

// Keeps the matching targets in the order they were sent, which lets the tests index them as first
// and second page.
std::vector<std::string> Containing(const std::vector<std::string>& targets, const std::string& part)
{
    std::vector<std::string> out;
    for (const auto& t : targets)
        if (t.find(part) != std::string::npos)
            out.push_back(t);
    return out;
}

// A new request on each call, so a test can change one without affecting the next. Its end is the
// last millisecond of the day, which the target shows as 23:59:59.
std::shared_ptr<DeviceEventSearchRequest> EventRequest()
{
    auto r = std::make_shared<DeviceEventSearchRequest>();
    r->fromDate = kMay1;
    r->toDate = kMay1 + 86400000 - 1;
    r->channelIDList = {"1", "4"};
    r->typeList = {"MotionDetection", "AlarmInput"};
    return r;
}

// Covers the same day as EventRequest. Class 0 goes out as Person and 1 as Vehicle; the two
// channels are sent as 0,2.
std::shared_ptr<DeviceMetaAttributeSearchRequest> AiRequest(int classType = 0)
{
    auto r = std::make_shared<DeviceMetaAttributeSearchRequest>();
    r->fromDate = kMay1;
    r->toDate = kMay1 + 86400000 - 1;
    r->classType = classType;
    r->channelIDList = {"1", "3"};
    return r;
}

struct SearchRig : RecordingRig {
    explicit SearchRig(std::vector<int> ids = {3, 5}, std::vector<std::string> extra = {})
        : RecordingRig(Fixture(std::move(ids)), std::move(extra))
    {
        // The page sizes are set on the client's strand, where its own code runs, and before a
        // test starts a search. With the emulator's 250 hits, 100 per page gives three event pages
        // and 40 gives seven AI pages.
        rig.onStrand([&] {
            auto& a = rig.impl->attributes();
            a.eventSearchMaxResults = 100;
            a.metaAttributeSearchMaxResults = 40;
            a.ocrSearchMaxResults = 40;
        });
    }
    // Static because it supplies an argument to the base class constructor, when no SearchRig
    // exists yet.
    static RecordingFixture Fixture(std::vector<int> ids)
    {
        RecordingFixture f;
        f.ids = std::move(ids);
        return f;
    }
    // Waits until the emulator has seen `count` requests containing `part`.
    bool waitRequests(const std::string& part, std::size_t count)
    {
        // Gives up after 400 rounds of 25 ms, about ten seconds. The count covers the whole log
        // since the rig was built, so a later wait must include the requests of earlier searches.
        for (int i = 0; i < 400; ++i) {
            if (Count(targets("/vlk-cgi/"), part) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
};

} // namespace

// Each overlapped id is searched separately, with its own start, token and pages, and the hits are
// joined in id order: 250 for id 3, then 250 for id 5.
TEST(EventSearchEmulator, PagesPerOverlappedIdInIdOrder)
{
    SearchRig f;
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(EventRequest(), h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    const auto& hits = static_cast<const DeviceEventSearchResponse&>(*answer).results;
    ASSERT_EQ(hits.size(), 500u);
    EXPECT_EQ(hits[0].overlappedId, 3);
    EXPECT_EQ(hits[249].overlappedId, 3);
    EXPECT_EQ(hits[250].overlappedId, 5);
    EXPECT_EQ(hits[1].channelId, "2");
    EXPECT_EQ(hits[1].startTime, kMay1 + 60000);
    EXPECT_EQ(hits[1].endTime, kMay1 + 90500);
    EXPECT_EQ(hits[1].eventType, "AlarmInput");
    EXPECT_EQ(hits[1].bookmarkId, "bk-3-1");

    const auto targets = f.targets("/vlk-cgi/recording.cgi?msubmenu=eventsearch");
    const auto starts = Containing(targets, "Mode=Start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], "/vlk-cgi/recording.cgi?msubmenu=eventsearch&action=control&Mode=Start"
                         "&FromDate=2024-05-01T00:00:00Z&ToDate=2024-05-01T23:59:59Z&OverlappedID=3&WaitTime=60"
                         "&ChannelIDList=0,3&Type=MotionDetection,AlarmInput");
    EXPECT_NE(starts[1].find("&OverlappedID=5&"), std::string::npos);
    const auto pages = Containing(targets, "Type=Results");
    // Three pages for each id, starting at 1, 101 and 201. The third holds the last 50 hits.
    ASSERT_EQ(pages.size(), 6u);
    const char* firsts[] = {"ResultFromIndex=1&", "ResultFromIndex=101&", "ResultFromIndex=201&"};
    for (std::size_t i = 0; i < 6; ++i) {
        // The six pages come in two runs of three, so i % 3 picks the expected start and i < 3
        // tells the first token from the second.
        EXPECT_NE(pages[i].find(firsts[i % 3]), std::string::npos) << pages[i];
        EXPECT_NE(pages[i].find("MaxResults=100"), std::string::npos);
        // The token went back encoded once ("+" as %2b).
        EXPECT_NE(pages[i].find(i < 3 ? "SearchToken=event%2b1/" : "SearchToken=event%2b2/"), std::string::npos);
    }
    // Each id's token is released (the last release follows the answer).
    EXPECT_TRUE(f.waitRequests("Mode=Cancel", 2));
}

// Three outcomes on one rig: a request refused on the client, a search that goes on after a failed
// preparation, and a failure while reading the results.
TEST(EventSearchEmulator, RefusedAndFailedSearches)
{
    SearchRig f({3, 5});
    auto bad = EventRequest();
    bad->toDate = 0;
    auto refused = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(bad, h); });
    EXPECT_EQ(Maintenance::Code(refused), 2);
    // The refusal comes before anything is sent, not even the query for the overlapped ids.
    EXPECT_TRUE(f.targets("/vlk-cgi/").empty());

    // The overlapped-id query fails: one search with OverlappedID -1.
    f.emulator.setFaults(R"({"views": {"recording.overlapped": {"status": 500}}})");
    auto single = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(EventRequest(), h); });
    ASSERT_EQ(Maintenance::Code(single), 0);
    EXPECT_EQ(static_cast<const DeviceEventSearchResponse&>(*single).results.size(), 250u);
    const auto starts = Containing(f.targets("/vlk-cgi/recording.cgi?msubmenu=eventsearch"), "Mode=Start");
    // A single start shows that the failed id query is not the end of the search: it runs once
    // over 250 hits rather than once for each id.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("&OverlappedID=-1&"), std::string::npos);

    // A results page failing with the device's JSON Fail 702: each id
    // carries the code (27), no hits, and its token is released.
    f.setSearchKnobs(R"({"failJson": "results"})");
    auto failed = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(EventRequest(), h); });
    EXPECT_EQ(Maintenance::Code(failed), 27);
    EXPECT_TRUE(static_cast<const DeviceEventSearchResponse&>(*failed).results.empty());
    // The log still holds the release from the search before, so the two ids of this one bring the
    // count to three.
    EXPECT_TRUE(f.waitRequests("Mode=Cancel", 3));
}

// The announced total is not relied on alone. Paging stops when the hits reach it or when a page
// adds nothing, so a wrong total cannot keep it going.
TEST(EventSearchEmulator, ShortOrEmptyPagesEndThePaging)
{
    SearchRig f({3});
    // The device announces ten more than it sends: the page that adds
    // nothing ends the paging, with all that was sent.
    f.setSearchKnobs(R"({"totalOffset": 10})");
    auto shortTotal = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(EventRequest(), h); });
    ASSERT_EQ(Maintenance::Code(shortTotal), 0);
    EXPECT_EQ(static_cast<const DeviceEventSearchResponse&>(*shortTotal).results.size(), 250u);
    // Announces fewer than it sends: the hits passing the total end it.
    f.setSearchKnobs(R"({"totalOffset": -60})");
    auto passed = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(EventRequest(), h); });
    ASSERT_EQ(Maintenance::Code(passed), 0);
    EXPECT_EQ(static_cast<const DeviceEventSearchResponse&>(*passed).results.size(), 200u);
    // Pages without hits, and a device that declares no page size.
    f.setSearchKnobs(R"({"emptyPages": true})");
    f.rig.onStrand([&] { f.rig.impl->attributes().eventSearchMaxResults = 0; });
    auto empty = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(EventRequest(), h); });
    ASSERT_EQ(Maintenance::Code(empty), 0);
    EXPECT_TRUE(static_cast<const DeviceEventSearchResponse&>(*empty).results.empty());
}

TEST(EventSearchEmulator, CancelWhileWaitingThenANewSearchIsAnswered)
{
    SearchRig f({3});
    // At one poll every 20 ms this many running replies last over half an hour, so the search
    // cannot finish by itself during the test.
    f.setSearchKnobs(R"({"runningPolls": 100000})");
    // A list rather than Await, because the cancelled search must stay unanswered and Await would
    // have nothing to return.
    AnswerList cancelled;
    f.rig.impl->DeviceEventSearch(EventRequest(), cancelled.handler());
    // Waiting for some polls makes sure that the cancel meets a search in its polling phase, not
    // one still being started.
    ASSERT_TRUE(f.waitRequests("Type=Status", 3));
    auto cancel = Maintenance::Await([&](auto h) {
        f.rig.impl->DeviceSearchCancel(std::make_shared<DeviceRequestBase>(), h);
    });
    EXPECT_EQ(Maintenance::Code(cancel), 0);
    // At once, within the old search's poll interval: the new search is
    // answered, the old one never.
    f.setSearchKnobs("{}");
    auto next = Maintenance::Await([&](auto h) { f.rig.impl->DeviceEventSearch(EventRequest(), h); });
    ASSERT_EQ(Maintenance::Code(next), 0);
    EXPECT_EQ(static_cast<const DeviceEventSearchResponse&>(*next).results.size(), 250u);
    // More than seven poll intervals, enough for the old search to show itself if its timer were
    // still active.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(cancelled.size(), 0u);
    // The cancelled search's token was left on the device: one release only.
    EXPECT_TRUE(f.waitRequests("Mode=Cancel", 1));
    // The wait above proves that there is at least one release. This pause lets a second one show
    // up before the exact count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Count(f.targets("/vlk-cgi/recording.cgi?msubmenu=eventsearch"), "Mode=Cancel"), 1u);
    EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->searchRunning(); }));
}

// The new search is of another kind than the running one, which shows that the takeover works
// across event and AI searches. The old one ends silently, with no answer to its handler.
TEST(EventSearchEmulator, ASearchOverARunningOneTakesOver)
{
    SearchRig f({3});
    f.setSearchKnobs(R"({"runningPolls": 100000})");
    AnswerList old;
    f.rig.impl->DeviceEventSearch(EventRequest(), old.handler());
    ASSERT_TRUE(f.waitRequests("Type=Status", 2));
    f.setSearchKnobs("{}");
    AnswerList fresh;
    f.rig.impl->DeviceMetaAttributeSearch(AiRequest(), fresh.handler());
    // Six pages of 40 and one of 10 make the 250 hits, so the seventh answer is the last.
    ASSERT_TRUE(fresh.waitCount(7));
    EXPECT_FALSE(static_cast<const DeviceMetaAttributeSearchResponse&>(*fresh.all()[6]).isContinue);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(old.size(), 0u);
    // Two counts with a pause between them: if they are equal, the old search has stopped polling.
    const auto statusPolls = Count(f.targets("/vlk-cgi/recording.cgi?msubmenu=eventsearch"), "Type=Status");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Count(f.targets("/vlk-cgi/recording.cgi?msubmenu=eventsearch"), "Type=Status"), statusPolls);
}

TEST(AiSearchEmulator, PagesOfTheDeclaredLimit)
{
    SearchRig f;
    // Two running replies and then a finished one, which makes the three status requests counted
    // near the end.
    f.setSearchKnobs(R"({"runningPolls": 2})");
    AnswerList pages;
    f.rig.impl->DeviceMetaAttributeSearch(AiRequest(), pages.handler());
    ASSERT_TRUE(pages.waitCount(7));
    // Gives an eighth answer time to arrive, so that the exact count below means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto all = pages.all();
    ASSERT_EQ(all.size(), 7u);
    std::set<std::string> ids;
    int expectedIndex = 1;
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(Maintenance::Code(all[i]), 0);
        const auto& page = static_cast<const DeviceMetaAttributeSearchResponse&>(*all[i]);
        EXPECT_EQ(page.isContinue, i + 1 < all.size());
        EXPECT_EQ(page.results.size(), i + 1 < all.size() ? 40u : 10u);
        EXPECT_EQ(page.totalCount, 250);
        EXPECT_EQ(page.deviceId, f.rig.impl->deviceUUID());
        for (const auto& record : page.results) {
            // The index starts at 1 and runs on across pages: the second page begins with 41, not
            // with 1 again.
            EXPECT_EQ(record.resultIndex, expectedIndex++);
            EXPECT_EQ(record.eventLogId.size(), 36u);
            ids.insert(record.eventLogId);
        }
    }
    // A page fetched twice would repeat ids, and the set would then be smaller than 250.
    EXPECT_EQ(ids.size(), 250u);
    const auto& first = static_cast<const DeviceMetaAttributeSearchResponse&>(*all[0]).results[1];
    EXPECT_EQ(first.channelId, 2);
    EXPECT_EQ(first.deviceTime, kMay1 + 10000);
    EXPECT_EQ(first.imageWidth, 1920);
    EXPECT_EQ(first.imageHeight, 1080);
    EXPECT_EQ(first.attributeType, 0);
    EXPECT_EQ(first.personClothingTopColor, (std::vector<std::string>{"Blue"}));
    EXPECT_EQ(first.personBag, (std::vector<std::string>{"Yes"}));
    EXPECT_EQ(first.objectId, 1001);
    EXPECT_EQ(first.bookmarkId, "ai-1");
    const auto targets = f.targets("/vlk-cgi/ai.cgi");
    EXPECT_EQ(targets[0], "/vlk-cgi/ai.cgi?msubmenu=metaattributesearch&action=control&Mode=Start"
                          "&FromDate=2024-05-01T00:00:00Z&ToDate=2024-05-01T23:59:59Z&ChannelIDList=0,2&ClassType=Person");
    EXPECT_EQ(Count(targets, "Type=Status"), 3u);
    // The second page starts right after the first 40 hits, at 41.
    EXPECT_NE(Containing(targets, "Type=Results")[1].find("&ResultFromIndex=41&MaxResults=40"), std::string::npos);
    // Unlike the event search, an AI search that runs to its end does not send a release for its
    // token.
    EXPECT_EQ(Count(targets, "Mode=Cancel"), 0u);
}

TEST(AiSearchEmulator, OcrSearchAndItsCancel)
{
    SearchRig f;
    auto ocr = AiRequest(0);
    // The text holds a space and an ampersand, which have to be encoded as %20 and %26 to stay
    // inside the SearchText parameter.
    ocr->searchText = "AB C&1";
    AnswerList pages;
    f.rig.impl->DeviceOcrSearch(ocr, pages.handler());
    ASSERT_TRUE(pages.waitCount(7));
    const auto& record = static_cast<const DeviceMetaAttributeSearchResponse&>(*pages.all()[0]).results[2];
    // The request asked for class 0, but records of an OCR search carry type 3, with the text in
    // ocrNumber and the person fields empty.
    EXPECT_EQ(record.attributeType, 3);
    EXPECT_EQ(record.ocrNumber, "PLATE002");
    EXPECT_TRUE(record.personGender.empty());
    EXPECT_EQ(f.targets("/vlk-cgi/ai.cgi")[0],
              "/vlk-cgi/ai.cgi?msubmenu=ocrsearch&action=control&Mode=Start&FromDate=2024-05-01T00:00:00Z"
              "&ToDate=2024-05-01T23:59:59Z&ChannelIDList=0,2&SearchText=AB%20C%261");

    // DeviceAiSearchCancel (the shared cancel) stops a running OCR search.
    f.setSearchKnobs(R"({"runningPolls": 100000})");
    AnswerList running;
    f.rig.impl->DeviceOcrSearch(ocr, running.handler());
    ASSERT_TRUE(f.waitRequests("Type=Status", 3));
    auto cancel = Maintenance::Await([&](auto h) {
        f.rig.impl->DeviceSearchCancel(std::make_shared<DeviceRequestBase>(), h);
    });
    EXPECT_EQ(Maintenance::Code(cancel), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The count is taken after a pause, so that a poll already on its way when the search was
    // cancelled is included in it.
    const auto polls = Count(f.targets("/vlk-cgi/ai.cgi"), "Type=Status");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Count(f.targets("/vlk-cgi/ai.cgi"), "Type=Status"), polls);
    EXPECT_EQ(running.size(), 0u);
}

// Once an AI search has started, trouble is not reported as an error: the caller gets one final
// page with code 0. Only a request refused beforehand, here for having no channels, answers with
// code 2.
TEST(AiSearchEmulator, BadRepliesEndWithWhatWasGathered)
{
    SearchRig f;
    auto refused = Maintenance::Await([&](auto h) {
        auto r = AiRequest();
        r->channelIDList.clear();
        f.rig.impl->DeviceMetaAttributeSearch(r, h);
    });
    EXPECT_EQ(Maintenance::Code(refused), 2);

    struct Case {
        const char* knobs;
        std::size_t records;
    };
    const Case cases[] = {
        {R"({"failJson": "start"})", 0},
        {R"({"failJson": "status"})", 0},
        {R"({"failJson": "results"})", 0},
        {R"({"resolution": "1920xabc"})", 0}, // every record dropped: an empty page ends it
        {R"({"resolution": "1920"})", 0},     // the reply fails: ends with nothing
        {R"({"emptyPages": true})", 0},
        {R"({"totalOffset": -245})", 40},     // announced 5: the first page passes it
        {R"({"oversized": true})", 0},        // past the reply bound: the exchange fails
    };
    // The cases share one rig. Each has to end with no search running, or the next would be taking
    // over instead of starting fresh.
    for (const auto& c : cases) {
        f.setSearchKnobs(c.knobs);
        AnswerList answers;
        f.rig.impl->DeviceMetaAttributeSearch(AiRequest(), answers.handler());
        ASSERT_TRUE(answers.waitCount(1)) << c.knobs;
        // waitCount only proves that there is at least one answer. The pause lets a wrong second
        // one arrive before the exact check.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(answers.size(), 1u) << c.knobs;
        const auto& page = static_cast<const DeviceMetaAttributeSearchResponse&>(*answers.all()[0]);
        EXPECT_EQ(Maintenance::Code(answers.all()[0]), 0) << c.knobs;
        EXPECT_FALSE(page.isContinue) << c.knobs;
        EXPECT_EQ(page.results.size(), c.records) << c.knobs;
        EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->searchRunning(); })) << c.knobs;
    }
}

// Results left out for an unreadable resolution still take their places on
// the device's pages: the next page starts after them, every other result
// comes once, and a page left with nothing is not answered as an end.
TEST(AiSearchEmulator, ResultsLeftOutKeepThePagingInStep)
{
    SearchRig f;
    // The numbers count hits from 0: 5, the 42 from 39 to 80, and 249, which makes 44. The second
    // page holds 40 to 79, so the whole of it is left out.
    f.setSearchKnobs(R"({"badResolutions": [5, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
                                            55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
                                            72, 73, 74, 75, 76, 77, 78, 79, 80, 249]})");
    AnswerList pages;
    f.rig.impl->DeviceMetaAttributeSearch(AiRequest(), pages.handler());
    // Seven pages are fetched, but the second has nothing to hand on, so six answers come.
    ASSERT_TRUE(pages.waitCount(6));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::set<int> objects;
    std::size_t records = 0;
    const auto all = pages.all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& page = static_cast<const DeviceMetaAttributeSearchResponse&>(*all[i]);
        EXPECT_EQ(page.isContinue, i + 1 < all.size());
        // The page of hits 41 to 80 had only left-out ones: not answered.
        EXPECT_FALSE(page.results.empty() && page.isContinue) << "page " << i;
        for (const auto& record : page.results) {
            objects.insert(record.objectId);
            // The index gives the hit's place on the device, not its place among the records kept:
            // object 1081 has index 82 although 43 hits before it were left out.
            EXPECT_EQ(record.resultIndex, record.objectId - 1000 + 1);
            ++records;
        }
    }
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(records, 250u - 44u);
    EXPECT_EQ(objects.size(), records);
    // Hit 5 was left out. Hits 81 and 248 are the first and last good ones after the gap, so they
    // would be missing if the paging had slipped.
    EXPECT_EQ(objects.count(1005), 0u);
    EXPECT_EQ(objects.count(1081), 1u);
    EXPECT_EQ(objects.count(1248), 1u);
    const auto results = Containing(f.targets("/vlk-cgi/ai.cgi"), "Type=Results");
    ASSERT_EQ(results.size(), 7u);
    // The starts are 1, 41, 81 and so on up to 241, in steps of the full page size, whatever was
    // dropped from the page before.
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_NE(results[i].find("&ResultFromIndex=" + std::to_string(1 + 40 * i) + "&"), std::string::npos)
            << results[i];
    EXPECT_FALSE(f.rig.onStrand([&] { return f.rig.impl->searchRunning(); }));
}

TEST(AiSearchCgi, ResolutionAndPageSizeTables)
{
    struct Case {
        const char* text;
        bool ok;
        bool fatal;
        int width;
        int height;
    };
    // A bad number on either side of the x fails only that record. A text with no x at all is
    // fatal and fails the whole reply, and a third part is ignored.
    const Case cases[] = {
        {"1920x1080", true, false, 1920, 1080}, {"1920xabc", false, false, 1920, 0},
        {"abcx1080", false, false, 0, 0},       {"1920", false, true, 1920, 0},
        {"640x480x3", true, false, 640, 480},   {"99999999999x1", false, false, 0, 0},
    };
    for (const auto& c : cases) {
        int width = 0;
        int height = 0;
        bool fatal = false;
        EXPECT_EQ(AiSearchView::ReadResolution(c.text, width, height, fatal), c.ok) << c.text;
        EXPECT_EQ(fatal, c.fatal) << c.text;
        // Sizes are compared only for readable texts; the ones listed for the other rows are not
        // checked.
        if (c.ok) {
            EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.width, c.height)) << c.text;
        }
    }
    // A declared size within the limit is used as it is. 500 is cut to 100, and 0, meaning none
    // declared, also gives 100.
    EXPECT_EQ(AiSearchRun::PageSize(40), 40);
    EXPECT_EQ(AiSearchRun::PageSize(500), 100);
    EXPECT_EQ(AiSearchRun::PageSize(0), 100);

    auto vehicle = AiRequest(1);
    EXPECT_EQ(AiMetaAttributeSearchControl("", vehicle).RequestUri(),
              "/vlk-cgi/ai.cgi?msubmenu=metaattributesearch&action=control&Mode=Start&FromDate=2024-05-01T00:00:00Z"
              "&ToDate=2024-05-01T23:59:59Z&ChannelIDList=0,2&ClassType=Vehicle");
    // Class 3 has no name in this query, so ClassType is sent empty, and the unreadable channel
    // goes out as 0.
    auto ocrClass = AiRequest(3);
    ocrClass->channelIDList = {"x"};
    EXPECT_EQ(AiMetaAttributeSearchControl("", ocrClass).RequestUri(),
              "/vlk-cgi/ai.cgi?msubmenu=metaattributesearch&action=control&Mode=Start&FromDate=2024-05-01T00:00:00Z"
              "&ToDate=2024-05-01T23:59:59Z&ChannelIDList=0&ClassType=");
    // The flag chooses between results and status: the results query carries the start index and
    // page size, while the status query below leaves them out even though they are passed.
    EXPECT_EQ(AiOcrSearchView("", nullptr, "t+1", true, 41, 40, "dev").RequestUri(),
              "/vlk-cgi/ai.cgi?msubmenu=ocrsearch&action=view&Mode=Start&Type=Results&SearchToken=t%2b1"
              "&ResultFromIndex=41&MaxResults=40");
    EXPECT_EQ(AiMetaAttributeSearchView("", nullptr, "t", false, 1, 100, "dev").RequestUri(),
              "/vlk-cgi/ai.cgi?msubmenu=metaattributesearch&action=view&Mode=Start&Type=Status&SearchToken=t");
}

// Closing the session can catch the search in two states, between polls or during one, and the two
// end differently. The checks below therefore accept either.
TEST(AiSearchEmulator, CloseWhilePollingEndsTheSearch)
{
    SearchRig f;
    f.setSearchKnobs(R"({"runningPolls": 100000})");
    AnswerList answers;
    f.rig.impl->DeviceMetaAttributeSearch(AiRequest(), answers.handler());
    ASSERT_TRUE(f.waitRequests("Type=Status", 3));
    f.rig.impl->closeAll();
    ASSERT_TRUE(f.rig.waitUntil([](MorvaxDeviceClientImpl& impl) { return !impl.searchRunning(); }));
    const auto polls = Count(f.targets("/vlk-cgi/ai.cgi"), "Type=Status");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // One more poll is allowed because it may have been sent before the close but not yet logged
    // when the first count was taken.
    EXPECT_LE(Count(f.targets("/vlk-cgi/ai.cgi"), "Type=Status"), polls + 1);
    // A wait cut short ends it unanswered; a poll that was on its way when
    // the session closed fails, which is the search's one final answer.
    ASSERT_LE(answers.size(), 1u);
    if (answers.size() == 1) {
        EXPECT_FALSE(answers.all()[0]->isContinue);
    }
}
