#pragma once

// A bridge over the bridge tests' stand-in core with a seeded object cache:
// the schedules "Always", "Office", "aardvark" and "Zeta", a rule "Night"
// that uses "Office", a recorder "rec" and a user group with two users.

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/EventRule.h>
#include <Records/EventSchedule.h>
#include <Settings/QLocalSettings.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace EventSetupTest {

using namespace Corvane;
using namespace Corvane::Core;

inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline EventSchedule MakeSchedule(const std::string& id, const std::string& name, char hours = '1')
{
    return EventSchedule{id, name, std::string(192, hours)};
}

inline EventRuleItemRecord Channel(const std::string& device, const std::string& channel)
{
    EventRuleItemRecord item;
    item.isChannel = true;
    item.deviceID = device;
    item.channelID = channel;
    return item;
}

class EventSetupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // This computer's settings file goes to the test's own folder.
        m_savedPublic = qgetenv("public");
        qputenv("public", m_home.path().toLocal8Bit());
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->Settings()->setLocalRecordingPath(m_home.filePath(QStringLiteral("none")));
        auto event = std::make_shared<FullInfoEvent>();
        event->eventSchedules["s-always"] = MakeSchedule("s-always", "Always");
        event->eventSchedules["s-office"] = MakeSchedule("s-office", "Office", '0');
        event->eventSchedules["s-aard"] = MakeSchedule("s-aard", "aardvark");
        event->eventSchedules["s-zeta"] = MakeSchedule("s-zeta", "Zeta");
        EventRule night;
        night.eventRuleID = "r-night";
        night.name = "Night";
        night.isEnabled = true;
        night.scheduleID = "s-office";
        night.waitingTime = 3;
        EventRuleTrigger motion;
        motion.type = "MotionDetection";
        motion.items = {Channel("rec", "1")};
        night.events = {motion};
        night.alertAlarmAction.useAction = true;
        night.alertAlarmAction.items = {Channel("rec", "2")};
        event->eventRules["r-night"] = night;
        Core::Device recorder;
        recorder.deviceID = "rec";
        recorder.name = "Recorder";
        recorder.modelName = "MODEL";
        recorder.connectionInfo.host = "10.0.0.7";
        event->devices["rec"] = recorder;
        Seed(event);
    }

    void TearDown() override
    {
        Pump();
        m_bridge.reset();
        m_core.reset();
        Pump();
        if (m_savedPublic.isNull())
            qunsetenv("public");
        else
            qputenv("public", m_savedPublic);
    }

    void Seed(const std::shared_ptr<FullInfoEvent>& event) { m_bridge->DB()->UpdateByEvent(event); }

    // Hands an event to the bridge as the core would: the cache takes it
    // in, then the screens hear of it.
    void Deliver(const std::shared_ptr<EventBase>& event)
    {
        m_bridge->onCoreServiceEvent(event);
        Pump();
    }

    // Waits until the stand-in core saw `count` calls and their answers
    // came back.
    void Settle(std::size_t count)
    {
        BridgeTest::WaitFor([&] { return m_core->Calls().size() >= count; });
        m_core->Drain();
        Pump();
    }

    template <class Request>
    std::shared_ptr<Request> LastRequest(const std::string& operation) const
    {
        const auto calls = m_core->CallsOf(operation);
        return calls.empty() ? nullptr : std::static_pointer_cast<Request>(calls.back().request);
    }

    QTemporaryDir m_home;
    QByteArray m_savedPublic;
    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
};

} // namespace EventSetupTest
