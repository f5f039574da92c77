/*
 * Builds the ground the log tests stand on: a bridge over a fake core, a small cache of two
 * devices, and helpers that make records and flatten table models into strings. The fixture's
 * SetUp feeds the devices to the bridge as a full-info event, so names are looked up in the cache
 * it fills. Tests then give the fake core answers built from the record makers, let a model
 * search, and compare its text. Queued events are run both before and after the bridge goes away.
 */
#pragma once

// A bridge over the stand-in core with a seeded object cache, records as
// the log database returns them, and the table contents as text.

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/AuditLog.h>
#include <Records/DeletedDevice.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/EventLog.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LogTest {

using namespace Corvane;
using namespace Corvane::Core;

// Dates in the user interface's formats, as the viewer sets them at start.
inline void UseEnglishDates()
{
    Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
}

// Runs the event loop in five short rounds of up to 5 ms, so that events posted by a handler in
// one round still get their turn in a later one.
inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline EventLog MakeEvent(std::int64_t time, const std::string& device, const std::string& channel,
                          const std::string& type, std::map<std::string, std::string> source = {},
                          std::map<std::string, std::string> data = {})
{
    EventLog record;
    // The ID is put together from the arguments: device "d1", channel "1" and time 1000 give
    // "d1-1-1000". Two events of one channel need different times to have different IDs.
    record.eventLogID = device + "-" + channel + "-" + std::to_string(time);
    record.serviceUtcTimeMsec = time;
    record.deviceUtcTimeMsec = time;
    record.type = type;
    record.deviceID = device;
    // Set even when the channel ID is empty, as it is for the system events the tests make.
    record.isChannel = true;
    record.channelID = channel;
    record.sourceParameters = std::move(source);
    record.dataParameters = std::move(data);
    return record;
}

inline AuditLog MakeAudit(std::int64_t time, const std::string& user, const std::string& type, std::uint32_t itemType,
                          const std::string& itemID, const std::string& parentID, const std::string& detail)
{
    AuditLog record;
    // The user is not part of the ID, so entries of one type need different times to stay
    // distinct.
    record.auditLogID = type + std::to_string(time);
    record.userName = user;
    record.actionType = type;
    record.createTime = time;
    record.itemType = itemType;
    record.itemID = itemID;
    record.parentID = parentID;
    record.action = detail;
    return record;
}

inline std::shared_ptr<std::map<std::string, DeletedDevice>> Deleted(const std::string& device,
                                                                       const std::string& name,
                                                                       std::map<std::string, std::string> channels = {})
{
    auto map = std::make_shared<std::map<std::string, DeletedDevice>>();
    // Indexing the empty map creates the entry, keyed by the same ID that is stored inside it.
    DeletedDevice& entry = (*map)[device];
    entry.deviceID = device;
    entry.name = name;
    for (const auto& [id, channelName] : channels)
        entry.channels[id].name = channelName;
    return map;
}

// The shown rows, one line each, cells joined by " | ".
inline std::string Rows(const QAbstractItemModel& model)
{
    std::string out;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column)).toString();
        out += cells.join(QStringLiteral(" | ")).toStdString() + "\n";
    }
    return out;
}

// One column of the shown rows, joined by ",".
inline std::string Column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
    // Cells are joined without quoting, so a comma inside a cell looks like a border between two
    // cells.
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.data(model.index(row, column), role).toString();
    return cells.join(QLatin1Char(',')).toStdString();
}

// A file that can't be opened reads as empty, the same as a file without content.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseEnglishDates();
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        // Device "d1" with channels "1" (Lobby) and "2" (Yard); "d2" with "1" (Gate).
        auto event = std::make_shared<FullInfoEvent>();
        event->devices["d1"] = MakeDevice("d1", "Recorder A", {{"1", "Lobby"}, {"2", "Yard"}});
        event->devices["d2"] = MakeDevice("d2", "Recorder B", {{"1", "Gate"}});
        m_bridge->DB()->UpdateByEvent(event);
    }

    void TearDown() override
    {
        // Delivers what is still queued while the bridge exists; the second call handles what its
        // destruction leaves behind.
        Pump();
        m_bridge.reset();
        Pump();
    }

    static Core::Device MakeDevice(const std::string& id, const std::string& name,
                                   std::vector<std::pair<std::string, std::string>> channels)
    {
        Core::Device device;
        device.deviceID = id;
        device.name = name;
        for (const auto& [channelID, channelName] : channels) {
            // The map key and the channelID field must agree, so both come from the same pair.
            DeviceChannel& channel = device.channels[channelID];
            channel.deviceID = id;
            channel.channelID = channelID;
            channel.name = channelName;
            channel.use = true;
            channel.supportEventSearch = true;
        }
        return device;
    }

    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    // Declared after the core it was built on, so it is also destroyed first if TearDown has not
    // reset it.
    std::unique_ptr<QCoreServiceManager> m_bridge;
    QTemporaryDir m_dir;
};

} // namespace LogTest
