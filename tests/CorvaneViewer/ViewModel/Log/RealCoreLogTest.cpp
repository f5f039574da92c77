// The three log tables against the real core: a log.sqlite written by the
// core's own table classes (texts with commas, quotes, line breaks and a
// leading '=', a removed device), read back through the core's log queries.

#include "LogTestFixture.h"

#include <AuditLogViewModel.h>
#include <EventLogViewModel.h>
#include <SystemLogViewModel.h>
#include <ViewerCoreRig.h>

#include <LogManagerAuditRecords.h>
#include <database/AuditLogTable.h>
#include <database/DeletedChannelTable.h>
#include <database/DeletedDeviceTable.h>
#include <database/EventLogTable.h>
#include <database/LogDatabase.h>
#include <database/SystemLogTable.h>

#include <QDateTime>
#include <QSignalSpy>

#include <filesystem>

using namespace LogTest;

namespace {

// Writes the log that the test reads back, all of it about the removed device "gone" or the
// service itself. Every time is an offset before `now`, which fixes the row order in advance.
void PopulateLog(const std::string& folder, std::int64_t now)
{
    std::filesystem::create_directories(folder);
    LogDatabase database;
    ASSERT_TRUE(database.Open(QString::fromStdString(folder)));
    database.Run([&] {
        // All rows go in as one transaction, ended by the Commit below.
        database.Transaction();
        // The oldest event, so it lands in row 1 of a table sorted newest first. Its texts hold
        // what CSV must quote: a comma, quotes and a line break.
        database.GetEventLogTable().Save(
            MakeEvent(now - 3000, "gone", "2", "MotionDetection", {{"Note", "a,b \"c\"\nd"}}, {{"Cmd", "=1+1"}}));
        database.GetEventLogTable().Save(MakeEvent(now - 2000, "gone", "2", "Tampering"));
        // The event's own channel ID is empty; the channel is named in the source parameters, from
        // which the table's "Channel 2" comes.
        EventLog system = MakeEvent(now - 1000, "gone", "", "SystemEvent.SDFull", {{"ChannelID", "2"}, {"SystemID", "1"}});
        database.GetSystemLogTable().Save(system);
        // Without a device and marked as the service's own, this entry is expected to show
        // "Service" as its device.
        EventLog service = MakeEvent(now - 500, "", "", "SystemEvent.CoreService.DeviceDisconnectedWithError");
        service.isService = true;
        database.GetSystemLogTable().Save(service);
        AuditLog audit = MakeAudit(now - 1500, "Service", "Device Settings", 1, "gone", "", AuditOperationDetail(2));
        audit.sessionID = "session";
        database.GetAuditLogTable().Save(audit);
        // Without this row and the channel row below, the tables would have no source for the
        // names "Old NVR" and "Dock".
        DeletedDevice device;
        device.deviceID = "gone";
        device.name = "Old NVR";
        device.createTime = now - 100;
        database.GetDeletedDeviceTable().Save(device);
        DeletedChannel channel;
        channel.deviceID = "gone";
        channel.channelID = "2";
        channel.name = "Dock";
        database.GetDeletedChannelTable().Save(now - 100, channel);
        database.Commit();
    });
    // Closed before the core starts on the same folder.
    database.Close();
}

TEST(RealCoreLogTest, TablesReadWhatTheCoreWrote)
{
    // This test does not use the LogFixture class, so it sets the date formats itself.
    UseEnglishDates();
    CorvaneTest::ViewerCoreRig rig;
    // One instant serves both the written rows and the searched range of an hour either way, so
    // all rows lie well inside it.
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // The rig's first core uses the folder "core1".
    PopulateLog(rig.dir().file("core1"), now);
    ASSERT_TRUE(rig.startCore()) << rig.error();
    ASSERT_TRUE(rig.setUp()) << rig.error();
    ASSERT_TRUE(rig.logIn()) << rig.error();
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(now - 3600000);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(now + 3600000);

    EventLogViewModel events(rig.bridge());
    QAbstractItemModelTester eventsTester(&events, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spy is set up before the search starts, so that a finish signal cannot slip by
    // uncounted.
    QSignalSpy eventsDone(&events, &EventLogViewModel::searchFinished);
    events.searchFromDB(from, to, true, {}, true, {});
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return eventsDone.count() > 0; }));
    ASSERT_EQ(events.rowCount(), 2) << rig.logs();
    EXPECT_EQ(Column(events, 2), "Dock [Deleted],Dock [Deleted]");
    const std::string description = events.data(events.index(1, 4)).toString().toStdString();
    // Name and value are joined by "=", and the value "=1+1" brings its own, hence the two in
    // "Cmd==1+1".
    EXPECT_EQ(description, "Note=a,b \"c\"\nd , Cmd==1+1");
    QTemporaryDir dir;
    QSignalSpy exported(&events, &EventLogViewModel::exportFinished);
    ASSERT_TRUE(events.exportCSV(dir.path(), "events.csv"));
    // wait() notices just those signals that come after it is called, so an export already
    // finished is caught by the count first.
    ASSERT_TRUE(exported.count() > 0 || exported.wait(10000));
    const QByteArray csv = ReadFile(dir.filePath("events.csv"));
    // The field is quoted as a whole and its inner quotes are doubled: "c" becomes ""c"". The line
    // break stays as it is inside the quotes.
    EXPECT_TRUE(csv.endsWith(",Dock [Deleted],MotionDetection,\"Note=a,b \"\"c\"\"\nd , Cmd==1+1\"\n"))
        << csv.constData();

    AuditLogViewModel audits(rig.bridge());
    QSignalSpy auditsDone(&audits, &AuditLogViewModel::searchFinished);
    audits.search(from, to);
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return auditsDone.count() > 0; }));
    // The service's own set-up and login entries come with the written one.
    audits.filter({}, {"gone"}, {}, {});
    ASSERT_EQ(audits.rowCount(), 1);
    EXPECT_EQ(audits.data(audits.index(0, 2)).toString(), QStringLiteral("Old NVR [Deleted]"));
    EXPECT_EQ(audits.data(audits.index(0, 4)).toString(), QStringLiteral("Device is deleted."));

    SystemLogViewModel systems(rig.bridge());
    QSignalSpy systemsDone(&systems, &SystemLogViewModel::searchFinished);
    systems.search(from, to, true, {}, true, {});
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return systemsDone.count() > 0; }));
    ASSERT_EQ(systems.rowCount(), 2);
    // The service entry is 500 ms old and the device's 1000 ms, so the service comes first.
    EXPECT_EQ(Column(systems, 1), "Service,Old NVR [Deleted]");
    EXPECT_EQ(systems.data(systems.index(1, 3)).toString(), QStringLiteral("Channel 2"));
}

} // namespace
