// The alarm and bookmark panels in the monitoring view beside its real wall:
// rows, the priority mark until played, playback on the wall from a double
// click, the text, camera, type and time filters, and the bookmark menu's
// open and delete.

#include "MonitoringPanelFixture.h"

#include <BookmarkItemModel.h>
#include <BookmarkListModel.h>
#include <BookmarkListViewModel.h>
#include <CorvaneStyleRegistration.h>
#include <EventListModel.h>
#include <EventListViewModel.h>
#include <EventModel.h>
#include <MediaController/MediaControllerRegistration.h>
#include <FilterTreeRegistration.h>
#include <ResourceTreeRegistration.h>
#include <ViewerRegistration.h>

#include <Events/CoreFullInfoEvent.h>
#include <Events/CoreServiceEvents.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Records/Bookmark.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <AudioOutputManager.h>
#include <LayoutNavigationViewModel.h>
#include <UserGroupModel.h>
#include <Locale/LanguageManager.h>
#include <Player/CorvaneMediaPlayer.h>
#include <QCoreServiceMediaLink.h>
#include <QuickScreens.h>
#include <ViewingGridRegistration.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <utility>

namespace {

using namespace Corvane::Core;
using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;
using PanelTest::Pump;

class EventPanelViews : public PanelTest::MonitoringPanelFixture
{
protected:
    void SetUp() override
    {
        MonitoringPanelFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            Corvane::Viewer::registerViewerTypes();
            Corvane::Viewer::RegisterCorvaneStyle();
            Corvane::Viewer::RegisterFilterTreeTypes();
            Corvane::Media::RegisterViewingGridTypes();
            registerResourceTreeTypes();
            Corvane::Media::RegisterMediaControllerTypes();
            // Start-up loads the interface language's texts.
            Corvane::LanguageManager::getInstance()->setLanguageString(QStringLiteral("English-USA"));
        }
        // The wall's tiles reach the stand-in core through the viewer's link.
        Corvane::Media::CorvaneMediaPlayer::setCoreLink(std::make_shared<Corvane::Viewer::QCoreServiceMediaLink>(m_bridge.get()));
        m_events = std::make_unique<EventListViewModel>(m_bridge.get(), nullptr);
        m_bookmarks = std::make_unique<BookmarkListViewModel>(m_bridge.get());
        m_navigation = std::make_unique<LayoutNavigationViewModel>(m_bridge.get());
        LogIn(true);
        m_rights = std::make_unique<UserGroupModel>(m_bridge.get());
    }

    // The login's object model as the core sends it: the operator "alice",
    // whose role may play back every camera and export if `mayExport`, and
    // the fixture's recorder.
    void LogIn(bool mayExport)
    {
        auto info = std::make_shared<FullInfoEvent>();
        ASSERT_TRUE(m_bridge->DB()->FindDevice("dev-1", info->devices["dev-1"]));
        m_bridge->DB()->FindDeviceStatus("dev-1", info->devicesStatus["dev-1"]);
        UserGroup& role = info->userGroups["g-operators"];
        role.userGroupID = "g-operators";
        role.name = "Operators";
        role.playback = true;
        role.exportVideo = mayExport;
        role.accessAllResource = true;
        User& alice = info->users["u-alice"];
        alice.userID = "u-alice";
        alice.loginID = "alice";
        alice.userGroupID = "g-operators";
        alice.userType = 2;
        Send(info);
    }
    void TearDown() override
    {
        // Closed tiles hand their players to deleteLater: gone before the
        // engine and the link.
        if (m_view)
            m_view->setSource(QUrl());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MonitoringPanelFixture::TearDown();
        Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr);
        m_navigation.reset();
        m_rights.reset();
        m_bookmarks.reset();
        m_events.reset();
    }

    // The monitoring view as the window shows it, with its wall and the
    // panel its loader `panelLoader` holds; returns that panel.
    QQuickItem* Load(const char* panelLoader)
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlContext* context = m_view->rootContext();
        context->setContextProperty(QStringLiteral("eventListViewModel"), m_events.get());
        context->setContextProperty(QStringLiteral("bookmarkListViewModel"), m_bookmarks.get());
        context->setContextProperty(QStringLiteral("userGroupModel"), m_rights.get());
        context->setContextProperty(QStringLiteral("layoutNavigationViewModel"), m_navigation.get());
        context->setContextProperty(QStringLiteral("gAudioManager"), Corvane::Media::AudioOutputManager::instance());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1100, 720);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Qml/View/MonitoringView.qml")));
        EXPECT_EQ(m_view->status(), QQuickView::Ready) << m_view->errors().value(0).toString().toStdString();
        if (m_view->status() != QQuickView::Ready)
            return nullptr;
        // Set-up: the window opens its first, empty layout tab at start.
        m_navigation->makeNewTab();
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        EXPECT_TRUE(WaitForGui([&] { return Wall() != nullptr; })) << "the monitoring view shows no grid";
        QObject* loader = m_view->rootObject()->findChild<QObject*>(QString::fromLatin1(panelLoader));
        EXPECT_NE(loader, nullptr) << panelLoader;
        m_panel = loader ? qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>()) : nullptr;
        EXPECT_NE(m_panel, nullptr) << panelLoader << " loaded nothing";
        return m_panel;
    }
    // The grid of the tab shown.
    QObject* Wall() const { return m_view->rootObject()->property("currentGrid").value<QObject*>(); }
    // Set-up: camera `channelId` of dev-1 opened live on the wall, as the
    // resource tree's double click opens it.
    void OpenOnWall(const char* channelId)
    {
        QVariant added;
        ASSERT_TRUE(QMetaObject::invokeMethod(
            Wall(), "addNewVideoChannel", Q_RETURN_ARG(QVariant, added), Q_ARG(QVariant, QStringLiteral("dev-1")),
            Q_ARG(QVariant, QString::fromLatin1(channelId)), Q_ARG(QVariant, false), Q_ARG(QVariant, 0),
            Q_ARG(QVariant, QString()), Q_ARG(QVariant, false), Q_ARG(QVariant, QString()), Q_ARG(QVariant, false)));
        ASSERT_NE(Tile(channelId), nullptr) << "camera " << channelId << " is not on the wall";
    }
    // The wall's tile of camera `channelId` of dev-1.
    QQuickItem* Tile(const char* channelId) const
    {
        for (const QVariant& entry : Wall()->property("gridItems").toList()) {
            auto* tile = qobject_cast<QQuickItem*>(entry.value<QObject*>());
            QObject* model = tile ? tile->property("itemModel").value<QObject*>() : nullptr;
            if (model && model->property("deviceId").toString() == "dev-1"
                && model->property("channelId").toString() == QLatin1String(channelId))
                return tile;
        }
        return nullptr;
    }
    // What the tile's player was asked to play.
    static QObject* MediaOf(QQuickItem* tile)
    {
        QObject* player = tile ? tile->property("player").value<QObject*>() : nullptr;
        return player ? player->property("mediaParam").value<QObject*>() : nullptr;
    }
    // Camera `channelId` is on the wall in playback from `start`.
    void ExpectPlayingFrom(const char* channelId, qint64 start)
    {
        QObject* media = MediaOf(Tile(channelId));
        ASSERT_NE(media, nullptr) << "camera " << channelId << " is not on the wall";
        EXPECT_FALSE(media->property("isLive").toBool()) << "camera " << channelId << " is live";
        EXPECT_EQ(media->property("startTime").toLongLong(), start) << "camera " << channelId;
    }
    void Click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_view.get(), button, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QQuickItem* Item(const QString& name) const { return FindQuickItem(m_panel, name); }
    // The field's text replaced by typing.
    void Retype(const char* field, const char* text)
    {
        Click(Item(QString::fromLatin1(field)));
        QTest::keySequence(m_view.get(), QKeySequence::SelectAll);
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(m_view.get(), *c);
    }
    // A shown control of the panel's pop-up `popup`.
    QQuickItem* InPopup(const char* popup, const char* name) const
    {
        QObject* shown = m_panel->findChild<QObject*>(QString::fromLatin1(popup));
        QQuickItem* content = shown ? qobject_cast<QQuickItem*>(shown->property("contentItem").value<QObject*>()) : nullptr;
        QQuickItem* found = FindQuickItem(content, QString::fromLatin1(name));
        return found && found->isVisible() ? found : nullptr;
    }
    // Opens pop-up `popup` with its button and waits for `entry` in it.
    QQuickItem* OpenPopup(const char* button, const char* popup, const char* entry)
    {
        Click(Item(QString::fromLatin1(button)));
        QQuickItem* found = nullptr;
        WaitForGui([&] { return (found = InPopup(popup, entry)) != nullptr; });
        // The frame that places the opened pop-up.
        WaitForGui([] { return false; }, 50);
        return found;
    }
    // A filter's entry chosen from its button's pop-up, which then closes.
    void Choose(const char* button, const char* popup, const char* entry)
    {
        QQuickItem* found = OpenPopup(button, popup, entry);
        ASSERT_NE(found, nullptr) << popup << " shows no " << entry;
        Click(found);
        EXPECT_TRUE(WaitForGui([&] { return InPopup(popup, entry) == nullptr; })) << popup << " stays open";
    }
    // A delegate, once the list has laid its rows out.
    QQuickItem* Row(const char* name) const
    {
        WaitForGui([&] { return Item(QString::fromLatin1(name)) != nullptr; });
        // The frame that places it.
        WaitForGui([] { return false; }, 50);
        return Item(QString::fromLatin1(name));
    }
    int Rows(const char* list) const { return Item(QString::fromLatin1(list))->property("count").toInt(); }
    void Shot(const char* name)
    {
        if (!CanGrabWindows())
            return;
        // New rows fade in over 400 ms.
        WaitForGui([] { return false; }, 500);
        EXPECT_TRUE(SaveWindowShot(m_view.get(), QStringLiteral(EVENT_PANEL_SCREENSHOTS), QString::fromLatin1(name)));
    }

    std::unique_ptr<EventListViewModel> m_events;
    std::unique_ptr<BookmarkListViewModel> m_bookmarks;
    std::unique_ptr<LayoutNavigationViewModel> m_navigation;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem* m_panel = nullptr;
    // The logged-in user's rights, as the window publishes them.
    std::unique_ptr<UserGroupModel> m_rights;
};

std::shared_ptr<ShowEventPanelEvent> Shown(const char* type, const char* channelId, qint64 time)
{
    auto event = std::make_shared<ShowEventPanelEvent>();
    event->eventLog.type = type;
    event->eventLog.deviceID = "dev-1";
    event->eventLog.channelID = channelId;
    event->eventLog.serviceUtcTimeMsec = time;
    event->eventLog.deviceUtcTimeMsec = time;
    return event;
}

TEST_F(EventPanelViews, AlarmsFilterAndPlay)
{
    QQuickItem* root = Load("eventPanelLoader");
    ASSERT_NE(root, nullptr);
    OpenOnWall("1");
    ASSERT_FALSE(HasFatalFailure());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Send(Shown("MotionDetection", "1", now - 120'000));
    Send(Shown("Tampering", "2", now - 60'000));
    auto alarm = std::make_shared<PriorityAlarmEvent>();
    alarm->ruleName = "Door rule";
    alarm->deviceID = "dev-1";
    alarm->channelID = "2";
    alarm->utcTimeMsec = now - 10'000;
    alarm->deviceUtcTimeMsec = now - 9'000;
    Send(alarm);
    Send(Shown("MotionDetection", "1", now - 5'000));
    ASSERT_TRUE(WaitForGui([&] { return Rows("eventList") == 4; }));
    // The priority alarm stays on top, marked.
    QQuickItem* top = Row("eventRow_0");
    ASSERT_NE(top, nullptr);
    QQuickItem* mark = FindQuickItem(top, QStringLiteral("priorityMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(FindQuickItem(top, QStringLiteral("eventAlarmName"))->property("text").toString(), "Door rule");
    // Every row shows once the rows have settled, also one moved down while
    // it was still fading in.
    EXPECT_TRUE(WaitForGui([&] {
        for (const char* name : {"eventRow_0", "eventRow_1", "eventRow_2", "eventRow_3"}) {
            const QQuickItem* row = Item(QString::fromLatin1(name));
            if (!row || row->opacity() < 1.0)
                return false;
        }
        return true;
    }, 2000)) << "a row stays faded";
    Shot("alarms");

    // Text filter, literally.
    Retype("eventSearchField", "dock");
    EXPECT_TRUE(WaitForGui([&] { return Rows("eventList") == 2; }));
    Retype("eventSearchField", ".*");
    EXPECT_TRUE(WaitForGui([&] { return Rows("eventList") == 0; }));
    Retype("eventSearchField", "");
    EXPECT_TRUE(WaitForGui([&] { return Rows("eventList") == 4; }));
    // Camera filter: the wall holds camera 1 only.
    Choose("eventCameraFilterButton", "eventCameraFilterPopup", "eventCameraFilter_OnLayout");
    EXPECT_TRUE(WaitForGui([&] { return Rows("eventList") == 2; }));
    // A camera opened on the wall brings its alarms at once.
    OpenOnWall("2");
    EXPECT_TRUE(WaitForGui([&] { return Rows("eventList") == 4; }));
    Choose("eventCameraFilterButton", "eventCameraFilterPopup", "eventCameraFilter_AllCameras");
    EXPECT_TRUE(WaitForGui([&] { return Rows("eventList") == 4; }));
    // Type filter, from its button's pop-up: one type, "None", then "All
    // Events" again; the all-events box is ticked only while all show.
    const auto inPopup = [&](const char* name) { return InPopup("eventTypeFilterPopup", name); };
    ASSERT_NE(OpenPopup("eventTypeFilterButton", "eventTypeFilterPopup", "treeRow_Tampering"), nullptr)
        << "the type tree shows no tampering row";
    QQuickItem* allEvents = inPopup("allDeviceBox");
    ASSERT_NE(allEvents, nullptr);
    EXPECT_TRUE(allEvents->property("checked").toBool());
    const struct
    {
        const char* control;
        int rows;
        bool allTicked;
    } typeSteps[] = {{"treeRow_Tampering", 1, false}, {"eventTypeNone", 0, false}, {"allDeviceBox", 4, true},
                     {"eventTypeNone", 0, false}, {"treeRow_MotionDetection", 2, false}, {"allDeviceBox", 4, true}};
    for (const auto& step : typeSteps) {
        QQuickItem* control = inPopup(step.control);
        ASSERT_NE(control, nullptr) << step.control;
        Click(control);
        EXPECT_TRUE(WaitForGui([&] { return Rows("eventList") == step.rows; }))
            << step.control << ": " << Rows("eventList") << " rows";
        EXPECT_EQ(allEvents->property("checked").toBool(), step.allTicked) << step.control;
    }
    Shot("type_filter");
    // A click beside it closes it.
    Click(Item(QStringLiteral("eventSearchField")));
    EXPECT_TRUE(WaitForGui([&] { return inPopup("allDeviceBox") == nullptr; })) << "the pop-up stays open";

    // A double click plays the alarm 31 s before its device time (it came
    // 10 s ago) on the wall; played, it leaves the top for its time place.
    top = Row("eventRow_0");
    ASSERT_NE(top, nullptr);
    const QPointF centre = top->mapToScene(QPointF(top->width() / 2, top->height() / 2));
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    ExpectPlayingFrom("2", now - 9'000 - 31'000);
    EXPECT_EQ(Wall()->property("focusedItem").value<QObject*>(), Tile("2"));
    EXPECT_EQ(m_events->eventListModel()->alertAlarmCount(), 0);
    EXPECT_EQ(m_events->eventListModel()->at(0)->utcTime(), now - 5'000);
    EXPECT_TRUE(m_events->eventListModel()->at(1)->played());
    Shot("alarm_played");
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("EventPanelViews.AlarmsFilterAndPlay");
}

TEST(EventListPlayback, StartsBeforeTheAlarm)
{
    const qint64 now = 1'765'000'100'000;
    EXPECT_EQ(EventListViewModel::playbackStartTime(now - 9'000, now - 10'000, now), now - 9'000 - 31'000);
    EXPECT_EQ(EventListViewModel::playbackStartTime(now - 59'000, now - 60'000, now), now - 59'000 - 6'000);
    EXPECT_EQ(EventListViewModel::playbackStartTime(now, now - 30'000, now), now - 6'000);
}

std::vector<unsigned char> Jpeg(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 70));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return {bytes.begin(), bytes.end()};
}

TEST_F(EventPanelViews, BookmarksNewestFirstWithThumbnails)
{
    m_core->SetAnswer("DeviceThumbnail", [](const std::shared_ptr<Corvane::RequestBase>& request) {
        const auto asked = std::dynamic_pointer_cast<Corvane::Device::DeviceThumbnailRequest>(request);
        auto answer = std::make_shared<Corvane::Device::DeviceThumbnailResponse>();
        // Camera 3's device sends garbage.
        if (asked->channelID == "3")
            answer->data = {0x00, 0x01, 0x02};
        else
            answer->data = Jpeg(asked->width, asked->height);
        return answer;
    });
    // An operator who may play back but not export.
    LogIn(false);
    ASSERT_TRUE(m_rights->playback());
    ASSERT_FALSE(m_rights->exportVideo());
    QQuickItem* root = Load("bookmarkPanelLoader");
    ASSERT_NE(root, nullptr);
    OpenOnWall("1");
    ASSERT_FALSE(HasFatalFailure());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    auto added = std::make_shared<Corvane::Device::DeviceAddBookmarksEvent>();
    added->deviceID = "dev-1";
    const struct
    {
        const char* id;
        const char* channel;
        qint64 start;
    } marks[] = {{"b-old", "1", now - 10LL * 86'400'000}, {"b-new", "2", now - 60'000}, {"b-mid", "3", now - 3'600'000}};
    for (const auto& m : marks) {
        Bookmark bookmark;
        bookmark.bookmarkID = m.id;
        bookmark.deviceID = "dev-1";
        bookmark.channelID = m.channel;
        bookmark.name = std::string("Mark ") + m.id;
        bookmark.startTime = m.start;
        bookmark.endTime = m.start + 5'000;
        added->bookmarks.push_back(bookmark);
    }
    Send(added);
    ASSERT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 3; }));
    // The rows showing asked for their pictures; the device's answers come.
    ASSERT_TRUE(WaitForGui([&] {
        m_core->Drain();
        const BookmarkItemModel* item = m_bookmarks->bookmarkListModel()->getItem("b-new");
        return item && item->imageWidth() == 320;
    }));
    EXPECT_EQ(m_bookmarks->bookmarkListModel()->getItem("b-new")->imageHeight(), 256);
    EXPECT_EQ(m_bookmarks->bookmarkListModel()->getItem("b-mid")->imageWidth(), 0);
    EXPECT_EQ(FindQuickItem(Row("bookmarkRow_0"), QStringLiteral("bookmarkName"))->property("text"),
              "Mark b-new");
    EXPECT_EQ(FindQuickItem(Row("bookmarkRow_2"), QStringLiteral("bookmarkName"))->property("text"),
              "Mark b-old");
    // The event selected its first bookmark.
    EXPECT_EQ(Item(QStringLiteral("bookmarkList"))->property("currentIndex").toInt(), 2);
    Shot("bookmarks");

    const auto timeFilter = [&](const char* mode) {
        Choose("bookmarkTimeFilterButton", "bookmarkTimeFilterPopup", (std::string("bookmarkTimeFilter_") + mode).c_str());
    };
    timeFilter("LastDay");
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 2; }));
    timeFilter("AnyTime");
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 3; }));
    // The focused tile: camera 1's, clicked.
    Click(Tile("1"));
    ASSERT_EQ(Wall()->property("focusedItem").value<QObject*>(), Tile("1"));
    Choose("bookmarkCameraFilterButton", "bookmarkCameraFilterPopup", "bookmarkCameraFilter_SelectedCamera");
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 1; }));
    Choose("bookmarkCameraFilterButton", "bookmarkCameraFilterPopup", "bookmarkCameraFilter_AllCameras");
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 3; }));

    // LastDay starts at yesterday's local midnight: a bookmark a minute after
    // it shows, one a minute before it does not.
    const qint64 yesterday = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toMSecsSinceEpoch();
    auto edges = std::make_shared<Corvane::Device::DeviceAddBookmarksEvent>();
    edges->deviceID = "dev-1";
    for (const auto& [id, start] : {std::pair{"b-edge-in", yesterday + 60'000}, std::pair{"b-edge-out", yesterday - 60'000}}) {
        Bookmark bookmark;
        bookmark.bookmarkID = id;
        bookmark.deviceID = "dev-1";
        bookmark.channelID = "1";
        bookmark.name = id;
        bookmark.startTime = start;
        bookmark.endTime = start + 5'000;
        edges->bookmarks.push_back(bookmark);
    }
    Send(edges);
    ASSERT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 5; }));
    timeFilter("LastDay");
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 3; })) << Rows("bookmarkList");
    // SelectedOnTimeline follows the media controller's visible window: its
    // timeline announces the window when scrolled or zoomed, and the
    // monitoring view hands it to the panel.
    timeFilter("SelectedOnTimeline");
    QObject* controller = m_view->rootObject()->property("mediaController").value<QObject*>();
    ASSERT_NE(controller, nullptr);
    const auto showOnTimeline = [&](qint64 from, qint64 to) {
        EXPECT_TRUE(QMetaObject::invokeMethod(controller, "timelineVisibleTimeChanged", Q_ARG(QVariant, double(from)),
                                              Q_ARG(QVariant, double(to))));
    };
    showOnTimeline(now - 7'200'000, now);
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 2; })) << Rows("bookmarkList");
    showOnTimeline(now - 10LL * 86'400'000 - 1'000, now - 10LL * 86'400'000 + 1'000);
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 1; })) << Rows("bookmarkList");
    timeFilter("AnyTime");
    EXPECT_TRUE(WaitForGui([&] { return Rows("bookmarkList") == 5; }));

    // The menu's open plays the bookmark's camera, not yet on the wall, from
    // the bookmark's start; its delete asks the device, and the row goes
    // with its event. (The list scrolled to the bookmark added last.)
    QMetaObject::invokeMethod(Item(QStringLiteral("bookmarkList")), "positionViewAtBeginning");
    QQuickItem* row = Row("bookmarkRow_0");
    ASSERT_NE(row, nullptr);
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    const auto menuEntry = [&](const char* name) {
        QTest::mouseClick(m_view.get(), Qt::RightButton, Qt::NoModifier, centre.toPoint());
        QQuickItem* entry = nullptr;
        WaitForGui([&] {
            entry = qobject_cast<QQuickItem*>(m_panel->findChild<QObject*>(QString::fromLatin1(name)));
            return entry && entry->isVisible() && entry->height() > 0;
        });
        // The frame that places the opened menu.
        WaitForGui([] { return false; }, 50);
        return entry;
    };
    ASSERT_EQ(Tile("2"), nullptr);
    QQuickItem* open = menuEntry("bookmarkMenu_open");
    ASSERT_NE(open, nullptr);
    Click(open);
    ExpectPlayingFrom("2", now - 60'000);
    EXPECT_EQ(Wall()->property("focusedItem").value<QObject*>(), Tile("2"));
    Shot("bookmark_opened");
    QQuickItem* remove = menuEntry("bookmarkMenu_deleteText");
    ASSERT_NE(remove, nullptr);
    // The menu opens where the row was clicked, not at the panel's edge,
    // kept inside the panel.
    auto* menu = m_panel->findChild<QObject*>(QStringLiteral("bookmarkContextMenu"));
    ASSERT_NE(menu, nullptr);
    const QPointF menuAt = m_panel->mapFromScene(centre);
    EXPECT_NEAR(menu->property("x").toDouble(), std::min(menuAt.x(), m_panel->width() - menu->property("width").toDouble()),
                1.0);
    EXPECT_NEAR(menu->property("y").toDouble(),
                std::min(menuAt.y(), m_panel->height() - menu->property("height").toDouble()), 1.0);
    EXPECT_GT(menu->property("y").toDouble(), 0.0);
    QObject* exportEntry = m_panel->findChild<QObject*>(QStringLiteral("bookmarkMenu_exportVideo"));
    ASSERT_NE(exportEntry, nullptr);
    EXPECT_FALSE(exportEntry->property("enabled").toBool());
    EXPECT_TRUE(m_panel->findChild<QObject*>(QStringLiteral("bookmarkMenu_edit"))->property("enabled").toBool());
    Click(remove);
    m_core->Drain();
    Pump();
    const auto calls = m_core->CallsOf("DeviceRemoveBookmark");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<Corvane::Device::DeviceRemoveBookmarkRequest>(calls[0].request)->bookmarkID,
              "b-new");
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("EventPanelViews.BookmarksNewestFirstWithThumbnails");
}

} // namespace
