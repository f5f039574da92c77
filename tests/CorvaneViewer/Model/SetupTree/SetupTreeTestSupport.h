/*
 * Gives a test a core, a bridge over it and a slot for one model watched by Qt's model tester. The
 * usual order is Seed to fill the cache, Make to create the model, then Deliver for each change.
 * Seed writes to the cache directly, while Deliver enters through the bridge and pumps the event
 * loop.
 */
#pragma once

// The setup trees over a bridge whose core is the bridge tests' stand-in:
// events reach the bridge as the core hands them (the cache takes them in
// first) and the trees see them after the queued hop.

#include "../TreeTestRecords.h"
#include "FakeCoreService.h"

#include <BaseTreeItemInfo.h>
#include <BaseTreeModel.h>
#include <DeviceTreeItemInfo.h>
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

namespace SetupTreeTest {

using namespace Corvane;
using namespace Corvane::Core;

using namespace TreeTestRecords;

class SetupTreeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Settings()->setLocalRecordingPath(m_home.filePath(QStringLiteral("none")));
    }

    void TearDown() override
    {
        // The tester watches the model and the model was given a plain pointer to the bridge, so
        // they go in that order. The first Pump runs what is still queued while the bridge is
        // alive.
        m_tester.reset();
        m_model.reset();
        Pump();
        m_bridge.reset();
        m_core.reset();
        Pump();
    }

    template <class Model>
    Model& Make()
    {
        // The fixture keeps ownership. A second call destroys the earlier model, so references to
        // it end there.
        auto model = std::make_unique<Model>(m_bridge.get());
        Model& ref = *model;
        m_model = std::move(model);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        return ref;
    }

    void Deliver(const std::shared_ptr<EventBase>& event)
    {
        m_bridge->onCoreServiceEvent(event);
        Pump();
    }

    void Seed(const std::shared_ptr<FullInfoEvent>& event) { m_bridge->DB()->UpdateByEvent(event); }

    QTemporaryDir m_home;
    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<BaseTreeModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace SetupTreeTest
