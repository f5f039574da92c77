/*
 * Calls CoreService's request methods and processEvent as a client would and checks what comes
 * back and in which order. The fixture turns replies and observed events into strings in one
 * shared recorder, so a test compares a single list. Calls return before their answer is there, so
 * a test first waits for the expected number of entries or runs a job on the command strand behind
 * them. The last two tests build their own cores, to cover one that is gone, stopped or not owned
 * by a shared_ptr.
 */
#include "CoreTestSupport.h"

#include <CoreLogin.h>

#include <UserSession.h>

#include <Events/CoreServiceEvents.h>
#include <Interfaces/ICoreService.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

using namespace CorvaneTest;
using namespace Corvane;
using namespace Corvane::Core;

namespace {

class CoreEntryFixture : public ::testing::Test
{
protected:
    // The core must be owned by a shared_ptr: an entry point called on any other core throws
    // std::bad_weak_ptr, as the last test shows. The observer is set before Start, so no event is
    // handled unrecorded.
    void SetUp() override
    {
        m_core = std::make_shared<CoreService>(ShortCoreOptions(m_dir));
        m_core->SetEventObserverForTest([this](const std::shared_ptr<EventBase>& event) {
            m_order.add("event:" + event->EventTypeName());
        });
        m_core->Start();
    }
    // Stops the core while m_order still exists. Members are destroyed in reverse order, m_order
    // first, and the observer and the reply handlers write to it through `this`.
    void TearDown() override
    {
        if (m_core && m_core->IsRunning())
            m_core->Stop();
    }

    // A reply handler that records "reply:<name>:<error code>".
    ResponseHandler recordReply(const std::string& name)
    {
        return [this, name](const std::shared_ptr<ResponseBase>& response) {
            m_order.add("reply:" + name + ":" + std::to_string(static_cast<int>(response->errorCode)));
        };
    }

    // Declared before m_core so that the folder outlives the core that keeps its files there.
    TempDir m_dir;
    std::shared_ptr<CoreService> m_core;
    OrderRecorder m_order;
};

} // namespace

// Each round posts a request and then an event, so the list must alternate: "reply:0:0", the
// event, "reply:1:0" and so on, 40 entries in all. A request and an event handled on separate
// queues could swap places here.
TEST_F(CoreEntryFixture, RequestsAndEventsRunInPostingOrder)
{
    ASSERT_TRUE(LogInAdministrator(*m_core));
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        m_core->GetEventRule(std::make_shared<GetEventRuleRequest>(), recordReply(std::to_string(i)));
        m_core->processEvent(std::make_shared<RestoreServiceEvent>());
        expected.push_back("reply:" + std::to_string(i) + ":0");
        expected.push_back("event:RestoreServiceEvent");
    }
    ASSERT_TRUE(m_order.waitFor(expected.size()));
    EXPECT_EQ(m_order.items(), expected);
}

TEST_F(CoreEntryFixture, AnswerComesBeforeTheOperationsEvent)
{
    ASSERT_TRUE(LogInAdministrator(*m_core));
    auto request = std::make_shared<SaveLayoutRequest>();
    request->layout.layoutID = "0b1c6c2e-2f5e-4a55-9a43-3f1f0f6f7a10";
    request->layout.name = "wall";
    m_core->SaveLayout(request, recordReply("SaveLayout"));
    ASSERT_TRUE(m_order.waitFor(2));
    EXPECT_EQ(m_order.items(), (std::vector<std::string>{"reply:SaveLayout:0", "event:SaveLayoutEvent"}));
}

TEST_F(CoreEntryFixture, LogoutAnswersSuccessWithoutAUserAndReplacesTheSession)
{
    // Read on the strand, where the core itself uses the session. `before` also keeps the old
    // session alive, so the new one cannot get the same address and the pointer comparison below
    // is sound.
    std::shared_ptr<UserSession> before;
    m_core->RunOnCommandStrandForTest([&] { before = m_core->UserSessionForTest(); });
    ASSERT_FALSE(before->HasUser());

    m_core->Logout(std::make_shared<LogoutRequest>(), recordReply("Logout"));
    ASSERT_TRUE(m_order.waitFor(1));
    EXPECT_EQ(m_order.items().front(), "reply:Logout:0");

    std::shared_ptr<UserSession> after;
    m_core->RunOnCommandStrandForTest([&] { after = m_core->UserSessionForTest(); });
    EXPECT_NE(after, before);
    EXPECT_FALSE(after->HasUser());
}

// The bodies that answer straight from the session or the database.
TEST_F(CoreEntryFixture, SimpleBodiesAnswer)
{
    ASSERT_TRUE(LogInAdministrator(*m_core));
    struct Case
    {
        std::string name;
        std::function<void(const ResponseHandler&)> call;
        int expected;
    };
    // Both SetupService cases share this request and depend on their order: the first is accepted,
    // and the second is refused with InvalidRequest because the setup is already done.
    auto setup = std::make_shared<SetupServiceRequest>();
    setup->userID = "5d0f3a52-6a53-4bd5-8f2e-6b8c2a3e9b11";
    setup->password = "digest";
    const std::vector<Case> cases = {
        {"GetEventRule", [&](const ResponseHandler& h) { m_core->GetEventRule(std::make_shared<GetEventRuleRequest>(), h); }, 0},
        {"UpdateSoftwareService", [&](const ResponseHandler& h) { m_core->UpdateSoftwareService(std::make_shared<UpdateSoftwareServiceRequest>(), h); }, 0},
        {"SetupService", [&](const ResponseHandler& h) { m_core->SetupService(setup, h); }, 0},
        {"SetupServiceAgain", [&](const ResponseHandler& h) { m_core->SetupService(setup, h); }, static_cast<int>(ErrorCode::InvalidRequest)},
        {"NoRequest", [&](const ResponseHandler& h) { m_core->GetEventRule(nullptr, h); }, static_cast<int>(ErrorCode::InvalidRequest)},
    };
    std::vector<std::string> expected;
    // The calls follow each other without waiting, so this also checks that a refused request,
    // even a null one, answers in its turn.
    for (const auto& c : cases) {
        c.call(recordReply(c.name));
        expected.push_back("reply:" + c.name + ":" + std::to_string(c.expected));
    }
    ASSERT_TRUE(m_order.waitFor(expected.size()));
    EXPECT_EQ(m_order.items(), expected);
}

TEST_F(CoreEntryFixture, GetEventRuleAnswersTheStoredRules)
{
    ASSERT_TRUE(LogInAdministrator(*m_core));
    std::shared_ptr<ResponseBase> answer;
    std::atomic<bool> done{false};
    m_core->GetEventRule(std::make_shared<GetEventRuleRequest>(), [&](const std::shared_ptr<ResponseBase>& response) {
                             answer = response;
                             done = true;
                         });
    // The empty job queues up behind the request. Once it has run the answer has been given, so
    // `done` can be checked without a timed wait.
    m_core->RunOnCommandStrandForTest([] {});
    ASSERT_TRUE(done);
    auto rules = std::dynamic_pointer_cast<GetEventRuleResponse>(answer);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->errorCode, ErrorCode::Success);
}

// IP setting and first passwords reach their objects, which refuse a
// request that names no device at once, without sending anything. Discovery
// itself broadcasts, so it is tested only inside a private network
// (tests/CoreService/Discovery).
TEST_F(CoreEntryFixture, DeviceSetupRequestsWithoutADeviceAreRefused)
{
    ASSERT_TRUE(LogInAdministrator(*m_core));
    m_core->IpSettingDevice(std::make_shared<IpSettingDeviceRequest>(), recordReply("IpSettingDevice"));
    m_core->InitDevicePassword(std::make_shared<InitDevicePasswordRequest>(), recordReply("InitDevicePassword"));
    ASSERT_TRUE(m_order.waitFor(2));
    auto items = m_order.items();
    // The two replies may come in either order, so they are sorted before the comparison;
    // "InitDevicePassword" then precedes "IpSettingDevice".
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"reply:InitDevicePassword:2", "reply:IpSettingDevice:2"}));
}

TEST_F(CoreEntryFixture, EmptyHandlerIsSkippedButTheWorkIsDone)
{
    m_core->Logout(std::make_shared<LogoutRequest>(), ResponseHandler());
    // The event is a marker behind the logout: once it is recorded, the core has got past the
    // empty handler.
    m_core->processEvent(std::make_shared<RestoreServiceEvent>());
    ASSERT_TRUE(m_order.waitFor(1));
    EXPECT_EQ(m_order.items(), (std::vector<std::string>{"event:RestoreServiceEvent"}));
}

// A handler posted by a core that is gone, or that never runs because the
// command pool stopped, does nothing.
TEST(CoreServiceEntryPoints, WorkOfAGoneOrStoppedCoreNeverAnswers)
{
    std::atomic<int> answers{0};
    auto count = [&](const std::shared_ptr<ResponseBase>&) { ++answers; };
    {
        TempDir dir;
        auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
        core->GetEventRule(std::make_shared<GetEventRuleRequest>(), count);
        core->Logout(std::make_shared<LogoutRequest>(), count);
        core.reset(); // released before its command pool ever ran
    }
    {
        TempDir dir;
        auto core = std::make_shared<CoreService>(ShortCoreOptions(dir));
        core->Start();
        core->Stop();
        // Calls after Stop must neither throw nor answer.
        core->GetEventRule(std::make_shared<GetEventRuleRequest>(), count);
        core->processEvent(std::make_shared<RestoreServiceEvent>());
        core.reset();
    }
    EXPECT_EQ(answers.load(), 0);
}

TEST(CoreServiceEntryPoints, EntryPointOfACoreNotHeldBySharedPtrThrows)
{
    TempDir dir;
    // A core on the stack has no shared_ptr owner, so the entry point fails in the caller before
    // any work is queued.
    CoreService core(ShortCoreOptions(dir));
    EXPECT_THROW(core.GetEventRule(std::make_shared<GetEventRuleRequest>(), {}), std::bad_weak_ptr);
}
