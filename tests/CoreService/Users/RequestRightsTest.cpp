// The rights of the logged-in user hold in the core, whatever a screen
// sends: over the scenario database, five sessions (the owner, a member of
// the administrators' group, a user of a group holding every right, a user
// of a group that may only watch one camera, and nobody logged in) each
// send the same table of requests to the real core. What the session may
// do is answered and done; every other request is answered
// PermissionDenied, never reaches a device and leaves the management
// database as it was.

#include "CoreUsersTestSupport.h"

#include "Support/FakeDeviceClient.h"

#include <Records/EventEmail.h>
#include <Requests/DeviceRequests.h>
#include <Requests/ServiceRequests.h>

#include <Media/MediaSourceFrameBase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Corvane;
using namespace Corvane::Core;
namespace Dev = Corvane::Device;
using CorvaneTest::FakeDeviceClient;
using CorvaneUsersTest::CoreUsersFixture;
using CorvaneUsersTest::Trace;

// The sessions, by the letter the table names them with.
struct Session
{
    // Looked up in Row::allowed to decide what the session may do, and also used as the test's
    // name, so each session needs a letter of its own.
    char letter;
    const char* loginID; // empty: nobody logged in
    // Handed to Login as it stands, so for the added users it must equal the value that ExtraSql
    // stores.
    const char* digest;
};

const Session Owner{'O', "admin", "digest-admin"};
const Session Member{'A', "member", "digest-member"};
const Session Every{'E', "every", "digest-every"};
const Session Live{'L', "live", "digest-live"};
// Both texts are empty rather than null, because SetUp and PrintTo look at the first character of
// loginID to tell whether anybody logs in.
const Session Nobody{'N', "", ""};

// GoogleTest finds this function by its name and argument type and uses it to show the session in
// failure messages, instead of dumping the bytes of the struct.
void PrintTo(const Session& session, std::ostream* out)
{
    *out << session.letter << " (" << (*session.loginID ? session.loginID : "nobody") << ")";
}

std::string PrintSession(const ::testing::TestParamInfo<Session>& info)
{
    // GoogleTest accepts only letters, digits and underscores here and wants each name once per
    // suite. The owner's run is thus called
    // Sessions/RequestRightsTest.OnlyWhatTheSessionsRightsAllowIsAnsweredAndDone/O.
    return std::string(1, info.param.letter);
}

class RequestRightsTest : public CoreUsersFixture, public ::testing::WithParamInterface<Session>
{
protected:
    // Beside the scenario's owner: a member of the administrators' group, a
    // user of a group with every right but no administrator, and one whose
    // group may only watch channel 1 of dev-1.
    std::string ExtraSql() const override
    {
        // The group and user rows list no columns, so their values must follow the column order of
        // the tables. g-live has 0 in all its flags and gets its one channel from the
        // T_USER_GROUP_RESOURCE row, with '1' as the item and 'dev-1' as its parent.
        return "INSERT INTO T_USER_GROUP VALUES('g-every','every right',0,1,1,1,1,1,1,1,1);"
               "INSERT INTO T_USER_GROUP VALUES('g-live','live one',0,0,0,0,0,0,0,0,0);"
               "INSERT INTO T_USER_GROUP_RESOURCE(USER_GROUP_ID,ITEM_TYPE,ITEM_ID,PARENT_ID) "
               "VALUES ('g-live',0,'1','dev-1');"
               "INSERT INTO T_USER VALUES('u-member','member','digest-member','g-admin','Member',1,'','',0,'');"
               "INSERT INTO T_USER VALUES('u-every','every','digest-every','g-every','Every',2,'','',0,'');"
               "INSERT INTO T_USER VALUES('u-live','live','digest-live','g-live','Live',2,'','',0,'');";
    }

    void SetUp() override
    {
        CoreUsersFixture::SetUp();
        // The device rows of the table all name dev-1, so the calls counted on this fake are the
        // ones that those requests cause.
        m_device = std::make_shared<FakeDeviceClient>("dev-1");
        m_device->SetAnswersPassOnOperations(true);
        m_core->AddDeviceClientForTest("dev-1", m_device);
        // A backup of this state, then a change: a restore would undo it.
        std::filesystem::create_directories(m_dir.path() + "/old");
        // The preparation needs rights that most sessions lack, so the administrator does it and
        // logs out again below. Without that logout the Nobody run would go on with the
        // administrator's rights.
        LoginAdmin();
        auto backup = std::make_shared<BackupServiceRequest>();
        backup->folder = m_dir.path() + "/old";
        auto made = Send(&CoreService::BackupService, backup);
        ASSERT_TRUE(made);
        ASSERT_EQ(made->errorCode, ErrorCode::Success);
        // The handler delivers the base type. The cast to the backup's own response comes only
        // after the answer is known to exist and to be a success.
        m_oldBackup = std::static_pointer_cast<BackupServiceResponse>(made)->backupFilePath;
        auto web = std::make_shared<SaveWebpageRequest>();
        // web-late is not in the backup. If a refused restore ran all the same, this page would
        // vanish and the comparison of the tables would show it.
        web->webpage.webpageID = "web-late";
        web->webpage.name = "Late";
        web->webpage.url = "https://example.com/late";
        ASSERT_EQ(Send(&CoreService::SaveWebpage, web)->errorCode, ErrorCode::Success);
        ASSERT_EQ(Send(&CoreService::Logout, std::make_shared<LogoutRequest>())->errorCode, ErrorCode::Success);

        // Nobody has an empty login id and skips this step, so its requests are sent with no user
        // logged in.
        if (*GetParam().loginID) {
            auto answer = Login(GetParam().loginID, GetParam().digest, true);
            ASSERT_TRUE(answer);
            ASSERT_EQ(answer->errorCode, ErrorCode::Success);
        }
    }

public:
    // Request is deduced from both the operation and the request, so the two must name exactly the
    // same type; a request of a derived class would not compile. The method is public because the
    // functions in the rows call it from outside the class. It turns the asynchronous operation
    // into a blocking call that waits for one answer, and callers must be ready for a null result
    // when none came in time.
    template <class Request>
    std::shared_ptr<ResponseBase> Send(void (CoreService::*operation)(const std::shared_ptr<Request>&,
                                                                      const ResponseHandler&),
                                       std::shared_ptr<Request> request,
                                       std::chrono::milliseconds wait = std::chrono::seconds(5))
    {
        Trace trace;
        ((*m_core).*operation)(request, trace.handler("reply"));
        return trace.wait(1, wait);
    }

protected:
    // Shared with the core, which sends to it, while the test keeps its own pointer to read the
    // call counts.
    std::shared_ptr<FakeDeviceClient> m_device;
    // Set by SetUp and handed to Rows for the restore request, so it has to be filled before the
    // table is built.
    std::string m_oldBackup;
};

// One request: what it is, how it is sent, which sessions may make it.
struct Row
{
    const char* what;
    // Takes the fixture as an argument, so the table can be built without one and each row is sent
    // by the test that runs it. The result may be null.
    std::function<std::shared_ptr<ResponseBase>(RequestRightsTest&)> send;
    // A set of letters in no special order: "OAE" lets the owner, the member and the user with
    // every right through, and expects a refusal for L and N.
    const char* allowed; // letters of the sessions that may
    // When null, the row is judged by its answer and, if refused, by the database alone.
    const char* device = nullptr; // the device operation that must (not) reach dev-1
    bool answeredWhenDone = true; // false: only a refusal is answered
};

// Request cannot be deduced from a lambda, so callers name it; their generic lambdas then receive
// a Request&. Without an argument, fill is an empty std::function, which tests as false, and the
// request keeps its default values.
template <class Request>
std::shared_ptr<Request> Make(const std::function<void(Request&)>& fill = {})
{
    auto request = std::make_shared<Request>();
    if (fill)
        fill(*request);
    return request;
}

template <class Request>
std::shared_ptr<Request> OnChannel(const std::string& channelID)
{
    auto request = std::make_shared<Request>();
    request->deviceID = "dev-1";
    // The branch is dropped at compile time for requests that do not derive from
    // ChannelRequestBase, so one helper serves both kinds. For those requests the channel argument
    // has no effect, and the rows pass "".
    if constexpr (std::is_base_of_v<Dev::ChannelRequestBase, Request>)
        request->channelID = channelID;
    return request;
}

std::shared_ptr<Dev::DeviceMediaOpenRequest> Open(int streamType, const std::string& channelID)
{
    auto request = OnChannel<Dev::DeviceMediaOpenRequest>(channelID);
    // Joins stream type and channel, so the streams opened by the table have different ids:
    // Open(1, "2") gives "media-1-2" and Open(3, "1") gives "media-3-1".
    request->mediaID = "media-" + std::to_string(streamType) + "-" + channelID;
    // The rows use 1 for live view, 3 for playback and 5 for export. The type alone decides
    // whether the live user may open his own channel: type 1 is allowed, 3 and 5 are refused.
    request->mediaRequestInfo.streamType = streamType;
    request->mediaRequestInfo.profileId = "1";
    return request;
}

// The request expression stands inside the lambda, so the request is built when the row is sent
// and not when the table is made. Capturing by value is needed because the lambdas outlive the
// locals of Rows. A comma outside parentheses would split the macro's argument, so requests with
// commas must keep them within the call's brackets.
#define CALL(Operation, request) \
    [=](RequestRightsTest& t) { return t.Send(&CoreService::Operation, request); }

std::vector<Row> Rows(const std::string& folder, const std::string& oldBackup)
{
    // Placed in the administrators' group, so a session that could save this user without the
    // right to do so would have made itself an administrator.
    User newUser;
    newUser.userID = "u-new";
    newUser.loginID = "newcomer";
    newUser.password = "digest-new";
    newUser.userGroupID = "g-admin";
    newUser.userType = 1;
    // Has the owner's user id and login id, so saving it changes the existing account instead of
    // adding one. No row logs in again, so the changed digest does not disturb the rest of an
    // allowed session's table.
    User ownerWithNewPassword;
    ownerWithNewPassword.userID = "u-admin";
    ownerWithNewPassword.loginID = "admin";
    ownerWithNewPassword.password = "digest-taken-over";
    ownerWithNewPassword.userGroupID = "g-admin";
    ownerWithNewPassword.userType = 0;
    UserGroup allRights;
    allRights.userGroupID = "g-new";
    allRights.name = "all of it";
    allRights.playback = allRights.exportVideo = allRights.ptzControl = allRights.deviceControl = true;
    allRights.audio = allRights.mic = allRights.accessAllResource = true;
    // Makes the optional list present but empty, which differs from leaving it unset.
    allRights.resources.emplace();
    // The qualifier is needed: with both using directives in force, Device alone could also mean
    // the namespace Corvane::Device.
    Core::Device renamed;
    renamed.deviceID = "dev-2";
    renamed.name = "Renamed";
    renamed.macAddress = "00:16:6C:00:00:02";
    renamed.connectionInfo.host = "192.0.2.99";
    DeviceChannel channel;
    // Channel 2 of dev-1 is outside the live user's group, and changing a channel is left to O and
    // A in any case.
    channel.deviceID = "dev-1";
    channel.channelID = "2";
    channel.name = "Renamed yard";
    channel.use = true;

    // The rows run from top to bottom on one database, and an allowed row leaves its effect for
    // those after it. The own layout and sequence are therefore saved before the rows that remove
    // them, and restore and reset must stay at the end. A new row belongs above them. A row for a
    // device operation also needs the operation's name as its fourth value, or nothing checks
    // whether the device was reached.
    return {
        // ---- users, groups and the directory --------------------------------------------
        {"new group with every right", CALL(SaveUserGroup, Make<SaveUserGroupRequest>([=](auto& r) { r.userGroup = allRights; })), "OA"},
        {"new user among the administrators", CALL(SaveUser, Make<SaveUserRequest>([=](auto& r) { r.user = newUser; })), "OA"},
        {"the owner's password", CALL(SaveUser, Make<SaveUserRequest>([=](auto& r) { r.user = ownerWithNewPassword; })), "OA"},
        {"removal of another user", CALL(RemoveUsers, Make<RemoveUsersRequest>([](auto& r) { r.ids = {"u-ops2"}; })), "OA"},
        {"removal of a user group", CALL(RemoveUserGroups, Make<RemoveUsersRequest>([](auto& r) { r.ids = {"g-ops"}; })), "OA"},
        {"directory settings", CALL(UpdateLdapSetting, Make<UpdateLdapSettingRequest>([](auto& r) { r.ldapSetting.serverUrl = "ldap://198.51.100.7"; })), "OA"},
        // ---- resource tree and web pages ---------------------------------------------------
        {"new resource group", CALL(SaveGroup, Make<SaveGroupRequest>([](auto& r) { r.group.groupID = "grp-new"; r.group.name = "New"; r.group.parentGroupID = NoGroupID; })), "OA"},
        {"removal of a resource group", CALL(RemoveGroups, Make<RemoveGroupsRequest>([](auto& r) { r.ids = {"grp-D"}; })), "OA"},
        {"new web page", CALL(SaveWebpage, Make<SaveWebpageRequest>([](auto& r) { r.webpage.webpageID = "web-new"; r.webpage.name = "New"; r.webpage.url = "https://example.com/new"; })), "OA"},
        {"removal of a web page", CALL(RemoveWebpages, Make<RemoveWebpagesRequest>([](auto& r) { r.ids = {"web-2"}; })), "OA"},
        // ---- layouts and sequences: each user his own ----------------------------------------------
        // (The screens stamp a layout with the login id of its owner.)
        {"own layout", [](RequestRightsTest& t) { return t.Send(&CoreService::SaveLayout, Make<SaveLayoutRequest>([](auto& r) { r.layout.layoutID = "lay-own"; r.layout.userName = RequestRightsTest::GetParam().loginID; r.layout.name = "Mine"; })); }, "OAEL"},
        {"own sequence", [](RequestRightsTest& t) { return t.Send(&CoreService::SaveSequenceLayout, Make<SaveSequenceLayoutRequest>([](auto& r) { r.sequenceLayout.sequenceID = "seq-own"; r.sequenceLayout.userName = RequestRightsTest::GetParam().loginID; r.sequenceLayout.name = "Mine"; })); }, "OAEL"},
        {"removal of the own layout", CALL(RemoveLayouts, Make<RemoveLayoutsRequest>([](auto& r) { r.ids = {"lay-own"}; })), "OAEL"},
        {"removal of the own sequence", CALL(RemoveSequenceLayouts, Make<RemoveSequenceLayoutsRequest>([](auto& r) { r.ids = {"seq-own"}; })), "OAEL"},
        {"another user's layout overwritten", [](RequestRightsTest& t) { return t.Send(&CoreService::SaveLayout, Make<SaveLayoutRequest>([](auto& r) { r.layout.layoutID = "lay-3"; r.layout.userName = RequestRightsTest::GetParam().loginID; r.layout.name = "Taken"; })); }, "OA"},
        {"a layout made in another user's name", CALL(SaveLayout, Make<SaveLayoutRequest>([](auto& r) { r.layout.layoutID = "lay-planted"; r.layout.userName = "u-ops1"; r.layout.name = "Planted"; })), "OA"},
        {"another user's sequence overwritten", [](RequestRightsTest& t) { return t.Send(&CoreService::SaveSequenceLayout, Make<SaveSequenceLayoutRequest>([](auto& r) { r.sequenceLayout.sequenceID = "seq-2"; r.sequenceLayout.userName = RequestRightsTest::GetParam().loginID; r.sequenceLayout.name = "Taken"; })); }, "OA"},
        {"removal of another user's layout", CALL(RemoveLayouts, Make<RemoveLayoutsRequest>([](auto& r) { r.ids = {"lay-1"}; })), "OA"},
        {"removal of another user's sequence", CALL(RemoveSequenceLayouts, Make<RemoveSequenceLayoutsRequest>([](auto& r) { r.ids = {"seq-1"}; })), "OA"},
        // ---- devices and channels --------------------------------------------------------------
        {"device settings", CALL(UpdateDevices, Make<UpdateDevicesRequest>([=](auto& r) { r.devices = {renamed}; })), "OA"},
        {"device credentials", CALL(SaveDevicesCredential, Make<SaveDevicesCredentialRequest>([=](auto& r) { r.devices = {renamed}; })), "OA"},
        {"channel settings", CALL(SaveChannels, Make<SaveChannelsRequest>([=](auto& r) { r.channels = {channel}; })), "OA"},
        {"device removal", CALL(RemoveDevices, Make<RemoveDevicesRequest>([](auto& r) { r.ids = {"dev-2"}; })), "OA"},
        {"device registration", CALL(AddDevice, Make<AddDeviceRequest>([](auto& r) { r.deviceID = "dev-new"; r.mac = "00:16:6C:00:00:99"; r.connectionInfo.deviceProtocolType = 1; r.registrationMode = 2; })), "OA"},
        // ---- rules, schedules, e-mail --------------------------------------------------------
        {"new event rule", CALL(SaveEventRule, Make<SaveEventRuleRequest>([](auto& r) { r.eventRule.eventRuleID = "rule-new"; r.eventRule.name = "New"; r.eventRule.scheduleID = "sched-1"; })), "OA"},
        {"removal of an event rule", CALL(RemoveEventRules, Make<RemoveEventRulesRequest>([](auto& r) { r.ids = {"rule-1"}; })), "OA"},
        {"new schedule", CALL(SaveEventSchedule, Make<SaveEventScheduleRequest>([](auto& r) { r.eventSchedule.scheduleID = "sched-new"; r.eventSchedule.name = "New"; r.eventSchedule.schedule = "1"; })), "OA"},
        {"removal of a schedule", CALL(RemoveEventSchedules, Make<RemoveEventSchedulesRequest>([](auto& r) { r.ids = {"sched-1"}; })), "OA"},
        {"e-mail settings", CALL(SaveEventEmail, Make<SaveEventEmailRequest>([](auto& r) { r.eventEmail = std::make_shared<EventEmail>(); r.eventEmail->sender = "taken@example.com"; r.eventEmail->serverAddress = "198.51.100.8"; r.eventEmail->port = "25"; })), "OA"},
        {"removal of the e-mail settings", CALL(RemoveEventEmail, Make<RemoveEventEmailRequest>()), "OA"},
        // ---- stored bookmarks, logs --------------------------------------------------------------
        {"stored bookmark", CALL(SaveBookmark, Make<SaveBookmarkRequest>([](auto& r) { r.bookmark.bookmarkID = "bm-new"; r.bookmark.deviceID = "dev-1"; r.bookmark.channelID = "1"; r.bookmark.name = "new"; })), "OAE"},
        {"removal of a stored bookmark", CALL(RemoveBookmarks, Make<RemoveBookmarksRequest>([](auto& r) { r.ids = {"bm-3"}; })), "OAE"},
        {"event rules read", CALL(GetEventRule, Make<GetEventRuleRequest>()), "OA"},
        {"audit log read", CALL(GetAuditLog, Make<GetAuditLogRequest>([](auto& r) { r.toTime = INT64_MAX; })), "OA"},
        {"system log entry", [](RequestRightsTest& t) { return t.Send(&CoreService::AddLog, Make<AddLogRequest>([](auto& r) { r.eventLogs.resize(1); r.eventLogs[0].type = "SystemEvent.Test"; r.eventLogs[0].isService = true; }), std::chrono::milliseconds(300)); }, "OAEL", nullptr, false},
        {"run statistics", CALL(UpdateStatistics, Make<UpdateStatisticsRequest>([](auto& r) { r.statistics.machineId = "machine"; r.statistics.executionCount = 9; })), "OAELN"},
        // ---- device operations on dev-1 (channel 1 is the live user's, channel 2 is not) ------
        {"live view of the own channel", CALL(DeviceMediaOpen, Open(1, "1")), "OAEL", "DeviceMediaOpen"},
        {"live view of another channel", CALL(DeviceMediaOpen, Open(1, "2")), "OAE", "DeviceMediaOpen"},
        {"playback", CALL(DeviceMediaOpen, Open(3, "1")), "OAE", "DeviceMediaOpen"},
        {"export", CALL(DeviceMediaOpen, Open(5, "1")), "OAE", "DeviceMediaOpen"},
        {"recorded timeline", CALL(DeviceGetTimeline, Make<Dev::DeviceGetTimelineRequest>([](auto& r) { r.deviceID = "dev-1"; r.channelIDList = {"1"}; })), "OAE", "DeviceGetTimeline"},
        {"event search over every channel", CALL(DeviceEventSearch, Make<Dev::DeviceEventSearchRequest>([](auto& r) { r.deviceID = "dev-1"; r.fromDate = 1; r.toDate = 2; })), "OAE", "DeviceEventSearch"},
        {"pan and tilt", CALL(DevicePTZContinuous, OnChannel<Dev::DevicePTZContinuousRequest>("1")), "OAE", "DevicePTZContinuous"},
        {"talk", CALL(DeviceTalk, OnChannel<Dev::DeviceTalkRequest>("1")), "OAE", "DeviceTalk"},
        {"storage of the own device", CALL(DeviceStorageInfo, OnChannel<Dev::DeviceStorageInfoRequest>("")), "OAEL", "DeviceStorageInfo"},
        {"firmware update", CALL(DeviceFirmwareUpdate, OnChannel<Dev::DeviceFirmwareUpdateRequest>("")), "OA", "DeviceFirmwareUpdate"},
        {"device password", CALL(DeviceChangeUserPassword, OnChannel<Dev::DeviceChangeUserPasswordRequest>("")), "OA", "DeviceChangeUserPassword"},
        {"device configuration backup", CALL(DeviceConfigBackup, OnChannel<Dev::DeviceConfigBackupRequest>("")), "OA", "DeviceConfigBackup"},
        {"device configuration restore", CALL(DeviceConfigRestore, OnChannel<Dev::DeviceConfigRestoreRequest>("")), "OA", "DeviceConfigRestore"},
        {"device password expiry extended", CALL(DeviceExtendPasswordExpiration, OnChannel<Dev::DeviceRequestBase>("")), "OA", "DeviceExtendPasswordExpiration"},
        {"device connect", CALL(DeviceConnect, OnChannel<Dev::DeviceConnectRequest>("")), "OA", "DeviceConnect"},
        // ---- the service's backup, restore and reset (last: they change everything) -------------
        {"service backup", CALL(BackupService, Make<BackupServiceRequest>([=](auto& r) { r.folder = folder; })), "OA"},
        {"service restore", CALL(RestoreService, Make<RestoreServiceRequest>([=](auto& r) { r.backupFilePath = oldBackup; })), "OA"},
        {"service reset", CALL(ResetService, Make<ResetServiceRequest>()), "OA"},
    };
}

#undef CALL

} // namespace

// Sends each row as the session of this run and judges it by the session's letter. Allowed rows
// must not be refused and must reach the device once if they name an operation; the others must be
// refused without any trace in the tables or on the device.
TEST_P(RequestRightsTest, OnlyWhatTheSessionsRightsAllowIsAnsweredAndDone)
{
    const Session session = GetParam();
    // Kept apart from the folder that SetUp filled with its own backup, so that the emptiness
    // check at the end sees only what the table wrote.
    const std::string backups = m_dir.path() + "/backups";
    std::filesystem::create_directories(backups);
    for (const Row& row : Rows(backups, m_oldBackup)) {
        SCOPED_TRACE(row.what);
        const bool allowed = std::string(row.allowed).find(session.letter) != std::string::npos;
        // Taken anew for each row, since earlier allowed rows may have changed the tables. A
        // refused row is compared only with the state just before it.
        const std::string before = CorvaneTest::TableView(m_dir);
        // Several rows use the same operation, DeviceMediaOpen alone four times, so the checks
        // look at the increase and not at the total.
        const std::size_t reachedBefore = row.device ? m_device->CallCount(row.device) : 0;

        const auto answer = row.send(*this);
        // Runs before any check, so that work still under way after the answer cannot slip past
        // this row's comparison and be blamed on the next one.
        Drain();
        if (allowed && !row.answeredWhenDone) {
            // Silence is the normal outcome here, so a null answer passes and is tested before its
            // error code is read. The row waits only 300 milliseconds, which keeps that silence
            // from costing the usual five seconds.
            EXPECT_FALSE(answer && answer->errorCode == ErrorCode::PermissionDenied);
            continue;
        }
        // A missing answer ends the test for this session: the lines below read the answer, and
        // the remaining rows are not sent.
        ASSERT_TRUE(answer) << "no answer";
        if (allowed) {
            // Only a refusal is ruled out. A request that was let through and then failed for
            // another reason still passes, because the row is about rights and not about the
            // operation's result.
            EXPECT_NE(answer->errorCode, ErrorCode::PermissionDenied);
            if (row.device) {
                // Exactly one more call is expected, so a request sent to the device twice fails
                // as well as one that never arrived.
                EXPECT_EQ(m_device->CallCount(row.device), reachedBefore + 1) << "the device saw no request";
            }
            continue;
        }
        EXPECT_EQ(answer->errorCode, ErrorCode::PermissionDenied);
        // The whole view is compared, so a change in a table that has nothing to do with the
        // request is noticed too.
        EXPECT_EQ(CorvaneTest::TableView(m_dir), before) << "a refused request changed the database";
        if (row.device) {
            EXPECT_EQ(m_device->CallCount(row.device), reachedBefore) << "a refused request reached the device";
        }
    }
    // A refused backup leaves no file behind.
    if (std::string("OA").find(session.letter) == std::string::npos) {
        // Holds for E, L and N. The owner and the member are left out because their backup request
        // is allowed and may write here.
        EXPECT_TRUE(std::filesystem::is_empty(backups));
    }
}

// GoogleTest makes a new fixture and calls SetUp again for each of the five values, so every
// session works through the table from the start, unaffected by the member and device pointers of
// the run before.
INSTANTIATE_TEST_SUITE_P(Sessions, RequestRightsTest, ::testing::Values(Owner, Member, Every, Live, Nobody),
                         PrintSession);

using AudioRightTest = CoreUsersFixture;

// Without the audio right a user sees the picture and hears nothing: the
// core drops the stream's sound before it reaches the viewer.
TEST_F(AudioRightTest, StreamOfAUserWithoutTheAudioRightCarriesNoSound)
{
    auto device = std::make_shared<FakeDeviceClient>("dev-1");
    m_core->AddDeviceClientForTest("dev-1", device);
    // Carries no data, only a media type, because the type is what this test tells frames apart
    // by.
    struct Frame : Media::MediaSourceFrameBase
    {
        explicit Frame(Media::MediaType type)
            : MediaSourceFrameBase(nullptr, 0)
            , type(type)
        {
        }
        std::int32_t getMediaType() const override { return static_cast<std::int32_t>(type); }
        Media::MediaType type;
    };
    // The pass with the right comes first and shows that sound does arrive on this path. Without
    // it, the missing sound of the second pass could have any cause.
    for (const bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "audio right" : "no audio right");
        m_core->RunOnCommandStrandForTest([&] {
            // A reference into the core's own map, so the assignment changes the group the core
            // works with and not a copy. at() throws if the scenario has no g-ops.
            auto& role = m_core->DatabaseManagerForTest()->GetUserGroups().at("g-ops");
            role.audio = audio;
        });
        // Logging in again on each pass, after the change, puts the session under the new value of
        // the right.
        ASSERT_EQ(Login("ops1", "digest-ops1", true)->errorCode, ErrorCode::Success);
        std::vector<Media::MediaType> delivered;
        auto request = Open(1, "1");
        // Refers to the local list of this pass, so frames may only be sent while the pass is
        // running, as the two calls below do.
        request->mediaRequestInfo.mediaStreamHandler = [&](const std::shared_ptr<Media::MediaSourceFrameBase>& frame) {
            delivered.push_back(static_cast<Media::MediaType>(frame->getMediaType()));
        };
        Trace trace;
        m_core->DeviceMediaOpen(request, trace.handler("open"));
        ASSERT_TRUE(trace.wait());
        // This is the request as the device got it. Its handler has to be used for the frames:
        // calling the viewer's own handler would go round the core and deliver both in either
        // pass.
        const auto sent = device->LastRequest<Dev::DeviceMediaOpenRequest>("DeviceMediaOpen");
        ASSERT_TRUE(sent);
        sent->mediaRequestInfo.mediaStreamHandler(std::make_shared<Frame>(Media::MediaType::Video));
        sent->mediaRequestInfo.mediaStreamHandler(std::make_shared<Frame>(Media::MediaType::Audio));
        const std::vector<Media::MediaType> expected =
            audio ? std::vector<Media::MediaType>{Media::MediaType::Video, Media::MediaType::Audio}
                  : std::vector<Media::MediaType>{Media::MediaType::Video};
        // Compares order as well as content: with the right, video and then audio as they were
        // sent; without it, the video frame alone.
        EXPECT_EQ(delivered, expected);
    }
}
