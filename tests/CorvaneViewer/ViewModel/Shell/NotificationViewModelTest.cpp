// System notifications from the core's event road: events pass the real
// bridge and object cache before the view model sees them.

#include "ShellCoreRig.h"

#include <EventListModel.h>
#include <EventModel.h>
#include <NotificationViewModel.h>
#include <ShellTexts.h>

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreServiceEvents.h>
#include <Events/CoreViewerEvents.h>
#include <Locale/QLocaleManager.h>
#include <Utility/DataSaveProblems.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace Corvane::Core;
using ShellTest::ShellCoreRig;
using ShellTest::WaitFor;

std::shared_ptr<ShowSystemAlarmPanelEvent> Alarm(const char* type, bool service, bool device, bool channel, bool start,
                                                 const char* deviceId = "dev-1")
{
    auto event = std::make_shared<ShowSystemAlarmPanelEvent>();
    event->eventLog.type = type;
    event->eventLog.serviceUtcTimeMsec = 1'765'000'000'000;
    event->eventLog.isService = service;
    event->eventLog.serviceID = "service-1";
    event->eventLog.isDevice = device;
    event->eventLog.deviceID = deviceId;
    event->eventLog.isChannel = channel;
    event->eventLog.channelID = "2";
    event->eventLog.isStart = start;
    return event;
}

TEST(NotificationViewModel, EntriesFollowTheRecordsFlags)
{
    ShellCoreRig rig;
    // Start-up gives the locale manager the interface language.
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
    NotificationViewModel notifications(rig.bridge.get());
    EventListModel& list = *notifications.eventListModel();
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy received(&notifications, &NotificationViewModel::newSystemAlarmReceived);

    auto added = std::make_shared<AddDeviceEvent>();
    added->device.deviceID = "dev-1";
    added->device.name = "Warehouse NVR";
    DeviceChannel channel;
    channel.deviceID = "dev-1";
    channel.channelID = "2";
    channel.name = "Loading dock";
    added->device.channels["2"] = channel;
    added->deviceStatus.deviceID = "dev-1";
    rig.bridge->onCoreServiceEvent(added);

    struct Case
    {
        std::shared_ptr<Corvane::EventBase> event;
        const char* sourceId; // null: no entry
        const char* sourceName;
        const char* alarmType;
        bool timed;
    };
    const Case cases[] = {
        {Alarm("SystemEvent.IFrameMode", true, false, false, false), "", "Service", "SystemEvent.IFrameMode", true},
        {Alarm("SystemEvent.HDDFull", true, false, false, false), nullptr, "", "", false},
        {Alarm("SystemEvent.FanError", false, true, false, false), "dev-1", "Warehouse NVR", "SystemEvent.FanError", true},
        {Alarm("SystemEvent.FanError", false, true, false, false, "removed"), nullptr, "", "", false},
        {Alarm("SystemEvent.HDDFail", false, true, true, false), "dev-1", "Warehouse NVR", "SystemEvent.HDDFail", true},
        {Alarm("AlarmInput", false, false, true, true), nullptr, "", "", false},
        {Alarm("AlarmInput", false, false, true, false), "dev-1_2", "Loading dock", "AlarmInput", true},
        {Alarm("SystemEvent.RecordingError", false, false, false, false), nullptr, "", "", false},
        {std::make_shared<ShowSystemUpdatePanelEvent>(), "", "", "SystemEvent.UpdateSoftware", false},
        {std::make_shared<ShowSystemUpdatePanelEvent>(), "", "", "SystemEvent.UpdateSoftware", false},
    };
    int expected = 0;
    for (const Case& c : cases) {
        const auto type = c.event->EventTypeId();
        rig.bridge->onCoreServiceEvent(c.event);
        // Delivered through the bridge's queued signal.
        if (c.sourceId) {
            ++expected;
            ASSERT_TRUE(WaitFor([&] { return list.count() == expected; })) << c.alarmType;
            const EventModel* entry = list.at(expected - 1);
            EXPECT_EQ(entry->sourceId(), QString::fromLatin1(c.sourceId));
            EXPECT_EQ(entry->sourceName(), QString::fromLatin1(c.sourceName));
            EXPECT_EQ(entry->alarmType(), QString::fromLatin1(c.alarmType));
            EXPECT_EQ(entry->occurrenceTime().isEmpty(), !c.timed);
            EXPECT_EQ(entry->utcTime(), c.timed ? 1'765'000'000'000 : 0);
            ASSERT_EQ(received.count(), expected);
            EXPECT_EQ(received.last().at(0).toString(), QString::fromLatin1(c.sourceName));
            EXPECT_EQ(received.last().at(1).toString(), QString::fromLatin1(c.alarmType));
        } else {
            // A record that makes no entry: the next case proves it was seen.
            QCoreApplication::processEvents();
            EXPECT_EQ(list.count(), expected) << type;
        }
    }
    // Entries are never merged; the list removes one or all.
    list.removeAt(0);
    EXPECT_EQ(list.count(), expected - 1);
    notifications.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(NotificationViewModel, TitlesAndMessagesOfAlarmTypes)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"SystemEvent.DualSMPSFail", "Dual power system failure", "Power failure occurred. Check the power LED."},
        {"SDFull", "SD card full", "The video cannot be saved because the SD card is full. Check the SD card status."},
        {"SystemEvent.NetCamTrafficOverFlow", "Network traffic overload",
         "The amount of data has exceeded the transfer bandwidth of the device during remote transfer. Some of the "
         "channels will be played in I-frame. Reduce the number of users or channels that are monitored."},
        {"SystemEvent.CoreService.DeviceDisconnectedWithError", "Disconnected", "Disconnected"},
        {"SystemEvent.UpdateSoftware", "Upgrade Corvane Viewer",
         "You can download and install the latest version of Corvane Viewer."},
        {"SystemEvent.DevicePasswordExpiry", "Device password expired",
         "The device password has expired. Set a new password."},
        {"SystemEvent.CoreService.DeviceAccountDeleted", "Delete device account", "The device account has been deleted."},
        {"Vendor.Unknown", "Vendor.Unknown", "Vendor.Unknown"},
    };
    for (const auto& [type, title, message] : cases) {
        EXPECT_EQ(ShellTexts::alarmTitle(QString::fromLatin1(type)), QString::fromLatin1(title));
        EXPECT_EQ(ShellTexts::alarmMessage(QString::fromLatin1(type)), QString::fromLatin1(message));
    }
}

// A damaged "log.sqlite": the header's list gets one entry saying the data
// cannot be saved, naming the file and why; later failures add nothing.
TEST(NotificationViewModel, DataThatCannotBeSavedIsToldOnce)
{
    Corvane::DataSaveProblems::ResetForTest();
    QString logDatabase;
    {
        ShellCoreRig rig([&](const QString& folder) {
            logDatabase = folder + QStringLiteral("/log.sqlite");
            QFile file(logDatabase);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(6000, '\x5a'));
        });
        NotificationViewModel notifications(rig.bridge.get());
        EventListModel& list = *notifications.eventListModel();
        QSignalSpy received(&notifications, &NotificationViewModel::newSystemAlarmReceived);
        ASSERT_TRUE(WaitFor([&] { return list.count() == 1; }));
        const EventModel* entry = list.at(0);
        EXPECT_EQ(entry->alarmType(), QStringLiteral("SystemEvent.DataNotSaved"));
        EXPECT_TRUE(entry->sourceName().startsWith(logDatabase + QStringLiteral(": "))) << entry->sourceName().toStdString();
        EXPECT_EQ(ShellTexts::alarmTitle(entry->alarmType()), QStringLiteral("Data cannot be saved"));

        Corvane::DataSaveProblems::Report("viewer_settings.ini", "/elsewhere", "its folder is read-only");
        QCoreApplication::processEvents();
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(received.count(), 1);
    }
    Corvane::DataSaveProblems::ResetForTest();
}

} // namespace
