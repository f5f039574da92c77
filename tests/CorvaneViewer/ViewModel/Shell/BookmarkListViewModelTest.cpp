// The bookmark panel's view model: rows from the cache and the devices'
// bookmark events (each id once), renames, removals that wait for the
// device, and thumbnails asked at 320 px wide and decoded with care.

#include "MonitoringPanelFixture.h"

#include <BookmarkItemModel.h>
#include <BookmarkListModel.h>
#include <BookmarkListSortFilterProxyModel.h>
#include <BookmarkListViewModel.h>

#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Records/Bookmark.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Core;
using namespace Corvane::Device;
using PanelTest::MonitoringPanelFixture;
using PanelTest::Pump;

// The end is 10'000 after the start, so a mark starting at 3'000 ends at 13'000. Device "dev-1"
// and overlappedID 2 are fixed, and the tests below expect them in source ids and thumbnail
// requests.
Bookmark Mark(const char* id, const char* channelId, qint64 start)
{
    Bookmark bookmark;
    bookmark.bookmarkID = id;
    bookmark.deviceID = "dev-1";
    bookmark.channelID = channelId;
    bookmark.name = std::string("Mark ") + id;
    bookmark.startTime = start;
    bookmark.endTime = start + 10'000;
    bookmark.overlappedID = 2;
    return bookmark;
}

// The order of the bookmarks is kept, which matters because the panel selects the first one of an
// event.
std::shared_ptr<DeviceAddBookmarksEvent> Added(std::vector<Bookmark> bookmarks)
{
    auto event = std::make_shared<DeviceAddBookmarksEvent>();
    event->deviceID = "dev-1";
    event->bookmarks = std::move(bookmarks);
    return event;
}

// Carries ids only, so a test can also name one that no panel lists.
std::shared_ptr<DeviceRemoveBookmarksEvent> Removed(std::vector<std::string> ids)
{
    auto event = std::make_shared<DeviceRemoveBookmarksEvent>();
    event->deviceID = "dev-1";
    event->bookmarkIds = std::move(ids);
    return event;
}

// Encodes a real picture in memory, so the panel has something it can decode. The format has to be
// named because a buffer has no file extension to take it from.
std::vector<unsigned char> Jpeg(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return {bytes.begin(), bytes.end()};
}

// Every test gets one panel with a model tester attached. In Fatal mode the tester ends the
// program at the first inconsistent row or signal instead of recording a failure.
class BookmarkListViewModelTest : public MonitoringPanelFixture
{
protected:
    void SetUp() override
    {
        // The panel is built on the base fixture's m_bridge, so the base is set up first.
        MonitoringPanelFixture::SetUp();
        m_panel = std::make_unique<BookmarkListViewModel>(m_bridge.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_panel->bookmarkListModel(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        MonitoringPanelFixture::TearDown();
        // The tester watches a model that belongs to the panel, so it goes before the panel does.
        m_tester.reset();
        m_panel.reset();
    }

    // The proxy's rows as bookmark ids, top first.
    QStringList Shown() const
    {
        QStringList ids;
        const BookmarkListSortFilterProxyModel* proxy = m_panel->bookmarkListSortFilterProxyModel();
        for (int row = 0; row < proxy->rowCount(); ++row)
            ids << proxy->index(row, 0).data(BookmarkListModel::BookmarkIdRole).toString();
        return ids;
    }

    // Returns all thumbnail requests since the start of the test, not just the new ones, so the
    // expected sizes grow from 2 to 3. Draining and pumping also bring the answers in, which is
    // why the tests look at an item's image only after calling this. A request of another type
    // would show up as a null entry.
    std::vector<std::shared_ptr<DeviceThumbnailRequest>> ThumbnailRequests()
    {
        m_core->Drain();
        Pump();
        std::vector<std::shared_ptr<DeviceThumbnailRequest>> out;
        for (const auto& call : m_core->CallsOf("DeviceThumbnail"))
            out.push_back(std::dynamic_pointer_cast<DeviceThumbnailRequest>(call.request));
        return out;
    }

    std::unique_ptr<BookmarkListViewModel> m_panel;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The start times 3'000, 2'000 and 1'000 decide the order b-2, b-3, b-1, although the event lists
// b-1 first among them.
TEST_F(BookmarkListViewModelTest, AddedBookmarksOfKnownCamerasNewestFirst)
{
    // A spy records only what is emitted after it was made, so it has to exist before the event is
    // sent.
    QSignalSpy selected(m_panel->bookmarkListModel(), &BookmarkListModel::selectedBookmarkChanged);
    Send(Added({Mark("b-0", "9", 5'000), Mark("b-1", "1", 1'000), Mark("b-2", "2", 3'000), Mark("b-3", "3", 2'000)}));
    // The first bookmark's camera is unknown: no row, yet it is selected.
    EXPECT_EQ(Shown(), (QStringList{"b-2", "b-3", "b-1"}));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), "b-0");
    const BookmarkItemModel* item = m_panel->bookmarkListModel()->getItem("b-2");
    ASSERT_NE(item, nullptr);
    // The source id is the device id and the channel id joined by an underscore.
    EXPECT_EQ(item->sourceId(), "dev-1_2");
    EXPECT_EQ(item->cameraName(), "Dock");
    EXPECT_EQ(item->bookmarkName(), "Mark b-2");
    EXPECT_EQ(item->utcStartTime(), 3'000);
    EXPECT_EQ(item->utcEndTime(), 13'000);
    EXPECT_FALSE(item->displayTime().isEmpty());
    EXPECT_TRUE(item->image().isNull());

    // An event without bookmarks has no first one to select, so the count stays at 1.
    Send(Added({}));
    EXPECT_EQ(selected.count(), 1);

    // Renaming channel "2" has to reach the row of b-2 and leave b-1, which is on channel "1",
    // alone.
    Send(Rename("2", "Dock east"));
    EXPECT_EQ(m_panel->bookmarkListModel()->getItem("b-2")->cameraName(), "Dock east");
    EXPECT_EQ(m_panel->bookmarkListModel()->getItem("b-1")->cameraName(), "Gate");

    auto updated = std::make_shared<DeviceUpdateBookmarksEvent>();
    updated->bookmarks["b-1"] = Mark("b-1", "1", 1'000);
    updated->bookmarks["b-1"].name = "Gate opened";
    Send(updated);
    EXPECT_EQ(m_panel->bookmarkListModel()->getItem("b-1")->bookmarkName(), "Gate opened");
}

// A window that read the cache and then gets the add event lists the
// bookmark once; its removal leaves no row behind.
TEST_F(BookmarkListViewModelTest, ListedBookmarkIsUpdatedNotAddedAgain)
{
    Send(Added({Mark("b-1", "1", 1'000), Mark("b-2", "2", 2'000)}));
    // This panel is made after the event went out, so it can learn of the two bookmarks only from
    // the cache.
    BookmarkListViewModel second(m_bridge.get());
    QAbstractItemModelTester tester(second.bookmarkListModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    second.loadAllBookmarks();
    ASSERT_EQ(second.bookmarkListModel()->count(), 2);
    // Loading again finds both ids already listed; the count of 2 checked below would be 4 if rows
    // were simply appended.
    second.loadAllBookmarks();
    Bookmark renamed = Mark("b-1", "1", 1'000);
    renamed.name = "Again";
    Send(Added({renamed}));
    EXPECT_EQ(second.bookmarkListModel()->count(), 2);
    EXPECT_EQ(second.bookmarkListModel()->getItem("b-1")->bookmarkName(), "Again");

    // The event reaches both panels. Each loses b-1 and keeps b-2, and the unknown id changes
    // nothing.
    Send(Removed({"b-1", "unknown"}));
    EXPECT_EQ(second.bookmarkListModel()->count(), 1);
    EXPECT_EQ(second.bookmarkListModel()->getItem("b-1"), nullptr);
    EXPECT_EQ(m_panel->bookmarkListModel()->count(), 1);
    second.clear();
    EXPECT_EQ(second.bookmarkListModel()->count(), 0);
}

// Asking for a removal sends one request and leaves the row in place, even after the call has been
// drained. The row goes only when the remove event arrives.
TEST_F(BookmarkListViewModelTest, RemovalWaitsForTheDevice)
{
    Send(Added({Mark("b-1", "1", 1'000)}));
    m_panel->removeBookmarkItem("b-1", "dev-1");
    m_core->Drain();
    Pump();
    const auto calls = m_core->CallsOf("DeviceRemoveBookmark");
    ASSERT_EQ(calls.size(), 1u);
    const auto request = std::dynamic_pointer_cast<DeviceRemoveBookmarkRequest>(calls.front().request);
    EXPECT_EQ(request->deviceID, "dev-1");
    EXPECT_EQ(request->bookmarkID, "b-1");
    EXPECT_EQ(m_panel->bookmarkListModel()->count(), 1);
    Send(Removed({"b-1"}));
    EXPECT_EQ(m_panel->bookmarkListModel()->count(), 0);
}

// Needs no bridge or panel, because the height comes from a static function of the channel's width
// and height.
TEST(BookmarkThumbnailHeight, FollowsTheChannelPicture)
{
    const struct
    {
        // The height is 320 * height / width: 1280x1024 gives 256 and 640x480 gives 240. For
        // 1000x999 the result is 319.68 and 320 is expected, so the fraction is not just cut off.
        // A zero or negative size falls back to 180, the 16:9 height. So does 1x2'000'000'000,
        // where the product 640'000'000'000 no longer fits a 32-bit int.
        int width, height, expected;
    } cases[] = {
        {0, 1080, 180}, {1920, 0, 180}, {1920, 1080, 180}, {1280, 1024, 256}, {1000, 999, 320},
        {640, 480, 240}, {-5, 100, 180}, {1, 2'000'000'000, 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BookmarkListViewModel::thumbnailHeight(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST_F(BookmarkListViewModelTest, ThumbnailAskedUntilOneArrives)
{
    // The two cameras differ in picture shape: channel "2" leads to a height of 256, channel "3"
    // to 180.
    Send(Added({Mark("b-1", "2", 1'000), Mark("b-3", "3", 2'000)}));
    // Bytes that are no picture leave the image empty; the next showing
    // asks again.
    m_core->SetAnswer("DeviceThumbnail", [](const std::shared_ptr<Corvane::RequestBase>&) {
        auto answer = std::make_shared<DeviceThumbnailResponse>();
        answer->data = {0xff, 0xd8, 0xff, 0x00, 0x13, 0x37};
        return answer;
    });
    m_panel->requestBookmarkThumbnail("b-1");
    m_panel->requestBookmarkThumbnail("b-3");
    // A bookmark that is not in the cache has no channel or time range to ask with, so three
    // showings make two requests.
    m_panel->requestBookmarkThumbnail("not-cached");
    auto requests = ThumbnailRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->deviceID, "dev-1");
    EXPECT_EQ(requests[0]->channelID, "2");
    // The range is the bookmark's own, 1'000 to 11'000, and overlappedId further down is taken
    // from it as well.
    EXPECT_EQ(requests[0]->fromDate, 1'000);
    EXPECT_EQ(requests[0]->toDate, 11'000);
    EXPECT_EQ(requests[0]->width, 320);
    EXPECT_EQ(requests[0]->height, 256);
    EXPECT_EQ(requests[0]->column, 1);
    EXPECT_EQ(requests[0]->row, 1);
    EXPECT_EQ(requests[0]->overlappedId, 2);
    EXPECT_EQ(requests[1]->height, 180);
    // An answer that cannot be decoded must not count as a picture, or the next showing would not
    // ask again.
    EXPECT_TRUE(m_panel->bookmarkListModel()->getItem("b-1")->image().isNull());

    m_core->SetAnswer("DeviceThumbnail", [](const std::shared_ptr<Corvane::RequestBase>&) {
        auto answer = std::make_shared<DeviceThumbnailResponse>();
        answer->data = Jpeg(320, 256);
        return answer;
    });
    m_panel->requestBookmarkThumbnail("b-1");
    // Two earlier requests plus the repeated one. This call also delivers the answer, so the image
    // can be read right after it.
    ASSERT_EQ(ThumbnailRequests().size(), 3u);
    const BookmarkItemModel* item = m_panel->bookmarkListModel()->getItem("b-1");
    EXPECT_EQ(item->image().width(), 320);
    EXPECT_EQ(item->imageHeight(), 256);
    // Once it has its picture, showing it again asks nothing.
    m_panel->requestBookmarkThumbnail("b-1");
    EXPECT_EQ(ThumbnailRequests().size(), 3u);
}

} // namespace
