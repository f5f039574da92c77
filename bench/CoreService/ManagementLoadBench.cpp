// Loads a large management file (500 devices with 16 channels each, 2,000
// layouts with 16 items each) through the table classes, the way the core
// fills its caches at start-up, and compares with the fastest way the
// sqlite3 tool reads the same rows: one SELECT per table, ordered by the
// key the caches group them by, printed to /dev/null. Also times the rows
// read with one statement per device and per layout, with and without the
// layout item index. Prints the times and the ratio.

#include "TestSupport.h"

#include <database/ChannelTable.h>
#include <database/DeviceTable.h>
#include <database/LayoutItemTable.h>
#include <database/LayoutTable.h>
#include <database/ManagementDatabase.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <string>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

constexpr int Devices = 500;
constexpr int ChannelsPerDevice = 16;
constexpr int Layouts = 2000;
constexpr int ItemsPerLayout = 16;
constexpr int Rounds = 9;
// The reference: one SELECT per table, ordered by the key the caches group
// the rows by.
constexpr const char* OrderedSelects =
    "SELECT * FROM T_DEVICE ORDER BY DEVICE_ID; SELECT * FROM T_CHANNEL ORDER BY DEVICE_ID, CHANNEL_ID; "
    "SELECT * FROM T_LAYOUT ORDER BY LAYOUT_ID; SELECT * FROM T_LAYOUT_ITEM ORDER BY LAYOUT_ID;";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// distinctPositions: every item gets a fisheye document of its own instead
// of the same one.
void Generate(ManagementDatabase& db, bool distinctPositions)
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
                if (distinctPositions)
                    item.fisheyePositions[0].pan = l * ItemsPerLayout + i;
                db.GetLayoutItemTable().Save(layout.layoutID, item);
            }
        }
        db.Commit();
    });
}

// What the core's start-up load does with these four tables: one statement
// per table, the child rows handed to their parents.
std::size_t Load(ManagementDatabase& db)
{
    return db.Run([&] {
        std::map<std::string, Device> devices;
        std::map<std::string, Layout> layouts;
        std::map<std::string, std::map<std::string, DeviceChannel>> channels;
        std::map<std::string, std::list<LayoutItem>> items;
        db.GetDeviceTable().GetAll(devices);
        db.GetChannelTable().GetAll(channels);
        db.GetLayoutTable().GetAll(layouts);
        db.GetLayoutItemTable().GetAll(items);
        std::size_t rows = devices.size() + layouts.size();
        for (auto& [id, device] : devices) {
            if (auto found = channels.find(id); found != channels.end())
                device.channels.merge(found->second);
            rows += device.channels.size();
        }
        for (auto& [id, layout] : layouts) {
            if (auto found = items.find(id); found != items.end())
                layout.items.splice(layout.items.end(), found->second);
            rows += layout.items.size();
        }
        return rows;
    });
}

// The same rows read with one statement per device and per layout, as
// readers of a single layout do: this is where the layout item index
// counts.
std::size_t LoadPerParent(ManagementDatabase& db)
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

// Best of Rounds of open + load through the table classes.
double TimeOurs(ManagementDatabase& db, const QString& folder, std::size_t& rows)
{
    double best = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = Clock::now();
        if (!db.Open(folder))
            return -1;
        rows = Load(db);
        db.Close();
        best = std::min(best, Seconds(start));
    }
    return best;
}

// Best of Rounds of the sqlite3 tool running `statements` on `file`.
double TimeSqlite3(const std::string& file, const std::string& statements)
{
    const std::string command = "sqlite3 '" + file + "' '" + statements + "' > /dev/null";
    double best = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = Clock::now();
        if (RunCommand(command) != 0)
            return -1;
        best = std::min(best, Seconds(start));
    }
    return best;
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
    Generate(db, false);
    std::printf("generated %d devices x %d channels, %d layouts x %d items in %.2f s\n", Devices,
                ChannelsPerDevice, Layouts, ItemsPerLayout, Seconds(generateStart));
    db.Close();
    const std::string file = dir.file("management.sqlite");

    // "--load-only N": N rounds of open + load and nothing else, to run
    // under a profiler.
    if (argc == 3 && std::string(argv[1]) == "--load-only") {
        std::size_t rows = 0;
        for (int round = std::atoi(argv[2]); round > 0; --round)
            if (TimeOurs(db, folder, rows) < 0)
                return 1;
        return 0;
    }

    std::size_t rows = 0;
    const double ours = TimeOurs(db, folder, rows);
    const double ordered = TimeSqlite3(file, OrderedSelects);
    const double unordered = TimeSqlite3(file, "SELECT * FROM T_DEVICE; SELECT * FROM T_CHANNEL; "
                                               "SELECT * FROM T_LAYOUT; SELECT * FROM T_LAYOUT_ITEM;");
    if (ours < 0 || ordered < 0 || unordered < 0) {
        std::fprintf(stderr, "a load failed\n");
        return 1;
    }

    // The load with one statement per parent, on the file with the layout
    // item index and on the same connection once the index is dropped (as
    // a build that made no index would read it). Our open makes the index
    // again, so the drop comes after it.
    auto timeLoad = [&](int rounds) {
        double best = 1e9;
        for (int round = 0; round < rounds; ++round) {
            const auto start = Clock::now();
            LoadPerParent(db);
            best = std::min(best, Seconds(start));
        }
        return best;
    };
    if (!db.Open(folder))
        return 1;
    const double loadWithIndex = timeLoad(Rounds);
    db.Run([&] {
        QSqlQuery(QSqlDatabase::database(db.ConnectionName(), false))
            .exec(QStringLiteral("DROP INDEX IDX_T_LAYOUT_ITEM_LAYOUT_ID"));
    });
    // Slow enough that one round tells.
    const double loadWithoutIndex = timeLoad(1);
    db.Close();

    // The same rows where no two items share a fisheye document, so none
    // is read from the memo of the last one.
    TempDir distinctDir;
    double oursDistinct = 0;
    {
        ManagementDatabase distinct;
        const QString distinctFolder = QString::fromStdString(distinctDir.path());
        if (!distinct.Open(distinctFolder))
            return 1;
        Generate(distinct, true);
        distinct.Close();
        std::size_t distinctRows = 0;
        oursDistinct = TimeOurs(distinct, distinctFolder, distinctRows);
    }
    const double orderedDistinct = TimeSqlite3(distinctDir.file("management.sqlite"), OrderedSelects);

    std::printf("table classes: %zu rows in %.3f s (open + load, best of %d)\n", rows, ours, Rounds);
    std::printf("sqlite3 tool, one ordered SELECT per table: %.3f s (best of %d)\n", ordered, Rounds);
    std::printf("sqlite3 tool, one unordered SELECT per table: %.3f s (best of %d)\n", unordered, Rounds);
    std::printf("load with one statement per device and layout: %.3f s with the layout item index, %.3f s "
                "without\n",
                loadWithIndex, loadWithoutIndex);
    std::printf("ratio (ours / sqlite3 ordered): %.2f (aim <= 1.5)\n", ours / ordered);
    std::printf("every item with a fisheye document of its own: table classes %.3f s, sqlite3 ordered %.3f s, "
                "ratio %.2f\n",
                oursDistinct, orderedDistinct, oursDistinct / orderedDistinct);
    return 0;
}
