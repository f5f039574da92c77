// The bridge's event road against the stand-in core: the cache changes
// before the screens hear of an event, the login's full information brings
// the window-settings event and one bookmark request per connected device,
// and device bookmark answers become add, update and remove events.

#include "Cache/CacheFixture.h"
#include "FakeCoreService.h"

#include <CoreEventSettings.h>
#include <QCoreServiceManager.h>
#include <QCoreApplication>
#include <QThread>

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreLayoutEvents.h>
#include <Events/CoreServiceEvents.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace BridgeTest {
namespace {

struct TestSettings : CoreEventSettings
{
    std::atomic<bool> eventShowAll{true};
    std::atomic<bool> systemShowAll{true};
    QStringList off; // set before events flow
    std::atomic<bool> enableBookmark{true};
    bool EventNotificationShowAll() const override { return eventShowAll; }
    bool SystemNotificationShowAll() const override { return systemShowAll; }
    QStringList EventNotifications() const override { return off; }
    bool EnableBookmark() const override { return enableBookmark; }
};

DeviceBookmark Mark(const std::string& device, const std::string& id, const std::string& name)
{
    DeviceBookmark bookmark;
    bookmark.deviceID = device;
    bookmark.bookmarkID = id;
    bookmark.name = name;
    bookmark.channelIDs = {"1"};
    return bookmark;
}

// "<type id>" or "<type id>:<device>:<ids or count>" of what reached the GUI.
std::string Describe(const EventBase& event)
{
    std::string text = std::to_string(event.EventTypeId());
    if (const auto* add = dynamic_cast<const DeviceAddBookmarksEvent*>(&event)) {
        text += ":" + add->deviceID + ":";
        for (const auto& bookmark : add->bookmarks)
            text += bookmark.bookmarkID + "=" + bookmark.name + ",";
    } else if (const auto* update = dynamic_cast<const DeviceUpdateBookmarksEvent*>(&event)) {
        text += ":" + update->deviceID + ":";
        for (const auto& [id, bookmark] : update->bookmarks)
            text += id + "=" + bookmark.name + ",";
    } else if (const auto* remove = dynamic_cast<const DeviceRemoveBookmarksEvent*>(&event)) {
        text += ":" + remove->deviceID + ":";
        for (const auto& id : remove->bookmarkIds)
            text += id + ",";
    }
    return text;
}

class BridgeEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_core->SetAnswer("DeviceGetAllBookmark", [this](const std::shared_ptr<RequestBase>& request) {
            auto answer = std::make_shared<DeviceGetAllBookmarkResponse>();
            const auto& deviceID = std::static_pointer_cast<DeviceGetAllBookmarkRequest>(request)->deviceID;
            std::lock_guard<std::mutex> lock(m_bookmarksMutex);
            const auto found = m_deviceBookmarks.find(deviceID);
            if (found == m_deviceBookmarks.end())
                answer->errorCode = ErrorCode::NoResponse;
            else
                answer->bookmarks = found->second;
            return answer;
        });
        m_bridge->SetEventSettings(m_settings);
        QObject::connect(m_bridge.get(), &QCoreServiceManager::coreServiceEventTriggered, &m_receiver,
                         [this](const QCoreServiceEventPtr& event) { m_seen.push_back(Describe(*event->eventData)); });
    }

    void SetBookmarks(const std::string& device, std::vector<DeviceBookmark> bookmarks)
    {
        std::lock_guard<std::mutex> lock(m_bookmarksMutex);
        m_deviceBookmarks[device] = std::move(bookmarks);
    }

    // Logs in as `login` and lets the full information arrive.
    void LoginWith(std::shared_ptr<FullInfoEvent> fullInfo, const std::string& login = "operator")
    {
        m_core->SetEventsOnStart({fullInfo});
        m_bridge->Login(QString::fromStdString(login), QStringLiteral("pw"), true, nullptr, {});
        Settle();
    }

    void Deliver(std::shared_ptr<EventBase> event)
    {
        m_core->Deliver(std::move(event));
        Settle();
    }

    // Everything the core was given has run, and everything queued for the
    // GUI thread has been delivered.
    void Settle()
    {
        m_core->Drain();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::vector<std::string> TakeSeen() { return std::exchange(m_seen, {}); }

    std::vector<std::string> BookmarkRequests()
    {
        std::vector<std::string> out;
        for (const auto& call : m_core->CallsOf("DeviceGetAllBookmark")) {
            auto request = std::static_pointer_cast<DeviceGetAllBookmarkRequest>(call.request);
            std::string line = call.userName + "/" + request->deviceID + ":";
            for (const auto& channel : request->channelIDs)
                line += channel + ",";
            out.push_back(line);
        }
        return out;
    }

    std::shared_ptr<FakeCoreService> m_core = std::make_shared<FakeCoreService>();
    std::unique_ptr<QCoreServiceManager> m_bridge = std::make_unique<QCoreServiceManager>(m_core);
    std::shared_ptr<TestSettings> m_settings = std::make_shared<TestSettings>();
    QObject m_receiver;
    std::vector<std::string> m_seen;
    std::mutex m_bookmarksMutex;
    std::map<std::string, std::vector<DeviceBookmark>> m_deviceBookmarks;
};

TEST_F(BridgeEventsTest, FullInformationAsksEachConnectedDeviceForBookmarksWhenAllowed)
{
    const struct
    {
        const char* what;
        std::function<void(FullInfoEvent&, TestSettings&)> change;
        std::vector<std::string> requests;
    } cases[] = {
        {"both devices connected", [](FullInfoEvent&, TestSettings&) {},
         {"operator/dev-a:1,2,", "operator/dev-b:1,"}},
        {"connected with restrictions counts",
         [](FullInfoEvent& info, TestSettings&) { info.devicesStatus["dev-a"].status = 5; },
         {"operator/dev-a:1,2,", "operator/dev-b:1,"}},
        {"disconnected device skipped",
         [](FullInfoEvent& info, TestSettings&) { info.devicesStatus["dev-a"].status = 3; }, {"operator/dev-b:1,"}},
        {"device without channels skipped",
         [](FullInfoEvent& info, TestSettings&) { info.devices["dev-b"].channels.clear(); }, {"operator/dev-a:1,2,"}},
        {"role without playback", [](FullInfoEvent& info, TestSettings&) { info.userGroups["role-limited"].playback = false; },
         {}},
        {"bookmarks switched off", [](FullInfoEvent&, TestSettings& settings) { settings.enableBookmark = false; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        m_core = std::make_shared<FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_settings = std::make_shared<TestSettings>();
        m_seen.clear();
        SetUp();
        auto info = CacheTest::MakeFullInfo();
        c.change(*info, *m_settings);
        LoginWith(info);
        EXPECT_EQ(BookmarkRequests(), c.requests);
        // The window settings follow the full information whatever else.
        const auto seen = TakeSeen();
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[0], "10001");
        EXPECT_EQ(seen[1], "10040");
        EXPECT_EQ(m_bridge->DB()->GetDeviceIDs(), (std::vector<std::string>{"dev-a", "dev-b"}));
    }
}

TEST_F(BridgeEventsTest, TheCacheChangesBeforeTheScreensHearOfAnEvent)
{
    LoginWith(CacheTest::MakeFullInfo());
    std::vector<bool> cachedAtEmission;
    // Runs at the moment of emission (on the bridge's thread).
    QObject::connect(m_bridge.get(), &QCoreServiceManager::coreServiceEventTriggered, m_bridge.get(),
                     [&](const QCoreServiceEventPtr& event) {
                         if (event->eventData->EventTypeId() != 10006)
                             return;
                         Layout layout;
                         cachedAtEmission.push_back(m_bridge->DB()->FindLayout("lay-new", layout));
                     },
                     Qt::DirectConnection);
    auto saved = std::make_shared<SaveLayoutEvent>();
    saved->layout = CacheTest::MakeLayout("lay-new", "u-op", 2);
    Deliver(saved);
    EXPECT_EQ(cachedAtEmission, std::vector<bool>{true});
}

// Events handed over on the core's thread are announced on the bridge's
// thread, in the order they came, and only to receivers that are still there
// then: a screen closed while events wait hears none of them, as nothing is
// queued to a screen from another thread.
TEST_F(BridgeEventsTest, EventsAreAnnouncedOnTheBridgesThreadInOrderToReceiversStillThere)
{
    LoginWith(CacheTest::MakeFullInfo());
    TakeSeen();
    // Where the signal itself is emitted (a direct connection runs there).
    std::vector<bool> emittedOnBridgeThread;
    std::vector<std::string> layouts;
    QObject::connect(
        m_bridge.get(), &QCoreServiceManager::coreServiceEventTriggered, &m_receiver,
        [&](const QCoreServiceEventPtr& event) {
            emittedOnBridgeThread.push_back(QThread::currentThread() == m_bridge->thread());
            if (const auto* saved = dynamic_cast<const SaveLayoutEvent*>(event->eventData.get()))
                layouts.push_back(saved->layout.layoutID);
        },
        Qt::DirectConnection);
    // Screens that connect as the real ones do, on this thread; the even
    // ones close while events wait for the GUI.
    std::vector<std::unique_ptr<QObject>> screens;
    std::vector<int> heard(8, 0);
    for (int i = 0; i < 8; ++i) {
        screens.push_back(std::make_unique<QObject>());
        QObject::connect(m_bridge.get(), &QCoreServiceManager::coreServiceEventTriggered, screens.back().get(),
                         [&heard, i](const QCoreServiceEventPtr&) { ++heard[size_t(i)]; });
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        auto saved = std::make_shared<SaveLayoutEvent>();
        saved->layout = CacheTest::MakeLayout("lay-" + std::to_string(i), "u-op", 2);
        expected.push_back(saved->layout.layoutID);
        m_core->Deliver(saved);
        if (i % 10 == 9)
            screens[size_t(i / 10) * 2].reset();
    }
    m_core->Drain();
    EXPECT_TRUE(layouts.empty()) << "announced on the core's thread";
    Settle();
    EXPECT_EQ(layouts, expected);
    EXPECT_EQ(emittedOnBridgeThread, std::vector<bool>(expected.size(), true));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(heard[size_t(i)], i % 2 ? 40 : 0) << "screen " << i;
    EXPECT_EQ(TakeSeen().size(), expected.size());
}

TEST_F(BridgeEventsTest, DeviceEventsFollowUpWithBookmarks)
{
    SetBookmarks("dev-a", {Mark("dev-a", "bm-1", "Door"), Mark("dev-a", "bm-2", "Gate")});
    SetBookmarks("dev-b", {});
    LoginWith(CacheTest::MakeFullInfo());
    EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"10001", "10040", "11:dev-a:bm-1=Door,bm-2=Gate,"}));

    auto status = [](int value, bool withDevice) {
        auto event = std::make_shared<DeviceStatusEvent>();
        event->deviceID = "dev-a";
        event->deviceStatus = CacheTest::MakeStatus("dev-a", value);
        if (withDevice)
            event->device = CacheTest::MakeDevice("dev-a", 2);
        return event;
    };
    // Only a connection (4) that carries the device record fetches again;
    // the same list again names every bookmark as known.
    Deliver(status(4, false));
    Deliver(status(5, true));
    EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"1", "1"}));
    Deliver(status(4, true));
    EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"1", "12:dev-a:bm-1=Door,bm-2=Gate,"}));

    // A renamed and a lost bookmark.
    SetBookmarks("dev-a", {Mark("dev-a", "bm-1", "Front door")});
    Deliver(status(4, true));
    EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"1", "12:dev-a:bm-1=Front door,", "13:dev-a:bm-2,"}));
    DeviceBookmark cached;
    ASSERT_TRUE(m_bridge->DB()->FindBookmark("bm-1", cached));
    EXPECT_EQ(cached.name, "Front door");

    // A failed fetch changes nothing; an added device is asked at once.
    auto added = std::make_shared<AddDeviceEvent>();
    added->device = CacheTest::MakeDevice("dev-c", 1);
    added->deviceStatus = CacheTest::MakeStatus("dev-c");
    Deliver(added);
    EXPECT_EQ(TakeSeen(), std::vector<std::string>{"10012"});
    EXPECT_EQ(BookmarkRequests().back(), "operator/dev-c:1,");

    // Removing two devices of which one has bookmarks: one removal event,
    // and the cache forgets them.
    auto removed = std::make_shared<RemoveDevicesEvent>();
    removed->deviceIDs = {"dev-b", "dev-a"};
    Deliver(removed);
    EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"10013", "13:dev-a:bm-1,"}));
    EXPECT_FALSE(m_bridge->DB()->FindBookmark("bm-1", cached));
}

TEST_F(BridgeEventsTest, ABookmarkAddedWhileTheListIsReadIsKeptAndTheListReadAgain)
{
    SetBookmarks("dev-a", {});
    LoginWith(CacheTest::MakeFullInfo());
    TakeSeen();

    // The next list is held until a bookmark event has come in. Shared: the
    // core keeps its replier past the test's body.
    struct Held
    {
        std::mutex mutex;
        std::vector<ResponseHandler> replies;
    };
    const auto held = std::make_shared<Held>();
    m_core->SetReplier("DeviceGetAllBookmark", [held](const std::shared_ptr<RequestBase>&, const ResponseHandler& reply) {
        std::lock_guard<std::mutex> lock(held->mutex);
        held->replies.push_back(reply);
    });
    auto connected = std::make_shared<DeviceStatusEvent>();
    connected->deviceID = "dev-a";
    connected->deviceStatus = CacheTest::MakeStatus("dev-a", 4);
    connected->device = CacheTest::MakeDevice("dev-a", 2);
    Deliver(connected);
    auto add = std::make_shared<DeviceAddBookmarksEvent>();
    add->deviceID = "dev-a";
    add->bookmarks.resize(1);
    add->bookmarks[0].bookmarkID = "bm-new";
    add->bookmarks[0].deviceID = "dev-a";
    add->bookmarks[0].name = "Gate";
    Deliver(add);
    EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"1", "11:dev-a:bm-new=Gate,"}));

    // A request made from the GUI thread reaches the replier on the core's
    // thread a little later.
    auto answer = [&](std::vector<DeviceBookmark> bookmarks) {
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard<std::mutex> lock(held->mutex);
            return !held->replies.empty();
        }));
        ResponseHandler reply;
        {
            std::lock_guard<std::mutex> lock(held->mutex);
            reply = held->replies.front();
            held->replies.erase(held->replies.begin());
        }
        auto response = std::make_shared<DeviceGetAllBookmarkResponse>();
        response->bookmarks = std::move(bookmarks);
        reply(response);
        Settle();
    };
    // The list read before the bookmark came: it is not applied, and the
    // device is asked again.
    const auto asked = BookmarkRequests().size();
    answer({});
    DeviceBookmark cached;
    EXPECT_TRUE(m_bridge->DB()->FindBookmark("bm-new", cached));
    EXPECT_TRUE(TakeSeen().empty());
    EXPECT_EQ(BookmarkRequests().size(), asked + 1);
    answer({Mark("dev-a", "bm-new", "Gate")});
    EXPECT_TRUE(m_bridge->DB()->FindBookmark("bm-new", cached));
    EXPECT_EQ(TakeSeen(), (std::vector<std::string>{"12:dev-a:bm-new=Gate,"}));
    EXPECT_EQ(BookmarkRequests().size(), asked + 1);
}

TEST_F(BridgeEventsTest, SwitchedOffPanelNotificationsAreDropped)
{
    LoginWith(CacheTest::MakeFullInfo());
    TakeSeen();
    m_settings->eventShowAll = false;
    m_settings->off = QStringList{QStringLiteral("DeviceFanStatus")};
    auto alarm = [](const std::string& type) {
        auto event = std::make_shared<ShowSystemAlarmPanelEvent>();
        event->eventLog.type = type;
        return event;
    };
    Deliver(alarm("SystemEvent.LeftFanError"));
    Deliver(alarm("SystemEvent.HDDFail"));
    EXPECT_EQ(TakeSeen(), std::vector<std::string>{"10027"});
    // Read anew for every event.
    m_settings->eventShowAll = true;
    Deliver(alarm("SystemEvent.LeftFanError"));
    EXPECT_EQ(TakeSeen(), std::vector<std::string>{"10027"});
}

} // namespace
} // namespace BridgeTest
