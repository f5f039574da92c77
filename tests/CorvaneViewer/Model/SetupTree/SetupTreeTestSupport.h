#pragma once

// The setup trees over a bridge whose core is the bridge tests' stand-in:
// events reach the bridge as the core hands them (the cache takes them in
// first) and the trees see them after the queued hop.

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

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SetupTreeTest {

using namespace Corvane;
using namespace Corvane::Core;

inline const std::string NilId = "00000000-0000-0000-0000-000000000000";

inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline Group MakeGroup(const std::string& id, const std::string& name, const std::string& parent = NilId)
{
    Group group;
    group.groupID = id;
    group.name = name;
    group.parentGroupID = parent;
    return group;
}

inline DeviceChannel MakeChannel(const std::string& device, const std::string& channel, const std::string& name,
                                 bool use = true)
{
    DeviceChannel record;
    record.deviceID = device;
    record.channelID = channel;
    record.name = name;
    record.deviceChannelName = "model-" + channel;
    record.use = use;
    return record;
}

inline Core::Device MakeDevice(const std::string& id, std::vector<DeviceChannel> channels,
                               const std::string& host = "10.0.0.5")
{
    Core::Device device;
    device.deviceID = id;
    device.name = "dev " + id;
    device.modelName = "NVR-16";
    device.connectionInfo.host = host;
    for (auto& channel : channels)
        device.channels[channel.channelID] = channel;
    return device;
}

inline DeviceStatus MakeStatus(const std::string& device, std::map<std::string, int> channels, int status = 4)
{
    DeviceStatus record;
    record.deviceID = device;
    record.status = status;
    for (const auto& [channel, value] : channels) {
        ChannelStatus entry;
        entry.deviceID = device;
        entry.channelID = channel;
        entry.status = value;
        record.channelStatuses[channel] = entry;
    }
    return record;
}

// One node per line, indented by depth: "name [type/status]".
inline void DumpNode(const TreeItemModel* node, int depth, std::string& out)
{
    for (const TreeItemModel* child : node->children()) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + child->displayName().toStdString() + " [" +
               std::to_string(child->itemType()) + "/" + std::to_string(child->itemInfo()->itemStatus()) + "]\n";
        DumpNode(child, depth + 1, out);
    }
}

inline std::string Dump(const TreeItemModel* from)
{
    std::string out;
    DumpNode(from, 0, out);
    return out;
}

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
