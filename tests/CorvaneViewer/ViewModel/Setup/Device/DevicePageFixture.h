/*
 * Builds a bridge whose object cache is already filled, so a test can start from known devices
 * without a real core. SetUp() gathers devices and statuses into one full-info event and applies
 * it straight to the bridge's database. Tests then push further events through Deliver(), and
 * TearDown() drains the fake core before the bridge goes. Queued Qt work runs only when Pump()
 * turns the event loop.
 */
#pragma once

// A bridge over the bridge tests' stand-in core with a seeded object cache:
// a recorder "rec" (connected, SSL on 443, web-socket support) with two
// channels, a camera "cam" (not connected, port 8080) and an IPv6 camera.

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace DevicePageTest {

using namespace Corvane;
using namespace Corvane::Core;

// Five passes let work queued by one pass's handlers run in a later one. Without WaitForMoreEvents
// a pass returns once nothing is pending, so this doesn't wait for something still to come.
inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Only the port field matching `ssl` is set; the other keeps its default. With 8080 and false,
// httpPort becomes 8080 and httpsPort is untouched.
inline Core::Device MakeDevice(const std::string& id, const std::string& host, int port, bool ssl)
{
    Core::Device device;
    device.deviceID = id;
    device.name = "name-" + id;
    device.modelName = "MODEL-" + id;
    device.macAddress = "00:09:18:AB:CD:EF";
    device.firmwareVersion = "2.10";
    device.deviceCertificateResult = "Verified";
    device.connectionInfo.host = host;
    device.connectionInfo.user = "admin";
    device.connectionInfo.password = "stored-secret";
    device.connectionInfo.isSSL = ssl;
    if (ssl)
        device.connectionInfo.httpsPort = static_cast<std::uint16_t>(port);
    else
        device.connectionInfo.httpPort = static_cast<std::uint16_t>(port);
    return device;
}

class DevicePageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp() with the core and bridge still null, yet TearDown() runs,
        // hence its null check.
        ASSERT_TRUE(m_home.isValid());
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Settings()->setLocalRecordingPath(m_home.filePath(QStringLiteral("none")));
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device recorder = MakeDevice("rec", "10.0.0.7", 443, true);
        recorder.deviceType = 2;
        recorder.websocketSupported = true;
        recorder.connectionInfo.connectedType = 0;
        for (const char* id : {"1", "2"}) {
            DeviceChannel channel;
            channel.deviceID = "rec";
            channel.channelID = id;
            channel.name = std::string("Cam") + id;
            channel.deviceChannelName = std::string("Cam") + id;
            recorder.channels[id] = channel;
        }
        // The event takes a copy, so the channels must be filled in before this.
        event->devices["rec"] = recorder;
        DeviceStatus connected;
        connected.deviceID = "rec";
        connected.status = 4;
        event->devicesStatus["rec"] = connected;
        event->devices["cam"] = MakeDevice("cam", "10.0.0.8", 8080, false);
        DeviceStatus offline;
        offline.deviceID = "cam";
        offline.status = 1;
        event->devicesStatus["cam"] = offline;
        Core::Device v6 = MakeDevice("v6", "[fd00::5]", 80, false);
        v6.connectionInfo.connectionType = 3;
        v6.macAddress = "0009";
        // Unlike the other two, this device gets no devicesStatus entry.
        event->devices["v6"] = v6;
        m_bridge->DB()->UpdateByEvent(event);
    }

    void TearDown() override
    {
        // Answers still on their way are taken before the bridge goes, so
        // none is left in flight.
        if (m_core)
            m_core->Drain();
        Pump();
        m_bridge.reset();
        m_core.reset();
        Pump();
    }

    // Hands the event to the bridge directly, not through the fake core, and returns after pumping
    // queued follow-up work.
    void Deliver(const std::shared_ptr<EventBase>& event)
    {
        m_bridge->onCoreServiceEvent(event);
        Pump();
    }

    QTemporaryDir m_home;
    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
};

} // namespace DevicePageTest
