#pragma once

// A resource tree over a bridge whose core is the bridge tests' stand-in:
// requests are recorded, events are handed to the bridge as the core would
// (the cache applies them first) and the tree sees them after the queued
// hop. Every model under test is watched by QAbstractItemModelTester.

#include "../TreeTestRecords.h"
#include "FakeCoreService.h"

#include <BaseTreeItemInfo.h>
#include <DeviceTreeItemInfo.h>
#include <ResourceTreeModel.h>
#include <TreeItemModel.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TreeTest {

using namespace Corvane;
using namespace Corvane::Core;

using namespace TreeTestRecords;

inline Webpage MakeWebpage(const std::string& id, const std::string& name)
{
    Webpage page;
    page.webpageID = id;
    page.name = name;
    page.url = "https://intranet.example/" + id;
    page.useAuth = true;
    page.userName = "viewer";
    page.password = "page-secret";
    return page;
}

// An administrator (type 1) unless told otherwise, in a role with playback.
inline void AddLoginUser(FullInfoEvent& event, int userType = 1)
{
    UserGroup role;
    role.userGroupID = "role-1";
    role.name = "Operators";
    role.playback = true;
    role.accessAllResource = true;
    event.userGroups[role.userGroupID] = role;
    User user;
    user.userID = "u-1";
    user.loginID = "alice";
    user.userGroupID = role.userGroupID;
    user.userType = userType;
    event.users[user.userID] = user;
}

inline std::string Dump(const ResourceTreeModel& model, const TreeItemModel* from = nullptr)
{
    std::string out;
    DumpNode(from ? from : model.resourceRoot(), 0, out);
    return out;
}

class TreeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->DB()->SetLoginUserID("alice");
        // No recording folder unless a test makes one.
        m_bridge->Settings()->setLocalRecordingPath(m_home.filePath(QStringLiteral("none")));
    }

    void TearDown() override
    {
        m_tester.reset();
        m_model.reset();
        // Answers still on their way (the bridge's own follow-up requests)
        // are taken before the bridge goes, so none is left in flight.
        if (m_core)
            m_core->Drain();
        Pump();
        m_bridge.reset();
        m_core.reset();
    }

    ResourceTreeModel& MakeModel()
    {
        m_model = std::make_unique<ResourceTreeModel>(m_bridge.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *m_model;
    }

    // Hands `event` to the bridge as the core does (cache first), then lets
    // the queued signal reach the tree.
    void Deliver(const std::shared_ptr<EventBase>& event)
    {
        m_bridge->onCoreServiceEvent(event);
        Pump();
    }

    // The full information of a login, with the administrator "alice".
    std::shared_ptr<FullInfoEvent> FullInfo(int userType = 1)
    {
        auto event = std::make_shared<FullInfoEvent>();
        AddLoginUser(*event, userType);
        return event;
    }

    // Puts `event` into the cache only (the tree is then built by
    // initializeTree, as when a window opens after login).
    void Seed(const std::shared_ptr<FullInfoEvent>& event) { m_bridge->DB()->UpdateByEvent(event); }

    // The requests the tree sent, as "Operation" names, without the bridge's
    // own follow-up requests.
    std::vector<BridgeTest::FakeCoreService::Call> TreeCalls() const
    {
        std::vector<BridgeTest::FakeCoreService::Call> calls;
        for (const auto& call : m_core->Calls())
            if (call.operation != "DeviceGetAllBookmark")
                calls.push_back(call);
        return calls;
    }

    QTemporaryDir m_home;
    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<ResourceTreeModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace TreeTest
