#pragma once

// A bridge over the bridge tests' stand-in core with a seeded object cache
// and, when a test asks, a firmware table in the data folder: what the
// health and dashboard view models read.

#include "FakeCoreService.h"
#include "TreeTestRecords.h"

#include <Events/CoreFullInfoEvent.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Update/QDeviceUpdateManager.h>
#include <Utility/PathUtility.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace HealthTest {

using namespace Corvane;
using namespace Corvane::Core;
using namespace TreeTestRecords;

class BridgeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldPublic = qgetenv("public");
        qputenv("public", m_home.path().toUtf8());
        QDir().mkpath(Corvane::GetAppDocumentsPath());
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->DB()->SetLoginUserID("alice");
    }

    void TearDown() override
    {
        // Answers still on their way are taken before the bridge goes.
        if (m_core)
            m_core->Drain();
        Pump();
        m_bridge.reset();
        m_core.reset();
        if (m_oldPublic.isNull())
            qunsetenv("public");
        else
            qputenv("public", m_oldPublic);
    }

    // The firmware list of the update server, as the bridge keeps it.
    void LoadFirmwareTable(const char* table)
    {
        StoreFirmwareTable(table);
        m_bridge->DeviceUpdateManager()->parseUpdateFwInfoFile();
    }
    // The stored copy of a list downloaded in an earlier run.
    static void StoreFirmwareTable(const char* table)
    {
        QFile file(Corvane::GetAppDocumentsPath() + QStringLiteral("/") + QDeviceUpdateManager::InfoFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(table);
    }

    // The login's full information with the administrator "alice".
    static std::shared_ptr<FullInfoEvent> FullInfo()
    {
        auto event = std::make_shared<FullInfoEvent>();
        UserGroup role;
        role.userGroupID = "role-1";
        role.name = "Operators";
        role.accessAllResource = true;
        event->userGroups[role.userGroupID] = role;
        User user;
        user.userID = "u-1";
        user.loginID = "alice";
        user.userGroupID = role.userGroupID;
        user.userType = 1;
        event->users[user.userID] = user;
        return event;
    }

    void Seed(const std::shared_ptr<FullInfoEvent>& event) { m_bridge->DB()->UpdateByEvent(event); }

    // Hands `event` to the bridge as the core does (cache first), then lets
    // the queued signal arrive.
    void Deliver(const std::shared_ptr<EventBase>& event)
    {
        m_bridge->onCoreServiceEvent(event);
        Pump();
    }

    QTemporaryDir m_home;
    QByteArray m_oldPublic;
    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
};

} // namespace HealthTest
