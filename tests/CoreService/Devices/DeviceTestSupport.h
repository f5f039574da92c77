#pragma once

// A started core service over a fresh data folder whose device clients are
// scripted FakeDeviceClients, with the events it publishes and the records
// its rule engine sees collected in order.

#include "Support/FakeDeviceClient.h"

#include <CoreService.h>
#include <EventRuleEngine.h>
#include <UserSession.h>
#include <database/AuditLogTable.h>
#include <database/DatabaseManager.h>
#include <database/LogDatabase.h>
#include <database/SystemLogTable.h>

#include <Requests/GetSystemLogRequest.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {

// Collects the answers given to one reply handler.
class AnswerBox
{
public:
    Corvane::ResponseHandler handler()
    {
        return [this](const std::shared_ptr<Corvane::ResponseBase>& response) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answers.push_back(response);
            m_changed.notify_all();
        };
    }
    // Waits for the n-th answer (1-based); nullptr when it does not come.
    std::shared_ptr<Corvane::ResponseBase> wait(std::size_t n = 1,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [&] { return m_answers.size() >= n; }))
            return nullptr;
        return m_answers[n - 1];
    }
    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<Corvane::ResponseBase>> m_answers;
};

class CoreDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Corvane::Core::CoreServiceOptions options;
        options.dataFolder = QString::fromStdString(m_dir.path());
        options.timings.deviceReleaseWait = std::chrono::milliseconds(500);
        options.timings.deviceReleasePoll = std::chrono::milliseconds(10);
        m_core = std::make_shared<Corvane::Core::CoreService>(options);
        m_core->SetDeviceClientFactoryForTest([this](const std::string& deviceID, std::int32_t protocolType)
                                                  -> std::shared_ptr<Corvane::Device::BaseDeviceClient> {
            if (protocolType != 0)
                return nullptr;
            auto client = std::make_shared<FakeDeviceClient>(deviceID);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_made[deviceID] = client;
            return client;
        });
        m_core->SetEventObserverForTest([this](const std::shared_ptr<Corvane::EventBase>& event) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(event);
        });
        m_core->Start();
        m_core->RunOnCommandStrandForTest([this] {
            m_core->EventRuleManagerForTest()->SetEventLogHandler(
                [this](const std::shared_ptr<Corvane::Core::EventLog>& record) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_ruleRecords.push_back(record->type);
                });
        });
    }

    void TearDown() override
    {
        if (m_core && m_core->IsRunning())
            m_core->Stop();
        m_core.reset();
    }

    // A fake client registered under `deviceID`.
    std::shared_ptr<FakeDeviceClient> Register(const std::string& deviceID)
    {
        auto client = std::make_shared<FakeDeviceClient>(deviceID);
        m_core->AddDeviceClientForTest(deviceID, client);
        return client;
    }

    // Stores a device record as a registration would.
    Corvane::ErrorCode StoreDevice(const Corvane::Core::Device& device,
                                   const Corvane::Core::DeviceProfileInfo& profiles = {})
    {
        auto answer = std::make_shared<Corvane::Core::DeviceConnectResponse>();
        answer->device = device;
        answer->deviceProfileInfo = profiles;
        answer->deviceStatus.deviceID = device.deviceID;
        answer->deviceStatus.status = 4;
        Corvane::ErrorCode code = Corvane::ErrorCode::InvalidRequest;
        m_core->RunOnCommandStrandForTest([&] { code = m_core->UserSessionForTest()->AddDevice(answer); });
        return code;
    }

    Corvane::Core::Device StoredDevice(const std::string& deviceID)
    {
        Corvane::Core::Device device;
        m_core->RunOnCommandStrandForTest([&] { device = m_core->DatabaseManagerForTest()->GetDevice(deviceID); });
        return device;
    }

    // Logs in user "op" whose role (re-saved on every call) grants exactly
    // the device rights named: PTZ control, device control, microphone.
    void LogInWithRights(bool ptzControl, bool deviceControl, bool microphone)
    {
        m_core->RunOnCommandStrandForTest([&] {
            auto db = m_core->DatabaseManagerForTest();
            Corvane::Core::UserGroup role;
            role.userGroupID = "role-op";
            role.name = "operators";
            role.playback = role.exportVideo = role.audio = role.captureLocalRecording = true;
            role.ptzControl = ptzControl;
            role.deviceControl = deviceControl;
            role.mic = microphone;
            role.accessAllResource = true;
            role.resources.emplace();
            ASSERT_EQ(db->SaveUserGroup(role), Corvane::ErrorCode::Success);
            Corvane::Core::User user;
            user.userID = "user-op";
            user.loginID = "op";
            user.userGroupID = role.userGroupID;
            ASSERT_EQ(db->SaveUser(user), Corvane::ErrorCode::Success);
            m_core->SetUserSessionForTest(
                std::make_shared<Corvane::Core::UserSession>(db, m_core->LogManagerForTest(), "op"));
        });
    }

    // Waits until everything queued on the strand so far has run.
    void Drain() { m_core->RunOnCommandStrandForTest([] {}); }

    std::vector<std::shared_ptr<Corvane::EventBase>> Events()
    {
        Drain();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> EventNames()
    {
        std::vector<std::string> names;
        for (const auto& event : Events())
            names.push_back(event->EventTypeName());
        return names;
    }
    std::vector<std::string> RuleRecords()
    {
        Drain();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ruleRecords;
    }

    // The audit entries of the data folder's log database, oldest first;
    // call after Stop (the log manager writes the last ones when it closes).
    std::vector<Corvane::Core::AuditLog> AuditTable() const
    {
        Corvane::Core::LogDatabase database;
        EXPECT_TRUE(database.Open(QString::fromStdString(m_dir.path())));
        auto logs = std::make_shared<std::vector<Corvane::Core::AuditLog>>();
        database.Run([&] { database.GetAuditLogTable().Get(INT64_MIN, INT64_MAX, logs); });
        database.Close();
        return {logs->rbegin(), logs->rend()};
    }

    // Device ids of the system-log entries of `type`; call after Stop.
    std::vector<std::string> SystemLogDevices(const std::string& type) const
    {
        Corvane::Core::LogDatabase database;
        EXPECT_TRUE(database.Open(QString::fromStdString(m_dir.path())));
        auto request = std::make_shared<Corvane::Core::GetSystemLogRequest>();
        request->fromTime = 0;
        request->toTime = INT64_MAX;
        request->allChannel = true;
        request->allEvent = true;
        auto logs = std::make_shared<std::vector<Corvane::Core::EventLog>>();
        database.Run([&] { database.GetSystemLogTable().Get(request, logs); });
        database.Close();
        std::vector<std::string> devices;
        for (const auto& log : *logs)
            if (log.type == type)
                devices.push_back(log.deviceID);
        std::sort(devices.begin(), devices.end());
        return devices;
    }

    TempDir m_dir;
    std::shared_ptr<Corvane::Core::CoreService> m_core;
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<FakeDeviceClient>> m_made;
    std::vector<std::shared_ptr<Corvane::EventBase>> m_events;
    std::vector<std::string> m_ruleRecords;
};

} // namespace CorvaneTest
