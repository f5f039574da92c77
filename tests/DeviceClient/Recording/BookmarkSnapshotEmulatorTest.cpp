// Best-shot pictures by address and the bookmarks kept on the device,
// through the device client against the device emulator.

#include "RecordingRig.h"

#include "cgis/RecordingBookmarkCgi.h"
#include "cgis/UrlSnapshotCgi.h"

#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Recording;

namespace {

// Each emulator test builds its own rig, sends one request at a time through Maintenance::Await
// and compares three things: the answer, the targets the emulator logged and, for bookmarks, the
// device events. Pictures are checked byte for byte against a small JPEG rebuilt from its index.
// The bookmark test is one chain in which the id returned by the add feeds the rename, the list
// and both removals, so its steps cannot be reordered. Two table tests, for address reduction and
// bookmark replies, call the command classes directly with no emulator.
std::string JpegNamed(const std::string& text)
{
    // A JPEG comment segment's length counts its own two bytes and is stored high byte first:
    // "bestshot-ai-7" has 13 characters, so the length is 15 and the bytes are 00 0F.
    const auto length = text.size() + 2;
    return std::string("\xff\xd8\xff\xfe", 4) + char(length >> 8) + char(length & 0xff) + text + "\xff\xd9";
}

// Turns image bytes into a string so that EXPECT_EQ can compare and print them. The iterator range
// keeps zero bytes, such as the high length byte that JpegNamed writes for short texts.
std::string Bytes(const std::vector<unsigned char>& data)
{
    return {data.begin(), data.end()};
}

std::string BestShot(int index)
{
    return "/vlk-cgi/ai.cgi?msubmenu=bestshot&action=view&Kind=ai&Index=" + std::to_string(index);
}

} // namespace

// The same address stands first and last, so the test covers both order and duplicates: a repeated
// address gets its own entry and its own request.
TEST(UrlSnapShotEmulator, PicturesInListOrder)
{
    RecordingRig f(RecordingFixture{});
    auto request = std::make_shared<DeviceUrlSnapShotRequest>();
    // An absolute address is fetched by its path, over this device's session.
    request->urlList = {BestShot(7), "http://198.51.100.9:8080" + BestShot(2), BestShot(7)};
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceUrlSnapShot(request, h); });
    ASSERT_EQ(Maintenance::Code(answer), 0);
    const auto& shots = static_cast<const DeviceUrlSnapShotResponse&>(*answer).snapShots;
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(Bytes(shots[0].image), JpegNamed("bestshot-ai-7"));
    EXPECT_EQ(Bytes(shots[1].image), JpegNamed("bestshot-ai-2"));
    EXPECT_EQ(Bytes(shots[2].image), JpegNamed("bestshot-ai-7"));
    // The entry keeps the address as the caller wrote it, host included, although only its path
    // was requested.
    EXPECT_EQ(shots[1].url, request->urlList[1]);
    EXPECT_TRUE(shots[2].isSuccess);
    EXPECT_EQ(f.targets("/vlk-cgi/ai.cgi").size(), 3u);

    // Nothing asked: answered at once.
    auto none = Maintenance::Await([&](auto h) {
        f.rig.impl->DeviceUrlSnapShot(std::make_shared<DeviceUrlSnapShotRequest>(), h);
    });
    EXPECT_EQ(Maintenance::Code(none), 0);
    EXPECT_TRUE(static_cast<const DeviceUrlSnapShotResponse&>(*none).snapShots.empty());
}

// Two ways a list can stop early. A picture that was fetched but came back empty leaves a failed
// entry behind, while an address that cannot be used leaves none.
TEST(UrlSnapShotEmulator, EmptyPictureOrUnusableAddressStopsTheList)
{
    RecordingRig f(RecordingFixture{});
    // The second address answered with an empty body.
    auto request = std::make_shared<DeviceUrlSnapShotRequest>();
    request->urlList = {BestShot(1), "/vlk-cgi/ai.cgi?msubmenu=bestshot&action=view&Kind=ai&Index=empty", BestShot(3)};
    auto answer = Maintenance::Await([&](auto h) { f.rig.impl->DeviceUrlSnapShot(request, h); });
    // A nonzero code does not mean an empty response: the pictures fetched before the stop are
    // still in it.
    EXPECT_NE(Maintenance::Code(answer), 0);
    const auto& shots = static_cast<const DeviceUrlSnapShotResponse&>(*answer).snapShots;
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(Bytes(shots[0].image), JpegNamed("bestshot-ai-1"));
    EXPECT_TRUE(shots[1].image.empty());
    EXPECT_EQ(f.targets("/vlk-cgi/ai.cgi").size(), 2u); // the third was not fetched

    // Addresses that are no path of this device are not sent at all.
    const std::vector<std::string> unusable = {"/vlk-cgi/ai.cgi?a b", "ftp://host/x", "http://host",
                                               "//evil.example/x", "/x\r\nHost: y"};
    // The good address goes first, which shows that the bad one is only refused when its turn
    // comes: one picture is fetched, then the list ends with code 2.
    for (const std::string& bad : unusable) {
        auto r = std::make_shared<DeviceUrlSnapShotRequest>();
        r->urlList = {BestShot(4), bad};
        // The emulator's log grows over the whole test, so each round compares against the count
        // taken before its own request.
        const auto before = f.targets("/").size();
        auto refused = Maintenance::Await([&](auto h) { f.rig.impl->DeviceUrlSnapShot(r, h); });
        EXPECT_EQ(Maintenance::Code(refused), 2) << bad;
        EXPECT_EQ(static_cast<const DeviceUrlSnapShotResponse&>(*refused).snapShots.size(), 1u) << bad;
        EXPECT_EQ(f.targets("/").size() - before, 1u) << bad;
    }
}

// An http or https address loses its scheme, host and port, whatever the case of the scheme. An
// empty result marks an address that must not be sent, which includes one with a host but no path,
// one starting with two slashes and one containing a space or tab.
TEST(UrlSnapShotTargets, Table)
{
    struct Case {
        const char* url;
        const char* target;
    };
    const Case cases[] = {
        {"/a/b?c=d", "/a/b?c=d"},
        {"http://10.0.0.1/a?b", "/a?b"},
        {"HTTPS://host:443/p", "/p"},
        {"http://host", ""},
        {"//host/p", ""},
        {"relative/p", ""},
        {"/a b", ""},
        {"/a\tb", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlSnapshotView::TargetOf(c.url), c.target) << c.url;
}

// Follows one bookmark through its whole life. The emulator starts without bookmarks, so the list
// in the middle must hold exactly the one added here.
TEST(BookmarkEmulator, AddRenameRemoveWithEvents)
{
    RecordingRig f(RecordingFixture{});
    Impl::EventLog events;
    // The handler is set before the first request so that the log also catches the event of the
    // add.
    f.rig.impl->SetDeviceEventHandler(events.handler());

    auto add = std::make_shared<DeviceAddBookmarkRequest>();
    add->deviceID = "dev-1";
    add->bookmark.startTime = kMay1;
    add->bookmark.endTime = kMay1 + 60000;
    // Channel ids count from 1 on the client side and from 0 on the device, so "1" and "3" go out
    // as ChannelIDList=0,2 and are turned back when the list is read.
    add->bookmark.channelIDs = {"1", "3"};
    // The ampersand would end the Name parameter if it went out as it is, and the é is two bytes
    // in UTF-8, hence %26 and %C3%A9 in the expected target.
    add->bookmark.name = "Gate & café";
    add->bookmark.category = "TIME";
    add->bookmark.overlappedID = 0;
    auto added = Maintenance::Await([&](auto h) { f.rig.impl->DeviceAddBookmark(add, h); });
    ASSERT_EQ(Maintenance::Code(added), 0);
    const std::string id = static_cast<const DeviceAddBookmarkResponse&>(*added).bookmarkID;
    EXPECT_FALSE(id.empty());
    // The client also writes the new id into the caller's own request object, not only into the
    // response.
    EXPECT_EQ(add->bookmark.bookmarkID, id);
    // Ids 11, 12 and 13 are the events of add, rename and remove. The wait is needed because the
    // answer alone does not show that the event has been delivered.
    ASSERT_TRUE(events.waitFor(11, 1));
    auto target = f.targets("/vlk-cgi/recording.cgi?msubmenu=bookmark").back();
    EXPECT_EQ(target, "/vlk-cgi/recording.cgi?msubmenu=bookmark&action=add&FromDate=2024-05-01T00:00:00Z"
                      "&ToDate=2024-05-01T00:01:00Z&Name=Gate%20%26%20caf%C3%A9&Category=TIME&OverlappedID=0"
                      "&ObjectID=0&ChannelIDList=0,2");
    // The target shows what was sent; the journal shows what the device understood after decoding,
    // so both ends of the encoding are checked.
    auto journal = f.emulator.requestsTo("/vlk-cgi/recording.cgi?msubmenu=bookmark").back();
    EXPECT_EQ(journal["bookmark"].toObject()["Name"].toString(), QString::fromUtf8("Gate & café"));

    auto rename = std::make_shared<DeviceUpdateBookmarkRequest>();
    rename->deviceID = "dev-1";
    rename->bookmarkID = id;
    rename->name = "Porte & été";
    auto renamed = Maintenance::Await([&](auto h) { f.rig.impl->DeviceUpdateBookmark(rename, h); });
    ASSERT_EQ(Maintenance::Code(renamed), 0);
    ASSERT_TRUE(events.waitFor(12, 1));

    auto all = std::make_shared<DeviceGetAllBookmarkRequest>();
    all->deviceID = "dev-1";
    auto listed = Maintenance::Await([&](auto h) { f.rig.impl->DeviceGetAllBookmark(all, h); });
    ASSERT_EQ(Maintenance::Code(listed), 0);
    // This reference points into the response held by listed, which therefore has to stay alive
    // through the checks below.
    const auto& bookmarks = static_cast<const DeviceGetAllBookmarkResponse&>(*listed).bookmarks;
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].name, "Porte & été");
    EXPECT_EQ(bookmarks[0].channelIDs, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(bookmarks[0].startTime, kMay1);
    EXPECT_EQ(bookmarks[0].bookmarkID, id);
    EXPECT_EQ(bookmarks[0].deviceID, "dev-1");
    EXPECT_EQ(bookmarks[0].overlappedID, 0);

    auto remove = std::make_shared<DeviceRemoveBookmarkRequest>();
    remove->deviceID = "dev-1";
    remove->bookmarkID = id;
    auto removed = Maintenance::Await([&](auto h) { f.rig.impl->DeviceRemoveBookmark(remove, h); });
    ASSERT_EQ(Maintenance::Code(removed), 0);
    ASSERT_TRUE(events.waitFor(13, 1));
    // Removing the same id twice must fail the second time and must not raise a second event. The
    // pause below gives a wrong event time to arrive before the count is taken.
    auto again = Maintenance::Await([&](auto h) { f.rig.impl->DeviceRemoveBookmark(remove, h); });
    EXPECT_NE(Maintenance::Code(again), 0); // the device's JSON Fail
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(events.count(13), 1u);

    const auto all3 = events.all();
    for (const auto& event : all3) {
        if (event->EventTypeId() == 11) {
            EXPECT_EQ(event->EventTypeName(), "DeviceAddBookmarkEvent");
        }
        if (event->EventTypeId() == 13) {
            // The remove event carries a list of ids, even when a single bookmark was removed.
            EXPECT_EQ(static_cast<const DeviceRemoveBookmarksEvent&>(*event).bookmarkIds, (std::vector<std::string>{id}));
        }
    }
}

// Parsing and judging are separate steps: ParseContent accepts each of these bodies because it is
// well-formed JSON, and a missing or mistyped member only shows as code 2 in the response from
// ProcessPost.
TEST(BookmarkCgi, RepliesWithoutTheExpectedMembers)
{
    struct Case {
        const char* body;
        int add;    // error code of the add's response
        int update; // of the rename's
        int view;   // of the read-all's
    };
    // Each command looks at its own member: the add at BkID, the rename at Response, the read-all
    // at BookmarkResults. In the third row all three are present but unusable: a number for the
    // id, "success" in lower case and an object in place of the array.
    const Case cases[] = {
        {R"({"BkID": "b1", "Response": "Success", "BookmarkResults": []})", 0, 0, 0},
        {R"({"Other": 1})", 2, 2, 2},
        {R"({"BkID": 5, "Response": "success", "BookmarkResults": {}})", 2, 2, 2},
        {R"([1, 2])", 2, 2, 2},
    };
    for (const auto& c : cases) {
        RecordingBookmarkAdd add("", std::make_shared<DeviceAddBookmarkRequest>());
        ASSERT_TRUE(add.ParseContent("application/json", c.body).isSuccess) << c.body;
        EXPECT_EQ(static_cast<int>(add.ProcessPost()->errorCode), c.add) << c.body;
        RecordingBookmarkUpdate update("", std::make_shared<DeviceUpdateBookmarkRequest>());
        ASSERT_TRUE(update.ParseContent("application/json", c.body).isSuccess) << c.body;
        EXPECT_EQ(static_cast<int>(update.ProcessPost()->errorCode), c.update) << c.body;
        RecordingBookmarkView view("", std::make_shared<DeviceGetAllBookmarkRequest>());
        ASSERT_TRUE(view.ParseContent("application/json", c.body).isSuccess) << c.body;
        EXPECT_EQ(static_cast<int>(view.ProcessPost()->errorCode), c.view) << c.body;
    }
    // Elements of the wrong type or without members read as defaults.
    auto request = std::make_shared<DeviceGetAllBookmarkRequest>();
    // The reply does not name the device, so the id is taken from the request and put on each
    // bookmark, even on the one made from the bare number 7.
    request->deviceID = "d";
    RecordingBookmarkView view("", request);
    ASSERT_TRUE(view.ParseContent("application/json",
                                  R"({"BookmarkResults": [7, {"ChannelIDList": ["0", "x", 3, "1"], "OverlappedID": "2",)"
                                  R"( "FromDate": "2024-05-01T00:00:00Z"}]})")
                    .isSuccess);
    const auto& list = static_cast<const DeviceGetAllBookmarkResponse&>(*view.ProcessPost()).bookmarks;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].overlappedID, -1);
    EXPECT_EQ(list[0].deviceID, "d");
    // "0" and "1" become "1" and "2". Of the two odd elements, "x" and the number 3, just one
    // survives and reads as device channel 0, which gives the "1" in the middle.
    EXPECT_EQ(list[1].channelIDs, (std::vector<std::string>{"1", "1", "2"}));
    // The text "2" is not converted to a number: a value of the wrong type gives the default, -1.
    EXPECT_EQ(list[1].overlappedID, -1);
    EXPECT_EQ(list[1].startTime, kMay1);

    // With no times, ids or channels set, the dates fall on the epoch, OverlappedID is -1 and
    // ChannelIDList is left out altogether. SubCategory appears here because it is set; the add
    // above had none and sent none.
    auto bare = std::make_shared<DeviceAddBookmarkRequest>();
    bare->bookmark.name = "a+b";
    bare->bookmark.category = "AI_PERSON";
    bare->bookmark.subCategory = "x&y";
    EXPECT_EQ(RecordingBookmarkAdd("", bare).RequestUri(),
              "/vlk-cgi/recording.cgi?msubmenu=bookmark&action=add&FromDate=1970-01-01T00:00:00Z"
              "&ToDate=1970-01-01T00:00:00Z&Name=a%2Bb&Category=AI_PERSON&SubCategory=x%26y&OverlappedID=-1&ObjectID=0");
}
