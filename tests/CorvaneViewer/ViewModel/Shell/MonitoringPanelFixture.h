#pragma once

// The alarm and bookmark panels' view models against the stand-in core and
// the real bridge and object cache: one device "dev-1" with the cameras
// "1" Gate (1920 x 1080), "2" Dock (1280 x 1024) and "3" Yard (no
// resolution). Events pass the bridge as the core's would.

#include "FakeCoreService.h"

#include <Events/CoreDeviceEvents.h>
#include <Events/EventBase.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace PanelTest {

inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class MonitoringPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start-up gives the locale manager the interface language.
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->DB()->SetLoginUserID("alice");
        auto added = std::make_shared<Corvane::Core::AddDeviceEvent>();
        added->device.deviceID = "dev-1";
        added->device.name = "Warehouse NVR";
        for (const auto& [id, name, width, height] : std::vector<std::tuple<std::string, std::string, int, int>>{
                 {"1", "Gate", 1920, 1080}, {"2", "Dock", 1280, 1024}, {"3", "Yard", 0, 0}}) {
            Corvane::Core::DeviceChannel channel;
            channel.deviceID = "dev-1";
            channel.channelID = id;
            channel.name = name;
            channel.highWidth = width;
            channel.highHeight = height;
            added->device.channels[id] = channel;
        }
        added->deviceStatus.deviceID = "dev-1";
        m_bridge->onCoreServiceEvent(added);
        Pump();
    }
    void TearDown() override
    {
        // No answer is left on its way to a view model that is gone.
        m_core->Drain();
        Pump();
    }

    // Through the bridge: the cache first, then the queued signal.
    void Send(std::shared_ptr<Corvane::EventBase> event)
    {
        m_bridge->onCoreServiceEvent(event);
        Pump();
    }

    static std::shared_ptr<Corvane::Core::SaveChannelsEvent> Rename(const char* channelId, const char* name)
    {
        auto saved = std::make_shared<Corvane::Core::SaveChannelsEvent>();
        Corvane::Core::DeviceChannel channel;
        channel.deviceID = "dev-1";
        channel.channelID = channelId;
        channel.name = name;
        saved->channels.push_back(channel);
        return saved;
    }

    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
};

} // namespace PanelTest
