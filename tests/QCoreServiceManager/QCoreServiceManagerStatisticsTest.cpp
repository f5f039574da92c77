// Usage statistics on the bridge: folding a run's counters into the stored
// record, sending it to the core, and the anonymous JSON summary.

#include "FakeCoreService.h"

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <Events/CoreDeviceEvents.h>
#include <Records/Device.h>
#include <Records/Statistics.h>
#include <Requests/ServiceMaintenanceRequests.h>
#include <Statistics/StatisticsSettings.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace BridgeTest {
namespace {

// Checks the usage counters at three stages, each building on a record made by Stored(). FoldRun
// is called directly on a table of edge cases. Next a started bridge takes its session figures
// from the cache, folds them in, and both the request reaching the fake core and the cached record
// are compared. The summary test puts a record and devices straight into the cache of a bridge it
// never starts, then parses the JSON that comes back.
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// Builds the stored side of a fold. The machine id is fixed, because the fold must carry it
// through and the summary test derives the expected storage id from it.
Statistics Stored(std::int32_t count, std::int32_t minutes, std::int32_t mediaOpens, std::int32_t average)
{
    Statistics record;
    record.machineId = "machine-1";
    record.executionCount = count;
    record.executionMinutes = minutes;
    record.mediaOpenCount = mediaOpens;
    record.averageResponseTime = average;
    return record;
}

TEST(BridgeStatistics, FoldRunTable)
{
    // Input and expected result of one fold. The session holds the number of opens and then their
    // summed milliseconds, not an average; the last four fields are the expected values.
    struct Row
    {
        const char* name;
        Statistics stored;
        SessionStatistics session;
        std::int64_t seconds;
        std::int32_t count, minutes, mediaOpens, average;
    };
    // The average is weighted by opens: 4 x 200 ms stored plus 400 ms in the session is 1200 ms
    // over 8 opens, so 150. Division drops the fraction, as 100 ms over 3 opens gives 33. Counters
    // stop at the 32-bit maximum instead of wrapping, and a run that ends before it starts adds no
    // minutes but still counts as a run.
    const Row rows[] = {
        {"no media opened", Stored(5, 10, 4, 200), {0, 0}, 600, 6, 20, 4, 200},
        {"4 x 100 ms over 4 x 200 ms", Stored(0, 0, 4, 200), {4, 400}, 60, 1, 1, 8, 150},
        {"59 s adds no minute", Stored(0, 7, 0, 0), {0, 0}, 59, 1, 7, 0, 0},
        {"first opens", Stored(0, 0, 0, 0), {3, 100}, 3600, 1, 60, 3, 33},
        // 3000 x 1,000,000 ms is past 32 bits: the average is still right.
        {"average past 32 bits", Stored(1, 0, 3000, 1000000), {1000, 1000000000}, 0, 2, 0, 4000, 1000000},
        {"counters at their limit", Stored(Max32, Max32, Max32, 10), {5, 50}, 120, Max32, Max32, Max32, 10},
        {"clock set back", Stored(1, 9, 0, 0), {0, 0}, -3600, 2, 9, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The run ends row.seconds after a fixed start, so a negative value puts the end before
        // the start.
        const Statistics out = QCoreServiceManager::FoldRun(row.stored, row.session, 1000000, 1000000 + row.seconds);
        EXPECT_EQ(out.machineId, "machine-1");
        EXPECT_EQ(out.executionCount, row.count);
        EXPECT_EQ(out.executionMinutes, row.minutes);
        EXPECT_EQ(out.mediaOpenCount, row.mediaOpens);
        EXPECT_EQ(out.averageResponseTime, row.average);
    }
}

TEST(BridgeStatistics, UpdateFoldsTheCacheAndSendsTheRecordToTheCore)
{
    auto core = std::make_shared<FakeCoreService>();
    std::atomic<bool> answered{false};
    core->SetReplier("UpdateStatistics", [&answered](const std::shared_ptr<RequestBase>&, const ResponseHandler& handler) {
        handler(std::make_shared<ResponseBase>());
        // Set only after the handler has returned, so a waiter that sees it knows the reply has
        // already been handed over. Atomic because the core's thread writes it while the test
        // polls.
        answered = true;
    });
    QCoreServiceManager bridge(core);
    bridge.Start();
    bridge.DB()->SetStatisticsInfo(Stored(2, 30, 4, 200));
    // Four opens of 100 ms against the stored four of 200 ms: (800 + 400) / 8 gives the 150
    // expected below.
    for (int i = 0; i < 4; ++i)
        bridge.DB()->AddMediaResponseTime(100);
    bridge.updateStatistics();
    ASSERT_TRUE(WaitFor([&] { return !core->CallsOf("UpdateStatistics").empty(); }));
    const auto sent = std::dynamic_pointer_cast<UpdateStatisticsRequest>(core->CallsOf("UpdateStatistics")[0].request);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->statistics.executionCount, 3);
    EXPECT_EQ(sent->statistics.mediaOpenCount, 8);
    EXPECT_EQ(sent->statistics.averageResponseTime, 150);
    // The folded record also goes back into the cache, so a later read agrees with what was sent.
    EXPECT_EQ(bridge.DB()->GetStatisticsInfo().executionCount, 3);
    // The answer is taken in before the bridge goes, not sent to it while it
    // is being destroyed.
    EXPECT_TRUE(WaitFor([&] { return answered.load(); }));
    QCoreApplication::processEvents();
    bridge.Stop();
}

TEST(BridgeStatistics, SummaryJson)
{
    auto core = std::make_shared<FakeCoreService>();
    QCoreServiceManager bridge(core);
    Statistics record = Stored(12, 340, 9, 120);
    record.installedUtc = 1700000000;
    record.layoutOpenCount = 5;
    record.channelOpenCount = 21;
    bridge.DB()->SetStatisticsInfo(record);

    // A recognisable start value shows that the call overwrites its argument.
    QString storageId = QStringLiteral("untouched");
    QJsonObject summary = QJsonDocument::fromJson(bridge.getStatisticsJson(storageId)).object();
    const QString passphrase = Corvane::StatisticsSettings::DefaultPassphrase();
    EXPECT_EQ(storageId, QCoreServiceManager::Pseudonym(QStringLiteral("machine-1"), passphrase));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(storageId).hasMatch()) << storageId.toStdString();
    // Checked apart from emptiness, since toObject() on a missing key also gives an empty object.
    EXPECT_TRUE(summary["devices"].isObject());
    EXPECT_TRUE(summary["devices"].toObject().isEmpty());

    struct DeviceRow
    {
        const char* id;
        const char* mac;
        std::int32_t connectedType;
        const char* method;
    };
    // Types 0 to 8 each have their own method name; values outside that range, here 42 and -1,
    // fall back to "IPv4". The MAC addresses must differ, because devices are keyed by them in the
    // summary.
    const DeviceRow rows[] = {
        {"d1", "00:16:6C:00:00:01", 0, "StaticIPv4"},   {"d2", "00:16:6C:00:00:02", 1, "CorvaneDDNS"},
        {"d3", "00:16:6C:00:00:03", 2, "HttpUrl"},      {"d4", "00:16:6C:00:00:04", 3, "P2P"},
        {"d5", "00:16:6C:00:00:05", 4, "P2P_RELAY"},    {"d6", "00:16:6C:00:00:06", 5, "StaticIPv6"},
        {"d7", "00:16:6C:00:00:07", 6, "Z4_DDNS"},      {"d8", "00:16:6C:00:00:08", 7, "Z4_SIP"},
        {"d9", "00:16:6C:00:00:09", 8, "Z4_SIP_RELAY"}, {"e1", "00:16:6C:00:00:10", 42, "IPv4"},
        {"e2", "00:16:6C:00:00:11", -1, "IPv4"},
    };
    for (const DeviceRow& row : rows) {
        auto add = std::make_shared<AddDeviceEvent>();
        add->device.deviceID = row.id;
        add->device.macAddress = row.mac;
        add->device.modelName = "XNR-6410";
        add->device.connectionInfo.connectedType = row.connectedType;
        add->device.connectionInfo.registrationMsec = 777;
        // Three channels with two in use, so the total and the used count cannot be confused.
        add->device.channels["1"].use = true;
        add->device.channels["2"].use = false;
        add->device.channels["3"].use = true;
        bridge.DB()->UpdateByEvent(add);
    }
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    summary = QJsonDocument::fromJson(bridge.getStatisticsJson(storageId)).object();
    // keys() comes back sorted, so this list must be alphabetical; the exact match also catches
    // any extra field.
    EXPECT_EQ(summary.keys(), (QStringList{"average_media_response_msec", "country", "devices", "execution_count",
                                           "execution_minutes", "installed_date", "last_updated_date",
                                           "layout_channel_count", "layout_open_count", "os", "version"}));
    EXPECT_EQ(summary["execution_count"].toInt(), 12);
    EXPECT_EQ(summary["execution_minutes"].toInt(), 340);
    EXPECT_EQ(summary["layout_open_count"].toInt(), 5);
    // Filled from channelOpenCount, not from the number of channels on the devices.
    EXPECT_EQ(summary["layout_channel_count"].toInt(), 21);
    EXPECT_EQ(summary["average_media_response_msec"].toInt(), 120);
    EXPECT_EQ(summary["installed_date"].toInt(), 1700000000);
    EXPECT_GE(summary["last_updated_date"].toVariant().toLongLong(), before);
    const QJsonObject devices = summary["devices"].toObject();
    ASSERT_EQ(devices.size(), int(std::size(rows)));
    for (const DeviceRow& row : rows) {
        SCOPED_TRACE(row.id);
        // Looked up by the pseudonym of the MAC address. A missing key yields an empty object, so
        // the checks below fail instead of crashing.
        const QJsonObject device =
            devices[QCoreServiceManager::Pseudonym(QString::fromLatin1(row.mac), passphrase)].toObject();
        EXPECT_EQ(device["method"].toString(), row.method);
        EXPECT_EQ(device["model"].toString(), "XNR-6410");
        EXPECT_EQ(device["registration_time"].toInt(), 777);
        EXPECT_EQ(device["channels"].toInt(), 3);
        EXPECT_EQ(device["channels_used"].toInt(), 2);
    }
    // No machine or device identity in the clear.
    const QByteArray json = bridge.getStatisticsJson(storageId);
    EXPECT_FALSE(json.contains("machine-1"));
    // All rows share this address prefix, so one search covers every device.
    EXPECT_FALSE(json.contains("00:16:6C"));
}

} // namespace
} // namespace BridgeTest
