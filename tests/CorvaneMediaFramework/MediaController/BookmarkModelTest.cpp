// The timeline's bookmarks: the selected channel's rows from the cache, kept
// current by the device's bookmark events, and the edited bookmark that is
// added, renamed and removed on the device.

#include "FakeTimelineLink.h"

#include <MediaController/BookmarkModel.h>
#include <Player/CorvaneMediaPlayer.h>

#include <ErrorCode.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Corvane::Device::DeviceAddBookmarkRequest;
using Corvane::Device::DeviceAddBookmarkResponse;
using Corvane::Device::DeviceBookmark;
using Corvane::Device::DeviceRemoveBookmarkRequest;
using Corvane::Device::DeviceUpdateBookmarkRequest;
using Corvane::Media::BookmarkModel;

namespace {

DeviceBookmark Mark(const std::string& id, const std::string& device, const std::string& channel,
                    const std::string& name, const std::string& category = "TIME")
{
    DeviceBookmark bookmark;
    bookmark.bookmarkID = id;
    bookmark.deviceID = device;
    bookmark.channelIDs = {channel};
    bookmark.name = name;
    bookmark.category = category;
    bookmark.startTime = 1000;
    bookmark.endTime = 2000;
    return bookmark;
}

std::shared_ptr<Corvane::Device::DeviceAddBookmarksEvent> Added(const std::string& id, const std::string& device,
                                                                const std::string& channel)
{
    auto event = std::make_shared<Corvane::Device::DeviceAddBookmarksEvent>();
    Corvane::Core::Bookmark bookmark;
    bookmark.bookmarkID = id;
    bookmark.deviceID = device;
    bookmark.channelID = channel;
    bookmark.name = "from event";
    event->bookmarks.push_back(bookmark);
    return event;
}

class BookmarkModelTest : public TimelineTest::LinkFixture
{
protected:
    BookmarkModelTest()
    {
        link->devices["d1"].channels["1"].name = "Gate";
        link->bookmarks = {{"b1", Mark("b1", "d1", "1", "first")},
                           {"b2", Mark("b2", "d1", "2", "other channel")},
                           {"b3", Mark("b3", "d1", "1", "third", "EVENT")},
                           {"b4", Mark("b4", "d2", "1", "other device")}};
        link->bookmarks["b3"].subCategory = "VideoAnalysis.Passing";
    }

    QStringList ids() const
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list << model.data(model.index(row), BookmarkModel::IdRole).toString();
        return list;
    }

    void deliver(const std::shared_ptr<Corvane::EventBase>& event)
    {
        link->Deliver(event);
        QCoreApplication::processEvents();
    }

    BookmarkModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(BookmarkModelTest, ListsTheSelectedChannelAndFollowsTheDevicesEvents)
{
    model.onSelectedChannelChanged("d1", "1");
    EXPECT_EQ(ids(), (QStringList{"b1", "b3"}));
    EXPECT_EQ(model.cameraName(), "Gate");
    EXPECT_EQ(model.data(model.index(1), BookmarkModel::CategoryDisplayNameRole).toString(),
              "VideoAnalytics.Passing");
    EXPECT_EQ(model.data(model.index(0), BookmarkModel::StartTimeRole).toLongLong(), 1000);
    EXPECT_FALSE(model.data(model.index(0), 999).isValid());

    // Other channel, other device and an id already listed add nothing.
    deliver(Added("b9", "d1", "2"));
    deliver(Added("b9", "d2", "1"));
    deliver(Added("b1", "d1", "1"));
    EXPECT_EQ(ids(), (QStringList{"b1", "b3"}));
    deliver(Added("b5", "d1", "1"));
    EXPECT_EQ(ids(), (QStringList{"b1", "b3", "b5"}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto renamed = std::make_shared<Corvane::Device::DeviceUpdateBookmarksEvent>();
    renamed->bookmarks["b3"].name = "renamed";
    renamed->bookmarks["unknown"].name = "ignored";
    deliver(renamed);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.last().at(2).value<QVector<int>>(), (QVector<int>{BookmarkModel::NameRole}));
    EXPECT_EQ(model.data(model.index(1), BookmarkModel::NameRole).toString(), "renamed");

    // Removed, then added again: back as the last row.
    auto removed = std::make_shared<Corvane::Device::DeviceRemoveBookmarksEvent>();
    removed->bookmarkIds = {"b1", "unknown"};
    deliver(removed);
    EXPECT_EQ(ids(), (QStringList{"b3", "b5"}));
    deliver(Added("b1", "d1", "1"));
    EXPECT_EQ(ids(), (QStringList{"b3", "b5", "b1"}));
    // The cache's record wins over the event's, for its category.
    EXPECT_EQ(model.data(model.index(2), BookmarkModel::NameRole).toString(), "first");

    // A selection without a device or channel lists nothing.
    for (const auto& [device, channel] : std::vector<std::pair<QString, QString>>{{"", "1"}, {"d1", ""}}) {
        model.onSelectedChannelChanged(device, channel);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.cameraName(), "");
    }
}

TEST_F(BookmarkModelTest, EditedBookmarkSelectsItsRow)
{
    model.onSelectedChannelChanged("d1", "1");
    QSignalSpy idSpy(&model, &BookmarkModel::idChanged);
    QSignalSpy nameSpy(&model, &BookmarkModel::nameChanged);
    model.setId("b3");
    EXPECT_EQ(idSpy.count(), 0);
    EXPECT_EQ(nameSpy.last().at(0).toString(), "third");
    EXPECT_FALSE(model.data(model.index(0), BookmarkModel::SelectedRole).toBool());
    EXPECT_TRUE(model.data(model.index(1), BookmarkModel::SelectedRole).toBool());
    EXPECT_EQ(model.categoryDisplayName(), "VideoAnalytics.Passing");

    model.newBookmark("d1", "1", 3, 5000, 9000);
    EXPECT_EQ(idSpy.count(), 1);
    EXPECT_EQ(model.id(), "");
    EXPECT_EQ(model.name(), "Bookmark");
    EXPECT_EQ(model.channelId(), "1");
    EXPECT_EQ(model.trackId(), 3);
    EXPECT_EQ(model.editedBookmark().category, "TIME");
    EXPECT_EQ(model.editedBookmark().eventLogID, "");
    EXPECT_EQ(model.categoryDisplayName(), "BookmarkCategory.Time");
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_FALSE(model.data(model.index(row), BookmarkModel::SelectedRole).toBool());

    model.newBookmark("d1", "1", -1, 1, 2, "log7", "EVENT", "MotionDetection");
    EXPECT_EQ(model.editedBookmark().eventLogID, "log7");
    EXPECT_EQ(model.categoryDisplayName(), "MotionDetection");

    // An id the cache does not know carries only itself.
    model.setId("gone");
    EXPECT_EQ(model.id(), "gone");
    EXPECT_EQ(model.name(), "");
    EXPECT_EQ(model.trackId(), -1);
}

TEST_F(BookmarkModelTest, RequestsCarryTheEditedBookmarkAndFailuresAreReported)
{
    QSignalSpy failed(&model, &BookmarkModel::addBookmarkFailed);
    model.newBookmark("d1", "1", 2, 5000, 9000);
    model.setName("Door opened");
    struct Case
    {
        Corvane::ErrorCode code;
        int failures;
        bool exceeded;
    };
    for (const Case& c : {Case{Corvane::ErrorCode::Success, 0, false},
                          Case{static_cast<Corvane::ErrorCode>(35), 1, true},
                          Case{Corvane::ErrorCode::NetworkError, 2, false}}) {
        model.addBookmark();
        const auto sent = link->requests<DeviceAddBookmarkRequest>().back();
        EXPECT_EQ(sent->deviceID, "d1");
        EXPECT_EQ(sent->bookmark.name, "Door opened");
        EXPECT_EQ(sent->bookmark.overlappedID, 2);
        auto reply = std::make_shared<DeviceAddBookmarkResponse>();
        reply->errorCode = c.code;
        link->answer<DeviceAddBookmarkRequest>(reply);
        ASSERT_EQ(failed.count(), c.failures);
        if (c.failures) {
            EXPECT_EQ(failed.last().at(0).toBool(), c.exceeded);
        }
    }
    EXPECT_EQ(model.id(), ""); // the new row comes by event only
    // No reply at all is a failure too.
    model.addBookmark();
    link->answer<DeviceAddBookmarkRequest>(nullptr);
    EXPECT_EQ(failed.count(), 3);

    model.onSelectedChannelChanged("d1", "1");
    model.setId("b1");
    model.setName("new name");
    model.updateBookmark();
    model.removeBookmark();
    ASSERT_EQ(link->requests<DeviceUpdateBookmarkRequest>().size(), 1u);
    EXPECT_EQ(link->requests<DeviceUpdateBookmarkRequest>()[0]->name, "new name");
    EXPECT_EQ(link->requests<DeviceUpdateBookmarkRequest>()[0]->bookmarkID, "b1");
    EXPECT_EQ(link->requests<DeviceRemoveBookmarkRequest>()[0]->bookmarkID, "b1");
    // Failed replies keep the rows.
    auto failure = std::make_shared<Corvane::ResponseBase>();
    failure->errorCode = Corvane::ErrorCode::NetworkError;
    link->answer<DeviceUpdateBookmarkRequest>(failure);
    link->answer<DeviceRemoveBookmarkRequest>(failure);
    EXPECT_EQ(ids(), (QStringList{"b1", "b3"}));
    EXPECT_EQ(model.data(model.index(0), BookmarkModel::NameRole).toString(), "first");

    link->statuses["d1"].status = 4;
    link->statuses["d2"].status = 3;
    link->statuses["d3"].status = 5;
    model.refreshAllBookmarks();
    EXPECT_EQ(link->allBookmarksAsked, (std::vector<std::string>{"d1", "d3"}));
}

TEST(BookmarkPlayerBuildTest, KeepsOnlyTheEditedRecord)
{
    Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr);
    BookmarkModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy failed(&model, &BookmarkModel::addBookmarkFailed);
    model.onSelectedChannelChanged("d", "c");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(removed.count(), 0);
    model.newBookmark("d", "c", 3, 1000, 2000);
    model.addBookmark();
    model.updateBookmark();
    model.removeBookmark();
    model.refreshAllBookmarks();
    EXPECT_EQ(model.name(), "Bookmark");
    EXPECT_EQ(model.startTime(), 1000);
    EXPECT_EQ(model.trackId(), 3);
    EXPECT_EQ(model.cameraName(), "");
    EXPECT_EQ(failed.count(), 0);
    QSignalSpy idSpy(&model, &BookmarkModel::idChanged);
    QSignalSpy nameSpy(&model, &BookmarkModel::nameChanged);
    model.setId("42");
    EXPECT_EQ(model.id(), "42");
    EXPECT_EQ(model.name(), "");
    EXPECT_EQ(model.startTime(), 0);
    EXPECT_EQ(model.trackId(), -1);
    EXPECT_EQ(model.categoryDisplayName(), "");
    EXPECT_EQ(idSpy.count(), 0);
    ASSERT_EQ(nameSpy.count(), 1);
    EXPECT_EQ(nameSpy.last().at(0).toString(), "");
}

} // namespace
