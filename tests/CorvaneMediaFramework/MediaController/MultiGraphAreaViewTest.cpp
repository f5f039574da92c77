// The multi-channel timeline's QML rows over the model: pictures drawn when
// a device answers, hatched overlaps, clicks and the loading state, checked
// on the window's pixels.

#include "FakeTimelineLink.h"

#include <MediaController/MediaControllerRegistration.h>
#include <MediaController/MultiGraphAreaModel.h>
#include <ViewModel/MediaLayoutItemViewModel.h>

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Corvane::Device::ChannelTimeline;
using Corvane::Device::DeviceGetTimelineRequest;
using Corvane::Device::DeviceGetTimelineResponse;
using Corvane::Media::MediaLayoutItemViewModel;
using Corvane::Media::MultiGraphAreaModel;

namespace {

qint64 At(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, 10), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Builds one reply that covers several channels, since the model asks a device once for all of its
// channels on the wall.
std::shared_ptr<DeviceGetTimelineResponse> Timeline(
    const std::vector<std::pair<std::string, std::vector<std::pair<int, std::vector<ChannelTimeline>>>>>& channels)
{
    auto reply = std::make_shared<DeviceGetTimelineResponse>();
    for (const auto& [channel, byId] : channels)
        for (const auto& [id, records] : byId)
            reply->timelineInfo.channelTimelines[channel][id] = records;
    return reply;
}

// Shows the real QML over a model fed by the fake link. The view is declared after the model and
// the tiles, so it is destroyed first and its items never outlive the model they point to.
class MultiGraphAreaViewTest : public TimelineTest::LinkFixture
{
protected:
    void SetUp() override
    {
        // Has to come before setSource, because the QML is loaded there and its types must be
        // known by then.
        Corvane::Media::RegisterMediaControllerTypes();
        link->devices["d1"].channels["1"].name = "Lobby";
        link->devices["d1"].channels["2"].name = "Gate";
        // QML numbers are doubles. Milliseconds since the epoch are far below 2^53, so the
        // conversion loses nothing.
        view.rootContext()->setContextProperty("visibleStart", double(At(9)));
        view.rootContext()->setContextProperty("visibleEnd", double(At(13)));
        view.setSource(QUrl("qrc:/MediaController/MultiGraphAreaView.qml"));
        // After a failed load rootObject() would be null. A fatal failure in SetUp also skips the
        // test body, so nothing goes on to use root.
        ASSERT_EQ(view.status(), QQuickView::Ready);
        root = view.rootObject();
        // 240 pixels for the four hours from 09:00 to 13:00 make one pixel per minute, which the
        // pixel positions in the tests rely on.
        root->setWidth(240);
        root->setHeight(60);
        root->setProperty("graphModel", QVariant::fromValue<QObject*>(&model));
        root->setProperty("selectedDate", QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        root->setProperty("visibleStartTime", double(At(9)));
        root->setProperty("visibleEndTime", double(At(13)));
        view.resize(240, 60);
        view.show();
        // Nothing may be drawn before the window is exposed, so a grab taken earlier could come
        // back empty.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QImage grab()
    {
        // Runs the event loop for a moment, so that pending changes are drawn before the picture
        // is taken.
        QTest::qWait(50);
        // The software renderer draws into the window's backing store, which
        // the offscreen platform hands out through the screen.
        QImage image = view.grabWindow();
        if (image.isNull() && view.screen())
            image = view.screen()->grabWindow(view.winId()).toImage();
        return image;
    }

    // Searches depth first through the visual children, because items made by a list's delegate
    // need not be QObject children of the root. Gives the first match, or null when there is none.
    static QQuickItem* findItem(QQuickItem* item, const QString& name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name))
                return found;
        return nullptr;
    }

    MediaLayoutItemViewModel* tile(const QString& id, const QString& channel)
    {
        tiles.push_back(std::make_unique<MediaLayoutItemViewModel>());
        tiles.back()->setItemId(id);
        tiles.back()->setDeviceId("d1");
        tiles.back()->setChannelId(channel);
        tiles.back()->setItemType(MediaLayoutItemViewModel::Camera);
        return tiles.back().get();
    }

    std::vector<std::unique_ptr<MediaLayoutItemViewModel>> tiles;
    MultiGraphAreaModel model;
    QQuickView view;
    QQuickItem* root = nullptr;
};

TEST_F(MultiGraphAreaViewTest, RowsShowTheirChannelsRecordsAndOverlaps)
{
    // One pixel per minute from 09:00. "Gate" (channel 2) is row 0.
    model.refreshLayoutItems({QVariant::fromValue<QObject*>(tile("a", "1")),
                              QVariant::fromValue<QObject*>(tile("b", "2"))},
                             QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    ASSERT_TRUE(model.isLoading());
    // A single answer serves both rows. Gate's id 0 covers pixels 60 to 180 and its id 1 covers
    // 120 to 210, so they overlap from 120 to 180.
    link->answer<DeviceGetTimelineRequest>(
        Timeline({{"1", {{0, {{At(9, 30), At(10, 30), 1}}}}},
                  {"2", {{0, {{At(10), At(12), 1}}}, {1, {{At(11), At(12, 30), 2}}}}}}));
    EXPECT_FALSE(model.isLoading());

    const QImage shot = grab();
    // QImage::save does not create folders. Its result is not checked, so the picture is an aid
    // for people and not part of the test.
    QDir().mkpath(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS));
    shot.save(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS "/multi_timeline_rows.png"));
    // On a scaled screen the grabbed image has more pixels than the item, so the item's
    // coordinates are multiplied by this ratio.
    const qreal ratio = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return QColor(shot.pixel(int(x * ratio), int(y * ratio))); };
    // Row 0 (Gate): normal from 60 px, event from 120 px, hatched 120-180 px.
    EXPECT_EQ(at(30, 5), QColor(49, 49, 49));
    EXPECT_EQ(at(90, 5), QColor(141, 198, 63));
    EXPECT_EQ(at(200, 5), QColor(255, 0, 0));
    // The hatch lies over the overlap (and only there): some of its pixels
    // are not the plain record colour.
    auto hatched = [&](int from, int to, const QColor& plain) {
        for (int x = from; x < to; ++x)
            if (at(x, 5) != plain)
                return true;
        return false;
    };
    EXPECT_TRUE(hatched(125, 135, QColor(255, 0, 0)));
    // Pixels 185 to 195 belong to id 1 alone, past the overlap's end at 180, so the red there must
    // be unbroken.
    EXPECT_FALSE(hatched(185, 195, QColor(255, 0, 0)));
    // Row 1 (Lobby), 11 px lower: normal 30-90 px.
    EXPECT_EQ(at(60, 16), QColor(141, 198, 63));
    EXPECT_EQ(at(120, 16), QColor(49, 49, 49));
    EXPECT_EQ(findItem(root, "multiGraphOverlap_0_0") != nullptr, true);

    // rowClicked is declared in QML and has no C++ function pointer, so the spy needs the
    // signature as text.
    QSignalSpy clicked(root, SIGNAL(rowClicked(QString, QString, int)));
    // y 16 falls in the second row, which starts at 11. That is Lobby, so the signal must carry
    // channel 1 and row 1.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 16));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.last().at(1).toString(), "1");
    EXPECT_EQ(clicked.last().at(2).toInt(), 1);
}

TEST_F(MultiGraphAreaViewTest, LoadingDimsTheRowsAndShowsTheBusySignWhenTall)
{
    // No answer is given, so the model stays in its loading state for the checks that follow.
    model.refreshLayoutItems({QVariant::fromValue<QObject*>(tile("a", "1"))}, QDateTime(QDate(2024, 5, 10), QTime()));
    auto* busy = findItem(root, "multiGraphBusy");
    auto* list = findItem(root, "multiGraphList");
    ASSERT_TRUE(busy && list);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_DOUBLE_EQ(list->opacity(), 0.8);
    // Half the former height hides the busy sign although the model is still loading.
    root->setHeight(30);
    EXPECT_FALSE(busy->isVisible());
    // Ends the loading without a reply, which must bring the rows back to full opacity.
    model.onRequestTimerTimeout();
    EXPECT_DOUBLE_EQ(list->opacity(), 1.0);
}

} // namespace
