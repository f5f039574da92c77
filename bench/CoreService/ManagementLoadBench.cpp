// Loads a large management file (500 devices with 16 channels each, 2,000
// layouts with 16 items each) through the table classes, the way the core
// fills its caches at start-up, and compares with the sqlite3 tool reading
// the same four tables to /dev/null. Prints both times and their ratio.

#include "TestSupport.h"

#include <database/ChannelTable.h>
#include <database/DeviceTable.h>
#include <database/LayoutItemTable.h>
#include <database/LayoutTable.h>
#include <database/ManagementDatabase.h>

#include <QCoreApplication>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

constexpr int Devices = 500;
constexpr int ChannelsPerDevice = 16;
constexpr int Layouts = 2000;
constexpr int ItemsPerLayout = 16;
constexpr int Rounds = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Generate(ManagementDatabase& db)
{
    db.Run([&] {
        db.Transaction();
        for (int d = 0; d < Devices; ++d) {
            Device device;
            device.deviceID = "device-" + std::to_string(d);
            device.name = "Device " + std::to_string(d);
            device.connectionInfo.host = "192.0.2." + std::to_string(d % 250);
            device.connectionInfo.user = "admin";
            device.connectionInfo.password = "password-" + std::to_string(d);
            db.GetDeviceTable().Save(device);
            for (int c = 0; c < ChannelsPerDevice; ++c) {
                DeviceChannel channel;
                channel.deviceID = device.deviceID;
                channel.channelID = std::to_string(c + 1);
                channel.name = "Camera " + std::to_string(c + 1);
                channel.use = true;
                db.GetChannelTable().Save(channel);
            }
        }
        for (int l = 0; l < Layouts; ++l) {
            Layout layout;
            layout.layoutID = "layout-" + std::to_string(l);
            layout.userName = "user-" + std::to_string(l % 20);
            layout.name = "Layout " + std::to_string(l);
            db.GetLayoutTable().Save(layout);
            for (int i = 0; i < ItemsPerLayout; ++i) {
                LayoutItem item;
                item.layoutItemID = layout.layoutID + "-item-" + std::to_string(i);
                item.deviceID = "device-" + std::to_string((l + i) % Devices);
                item.channelID = std::to_string(i + 1);
                item.column = i % 4;
                item.row = i / 4;
                item.fisheyePositions = {{0.5, 0.25, 1.0}};
                db.GetLayoutItemTable().Save(layout.layoutID, item);
            }
        }
        db.Commit();
    });
}

// What the core's start-up load does with these four tables.
std::size_t Load(ManagementDatabase& db)
{
    return db.Run([&] {
        std::map<std::string, Device> devices;
        std::map<std::string, Layout> layouts;
        db.GetDeviceTable().GetAll(devices);
        for (auto& [id, device] : devices)
            db.GetChannelTable().Get(id, device.channels);
        db.GetLayoutTable().GetAll(layouts);
        std::size_t rows = devices.size() + layouts.size();
        for (auto& [id, layout] : layouts) {
            db.GetLayoutItemTable().Get(id, layout.items);
            rows += layout.items.size();
        }
        for (const auto& [id, device] : devices)
            rows += device.channels.size();
        return rows;
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    ManagementDatabase db;
    if (!db.Open(folder)) {
        std::fprintf(stderr, "cannot create the database\n");
        return 1;
    }
    const auto generateStart = Clock::now();
    Generate(db);
    std::printf("generated %d devices x %d channels, %d layouts x %d items in %.2f s\n", Devices,
                ChannelsPerDevice, Layouts, ItemsPerLayout, Seconds(generateStart));
    db.Close();

    double ours = 1e9;
    std::size_t rows = 0;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = Clock::now();
        if (!db.Open(folder))
            return 1;
        rows = Load(db);
        db.Close();
        ours = std::min(ours, Seconds(start));
    }

    const std::string command = "sqlite3 '" + dir.file("management.sqlite") +
                                "' 'SELECT * FROM T_DEVICE; SELECT * FROM T_CHANNEL; "
                                "SELECT * FROM T_LAYOUT; SELECT * FROM T_LAYOUT_ITEM;' > /dev/null";
    double reference = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = Clock::now();
        if (RunCommand(command) != 0) {
            std::fprintf(stderr, "sqlite3 failed\n");
            return 1;
        }
        reference = std::min(reference, Seconds(start));
    }
    std::printf("table classes: %zu rows in %.3f s (open + load, best of %d)\n", rows, ours, Rounds);
    std::printf("sqlite3 tool:  %.3f s (best of %d)\n", reference, Rounds);
    std::printf("ratio (ours / sqlite3): %.2f\n", ours / reference);
    return 0;
}
