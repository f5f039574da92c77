// Recording queries and device bookmarks through the real core: the core
// connects a stored recorder served by the device emulator (with a month of
// recordings on sixteen channels) and forwards the calendar, the all-period
// timeline and the bookmark operations to its real device client.

#include "DeviceTestSupport.h"

#include <CoreLogin.h>
#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Events/DeviceUpdateBookmarksEvent.h>
#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceBookmarkResponses.h>
#include <Responses/DeviceSearchResponses.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using CorvaneTest::AnswerBox;

namespace {

const std::string User = "admin";
const std::string Password = "emu-pass&1";
constexpr std::int64_t kMay1 = 1714521600000; // the emulator fixture's first recording
constexpr int kChannels = 16;
constexpr int kDays = 30;

// The recorder of tests/data/devices/recorder16, declaring that it reports
// its recording period, with the emulator's recording fixture.
class RecordingEmulator
{
public:
    RecordingEmulator()
    {
        const std::string copy = m_dir.file("fixture");
        std::filesystem::copy(CorvaneTest::DataPath("devices/recorder16"), copy,
                              std::filesystem::copy_options::recursive);
        std::string attributes = CorvaneTest::ReadFile(copy + "/attributes.xml");
        const auto group = attributes.find("<group name=\"Recording\">");
        const auto support = attributes.find("<category name=\"Support\">", group);
        const std::string open = "<category name=\"Support\">";
        attributes.insert(support + open.size(), "\n        <attribute name=\"SearchPeriod\" value=\"True\"/>");
        CorvaneTest::WriteFile(copy + "/attributes.xml", attributes);
        CorvaneTest::WriteFile(m_dir.file("password"), Password);
        m_port = CorvaneTest::FreeTcpPort();
        const std::string python = CorvaneTest::HaveProgram("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        m_process = std::make_unique<CorvaneTest::ChildProcess>(
            std::vector<std::string>{python, CorvaneTest::SourceDir() + "/tests/emulator/emulator.py", "--host",
                                     "127.0.0.1", "--port", std::to_string(m_port), "--journal", journal(), "--user",
                                     User, "--password-file", m_dir.file("password"), "--device-fixture", copy,
                                     "--rec-channels", std::to_string(kChannels), "--rec-days", std::to_string(kDays),
                                     "--rec-ids", "0"},
            m_dir.file("emulator.log"));
        m_started = CorvaneTest::WaitForPort("127.0.0.1", m_port, std::chrono::seconds(15));
    }
    bool started() const { return m_started; }
    int port() const { return m_port; }
    std::string log() const { return CorvaneTest::ReadFile(m_dir.file("emulator.log")); }
    std::string journal() const { return m_dir.file("journal.jsonl"); }
    // Answered requests whose target starts with `prefix`.
    std::size_t answered(const std::string& prefix) const
    {
        std::ifstream in(journal());
        std::string line;
        std::size_t n = 0;
        while (std::getline(in, line))
            n += line.find("\"authOk\": true") != std::string::npos
                 && line.find("\"target\": \"" + prefix) != std::string::npos;
        return n;
    }

private:
    CorvaneTest::TempDir m_dir;
    int m_port = 0;
    bool m_started = false;
    std::unique_ptr<CorvaneTest::ChildProcess> m_process;
};

// The periods the emulator holds for channel number `channel` (from 0).
std::vector<ChannelTimeline> FixturePeriods(int channel)
{
    static const int bits[] = {1, 16, 4, 1024, 8, 33554432};
    std::vector<ChannelTimeline> out;
    for (std::int64_t k = 0; k < kDays * 288; ++k) {
        const std::int64_t start = kMay1 + k * 300000;
        out.push_back({start, start + 240000, bits[(k * 7 + channel) % 6]});
    }
    return out;
}

struct CoreWithRecorder {
    CoreWithRecorder()
    {
        options.dataFolder = QString::fromStdString(dir.path());
        options.timings.deviceReleaseWait = std::chrono::seconds(5);
        options.timings.deviceReleasePoll = std::chrono::milliseconds(20);
        core = std::make_shared<Core::CoreService>(options);
        core->SetEventObserverForTest([this](const std::shared_ptr<EventBase>& event) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(event);
        });
        core->Start();
        EXPECT_TRUE(CorvaneTest::LogInAdministrator(*core));
    }
    ~CoreWithRecorder() { core->Stop(); }

    bool connect(int port)
    {
        Core::Device stored;
        stored.deviceID = deviceId;
        stored.deviceType = 2;
        stored.deviceName = "Lobby";
        for (int i = 1; i <= kChannels; ++i) {
            auto& channel = stored.channels[std::to_string(i)];
            channel.deviceID = stored.deviceID;
            channel.channelID = std::to_string(i);
        }
        auto registration = std::make_shared<Core::DeviceConnectResponse>();
        registration->device = stored;
        std::shared_ptr<BaseDeviceClient> client;
        core->RunOnCommandStrandForTest([&] {
            core->UserSessionForTest()->AddDevice(registration);
            client = core->CreateDeviceClient(stored.deviceID, 0);
        });
        if (!client)
            return false;
        core->AddDeviceClientForTest(stored.deviceID, client);
        auto request = std::make_shared<DeviceConnectRequest>();
        request->deviceID = stored.deviceID;
        request->isReconnect = false;
        request->connectionInfo.connectionType = 0;
        request->connectionInfo.host = "127.0.0.1";
        request->connectionInfo.httpPort = static_cast<std::uint16_t>(port);
        request->connectionInfo.user = User;
        request->connectionInfo.password = Password;
        request->connectionInfo.mediaProtocolType = 4;
        AnswerBox answers;
        core->DeviceConnect(request, answers.handler());
        auto answer = answers.wait(1, std::chrono::seconds(30));
        return answer && answer->errorCode == ErrorCode::Success;
    }
    template <class Event>
    std::vector<std::shared_ptr<Event>> eventsOf()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::shared_ptr<Event>> out;
        for (const auto& event : events)
            if (auto typed = std::dynamic_pointer_cast<Event>(event))
                out.push_back(typed);
        return out;
    }
    template <class Event>
    bool waitForEvent(std::size_t count)
    {
        for (int i = 0; i < 500 && eventsOf<Event>().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return eventsOf<Event>().size() >= count;
    }

    const std::string deviceId = "emu-recorder";
    CorvaneTest::TempDir dir;
    Core::CoreServiceOptions options;
    std::shared_ptr<Core::CoreService> core;
    std::mutex mutex;
    std::vector<std::shared_ptr<EventBase>> events;
};

std::vector<std::string> AllChannels()
{
    std::vector<std::string> ids;
    for (int i = 1; i <= kChannels; ++i)
        ids.push_back(std::to_string(i));
    return ids;
}

} // namespace

TEST(RecordingThroughCore, CalendarAndAllPeriodTimelineOfAMonth)
{
    RecordingEmulator emulator;
    ASSERT_TRUE(emulator.started()) << emulator.log();
    CoreWithRecorder rig;
    ASSERT_TRUE(rig.connect(emulator.port())) << emulator.log();

    auto calendar = std::make_shared<DeviceCalendarSearchRequest>();
    calendar->deviceID = rig.deviceId;
    calendar->month = kMay1 + 9LL * 86400000;
    calendar->channelIDList = AllChannels();
    AnswerBox month;
    rig.core->DeviceCalendarSearch(calendar, month.handler());
    auto days = month.wait(1, std::chrono::seconds(20));
    ASSERT_TRUE(days);
    ASSERT_EQ(days->errorCode, ErrorCode::Success);
    const auto& flags = static_cast<const DeviceCalendarSearchResponse&>(*days);
    const std::string expected = std::string(kDays, '1') + "0";
    auto text = [](const DayRecordFlags& f) {
        std::string out;
        for (const bool d : f)
            out += d ? '1' : '0';
        return out;
    };
    EXPECT_EQ(text(flags.dayRecordExist), expected);
    ASSERT_EQ(flags.channelDayRecordExist.size(), static_cast<std::size_t>(kChannels));
    for (const auto& [channel, perChannel] : flags.channelDayRecordExist)
        EXPECT_EQ(text(perChannel), expected) << channel;

    const std::size_t before = emulator.answered("/vlk-cgi/recording.cgi");
    auto request = std::make_shared<DeviceGetAllPeriodTimelineRequest>();
    request->deviceID = rig.deviceId;
    request->channelIDList = AllChannels();
    request->currentTime = kMay1 + 20LL * 86400000;
    request->monthCount = 3;
    AnswerBox timeline;
    rig.core->DeviceGetAllPeriodTimeline(request, timeline.handler());
    auto answer = timeline.wait(1, std::chrono::seconds(120));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->errorCode, ErrorCode::Success);
    const auto& all = static_cast<const DeviceGetAllPeriodTimelineResponse&>(*answer);
    EXPECT_EQ(all.startTime, kMay1);
    EXPECT_EQ(all.overlappedIdInfo.overlappedIdList, (std::vector<int>{0}));
    for (int channel = 0; channel < kChannels; ++channel) {
        const std::string id = std::to_string(channel + 1);
        ASSERT_EQ(all.timelineInfo.channelTimelines.count(id), 1u) << id;
        EXPECT_EQ(all.timelineInfo.channelTimelines.at(id).at(0), FixturePeriods(channel)) << id;
    }
    // The device reports its period: 1 + 1 + 2 pages x 16 channels.
    EXPECT_EQ(emulator.answered("/vlk-cgi/recording.cgi") - before, 34u);
}

TEST(RecordingThroughCore, BookmarksAddedRenamedAndRemovedWithTheirEvents)
{
    RecordingEmulator emulator;
    ASSERT_TRUE(emulator.started()) << emulator.log();
    CoreWithRecorder rig;
    ASSERT_TRUE(rig.connect(emulator.port())) << emulator.log();

    auto add = std::make_shared<DeviceAddBookmarkRequest>();
    add->deviceID = rig.deviceId;
    add->bookmark.deviceID = rig.deviceId;
    add->bookmark.startTime = kMay1;
    add->bookmark.endTime = kMay1 + 60000;
    add->bookmark.channelIDs = {"2"};
    add->bookmark.name = "Gate & café";
    add->bookmark.category = "TIME";
    AnswerBox added;
    rig.core->DeviceAddBookmark(add, added.handler());
    auto addAnswer = added.wait(1, std::chrono::seconds(20));
    ASSERT_TRUE(addAnswer);
    ASSERT_EQ(addAnswer->errorCode, ErrorCode::Success);
    const std::string id = static_cast<const DeviceAddBookmarkResponse&>(*addAnswer).bookmarkID;
    ASSERT_TRUE(rig.waitForEvent<DeviceAddBookmarksEvent>(1));
    const auto addEvent = rig.eventsOf<DeviceAddBookmarksEvent>().front();
    EXPECT_EQ(addEvent->deviceID, rig.deviceId);
    ASSERT_EQ(addEvent->bookmarks.size(), 1u);
    EXPECT_EQ(addEvent->bookmarks[0].bookmarkID, id);
    EXPECT_EQ(addEvent->bookmarks[0].name, "Gate & café");

    auto rename = std::make_shared<DeviceUpdateBookmarkRequest>();
    rename->deviceID = rig.deviceId;
    rename->bookmarkID = id;
    rename->name = "Porte & été";
    AnswerBox renamed;
    rig.core->DeviceUpdateBookmark(rename, renamed.handler());
    auto renameAnswer = renamed.wait(1, std::chrono::seconds(20));
    ASSERT_TRUE(renameAnswer);
    EXPECT_EQ(renameAnswer->errorCode, ErrorCode::Success);
    ASSERT_TRUE(rig.waitForEvent<DeviceUpdateBookmarksEvent>(1));

    auto readAll = [&] {
        auto request = std::make_shared<DeviceGetAllBookmarkRequest>();
        request->deviceID = rig.deviceId;
        AnswerBox listed;
        rig.core->DeviceGetAllBookmark(request, listed.handler());
        return listed.wait(1, std::chrono::seconds(20));
    };
    auto listed = readAll();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->errorCode, ErrorCode::Success);
    const auto& bookmarks = static_cast<const DeviceGetAllBookmarkResponse&>(*listed).bookmarks;
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].name, "Porte & été");
    EXPECT_EQ(bookmarks[0].bookmarkID, id);
    EXPECT_EQ(bookmarks[0].channelIDs, (std::vector<std::string>{"2"}));

    auto remove = std::make_shared<DeviceRemoveBookmarkRequest>();
    remove->deviceID = rig.deviceId;
    remove->bookmarkID = id;
    AnswerBox removed;
    rig.core->DeviceRemoveBookmark(remove, removed.handler());
    auto removeAnswer = removed.wait(1, std::chrono::seconds(20));
    ASSERT_TRUE(removeAnswer);
    EXPECT_EQ(removeAnswer->errorCode, ErrorCode::Success);
    ASSERT_TRUE(rig.waitForEvent<DeviceRemoveBookmarksEvent>(1));
    auto empty = readAll();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(static_cast<const DeviceGetAllBookmarkResponse&>(*empty).bookmarks.empty());
}
