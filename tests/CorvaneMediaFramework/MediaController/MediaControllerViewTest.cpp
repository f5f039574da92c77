// The media controller screen (control bar, timeline, calendar) over a
// scripted core link, with a wall and tiles made in QML that record what the
// controller asks of them. Driven by objectName and the mouse; screenshots
// of the single, thumbnail and multi-channel modes and of the calendar go to
// the test's output folder.

#include "QmlCall.h"
#include "TimelineMenuModel.h"
#include "FakeTimelineLink.h"

#include <MediaController/GraphAreaModel.h>
#include <MediaController/MediaControlModel.h>
#include <MediaController/MediaControllerRegistration.h>
#include <Player/MediaFrameworkRegistration.h>

#include <Define/DefineQmlRegistration.h>
#include <Requests/DeviceSearchRequests.h>
#include <ViewModel/MediaLayoutItemViewModel.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QScreen>
#include <QSignalSpy>
#include <QPixmap>
#include <QTest>
#include <QTime>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Corvane::Device::ChannelTimeline;
using Corvane::Device::DeviceGetAllPeriodTimelineRequest;
using Corvane::Device::DeviceGetAllPeriodTimelineResponse;
using Corvane::Device::DeviceGetTimelineRequest;
using Corvane::Device::DeviceGetTimelineResponse;
using Corvane::Media::GraphAreaModel;
using Corvane::Media::MediaLayoutItemViewModel;
using Corvane::Media::MediaControlModel;
using Corvane::Media::SelectedTimeline;

namespace {

// Times in this test are milliseconds since the epoch, as qint64, so 60 * kMinute is a one-hour
// window and 8 * 60 * kMinute an eight-hour one.
constexpr qint64 kMinute = 60000;

// Builds a local time on one fixed day, 10 May 2024. Expected values and scripted recordings both
// come from here, so they agree in whatever time zone the test runs. The hour must be 0 to 23:
// QTime(24, 0) is invalid, and QDateTime then takes midnight at the start of the day.
qint64 At(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2024, 5, 10), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

// A wall with two camera tiles of one recorder; the tiles' players record
// the stream changes, the wall records the playback requests and moves the
// focused player to a sought time as a real wall would.
const char* kScene = R"QML(
import QtQuick 2.15
import CorvaneMediaFramework 1.0

Item {
    id: scene
    width: 1000
    height: 520
    property alias controller: mc
    property alias wall: wall
    property Item tileA: tileA
    property Item tileB: tileB

    component FakePlayer: QtObject {
        property QtObject mediaParam: QtObject {
            property string deviceId: "dev-1"
            property string channelId: "1"
            property int trackId: -1
        }
        property real position: 0
        property real speed: 1
        property bool seekable: false
        property int playbackState: CorvaneMediaPlayer.PlayingState
        property int streamType: CorvaneMediaParam.LiveAuto
        property bool supportDuration: false
        property bool supportTimeline: false
        property string mediaName: "Gate"
        property var calls: []
        function changeCameraStream(type, profile, start, end, track, speed, paused) {
            calls.push({ type: type, start: start, track: track,
                         speed: speed === undefined ? 1 : speed, paused: paused === true })
            streamType = type
            mediaParam.trackId = track
            seekable = type === CorvaneMediaParam.PlaybackAuto
            if (start > 0)
                position = start
        }
    }
    component FakeTile: Item {
        property bool isVideoItem: true
        property bool isCamera: true
        property bool isLocalFile: false
        property var itemModel: null
        property string channelId: "1"
        property string name: "Gate"
        property QtObject player: FakePlayer { mediaName: name }
        Component.onCompleted: player.mediaParam.channelId = channelId
    }

    FakeTile { id: tileA }
    FakeTile { id: tileB; channelId: "2"; name: "Lobby" }

    QtObject {
        id: wall
        property var focusedItem: tileA
        property bool isLinkedMode: true
        property bool isMaskingMode: false
        property bool guidesVisible: true
        property var gridItems: []
        property var calls: []
        property string lastMessage: ""
        function videoItems() { return [tileA, tileB] }
        function getLinkedModeTargetItem(deviceId) { return focusedItem }
        function mediaSeek(item, pos, trackId) {
            calls.push({ call: "seek", pos: pos, track: trackId })
            item.player.position = pos
        }
        function mediaSetSpeed(item, speed) { calls.push({ call: "speed", speed: speed }); item.player.speed = speed }
        function mediaPause(item) {
            calls.push({ call: "pause" })
            item.player.playbackState = CorvaneMediaPlayer.PausedState
        }
        function mediaPlay(item) {
            calls.push({ call: "play" })
            item.player.playbackState = CorvaneMediaPlayer.PlayingState
        }
        function mediaStep(item, forward) { calls.push({ call: "step", forward: forward }) }
        function linkAllVideoChannels(item, time) { calls.push({ call: "link", time: time }) }
        function linkAllMediaFiles() { calls.push({ call: "linkFiles" }) }
        function showMessage(text) { lastMessage = text }
    }

    Rectangle { anchors.fill: parent; color: "#000000" }
    MediaControllerView {
        id: mc
        anchors.bottom: parent.bottom
        width: scene.width
        selectedViewingGrid: wall
        focusedViewingGridItem: wall.focusedItem
    }
}
)QML";

// Depth-first search of the visual tree, testing the item itself before its children, so the first
// match from the top wins if a name occurs twice. Hidden items are found as well, which lets the
// tests check visibility. Returns nullptr when no item has the name.
QQuickItem* FindItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name))
            return found;
    return nullptr;
}

// Builds the reply for channel "1" alone; channel "2" gets no entry. The timeline maps an
// overlapped id to its blocks, and ids lists those ids separately, so a caller has to keep the two
// in step. The reply spans 08:00 to 20:00 whatever blocks are passed.
std::shared_ptr<DeviceGetAllPeriodTimelineResponse> Recording(const SelectedTimeline& timeline,
                                                              const std::vector<int>& ids)
{
    auto reply = std::make_shared<DeviceGetAllPeriodTimelineResponse>();
    reply->startTime = At(8);
    reply->endTime = At(20);
    reply->timelineInfo.channelTimelines["1"] = timeline;
    reply->overlappedIdInfo.channelOverlappedIdList["1"] = ids;
    return reply;
}

// Loads kScene into a real window and keeps handles to the controller item and its model. A test
// usually answers the pending timeline request with record(), puts tile A into playback with
// playBack(), sets the visible window with showWindow(), acts with the mouse or by calling QML
// functions, and then reads what the fake wall and players wrote into their calls arrays. Time
// positions on screen come from graphPoint(), which reads the model's current window.
class MediaControllerViewTest : public TimelineTest::LinkFixture
{
protected:
    // Types are registered and the device is put into the link before the component is created,
    // because the QML imports are resolved then and the controller is alive from that moment. A
    // failed ASSERT here makes gtest skip the test body, so the tests use scene, controller and
    // model without checking them.
    void SetUp() override
    {
        Corvane::Media::registerMediaFrameworkTypes();
        Corvane::Media::RegisterMediaControllerTypes();
        // SetUp runs for each test, but the initialiser of a function-local static runs once in
        // the process, so these define types are registered a single time. The lambda returns a
        // value just to give the static something to hold.
        static const bool defines = [] {
            CorvaneViewerDefine::RegisterDefineQmlTypes();
            return true;
        }();
        (void)defines;
        // The ids must match the scene: "dev-1" is the deviceId of each FakePlayer, and "1" and
        // "2" are the channelIds of tileA and tileB. The names matter too, since the multi-channel
        // test relies on "Gate" sorting before "Lobby".
        Corvane::Core::Device device;
        device.deviceID = "dev-1";
        device.capability.supportSearchPeriod = true;
        device.channels["1"].name = "Gate";
        device.channels["2"].name = "Lobby";
        link->devices["dev-1"] = device;

        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The URL gives the inline text a place in qrc:/MediaController, so names in it resolve as
        // if it were a file in that folder.
        component.setData(kScene, QUrl(QStringLiteral("qrc:/MediaController/MediaControllerScene.qml")));
        scene.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(scene) << component.errorString().toStdString();
        window.resize(int(scene->width()), int(scene->height()));
        // Sets the visual parent only. Ownership stays with the unique_ptr, which is why TearDown
        // can delete the scene without the window.
        scene->setParentItem(window.contentItem());
        window.show();
        // Mouse positions and window grabs depend on a shown window with its layout done, so no
        // test starts before the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        controller = qvariant_cast<QQuickItem*>(scene->property("controller"));
        ASSERT_TRUE(controller);
        model = qvariant_cast<MediaControlModel*>(controller->property("mediaControlModel"));
        ASSERT_TRUE(model);
    }
    // Deletes the QML objects while the engine, the window and the fixture's link still live. The
    // controller and model pointers dangle from here on. Locals of a test body are already gone by
    // now, so a test that hands the scene a pointer to a local has to take it back itself.
    void TearDown() override
    {
        scene.reset();
    }

    // Recorded 08:00-11:00 and 11:30-20:00 (id 0), with id 3 over 09:00-09:30.
    void record()
    {
        ASSERT_TRUE(link->answer<DeviceGetAllPeriodTimelineRequest>(
            Recording({{0, {{At(8), At(11), 1}, {At(11, 30), At(20), 1}}}, {3, {{At(9), At(9, 30), 1}}}}, {0, 3})));
        // Runs the event loop briefly, so work queued by the reply is done before the test looks
        // at the controller.
        QTest::qWait(20);
    }
    // setVisibleTimeRange takes changes, not absolute values, so the current window is subtracted
    // first. With 09:00 and three hours showing, showWindow(At(10), 60 * kMinute) passes plus one
    // hour for the start and minus two hours for the range.
    void showWindow(qint64 start, qint64 range)
    {
        model->setVisibleTimeRange(start - qint64(model->visibleStartTime()), range - qint64(model->visibleTimeRange()));
        // Waiting past the animation matters for graphPoint(), which would otherwise map times
        // with a half-moved window and put clicks in the wrong place.
        QTest::qWait(700); // the window animates for 500 ms
    }

    // Searches from the window's content item instead of the scene, so items parented outside the
    // scene are found too.
    QQuickItem* item(const char* name) { return FindItem(window.contentItem(), name); }
    // Takes the name of a scene property, "tileA" or "tileB", and follows it to that tile's fake
    // player. Returns nullptr for a name the scene does not have.
    QObject* player(const char* tile)
    {
        auto* t = qvariant_cast<QObject*>(scene->property(tile));
        return t ? qvariant_cast<QObject*>(t->property("player")) : nullptr;
    }
    // Copies the JavaScript array into a list of maps. The result is a snapshot, so a test calls
    // this again after each action instead of keeping an earlier list.
    QVariantList calls(QObject* object) { return object->property("calls").toList(); }
    QVariantList wallCalls() { return calls(qvariant_cast<QObject*>(scene->property("wall"))); }
    // QML functions take and return QVariant, and invokeMethod must be given the matching number
    // of arguments, so the call is chosen by how many were passed. An invalid QVariant stands for
    // an argument left out; false or 0 is valid and is passed on, as in invoke("showAndHide",
    // false).
    QVariant invoke(const char* method, const QVariant& a = QVariant(), const QVariant& b = QVariant())
    {
        QVariant out;
        if (!b.isValid() && !a.isValid())
            QMetaObject::invokeMethod(controller, method, Q_RETURN_ARG(QVariant, out));
        else if (!b.isValid())
            QMetaObject::invokeMethod(controller, method, Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, a));
        else
            QMetaObject::invokeMethod(controller, method, Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, a),
                                      Q_ARG(QVariant, b));
        return out;
    }

    // The scene point over the timeline's graph at time t.
    QPoint graphPoint(qint64 t)
    {
        QQuickItem* timeline = item("timelineControlView");
        const double width = timeline->property("graphWidth").toDouble();
        const double start = model->visibleStartTime();
        const double range = model->visibleTimeRange();
        // The window's start time maps to x = 10 in the timeline, and the rest scales linearly. On
        // a 900 px graph showing 10:00 to 11:00, 10:15 is a quarter of the way, so x = 10 + 225 =
        // 235. Rounding to whole pixels shifts the time slightly, which is why tests that click
        // here compare with a tolerance.
        const QPointF p = timeline->mapToScene(QPointF(10 + (t - start) / range * width, 30));
        return p.toPoint();
    }
    // Clicks the centre of the named item through the window, so the event takes the normal
    // delivery path and an item lying on top would receive it instead. A missing name fails the
    // test and returns from this helper before the pointer is used.
    void click(const char* name)
    {
        QQuickItem* button = item(name);
        ASSERT_TRUE(button) << name;
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void shot(const QString& name)
    {
        QTest::qWait(80);
        QImage image = window.grabWindow();
        // An empty grab from the window falls back to a grab of the screen, limited to this
        // window's id.
        if (image.isNull() && window.screen())
            image = window.screen()->grabWindow(window.winId()).toImage();
        // mkpath also succeeds when the folder is already there, so the tests can save in whatever
        // order they run.
        QDir().mkpath(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS));
        EXPECT_TRUE(image.save(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS "/") + name + ".png"));
    }
    // The focused tile plays back from `at` (as after a click in the tree).
    void playBack(qint64 at, double speed = 1)
    {
        QObject* p = player("tileA");
        // The properties are written directly instead of through changeCameraStream, so the
        // player's calls array stays empty and its trackId stays as it was. Position comes last,
        // so whatever reacts to it already sees the playback type, the seekable flag and the
        // speed.
        p->setProperty("streamType", 1); // PlaybackAuto
        p->setProperty("seekable", true);
        p->setProperty("speed", speed);
        p->setProperty("position", double(at));
    }

    // Members are destroyed in reverse order, so the engine, declared first, outlives the window
    // and the scene that use it.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> scene;
    // Not owned: the controller belongs to the scene, and the model is reached through the
    // controller's property. Both are set in SetUp and are valid until TearDown.
    QQuickItem* controller = nullptr;
    MediaControlModel* model = nullptr;
};

// Covers the delayed single click: the seek waits long enough for a second click to arrive, then
// sets both the wall's position and a selection sized from the visible window.
TEST_F(MediaControllerViewTest, ClickOnTheTimelineSeeksTheFocusedTileAndSelectsATenth)
{
    record();
    playBack(At(9, 40));
    showWindow(At(10), 60 * kMinute);

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, graphPoint(At(10, 15)));
    EXPECT_TRUE(wallCalls().isEmpty()); // not before 300 ms
    // Longer than the 300 ms delay, so the pending seek has fired by the time the calls are
    // counted.
    QTest::qWait(400);
    ASSERT_EQ(wallCalls().size(), 1);
    const QVariantMap seek = wallCalls()[0].toMap();
    EXPECT_EQ(seek["call"].toString(), "seek");
    // The tolerance is two pixels of a 900 px graph: 3,600,000 ms / 900 is 4,000 ms a pixel, so
    // 8,000 ms.
    EXPECT_NEAR(seek["pos"].toDouble(), double(At(10, 15)), 60 * kMinute / 900.0 * 2);
    // 10:15 lies in id 0's block from 08:00 to 11:00; id 3 covers 09:00 to 09:30 only, so the seek
    // goes to track 0.
    EXPECT_EQ(seek["track"].toInt(), 0);
    const double sought = seek["pos"].toDouble();
    // A tenth of the 60-minute window is 6 minutes, centred on the sought time, hence 3 minutes on
    // each side. It is compared with the time actually sought, so pixel rounding plays no part.
    EXPECT_NEAR(controller->property("selectionStartTime").toDouble(), sought - 3 * kMinute, 1);
    EXPECT_NEAR(controller->property("selectionEndTime").toDouble(), sought + 3 * kMinute, 1);
    shot("media_controller_single");

    // A double click neither seeks nor selects again.
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, graphPoint(At(10, 40)));
    // A double click starts with an ordinary press and release, so the test waits out the click
    // delay again to show that the pending seek was cancelled and not merely late.
    QTest::qWait(400);
    EXPECT_EQ(wallCalls().size(), 1);
}

// The control bar in the narrow places it is shown: the text search's
// playback (simple timeline) and the smart search page with its result pane
// open. No two visible controls overlap and all stay inside the bar; the
// playback buttons stay, a long channel name elides in the room left and
// gives way when too little is left.
TEST_F(MediaControllerViewTest, NarrowControlBarsHideOptionalControlsInsteadOfOverlapping)
{
    struct Case
    {
        const char* name;
        int width;
        bool simpleTimeline;
        bool nameShown;
    };
    record();
    playBack(At(9, 12, 34));
    player("tileA")->setProperty("mediaName", QStringLiteral("North gate entrance, vehicle lane camera 2"));
    // nameShown is the expected result, while width and simpleTimeline are the input. The label is
    // expected at 700 and 1000 px and not at 300 or 540.
    for (const Case& c : {Case{"control-bar-300-simple", 300, true, false}, Case{"control-bar-540", 540, false, false},
                          Case{"control-bar-700", 700, false, true}, Case{"control-bar-1000", 1000, false, true}}) {
        controller->setProperty("simpleTimeline", c.simpleTimeline);
        // The controller's width is bound to the scene's, so setting the scene resizes the bar;
        // the window follows so that the screenshot shows the same width.
        scene->setWidth(c.width);
        window.resize(c.width, int(scene->height()));
        QTest::qWait(50);
        QQuickItem* bar = item("controlButtonAreaView");
        ASSERT_TRUE(bar) << c.name;
        // A stop here keeps the rectangle checks below from passing against a bar that has not yet
        // taken the new width.
        ASSERT_EQ(bar->width(), c.width) << c.name;
        std::vector<std::pair<QString, QRectF>> shown;
        for (QQuickItem* row : bar->childItems()) {
            // Rows are recognised by their spacing property. Reading a property an item lacks
            // gives an invalid QVariant, which counts as null, so a plain rectangle is passed
            // over.
            if (!row->isVisible() || row->property("spacing").isNull())
                continue; // the background
            // Only direct children of a row count as controls. Each is mapped into the bar's
            // coordinates, because x values from different rows could not be compared otherwise.
            for (QQuickItem* control : row->childItems())
                if (control->isVisible() && control->width() > 0)
                    shown.emplace_back(control->objectName(),
                                       control->mapRectToItem(bar, QRectF(0, 0, control->width(), control->height())));
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const QRectF& r = shown[i].second;
            EXPECT_GE(r.left(), 0) << c.name << " " << shown[i].first.toStdString();
            EXPECT_LE(r.right(), bar->width()) << c.name << " " << shown[i].first.toStdString();
            // Starting at i + 1 checks each pair once and never a control against itself.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                // Rectangles that merely touch do not intersect: controls at 0 to 40 and 40 to 80
                // pass, while 0 to 41 and 40 to 80 fail.
                EXPECT_FALSE(r.intersects(shown[j].second))
                    << c.name << " " << shown[i].first.toStdString() << " overlaps " << shown[j].first.toStdString();
            }
        }
        for (const char* always : {"playPauseButton", "backwardButton", "forwardButton", "playTimeText", "linkButton"})
            EXPECT_TRUE(item(always)->isVisible()) << c.name << " " << always;
        QQuickItem* label = item("channelNameText");
        EXPECT_EQ(label->isVisible(), c.nameShown) << c.name;
        if (c.nameShown) {
            // implicitWidth is the width the full text would need, so a smaller width shows that
            // the name was cut to fit.
            EXPECT_LT(label->width(), label->implicitWidth()) << c.name << ": the long name elides";
        }
        // At full width the optional controls have to be present as well. Without this, a bar that
        // hid them at each width would satisfy the overlap checks.
        if (c.width == 1000) {
            for (const char* all : {"speedSlider", "speedComboBox", "playDateText", "thumbnailModeButton",
                                    "multiTimelineModeButton", "prevEventButton", "liveButton"})
                EXPECT_TRUE(item(all)->isVisible()) << c.name << " " << all;
        }
        shot(QString::fromLatin1(c.name));
    }
}

// Calls the controller's seek function directly, so there is neither a click delay nor pixel
// rounding and forward results can be compared exactly. The function returns the time sought, or 0
// when it drops the request.
TEST_F(MediaControllerViewTest, SeeksLandInRecordedBlocksOrAreDropped)
{
    record();
    playBack(At(9, 40));
    // In the gap: forward to the next block; backward to the end of the one before.
    EXPECT_EQ(invoke("requestSeektoRecordExist", double(At(11, 10))).toDouble(), double(At(11, 30)));
    // The sign of the player's speed decides the direction of the search, so the same 11:10 now
    // resolves backward.
    player("tileA")->setProperty("speed", -1.0);
    const double back = invoke("requestSeektoRecordExist", double(At(11, 10))).toDouble();
    // The landing point may lie up to a minute before the block's end at 11:00, but not after it.
    EXPECT_GT(back, double(At(10, 59)));
    EXPECT_LE(back, double(At(11)));
    // After the last block nothing is sought.
    player("tileA")->setProperty("speed", 1.0);
    // The two accepted seeks may already have reached the wall, so the dropped ones are checked
    // against this count and not against zero.
    const int before = wallCalls().size();
    EXPECT_EQ(invoke("requestSeektoRecordExist", double(At(21))).toDouble(), 0.0);
    EXPECT_EQ(wallCalls().size(), before);
    // Nothing is asked of a wall without a focused video tile.
    scene->property("wall").value<QObject*>()->setProperty("focusedItem", QVariant::fromValue<QObject*>(nullptr));
    // 12:00 is recorded, so the 0 can only come from the missing tile and not from a gap.
    EXPECT_EQ(invoke("requestSeektoRecordExist", double(At(12))).toDouble(), 0.0);
    EXPECT_EQ(wallCalls().size(), before);
}

// Follows one button through both directions. Going to playback starts each camera five minutes
// before its live position, and going back restores live on the whole linked wall.
TEST_F(MediaControllerViewTest, PlaybackButtonStartsFiveMinutesBackAndLinksTheWallThenBackToLive)
{
    record();
    // Live at 12:10.
    player("tileA")->setProperty("position", double(At(12, 10)));
    player("tileB")->setProperty("position", double(At(12, 10)));
    // 12:10 minus five minutes is 12:05, which lies in id 0's block from 11:30 to 20:00, so the
    // start needs no move to another block and the track is 0.
    click("liveButton");
    const QVariantList a = calls(player("tileA"));
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].toMap()["type"].toInt(), 1); // PlaybackAuto
    EXPECT_EQ(a[0].toMap()["start"].toDouble(), double(At(12, 5)));
    EXPECT_EQ(a[0].toMap()["track"].toInt(), 0);
    // The other live camera of the wall follows at the same time.
    const QVariantList b = calls(player("tileB"));
    // record() answered for channel "1" only, so tile B's start time is the focused tile's and
    // does not come from recordings of its own.
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].toMap()["type"].toInt(), 1);
    EXPECT_EQ(b[0].toMap()["start"].toDouble(), double(At(12, 5)));
    ASSERT_FALSE(wallCalls().isEmpty());
    // The link request has to be the wall's last call and carry the same start time as the two
    // streams.
    EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "link");
    EXPECT_EQ(wallCalls().last().toMap()["time"].toDouble(), double(At(12, 5)));
    EXPECT_EQ(item("liveButton")->property("text").toString(), "live");

    // Back to live: both tiles, and the selection is cleared.
    controller->setProperty("selectionStartTime", double(At(12)));
    click("liveButton");
    // Type 0 comes with track -1, the value the players started with, so no recorded track stays
    // selected after the return to live.
    EXPECT_EQ(calls(player("tileA")).last().toMap()["type"].toInt(), 0);
    EXPECT_EQ(calls(player("tileA")).last().toMap()["track"].toInt(), -1);
    EXPECT_EQ(calls(player("tileB")).last().toMap()["type"].toInt(), 0);
    EXPECT_EQ(controller->property("selectionStartTime").toDouble(), 0.0);
}

// Checks the slider scale first, then what the buttons do to the speed while playing, and last the
// same buttons while paused.
TEST_F(MediaControllerViewTest, SpeedButtonsStepTheSliderScaleAndStepWhilePaused)
{
    record();
    QQuickItem* bar = item("controlButtonAreaView");
    // value <-> speed, both ways.
    struct Case
    {
        double speed;
        double value;
    } cases[] = {{0, 0}, {0.5, 1}, {-0.25, -1}, {1, 1}, {2, 2}, {4, 3}, {128, 8}, {-1, -1}, {-8, -4}};
    // From x1 up, the value is log2 of the speed plus one with the sign kept: 4 gives 3, 128 gives
    // 8 and -8 gives -4. Fractions fall on the end step of their direction, so 0.5 gives 1 and
    // -0.25 gives -1, and a speed of 0 gives 0.
    for (const Case& c : cases) {
        QVariant v;
        QMetaObject::invokeMethod(bar, "speedToValue", Q_RETURN_ARG(QVariant, v), Q_ARG(QVariant, c.speed));
        EXPECT_DOUBLE_EQ(v.toDouble(), c.value) << c.speed;
    }
    QVariant text;
    QMetaObject::invokeMethod(bar, "speedText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, -3));
    // The reverse direction: value -3 stands for 2 to the power of 2, run backward, so the text is
    // "-x4".
    EXPECT_EQ(text.toString(), "-x4");

    // Playing x4: backward gives reverse x1, forward x8; x128 forward wraps to x1.
    struct Step
    {
        double speed;
        const char* button;
        double wanted;
    } steps[] = {{4, "backwardButton", -1}, {4, "forwardButton", 8}, {128, "forwardButton", 1}, {-2, "backwardButton", -4},
                 {-2, "forwardButton", 1}};
    // The last two rows play in reverse: backward doubles -2 to -4, while forward leaves reverse
    // and starts again at x1.
    for (const Step& s : steps) {
        // The fake wall writes each new speed into the player, so the starting speed is set again
        // for each step.
        playBack(At(12), s.speed);
        click(s.button);
        ASSERT_FALSE(wallCalls().isEmpty());
        EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "speed");
        EXPECT_DOUBLE_EQ(wallCalls().last().toMap()["speed"].toDouble(), s.wanted) << s.speed << " " << s.button;
    }
    // Pause, then the same buttons step one frame.
    click("playPauseButton");
    EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "pause");
    click("forwardButton");
    EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "step");
    EXPECT_TRUE(wallCalls().last().toMap()["forward"].toBool());
    click("backwardButton");
    EXPECT_FALSE(wallCalls().last().toMap()["forward"].toBool());
    click("playPauseButton");
    EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "play");
}

// Sends wheel events straight to the window. A step in shrinks the window to nine tenths, and the
// time under the pointer keeps its place on the screen.
TEST_F(MediaControllerViewTest, WheelZoomKeepsTheTimeUnderThePointerWithinItsLimits)
{
    record();
    showWindow(At(10), 60 * kMinute);
    const QPoint at = graphPoint(At(10, 30));
    // One wheel notch is an angle delta of 120, and a positive y turns the wheel away from the
    // user. The same event is sent again for the limit check further down.
    QWheelEvent up(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QQuickItem* area = item("timelineMouseArea");
    // The pointer's x is where the zoom is anchored.
    QTest::mouseMove(&window, at);
    QCoreApplication::sendEvent(&window, &up);
    QTest::qWait(50);
    EXPECT_EQ(qint64(model->visibleTimeRange()), 54 * kMinute);
    // The pointer is at 10:30, the middle of the window, so the 6 minutes lost are taken equally
    // from both sides: 10:03 to 10:57. The 2-second tolerance covers the pointer sitting on a
    // whole pixel.
    EXPECT_NEAR(double(model->visibleStartTime()), double(At(10) + 3 * kMinute), 2000);
    (void)area;

    // At the smallest window a further step in does nothing.
    showWindow(At(10), 10000);
    QCoreApplication::sendEvent(&window, &up);
    QTest::qWait(50);
    // Nine tenths would be 9,000 ms; the range stays at 10,000 instead.
    EXPECT_EQ(qint64(model->visibleTimeRange()), 10000);
}

// Goes through the timeline's gestures on one window: marking a range with Ctrl, hovering a
// handle, zooming to the range and dragging the graph. The wall's call list must stay empty
// throughout, since none of these may move playback.
TEST_F(MediaControllerViewTest, CtrlClicksMarkRangesAndDragsMoveTheWindow)
{
    record();
    playBack(At(9, 40));
    showWindow(At(10), 60 * kMinute);
    QQuickItem* timeline = item("timelineControlView");
    auto ctrlClick = [&](qint64 t) {
        QTest::mouseClick(&window, Qt::LeftButton, Qt::ControlModifier, graphPoint(t));
        QTest::qWait(20);
    };
    // Reads the timeline's own range as whole milliseconds. An end of 0 means that only the first
    // mark has been set.
    auto range = [&] {
        return std::make_pair(qint64(timeline->property("selectionStartTime").toDouble()),
                              qint64(timeline->property("selectionEndTime").toDouble()));
    };
    const double minutePx = timeline->property("graphWidth").toDouble() / 60;
    // With a 900 px graph a minute is 15 px, so the slack is 60,000 / 15 + 1 = 4,001 ms.
    const double slack = 60000 / minutePx + 1; // a pixel
    // Later then earlier: ordered either way; a third starts a new range.
    ctrlClick(At(10, 40));
    ctrlClick(At(10, 20));
    EXPECT_NEAR(range().first, At(10, 20), slack);
    EXPECT_NEAR(range().second, At(10, 40), slack);
    ctrlClick(At(10, 30));
    EXPECT_NEAR(range().first, At(10, 30), slack);
    EXPECT_EQ(range().second, 0);
    ctrlClick(At(10, 50));
    EXPECT_NEAR(range().second, At(10, 50), slack);
    EXPECT_TRUE(wallCalls().isEmpty()); // marking never seeks

    // Hovering the left handle shows its time on the range bar.
    QTest::mouseMove(&window, graphPoint(At(10, 30)) - QPoint(4, 0));
    // Compared with the stored start and not with 10:30, because the Ctrl click has already
    // rounded that start to a pixel.
    EXPECT_NEAR(item("rangeBarView")->property("currentTime").toDouble(), double(range().first), 1);

    // "zoomToSelection" of a 2-second range: a 10-second window around it.
    timeline->setProperty("selectionStartTime", double(At(10, 30)));
    timeline->setProperty("selectionEndTime", double(At(10, 30) + 2000));
    QMetaObject::invokeMethod(timeline, "zoomToSelection");
    QTest::qWait(50);
    EXPECT_EQ(qint64(model->visibleTimeRange()), 10000);
    // The range's middle is 10:30:01, and half of the 10-second window before it gives 10:29:56.
    // Without the lower limit the window would be only as long as the short range.
    EXPECT_EQ(qint64(model->visibleStartTime()), At(10, 30) + 1000 - 5000);

    // Dragging 100 px left on a graph of one hour moves the window later by
    // 100 / width of an hour, and a release still moving flicks further.
    timeline->setProperty("selectionStartTime", 0.0); // no range handle under the press
    showWindow(At(10), 60 * kMinute);
    const QPoint from = graphPoint(At(10, 30));
    const double width = timeline->property("graphWidth").toDouble();
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
    // Ten moves of 10 px, 5 ms apart, give the drag a measurable speed, which the flick after the
    // release depends on.
    for (int dx = 10; dx <= 100; dx += 10) {
        QTest::qWait(5);
        // A move with the button held (QTest's moves carry no buttons).
        QMouseEvent move(QEvent::MouseMove, from - QPoint(dx, 0), window.mapToGlobal(from - QPoint(dx, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the window has already moved when its start is read after
        // the loop.
        QCoreApplication::sendEvent(&window, &move);
    }
    // Released right after the last move, so the drag is still moving.
    const double moved = double(model->visibleStartTime()) - double(At(10));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, from - QPoint(100, 0));
    EXPECT_NEAR(moved, 100.0 / width * 60 * kMinute, 2 * 60 * kMinute / width);
    EXPECT_TRUE(QTest::qWaitFor([&] { return double(model->visibleStartTime()) - double(At(10)) > moved; }, 2000));
    // Waits longer than the 300 ms click delay, so a seek wrongly started by the press and release
    // would show up in the calls.
    QTest::qWait(400);
    EXPECT_TRUE(wallCalls().isEmpty()); // a drag never seeks
}

// Drags the handle beyond the visible end, holds it there, and expects the window to scroll on
// while it is held and the seek to be sent after the release.
TEST_F(MediaControllerViewTest, DraggingTheSeekBarPastTheEdgeScrollsTheWindowThenSeeks)
{
    record();
    playBack(At(10, 30));
    showWindow(At(10), 60 * kMinute);
    QQuickItem* handle = item("seekBarHandle");
    ASSERT_TRUE(handle);
    const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    // The window ends at 11:00, so this point is 20 px beyond the graph's right edge.
    const QPoint past = graphPoint(At(11)) + QPoint(20, 0);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step) {
        // The tenth step lands exactly on past, the point where the button is released.
        const QPoint at = from + (past - from) * step / 10;
        QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        QTest::qWait(5);
    }
    // No moves are sent during this wait, so scrolling goes on with the handle simply held at the
    // edge.
    QTest::qWait(200);
    EXPECT_GT(qint64(model->visibleStartTime()), At(10)) << "the window did not follow the handle";
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, past);
    ASSERT_FALSE(wallCalls().isEmpty());
    EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "seek");
    // 11:00 was the window's end before the drag, so a later position shows that the scrolled
    // window was used to work out the time.
    EXPECT_GT(wallCalls().last().toMap()["pos"].toDouble(), double(At(11)));
}

TEST_F(MediaControllerViewTest, AutoSkipJumpsTheGapAtTheBlocksEnd)
{
    record();
    // One minute before the end of the block from 08:00 to 11:00, with the gap up to 11:30 ahead.
    playBack(At(10, 59));
    QQuickItem* bar = item("controlButtonAreaView");
    QMetaObject::invokeMethod(bar, "changeAutoskipMode", Q_ARG(QVariant, true));
    EXPECT_EQ(qint64(bar->property("currentBlockEndTime").toDouble()), At(11));
    EXPECT_EQ(qint64(bar->property("nextBlockStartTime").toDouble()), At(11, 30));
    player("tileA")->setProperty("position", double(At(10, 59, 59)));
    // One second before the block's end is still inside it, so nothing may have been sought yet.
    // This also shows that turning the mode on does not seek by itself.
    EXPECT_TRUE(wallCalls().isEmpty());
    // Reaching the block's end seeks to the next block.
    player("tileA")->setProperty("position", double(At(11)));
    ASSERT_EQ(wallCalls().size(), 1);
    EXPECT_EQ(wallCalls()[0].toMap()["pos"].toDouble(), double(At(11, 30)));
}

// When the selected id has no later block, the skip must go on to another id's block and take the
// selection with it, so the wall is told the new track and the controller announces it.
TEST_F(MediaControllerViewTest, AutoSkipPlaysOnFromTheOtherOverlappedIdWhenTheIdEnds)
{
    // Id 0 records until 11:00; id 3 (overlapping it at 10:30) from 11:30 on.
    ASSERT_TRUE(link->answer<DeviceGetAllPeriodTimelineRequest>(Recording(
        {{0, {{At(8), At(11), 1}}}, {3, {{At(10, 30), At(10, 45), 1}, {At(11, 30), At(20), 1}}}}, {0, 3})));
    QTest::qWait(20);
    playBack(At(10, 59));
    // Selected explicitly, so the current block is id 0's, ending at 11:00, whatever was selected
    // before.
    model->setSelectedOverlappedID(0);
    // The signal is connected by its text signature because it is looked up on the controller's
    // own meta-object, while the pointer's static type is QQuickItem.
    QSignalSpy switched(controller, SIGNAL(selectedTrackIdChanged(int)));
    QQuickItem* bar = item("controlButtonAreaView");
    QMetaObject::invokeMethod(bar, "changeAutoskipMode", Q_ARG(QVariant, true));
    EXPECT_EQ(qint64(bar->property("currentBlockEndTime").toDouble()), At(11));
    EXPECT_EQ(qint64(bar->property("nextBlockStartTime").toDouble()), At(11, 30));
    // A skip query in between (the previous-record button's, which finds
    // id 0's block) leaves the id that records the next block.
    auto* graph = qvariant_cast<GraphAreaModel*>(controller->property("graphAreaModel"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(qint64(graph->getNextRecordBlockTime(At(12), false, false, false, 0)), At(11));
    // The query leaves its own id in the graph model, here 0. The skip below must still go to
    // track 3, so it cannot rely on this last result.
    EXPECT_EQ(graph->nextRecordOverlappedId(), 0);
    player("tileA")->setProperty("position", double(At(11)));
    ASSERT_EQ(wallCalls().size(), 1);
    EXPECT_EQ(wallCalls()[0].toMap()["pos"].toDouble(), double(At(11, 30)));
    EXPECT_EQ(wallCalls()[0].toMap()["track"].toInt(), 3);
    EXPECT_EQ(model->selectedOverlappedID(), 3);
    // Exactly one change is expected, from 0 to 3; a second emission would mean the selection went
    // through another id on the way.
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.at(0).at(0).toInt(), 3);
}

// The controller's enabled state depends on both the user's rights and the kind of the focused
// tile, so the test changes first one and then the other.
TEST_F(MediaControllerViewTest, WithoutThePlaybackRightTheControllerIsDisabledForCameras)
{
    QQmlComponent rights(&engine);
    rights.setData("import QtQuick 2.15\nQtObject { property bool playback: false; property bool exportVideo: false;"
                   " property bool isAdmin: false }",
                   QUrl());
    // create() hands ownership to the caller, so the object lives until the end of this test body.
    std::unique_ptr<QObject> group(rights.create());
    ASSERT_TRUE(group);
    controller->setProperty("userGroupModel", QVariant::fromValue(group.get()));
    EXPECT_FALSE(controller->isEnabled());
    // A local file with a duration may still be played.
    auto* tile = qvariant_cast<QObject*>(scene->property("tileA"));
    tile->setProperty("isCamera", false);
    tile->setProperty("isLocalFile", true);
    player("tileA")->setProperty("supportDuration", true);
    EXPECT_TRUE(controller->isEnabled());
    // Cleared while group still exists. It is destroyed when the body ends, before TearDown
    // deletes the scene, and the controller would otherwise hold on to a deleted object in
    // between.
    controller->setProperty("userGroupModel", QVariant());
}

// Each change is followed by a wait of 400 ms, since the heights are compared exactly and have to
// be final.
TEST_F(MediaControllerViewTest, ModesChangeTheHeightAndRememberTheExtra)
{
    record();
    playBack(At(10, 15));
    showWindow(At(9), 3 * 60 * kMinute);
    EXPECT_EQ(controller->height(), 100);
    invoke("setIsThumbnailMode", true);
    QTest::qWait(400);
    // The base height of 100 plus 120 extra for the mode; leaving the mode must give back exactly
    // that extra.
    EXPECT_EQ(controller->height(), 220);
    shot("media_controller_thumbnail");
    invoke("setIsThumbnailMode", false);
    QTest::qWait(400);
    EXPECT_EQ(controller->height(), 100);

    // Multi-channel mode: the same height rule.
    invoke("setIsMultiTimelineMode", true);
    QTest::qWait(400);
    EXPECT_TRUE(model->isMultiTimelineMode());
    EXPECT_EQ(controller->height(), 220);
    EXPECT_TRUE(item("multiGraphAreaView")->isVisible());
    // The single-channel graph gives way to the rows, so the two views are never meant to show
    // together.
    EXPECT_FALSE(item("graphAreaView")->isVisible());
    invoke("setIsMultiTimelineMode", false);
    QTest::qWait(400);
    EXPECT_EQ(controller->height(), 100);

    // Folding gives height 0, opening the last height.
    invoke("showAndHide", false);
    QTest::qWait(400);
    EXPECT_EQ(controller->height(), 0);
    invoke("showAndHide", true);
    QTest::qWait(400);
    // Folding to 0 must not replace the remembered height, or opening would bring back 0.
    EXPECT_EQ(controller->height(), 100);
}

// Builds what a real wall supplies, tiles with layout items, so that the controller can make one
// row per channel, then checks that a click on a row acts on that row's tile and not on the one
// focused before.
TEST_F(MediaControllerViewTest, MultiChannelRowsFollowTheWallAndAClickFocusesTheRowAndSeeks)
{
    record();
    playBack(At(10, 15));
    // The wall's tiles carry their layout items.
    std::vector<std::unique_ptr<MediaLayoutItemViewModel>> items;
    QVariantList gridItems;
    for (const char* tile : {"tileA", "tileB"}) {
        // The vector owns the layout items while the QML side holds plain pointers, so they must
        // outlive their use in the wall's grid.
        items.push_back(std::make_unique<MediaLayoutItemViewModel>());
        items.back()->setItemId(tile);
        items.back()->setDeviceId("dev-1");
        // Converting to std::string compares the text; == on two char pointers would compare
        // addresses.
        items.back()->setChannelId(tile == std::string("tileA") ? "1" : "2");
        items.back()->setItemType(MediaLayoutItemViewModel::Camera);
        auto* t = qvariant_cast<QObject*>(scene->property(tile));
        t->setProperty("itemModel", QVariant::fromValue<QObject*>(items.back().get()));
        gridItems.push_back(QVariant::fromValue(t));
    }
    auto* wall = qvariant_cast<QObject*>(scene->property("wall"));
    wall->setProperty("gridItems", gridItems);
    model->setCalendarSelectedDate(QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    invoke("setIsMultiTimelineMode", true);
    QTest::qWait(400);
    // The rows are filled by a different request from the one record() answers. Each channel has
    // its blocks under id 0, and Lobby's lie at 09:00 to 10:00 and 12:00 to 14:00.
    ASSERT_TRUE(link->answer<DeviceGetTimelineRequest>([] {
        auto reply = std::make_shared<DeviceGetTimelineResponse>();
        reply->timelineInfo.channelTimelines["1"][0] = {{At(8), At(11), 1}, {At(11, 30), At(20), 1}};
        reply->timelineInfo.channelTimelines["2"][0] = {{At(9), At(10), 2}, {At(12), At(14), 1}};
        return reply;
    }()));
    showWindow(At(8), 8 * 60 * kMinute);
    shot("media_controller_multi");

    // Rows are sorted by channel name: "Gate" (1) then "Lobby" (2). A click
    // on Lobby's row focuses its tile and seeks it.
    QQuickItem* rows = item("multiGraphAreaView");
    ASSERT_TRUE(rows);
    // The window shows eight hours from 08:00, so 4.5 eighths of the width is 12:30, which is
    // inside Lobby's second block.
    const QPointF lobby = rows->mapToScene(QPointF((rows->width() * 4.5) / 8, 16));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, lobby.toPoint());
    QTest::qWait(400);
    EXPECT_EQ(qvariant_cast<QObject*>(wall->property("focusedItem")), qvariant_cast<QObject*>(scene->property("tileB")));
    ASSERT_FALSE(wallCalls().isEmpty());
    EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "seek");
    // 12:30 is recorded on Lobby (the multi-channel rows answer for it).
    EXPECT_NEAR(wallCalls().last().toMap()["pos"].toDouble(), double(At(12, 30)), 60000);
    // Empties the grid while the layout items still exist; they are destroyed at the end of this
    // body, before the scene.
    wall->setProperty("gridItems", QVariantList());
}

// The multi-channel timeline shows a linked wall, also when the window
// restores the mode over a wall it saved unlinked: the wall is linked (to
// the focused tile), and stays linked while the mode lasts.
TEST_F(MediaControllerViewTest, TheMultiChannelTimelineLinksAWallThatWasNot)
{
    record();
    playBack(At(10, 15));
    auto* wall = qvariant_cast<QObject*>(scene->property("wall"));
    wall->setProperty("isLinkedMode", false);
    ASSERT_FALSE(controller->property("isLinkedMode").toBool());
    // The link call is proved by growth from this count, so calls made earlier cannot pass for it.
    const int before = wallCalls().size();
    invoke("setIsMultiTimelineMode", true);
    EXPECT_TRUE(controller->property("isLinkedMode").toBool());
    EXPECT_TRUE(wall->property("isLinkedMode").toBool());
    ASSERT_GT(wallCalls().size(), before);
    EXPECT_EQ(wallCalls().last().toMap()["call"].toString(), "link");
    EXPECT_FALSE(item("linkButton")->isEnabled());
    // An attempt to unlink the wall during the mode is undone at once, without a wait in between.
    wall->setProperty("isLinkedMode", false);
    EXPECT_TRUE(wall->property("isLinkedMode").toBool());
    invoke("setIsMultiTimelineMode", false);
    // Once the mode is left the wall can be unlinked again; the controller follows it and the link
    // button becomes usable.
    wall->setProperty("isLinkedMode", false);
    EXPECT_FALSE(controller->property("isLinkedMode").toBool());
    EXPECT_TRUE(item("linkButton")->isEnabled());
}

// A chosen day seeks to the recording in it and not to midnight: to the first recorded moment when
// playing forward and to the last when playing backward.
TEST_F(MediaControllerViewTest, CalendarShowsTheMonthAndAChosenDaySeeksToItsStart)
{
    record();
    playBack(At(10, 15));
    click("calendarButton");
    QQuickItem* calendar = item("calendarControlView");
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->isVisible());
    // The calendar sits above the controller's left edge.
    EXPECT_LE(calendar->mapToScene(QPointF(0, calendar->height())).y(), controller->mapToScene(QPointF(0, 0)).y() + 1);
    calendar->setProperty("minimumDate", QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    calendar->setProperty("maximumDate", QDateTime(QDate(2024, 5, 31), QTime(0, 0)));
    // Moves the selection to 9 May first, so the click on the 10th is a real change of day. The
    // call count is taken after this, which leaves out whatever it causes.
    QMetaObject::invokeMethod(calendar, "selectDay", Q_ARG(QVariant, QDateTime(QDate(2024, 5, 9), QTime(0, 0))),
                              Q_ARG(QVariant, false));
    shot("media_controller_calendar");
    const int before = wallCalls().size();
    click("calendarDay_10");
    ASSERT_EQ(wallCalls().size(), before + 1);
    EXPECT_EQ(wallCalls().last().toMap()["pos"].toDouble(), double(At(8)));
    EXPECT_EQ(qint64(model->visibleTimeRange()), MediaControlModel::kDayMs);
    // Playing backward, a day is sought from its end.
    player("tileA")->setProperty("speed", -1.0);
    // Choosing the day already selected must still seek. With reverse speed the target is 20:00,
    // the end of the last block.
    click("calendarDay_10");
    EXPECT_EQ(wallCalls().last().toMap()["pos"].toDouble(), double(At(20)));
    click("calendarClose");
    EXPECT_FALSE(calendar->isVisible());
}

// Asks for 30 hours from 08:00 and expects the dialog's model to hold 24, so the end moves from
// 14:00 to 08:00 on the next day.
TEST_F(MediaControllerViewTest, ExportRangeIsCutToADay)
{
    record();
    playBack(At(10));
    // Called directly because the function takes three arguments and invoke() passes at most two.
    QMetaObject::invokeMethod(controller, "showExportVideoPopup", Q_ARG(QVariant, double(At(8))),
                              Q_ARG(QVariant, double(At(8) + 30 * 3600000LL)), Q_ARG(QVariant, QVariantList()));
    QQuickItem* dialog = item("exportVideoPopupView");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    QObject* exportModel = qvariant_cast<QObject*>(dialog->property("exportModel"));
    ASSERT_TRUE(exportModel);
    const QDateTime from = exportModel->property("fromDateTime").toDateTime();
    const QDateTime to = exportModel->property("toDateTime").toDateTime();
    // Checks the length alone, so the test does not depend on which end was moved.
    EXPECT_EQ(from.msecsTo(to), MediaControlModel::kDayMs);
}

} // namespace

namespace {

// Every function the timeline's menus call is one the real timeline and
// media controller have.
TEST_F(MediaControllerViewTest, TheMenusFunctionsAreTheTimelinesAndTheControllers)
{
    QQuickItem* timeline = item("timelineControlView");
    ASSERT_NE(timeline, nullptr);
    // The names are plain data that the compiler cannot match with QML functions, so a renamed
    // function or changed arguments would otherwise show up only when a menu entry is used. EXPECT
    // lets the loop report each mismatch in one run.
    for (const auto& [name, arguments] : Corvane::Media::TimelineMenuModel::timelineFunctions())
        EXPECT_TRUE(Corvane::Media::HasQmlFunction(timeline, name, arguments)) << name;
    for (const auto& [name, arguments] : Corvane::Media::TimelineMenuModel::controllerFunctions())
        EXPECT_TRUE(Corvane::Media::HasQmlFunction(controller, name, arguments)) << name;
}

} // namespace
