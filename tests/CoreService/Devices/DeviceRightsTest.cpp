// The core refuses device operations that need a right of the logged-in
// user's role: PTZ (movement, focus, presets, swing, group, tour, trace,
// area zoom, auto tracking, defog), microphone (talk) and device control
// (firmware, configuration restore, device password, alarm outputs). A
// refused request never reaches the device client; a granted one does.

#include "DeviceTestSupport.h"

#include <Interfaces/DeviceOperationList.h>
#include <Records/User.h>
#include <Records/UserGroup.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <type_traits>

using namespace Corvane;
using namespace Corvane::Core;
using namespace Corvane::Device;
using CorvaneTest::AnswerBox;
using CorvaneTest::CoreDeviceFixture;

namespace {

// The right each guarded operation needs; every other operation needs none.
const std::map<std::string, UserRight>& GuardedOperations()
{
    static const std::map<std::string, UserRight> guarded = {
        {"DevicePTZContinuous", UserRight::PtzControl},
        {"DevicePTZFocus", UserRight::PtzControl},
        {"DeviceGetPreset", UserRight::PtzControl},
        {"DevicePTZStopControl", UserRight::PtzControl},
        {"DeviceImageFocusMode", UserRight::PtzControl},
        {"DeviceAddPreset", UserRight::PtzControl},
        {"DeviceRemovePreset", UserRight::PtzControl},
        {"DeviceMovePreset", UserRight::PtzControl},
        {"DeviceGetSwing", UserRight::PtzControl},
        {"DeviceMoveStopSwing", UserRight::PtzControl},
        {"DeviceGetGroup", UserRight::PtzControl},
        {"DeviceMoveGroup", UserRight::PtzControl},
        {"DeviceStopGroup", UserRight::PtzControl},
        {"DeviceGetTour", UserRight::PtzControl},
        {"DeviceMoveTour", UserRight::PtzControl},
        {"DeviceStopTour", UserRight::PtzControl},
        {"DeviceGetTrace", UserRight::PtzControl},
        {"DeviceMoveTrace", UserRight::PtzControl},
        {"DeviceStopTrace", UserRight::PtzControl},
        {"DevicePTZAuxControl", UserRight::PtzControl},
        {"DeviceAreaZoom", UserRight::PtzControl},
        {"DeviceGetAutoTracking", UserRight::PtzControl},
        {"DeviceSetAutoTracking", UserRight::PtzControl},
        {"DeviceSetDigitalAutoTracking", UserRight::PtzControl},
        {"DeviceSetTargetLockCoodinate", UserRight::PtzControl},
        {"DeviceGetDefog", UserRight::PtzControl},
        {"DeviceSetDefog", UserRight::PtzControl},
        {"DeviceTalk", UserRight::Microphone},
        {"DeviceSendTalkData", UserRight::Microphone},
        {"DeviceFirmwareUpdate", UserRight::DeviceControl},
        {"DeviceChannelFirmwareUpdate", UserRight::DeviceControl},
        {"DeviceConfigRestore", UserRight::DeviceControl},
        {"DeviceChangeUserPassword", UserRight::DeviceControl},
        {"DeviceSetAlarmOutput", UserRight::DeviceControl},
    };
    return guarded;
}

struct Operation
{
    std::string name;
    std::function<void(IDeviceClient& core, const ResponseHandler&)> call;
    std::function<bool(const std::shared_ptr<ResponseBase>&)> isAnswerType;
};

template <typename Request>
std::shared_ptr<Request> Addressed()
{
    auto request = std::make_shared<Request>();
    if constexpr (std::is_base_of_v<DeviceRequestBase, Request>)
        request->deviceID = "dev-A";
    if constexpr (std::is_base_of_v<ChannelRequestBase, Request>)
        request->channelID = "1";
    return request;
}

std::vector<Operation> GuardedCalls()
{
    std::vector<Operation> operations;
#define CORVANE_RIGHTS_OPERATION(Op, Request, Answer)                                                         \
    if (GuardedOperations().count(#Op))                                                                        \
        operations.push_back({#Op,                                                                             \
                              [](IDeviceClient& core, const ResponseHandler& handler) {                        \
                                  core.Op(Addressed<Request>(), handler);                                      \
                              },                                                                               \
                              [](const std::shared_ptr<ResponseBase>& r) {                                     \
                                  return std::dynamic_pointer_cast<Answer>(r) != nullptr;                      \
                              }});
    CORVANE_DEVICE_OPERATIONS(CORVANE_RIGHTS_OPERATION)
#undef CORVANE_RIGHTS_OPERATION
    return operations;
}

class DeviceRightsTest : public CoreDeviceFixture
{
protected:
    void LogInWith(const std::set<UserRight>& rights)
    {
        LogInWithRights(rights.count(UserRight::PtzControl) != 0, rights.count(UserRight::DeviceControl) != 0,
                        rights.count(UserRight::Microphone) != 0);
    }

    // Calls every guarded operation; returns those that reached the client.
    std::set<std::string> Reached(const std::shared_ptr<CorvaneTest::FakeDeviceClient>& client,
                                  std::map<std::string, ErrorCode>& answers)
    {
        client->SetAnswersPassOnOperations(true);
        for (const auto& operation : GuardedCalls()) {
            SCOPED_TRACE(operation.name);
            AnswerBox box;
            operation.call(*m_core, box.handler());
            if (operation.name == "DeviceSendTalkData") {
                Drain(); // answered by nobody when refused
                answers[operation.name] = box.count() ? box.wait()->errorCode : ErrorCode::PermissionDenied;
                continue;
            }
            auto answer = box.wait();
            if (!answer) {
                ADD_FAILURE() << "no answer";
                continue;
            }
            EXPECT_TRUE(operation.isAnswerType(answer)) << "answer is not of the promised type";
            answers[operation.name] = answer->errorCode;
        }
        Drain();
        std::set<std::string> reached;
        for (const auto& call : client->Calls())
            reached.insert(call.operation);
        return reached;
    }
};

} // namespace

TEST_F(DeviceRightsTest, EachMissingRightRefusesExactlyItsOperationsWithoutDeviceTraffic)
{
    const std::set<UserRight> all = {UserRight::PtzControl, UserRight::DeviceControl, UserRight::Microphone};
    for (const UserRight missing : all) {
        SCOPED_TRACE(static_cast<int>(missing));
        std::set<UserRight> granted = all;
        granted.erase(missing);
        auto client = Register("dev-A");
        LogInWith(granted);
        std::map<std::string, ErrorCode> answers;
        const auto reached = Reached(client, answers);
        for (const auto& [operation, right] : GuardedOperations()) {
            SCOPED_TRACE(operation);
            if (right == missing) {
                EXPECT_EQ(reached.count(operation), 0u) << "refused request reached the device";
                EXPECT_EQ(answers[operation], ErrorCode::PermissionDenied);
            } else {
                EXPECT_EQ(reached.count(operation), 1u);
                EXPECT_EQ(answers[operation], ErrorCode::Success);
            }
        }
    }
}

TEST_F(DeviceRightsTest, AnAnonymousSessionOrAUserWithoutAStoredRoleHoldsNoRight)
{
    auto client = Register("dev-A");
    std::map<std::string, ErrorCode> answers;
    EXPECT_TRUE(Reached(client, answers).empty());

    LogInWith({UserRight::PtzControl, UserRight::DeviceControl, UserRight::Microphone});
    m_core->RunOnCommandStrandForTest([&] {
        auto db = m_core->DatabaseManagerForTest();
        User user;
        user.userID = "user-lost";
        user.loginID = "lost";
        user.userGroupID = "role-that-is-gone";
        ASSERT_EQ(db->SaveUser(user), ErrorCode::Success);
        m_core->SetUserSessionForTest(std::make_shared<UserSession>(db, m_core->LogManagerForTest(), "lost"));
    });
    EXPECT_TRUE(Reached(client, answers).empty());
}

TEST_F(DeviceRightsTest, ARightTakenFromTheRoleCountsAtOnce)
{
    auto client = Register("dev-A");
    LogInWith({UserRight::PtzControl});
    auto request = Addressed<DevicePTZStopRequest>();
    AnswerBox granted;
    m_core->DevicePTZStopControl(request, granted.handler());
    ASSERT_TRUE(granted.wait());
    EXPECT_EQ(granted.wait()->errorCode, ErrorCode::Success);

    m_core->RunOnCommandStrandForTest([&] {
        auto role = m_core->DatabaseManagerForTest()->GetUserGroups().at("role-op");
        role.ptzControl = false;
        ASSERT_EQ(m_core->DatabaseManagerForTest()->SaveUserGroup(role), ErrorCode::Success);
    });
    AnswerBox refused;
    m_core->DevicePTZStopControl(request, refused.handler());
    ASSERT_TRUE(refused.wait());
    EXPECT_EQ(refused.wait()->errorCode, ErrorCode::PermissionDenied);
    Drain();
    EXPECT_EQ(client->CallsOf("DevicePTZStopControl").size(), 1u);
}
