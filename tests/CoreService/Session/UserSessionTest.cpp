// The session's life: the "User Login" entry written at start and completed
// at the end, the event path (device-status audit, latest status, no
// filtering by rights) and the media sessions it keeps.

#include "SessionTestSupport.h"

#include "Core/CoreTestSupport.h"

#include <Events/CoreUserEvents.h>
#include <Events/DeviceLatestStatusEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Media/VideoSourceFrame.h>
#include <MediaSession.h>

#include <regex>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;
using namespace std::chrono_literals;

namespace {

// Base instant in UTC milliseconds for both the clock and the frame timestamps. Expected times are
// this value plus an offset, so LoginTime + 5000 is five seconds later.
constexpr std::int64_t LoginTime = 1700000000000;

// Builds the login entry's detail as compact JSON, with the keys in the order the tests compare.
// An end of 0 stands for a session still running, so LoginDetail(LoginTime, 0) closes with
// "endUtcTimeMsec":0}.
std::string LoginDetail(std::int64_t start, std::int64_t end)
{
    return R"({"isSuccess":true,"startUtcTimeMsec":)" + std::to_string(start) + R"(,"endUtcTimeMsec":)" +
           std::to_string(end) + "}";
}

// Accepts only a lowercase version 4 UUID: the third group must start with 4 and the fourth with
// 8, 9, a or b. regex_match needs the whole text to fit, so a stray character at either end fails
// it.
bool IsUuid(const std::string& text)
{
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(text, uuid);
}

// The id goes on the event and on the status inside it, so a test does not depend on which of the
// two is read.
std::shared_ptr<EventBase> StatusEvent(const std::string& deviceID, int status)
{
    auto event = std::make_shared<Corvane::Device::DeviceStatusEvent>();
    event->deviceID = deviceID;
    event->deviceStatus.deviceID = deviceID;
    event->deviceStatus.status = status;
    return event;
}

// Sets the clock in the constructor, before a test body can call Login, so the start stamp is
// known exactly. It also hands the fixture 50ms, where UserSessionTest keeps the fixture's
// default.
class UserSessionLoginTest : public SessionFixture
{
protected:
    UserSessionLoginTest()
        : SessionFixture(50ms)
    {
        h.clock = LoginTime;
    }
};

using UserSessionTest = SessionFixture;

} // namespace

TEST_F(UserSessionLoginTest, LoginEntryIsWrittenAtStartAndCompletedAtClose)
{
    auto session = Login("ops1");
    ASSERT_TRUE(session->HasUser());
    EXPECT_EQ(session->GetUser()->userID, "u-ops1");

    // Flushed while the session runs: the entry carries no end yet.
    std::shared_ptr<GetAuditLogResponse> answer;
    // Polls because the row appears while the session is still open, at a moment the test does not
    // control. ASSERT stops the test on a timeout, since front() below needs a row; answer keeps
    // the result of the last poll.
    ASSERT_TRUE(WaitUntil([&] {
        answer = h.Audit();
        return answer->auditLogs->size() == 1;
    }));
    const AuditLog started = answer->auditLogs->front();
    EXPECT_EQ(started.actionType, "User Login");
    EXPECT_EQ(started.userName, "ops1");
    EXPECT_EQ(started.host, "127.0.0.1");
    EXPECT_EQ(started.createTime, LoginTime);
    EXPECT_EQ(started.itemType, 0u);
    EXPECT_EQ(started.itemID, "");
    EXPECT_EQ(started.parentID, "");
    EXPECT_EQ(CompactJson(started.action), LoginDetail(LoginTime, 0));
    EXPECT_TRUE(IsUuid(started.auditLogID)) << started.auditLogID;
    EXPECT_TRUE(IsUuid(started.sessionID)) << started.sessionID;
    EXPECT_NE(started.auditLogID, started.sessionID);
    EXPECT_EQ(session->GetSessionID(), started.sessionID);

    // Three different clock values tell the stamps apart: start at +0, Close at +90000, destructor
    // at +120000. The final row must end at +90000.
    h.clock = LoginTime + 90000;
    session->Close();
    h.clock = LoginTime + 120000;
    session.reset(); // the destructor does not stamp the end a second time

    const auto rows = Written();
    ASSERT_EQ(rows.size(), 1u); // the same row, replaced
    EXPECT_EQ(rows[0].auditLogID, started.auditLogID);
    EXPECT_EQ(rows[0].createTime, LoginTime);
    EXPECT_EQ(CompactJson(rows[0].action), LoginDetail(LoginTime, LoginTime + 90000));
}

TEST_F(UserSessionTest, ReplacedSessionCompletesItsEntryAndTheAnonymousOneWritesNone)
{
    h.clock = LoginTime;
    auto session = Login("admin");
    h.clock = LoginTime + 5000;
    CoreLogCapture log;
    // The anonymous session is built before the assignment lets go of the admin one, so the old
    // session ends with the clock at LoginTime + 5000.
    session = Login(""); // logout: the core puts an anonymous session in place
    EXPECT_FALSE(session->HasUser());
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(log.errors().empty()) << "nobody logged in is no error: " << log.errors().front();
    EXPECT_EQ(session->GetSessionID(), "");
    session.reset();

    const auto rows = Written();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].userName, "admin");
    EXPECT_EQ(CompactJson(rows[0].action), LoginDetail(LoginTime, LoginTime + 5000));
}

TEST_F(UserSessionTest, UnknownLoginIdStillWritesItsEntryButGetsNoEvents)
{
    CoreLogCapture log;
    auto session = Login("nobody");
    EXPECT_FALSE(session->HasUser());
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"[SERVICE] Can not find user info in DB, user=nobody"}));
    int delivered = 0;
    session->SetEventHandler([&](const std::shared_ptr<EventBase>&) { ++delivered; });
    // Both routes to the handler are tried, a single event and the full info; with no user found,
    // neither may reach it.
    session->ProcessEvent(std::make_shared<RemoveUsersEvent>());
    session->ProcessFullInfoEvent();
    EXPECT_EQ(delivered, 0);
    session.reset();
    // The failed lookup does not suppress the login entry, which carries the login id as it was
    // given.
    const auto rows = Written();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].userName, "nobody");
}

TEST_F(UserSessionTest, DeviceStatusEventsAreAuditedAsTheServiceAndAlwaysForwarded)
{
    struct Case
    {
        int status;
        const char* expected; // operation word, or empty for no entry
    };
    // Statuses 0 to 3 are audited as a disconnect and only 4 as a connect; 5 leaves no entry but
    // is still forwarded.
    const Case cases[] = {{0, "Disconnect"}, {1, "Disconnect"}, {2, "Disconnect"},
                          {3, "Disconnect"}, {4, "Connect"},    {5, ""}};
    // A restricted user: the status of a device outside his role still
    // reaches him, like every other event.
    auto session = Login("r1");
    std::vector<std::shared_ptr<EventBase>> delivered;
    session->SetEventHandler([&](const std::shared_ptr<EventBase>& e) { delivered.push_back(e); });
    for (const Case& c : cases)
        session->ProcessEvent(StatusEvent("dev-" + std::to_string(c.status), c.status));
    session->ProcessEvent(std::make_shared<RemoveUsersEvent>());
    // Six status events and the RemoveUsersEvent make seven deliveries.
    EXPECT_EQ(delivered.size(), std::size(cases) + 1);

    const std::string sessionID = session->GetSessionID();
    std::vector<std::string> expected;
    // Five of the six cases expect a row. Status 4 gives Device
    // Status|Service|dev-4||{"operationType":"Connect"}, where the gap between the two bars is the
    // empty parentID.
    for (const Case& c : cases)
        if (*c.expected)
            expected.push_back(std::string("Device Status|Service|dev-") + std::to_string(c.status) +
                               R"(||{"operationType":")" + c.expected + R"("})");
    std::vector<std::string> actual;
    for (const auto& log : Written()) {
        // The login entry of r1 shares the log and is skipped; the other rows must match in
        // content and in order.
        if (log.actionType == "User Login")
            continue;
        EXPECT_EQ(log.sessionID, sessionID);
        EXPECT_EQ(log.host, "127.0.0.1");
        EXPECT_EQ(log.itemType, 1u);
        actual.push_back(log.actionType + "|" + log.userName + "|" + log.itemID + "|" + log.parentID + "|" +
                         CompactJson(log.action));
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(UserSessionTest, AnonymousSessionForwardsNothingButStillAuditsAndStores)
{
    auto session = Login("");
    int delivered = 0;
    session->SetEventHandler([&](const std::shared_ptr<EventBase>&) { ++delivered; });
    session->ProcessEvent(StatusEvent("dev-1", 4));
    auto latest = std::make_shared<Corvane::Device::DeviceLatestStatusEvent>();
    latest->deviceID = "dev-1";
    latest->eventName = "SDCardError";
    latest->status = true;
    session->ProcessEvent(latest);
    // A null event must pass through without a crash, a delivery or an audit row.
    session->ProcessEvent(nullptr);
    EXPECT_EQ(delivered, 0);
    // The status true is stored as 1, keyed by device id and then by event name.
    EXPECT_EQ(db->GetDeviceLatestStatuses().at("dev-1").at("SDCardError"), 1);
    EXPECT_EQ(WrittenActions(), std::vector<std::string>{R"(Device Status|Service|dev-1||{"operationType":"Connect"})"});
}

// ---- media sessions ---------------------------------------------------------------

namespace {

// Only the timestamp matters to these tests; the payload is a single filler byte.
std::shared_ptr<Media::MediaSourceFrameBase> Video(std::int64_t time)
{
    const std::uint8_t payload[1] = {0};
    auto frame = std::make_shared<Media::VideoSourceFrame>(payload, 1);
    frame->timestampMsec = time;
    return frame;
}

} // namespace

TEST_F(UserSessionTest, ReplacedAndDroppedMediaSessionsStillWriteTheirSpansAndPassFramesOn)
{
    auto session = Login("ops1");
    int forwarded = 0;
    auto count = [&](const std::shared_ptr<Media::MediaSourceFrameBase>&) { ++forwarded; };

    auto first = session->AddMediaSession("stream-1");
    // The first argument picks the action: 1 is written as "Watching Live" here and 3 below as
    // "Watching Playback". The second shows up as trackID only for the playback, with its 7.
    first->Open(1, 0, "dev-1", "1", count);
    auto firstHandler = first->WrapFrameHandler();
    firstHandler(Video(LoginTime));
    firstHandler(Video(LoginTime + 1000));
    // From here the test holds only the handler, which it calls again after the stream has been
    // replaced.
    first.reset();

    // Opened again under the same id: only the second stays.
    auto second = session->AddMediaSession("stream-1");
    second->Open(3, 7, "dev-2", "1", count);
    auto secondHandler = second->WrapFrameHandler();
    EXPECT_EQ(session->FindMediaSession("stream-1"), second);
    secondHandler(Video(LoginTime + 5000));
    second.reset();
    firstHandler(Video(LoginTime + 2000)); // the replaced stream's frames still flow

    // A stream that showed no frame writes nothing (no entry dated 1970).
    session->AddMediaSession("stream-2")->Open(1, 0, "dev-3", "2", count);
    EXPECT_EQ(session->RemoveMediaSession("missing"), 0u);

    session.reset(); // dropped without Close of the media sessions
    // A wrapped handler must keep working after its session is gone. The five forwarded frames are
    // two from the first stream, one from the second, then one late frame from each.
    secondHandler(Video(LoginTime + 6000));
    EXPECT_EQ(forwarded, 5);

    // Late frames do not stretch a span that is already written: the first ends at +1000 despite
    // the frame at +2000, and the second starts and ends at +5000 despite the one at +6000.
    EXPECT_EQ(WrittenActions(),
              (std::vector<std::string>{
                  R"(Watching Live|ops1|1|dev-1|{"startUtcTimeMsec":1700000000000,"endUtcTimeMsec":1700000001000})",
                  R"(Watching Playback|ops1|1|dev-2|{"startUtcTimeMsec":1700000005000,"endUtcTimeMsec":1700000005000,"trackID":7})"}));
}

TEST_F(UserSessionTest, CloseWritesTheSpansOfOpenStreamsBeforeTheLogCloses)
{
    auto session = Login("ops1");
    auto media = session->AddMediaSession("s");
    // The frame handler is left empty, so the span has to be recorded even with nowhere to forward
    // the frame.
    media->Open(5, 2, "dev-1", "2", {});
    media->WrapFrameHandler()(Video(LoginTime + 100));
    session->Close();
    // Close leaves the media session registered, so the removal still finds one. The single row
    // below shows that neither the removal nor the last release writes the span again.
    EXPECT_EQ(session->RemoveMediaSession("s"), 1u);
    media.reset();
    // One frame makes start and end equal, here LoginTime + 100.
    EXPECT_EQ(WrittenActions(),
              (std::vector<std::string>{
                  R"(Exporting Video|ops1|2|dev-1|{"startUtcTimeMsec":1700000000100,"endUtcTimeMsec":1700000000100,"trackID":2})"}));
}
