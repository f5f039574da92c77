#pragma once

// A started core over a real management database in a temporary folder
// (optionally holding the database tests' scenario rows), whose device
// clients are scripted fakes, and one ordered record of its answers
// ("reply:<code>") and of the events its hub processes ("event:<name>").

#include "Core/CoreTestSupport.h"
#include "Support/FakeDeviceClient.h"
#include "database/DatabaseManagerTestSupport.h"

#include <CoreLogin.h>

#include <CoreService.h>
#include <UserSession.h>
#include <database/DatabaseManager.h>

#include <Events/CoreEvents.h>
#include <Interfaces/ICoreService.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTest {

class CoreHandlersFixture : public ::testing::Test
{
protected:
    using FakeClient = Corvane::Device::Testing::FakeDeviceClient;

    void TearDown() override
    {
        if (m_core && m_core->IsRunning())
            m_core->Stop();
    }

    // Starts the core; `scenario` seeds the database first (then runs
    // m_seedSql on it). Every device
    // client the core makes (protocol type 0 only, like the real factory)
    // is a fake, scripted by `m_prepareClient` when set.
    void StartCore(bool scenario)
    {
        if (scenario) {
            WriteScenario(m_dir);
            if (!m_seedSql.empty())
                Sqlite3(ManagementPath(m_dir), m_seedSql);
        }
        m_core = std::make_shared<Corvane::Core::CoreService>(ShortCoreOptions(m_dir));
        m_core->SetEventObserverForTest([this](const std::shared_ptr<Corvane::EventBase>& event) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_events.push_back(event);
            }
            m_order.add("event:" + event->EventTypeName());
        });
        m_core->SetDeviceClientFactoryForTest(
            [this](const std::string& deviceID, std::int32_t protocolType)
                -> std::shared_ptr<Corvane::Device::BaseDeviceClient> {
                if (protocolType != 0)
                    return {};
                auto client = std::make_shared<FakeClient>(deviceID);
                if (m_prepareClient)
                    m_prepareClient(*client);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_clients.push_back(client);
                return client;
            });
        m_core->Start();
        // The handlers under test are the administrators'.
        EXPECT_TRUE(LogInAdministrator(*m_core));
    }

    // A reply handler that records the answer in order.
    Corvane::ResponseHandler Recorder()
    {
        return [this](const std::shared_ptr<Corvane::ResponseBase>& response) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_replies.push_back(response);
            }
            m_order.add("reply:" + std::to_string(static_cast<int>(response->errorCode)));
        };
    }

    // Waits until the strand has run everything posted so far and what
    // that posted in turn (a registration hops onto the strand twice before
    // it publishes), so every event published by then has been processed.
    void Drain()
    {
        for (int round = 0; round < 6; ++round)
            m_core->RunOnCommandStrandForTest([] {});
    }

    std::vector<std::string> Happened()
    {
        Drain();
        return m_order.items();
    }

    std::shared_ptr<Corvane::ResponseBase> LastReply()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies.empty() ? nullptr : m_replies.back();
    }

    // The processed events of type Event, in order.
    template <class Event>
    std::vector<std::shared_ptr<Event>> EventsOf()
    {
        Drain();
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::shared_ptr<Event>> found;
        for (const auto& event : m_events)
            if (auto typed = std::dynamic_pointer_cast<Event>(event))
                found.push_back(typed);
        return found;
    }

    std::vector<std::shared_ptr<FakeClient>> Clients()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clients;
    }

    // Runs `read` on the strand against the database manager's caches.
    template <class Read>
    void WithDatabase(Read&& read)
    {
        m_core->RunOnCommandStrandForTest([&] { read(*m_core->DatabaseManagerForTest()); });
    }

    TempDir m_dir;
    std::shared_ptr<Corvane::Core::CoreService> m_core;
    std::function<void(FakeClient&)> m_prepareClient;
    std::string m_seedSql;
    OrderRecorder m_order;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Corvane::EventBase>> m_events;
    std::vector<std::shared_ptr<Corvane::ResponseBase>> m_replies;
    std::vector<std::shared_ptr<FakeClient>> m_clients;
};

} // namespace CorvaneTest
