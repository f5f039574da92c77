// DatabaseManager against a program that talks to SQLite directly (the C
// library, loaded at run time), on one large generated file (500 devices
// with 16 channels each, 2,000 layouts with 16 items each, WAL):
//  1. Open + Load: the manager's start-up against reading the same tables,
//     (a) with the same per-device, per-group, per-layout and per-sequence
//     queries, into rows of strings, and (b) the fastest way: one SELECT
//     per table, ordered by the key the caches group the rows by. (a) pays
//     what we pay, so a missing index hides in it; (b) shows it.
//  2. 1,000 SaveLayout calls of 36 items each against the same
//     transactions (delete the items, replace the layout, insert the items,
//     commit) through prepared statements that are reused.
// Prints both times and their ratios.

#include "TestSupport.h"

#include <database/ChannelTable.h>
#include <database/DatabaseManager.h>
#include <database/DeviceTable.h>
#include <database/LayoutItemTable.h>
#include <database/LayoutTable.h>
#include <database/ManagementDatabase.h>

#include <QCoreApplication>

#include <spdlog/spdlog.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

constexpr int Devices = 500;
constexpr int ChannelsPerDevice = 16;
constexpr int Layouts = 2000;
constexpr int ItemsPerLayout = 16;
constexpr int Saves = 1000;
constexpr int ItemsPerSave = 36;
constexpr int Rounds = 3;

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

Layout SavedLayout(int n)
{
    Layout layout;
    layout.layoutID = "layout-" + std::to_string(n % Layouts);
    layout.userName = "user-" + std::to_string(n % 20);
    layout.name = "Saved " + std::to_string(n);
    for (int i = 0; i < ItemsPerSave; ++i) {
        LayoutItem item;
        item.layoutItemID = layout.layoutID + "-saved-" + std::to_string(i);
        item.deviceID = "device-" + std::to_string((n + i) % Devices);
        item.channelID = std::to_string(i % ChannelsPerDevice + 1);
        item.column = i % 6;
        item.row = i / 6;
        item.fisheyePositions = {{0.5, 0.25, 1.0}};
        layout.items.push_back(item);
    }
    return layout;
}

// ---- the direct reference: SQLite's C library ----------------------------------

struct Sqlite
{
    using Db = void;
    using Stmt = void;
    int (*open_v2)(const char*, Db**, int, const char*);
    int (*close)(Db*);
    int (*exec)(Db*, const char*, void*, void*, char**);
    int (*prepare_v2)(Db*, const char*, int, Stmt**, const char**);
    int (*step)(Stmt*);
    int (*reset)(Stmt*);
    int (*finalize)(Stmt*);
    int (*column_count)(Stmt*);
    const unsigned char* (*column_text)(Stmt*, int);
    int (*column_bytes)(Stmt*, int);
    int (*bind_text)(Stmt*, int, const char*, int, void (*)(void*));
    int (*bind_int)(Stmt*, int, int);
    int (*bind_double)(Stmt*, int, double);

    bool Load()
    {
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW);
        if (!library)
            return false;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            return fn != nullptr;
        };
        return get(open_v2, "sqlite3_open_v2") && get(close, "sqlite3_close") && get(exec, "sqlite3_exec") &&
               get(prepare_v2, "sqlite3_prepare_v2") && get(step, "sqlite3_step") && get(reset, "sqlite3_reset") &&
               get(finalize, "sqlite3_finalize") && get(column_count, "sqlite3_column_count") &&
               get(column_text, "sqlite3_column_text") && get(column_bytes, "sqlite3_column_bytes") &&
               get(bind_text, "sqlite3_bind_text") && get(bind_int, "sqlite3_bind_int") &&
               get(bind_double, "sqlite3_bind_double");
    }
};

constexpr int SqliteRow = 100;
constexpr int OpenReadWrite = 0x2 | 0x4;
void (*const Transient)(void*) = reinterpret_cast<void (*)(void*)>(-1);

using Rows = std::vector<std::vector<std::string>>;

class Direct
{
public:
    Direct(Sqlite& api, const std::string& path)
        : m_api(api)
    {
        m_api.open_v2(path.c_str(), &m_db, OpenReadWrite, nullptr);
        // The connection settings of ManagementDatabase.
        m_api.exec(m_db, "pragma synchronous=NORMAL; pragma journal_mode = WAL; pragma cache_size = -32768;",
                   nullptr, nullptr, nullptr);
    }
    ~Direct()
    {
        for (auto& [sql, stmt] : m_statements)
            m_api.finalize(stmt);
        m_api.close(m_db);
    }

    void* Statement(const char* sql)
    {
        auto& stmt = m_statements[sql];
        if (!stmt)
            m_api.prepare_v2(m_db, sql, -1, &stmt, nullptr);
        m_api.reset(stmt);
        return stmt;
    }

    Rows Select(const char* sql, const std::string* key = nullptr)
    {
        void* stmt = Statement(sql);
        if (key)
            m_api.bind_text(stmt, 1, key->c_str(), int(key->size()), Transient);
        Rows rows;
        const int columns = m_api.column_count(stmt);
        while (m_api.step(stmt) == SqliteRow) {
            std::vector<std::string> row(columns);
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = m_api.column_text(stmt, c);
                if (text)
                    row[c].assign(reinterpret_cast<const char*>(text), m_api.column_bytes(stmt, c));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::size_t LoadAll()
    {
        std::map<std::string, Rows> caches;
        for (const char* table : {"T_CLOUD", "T_SERVICE", "T_USER", "T_WEBPAGE", "T_BOOKMARK", "T_EVENT_RULE",
                                  "T_EVENT_SCHEDULE", "T_EMAIL", "T_SERVICE_SETTINGS", "T_LDAP", "T_STATISTICS",
                                  "T_GROUP", "T_GROUP_MAPPING"})
            caches[table] = Select((std::string("SELECT * FROM [") + table + "]").c_str());
        std::size_t rows = 0;
        auto perKey = [&](const char* parent, const char* child) {
            Rows parents = Select(parent);
            rows += parents.size();
            for (const auto& row : parents)
                rows += Select(child, &row[0]).size();
        };
        perKey("SELECT * FROM [T_DEVICE]", "SELECT * FROM [T_CHANNEL] WHERE DEVICE_ID=?");
        perKey("SELECT * FROM [T_USER_GROUP]", "SELECT * FROM [T_USER_GROUP_RESOURCE] WHERE USER_GROUP_ID=?");
        perKey("SELECT * FROM [T_LAYOUT]", "SELECT * FROM [T_LAYOUT_ITEM] WHERE LAYOUT_ID=?");
        perKey("SELECT * FROM [T_SEQUENCE]", "SELECT * FROM [T_SEQUENCE_ITEM] WHERE SEQUENCE_ID=?");
        return rows;
    }

    std::size_t LoadOrdered()
    {
        std::size_t rows = 0;
        for (const char* sql :
             {"SELECT * FROM [T_CLOUD]", "SELECT * FROM [T_SERVICE]", "SELECT * FROM [T_USER]",
              "SELECT * FROM [T_WEBPAGE]", "SELECT * FROM [T_BOOKMARK]", "SELECT * FROM [T_EVENT_RULE]",
              "SELECT * FROM [T_EVENT_SCHEDULE]", "SELECT * FROM [T_EMAIL]", "SELECT * FROM [T_SERVICE_SETTINGS]",
              "SELECT * FROM [T_LDAP]", "SELECT * FROM [T_STATISTICS]", "SELECT * FROM [T_GROUP]",
              "SELECT * FROM [T_GROUP_MAPPING]", "SELECT * FROM [T_DEVICE] ORDER BY DEVICE_ID",
              "SELECT * FROM [T_CHANNEL] ORDER BY DEVICE_ID, CHANNEL_ID",
              "SELECT * FROM [T_USER_GROUP] ORDER BY USER_GROUP_ID",
              "SELECT * FROM [T_USER_GROUP_RESOURCE] ORDER BY USER_GROUP_ID",
              "SELECT * FROM [T_LAYOUT] ORDER BY LAYOUT_ID", "SELECT * FROM [T_LAYOUT_ITEM] ORDER BY LAYOUT_ID",
              "SELECT * FROM [T_SEQUENCE] ORDER BY SEQUENCE_ID",
              "SELECT * FROM [T_SEQUENCE_ITEM] ORDER BY SEQUENCE_ID"})
            rows += Select(sql).size();
        return rows;
    }

    void SaveLayout(const Layout& layout)
    {
        m_api.exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        void* remove = Statement("DELETE FROM [T_LAYOUT_ITEM] WHERE LAYOUT_ID=?");
        Text(remove, 1, layout.layoutID);
        m_api.step(remove);
        void* save = Statement("INSERT OR REPLACE INTO [T_LAYOUT] (LAYOUT_ID,USERNAME,NAME,LOCKED,CELL_WIDTH,"
                               "CELL_HEIGHT,CELL_SPACING,FILL_MODE,STREAM_PROFILE) VALUES (?,?,?,?,?,?,?,?,?)");
        Text(save, 1, layout.layoutID);
        Text(save, 2, layout.userName);
        Text(save, 3, layout.name);
        m_api.bind_int(save, 4, layout.locked);
        m_api.bind_double(save, 5, layout.cellWidth);
        m_api.bind_double(save, 6, layout.cellHeight);
        m_api.bind_double(save, 7, layout.cellSpacing);
        m_api.bind_int(save, 8, layout.fillMode);
        m_api.bind_int(save, 9, layout.streamProfile);
        m_api.step(save);
        void* item = Statement(
            "INSERT OR REPLACE INTO [T_LAYOUT_ITEM] (LAYOUT_ITEM_ID,LAYOUT_ID,ITEM_TYPE,ITEM_ID,PARENT_ID,[COLUMN],"
            "COLUMN_COUNT,[ROW],ROW_COUNT,ROTATION,DISPLAY_INFO,ZOOM_TARGET_NX,ZOOM_TARGET_NY,ZOOM_TARGET_NWIDTH,"
            "ZOOM_TARGET_NHEIGHT,ZOOM_TARGET_ID,BRIGHTNESS,CONTRAST,IMAGE_BACKGROUND,IMAGE_OPACITY,FILL_MODE,"
            "STREAM_PROFILE,FISHEYE_DEWARP_ENABLE,FISHEYE_VIEW_MODE,FISHEYE_VIEW_PARAM,FISHEYE_FILE_ENABLE,"
            "FISHEYE_FILE_LENSTYPE,FISHEYE_FILE_LOCATION,FISHEYE_FILE_ROLL_ANGLE) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const LayoutItem& i : layout.items) {
            m_api.reset(item);
            Text(item, 1, i.layoutItemID);
            Text(item, 2, layout.layoutID);
            m_api.bind_int(item, 3, i.itemType);
            Text(item, 4, i.channelID);
            Text(item, 5, i.deviceID);
            const int ints[] = {i.column, i.columnCount, i.row, i.rowCount, i.rotation, i.displayInfo};
            for (int k = 0; k < 6; ++k)
                m_api.bind_int(item, 6 + k, ints[k]);
            const double floats[] = {i.zoomTargetNX, i.zoomTargetNY, i.zoomTargetNWidth, i.zoomTargetNHeight};
            for (int k = 0; k < 4; ++k)
                m_api.bind_double(item, 12 + k, floats[k]);
            Text(item, 16, i.zoomTargetID);
            m_api.bind_double(item, 17, i.brightness);
            m_api.bind_double(item, 18, i.contrast);
            m_api.bind_int(item, 19, i.imageBackground);
            m_api.bind_double(item, 20, i.imageOpacity);
            m_api.bind_int(item, 21, i.fillMode);
            m_api.bind_int(item, 22, i.streamProfile);
            m_api.bind_int(item, 23, i.fisheyeDewarpEnable);
            m_api.bind_int(item, 24, i.fisheyeViewMode);
            Text(item, 25, LayoutItemTable::PositionsToJson(i.fisheyePositions));
            m_api.bind_int(item, 26, i.fisheyeFileEnable);
            Text(item, 27, i.fisheyeFileLensType);
            m_api.bind_int(item, 28, i.fisheyeFileLocation);
            m_api.bind_double(item, 29, i.fisheyeFileRollAngle);
            m_api.step(item);
        }
        m_api.exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void Text(void* stmt, int index, const std::string& text)
    {
        m_api.bind_text(stmt, index, text.c_str(), int(text.size()), Transient);
    }

    Sqlite& m_api;
    void* m_db = nullptr;
    std::map<std::string, void*> m_statements;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    Sqlite api;
    if (!api.Load()) {
        std::fprintf(stderr, "cannot load libsqlite3.so.0\n");
        return 1;
    }
    TempDir ours, theirs;
    {
        ManagementDatabase db;
        if (!db.Open(QString::fromStdString(ours.path()))) {
            std::fprintf(stderr, "cannot create the database\n");
            return 1;
        }
        const auto start = Clock::now();
        Generate(db);
        std::printf("generated %d devices x %d channels, %d layouts x %d items in %.2f s\n", Devices,
                    ChannelsPerDevice, Layouts, ItemsPerLayout, Seconds(start));
        db.Close();
    }
    const std::string oursFile = ours.file("management.sqlite");
    const std::string theirsFile = theirs.file("management.sqlite");
    if (RunCommand("sqlite3 '" + oursFile + "' \"VACUUM INTO '" + theirsFile + "'\"") != 0) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }

    DatabaseManager::Options options;
    options.dataDirectory = QString::fromStdString(ours.path());
    auto manager = std::make_shared<DatabaseManager>(options);

    double oursLoad = 1e9, theirsLoad = 1e9, orderedLoad = 1e9;
    std::size_t theirRows = 0;
    for (int round = 0; round < Rounds; ++round) {
        auto start = Clock::now();
        if (!manager->Open())
            return 1;
        oursLoad = std::min(oursLoad, Seconds(start));
        manager->Close();
        start = Clock::now();
        {
            Direct direct(api, theirsFile);
            theirRows = direct.LoadAll();
        }
        theirsLoad = std::min(theirsLoad, Seconds(start));
        start = Clock::now();
        {
            Direct direct(api, theirsFile);
            direct.LoadOrdered();
        }
        orderedLoad = std::min(orderedLoad, Seconds(start));
    }

    if (!manager->Open())
        return 1;
    auto start = Clock::now();
    for (int n = 0; n < Saves; ++n)
        if (manager->SaveLayout(SavedLayout(n)) != ErrorCode::Success) {
            std::fprintf(stderr, "SaveLayout failed\n");
            return 1;
        }
    const double oursSave = Seconds(start);
    manager->Close();
    double theirsSave = 0;
    {
        Direct direct(api, theirsFile);
        start = Clock::now();
        for (int n = 0; n < Saves; ++n)
            direct.SaveLayout(SavedLayout(n));
        theirsSave = Seconds(start);
    }
    const std::string check = "SELECT count(*) FROM T_LAYOUT_ITEM;";
    std::string a, b;
    RunCommand("sqlite3 '" + oursFile + "' '" + check + "'", &a);
    RunCommand("sqlite3 '" + theirsFile + "' '" + check + "'", &b);
    for (std::string* text : {&a, &b})
        while (!text->empty() && text->back() == '\n')
            text->pop_back();

    std::printf("open + load:   DatabaseManager %.3f s, direct SQLite %.3f s (%zu rows; best of %d)\n", oursLoad,
                theirsLoad, theirRows, Rounds);
    std::printf("ratio open + load (ours / direct): %.2f\n", oursLoad / theirsLoad);
    std::printf("open + load, direct SQLite with one ordered SELECT per table: %.3f s\n", orderedLoad);
    std::printf("ratio open + load (ours / direct ordered): %.2f (aim <= 1.5)\n", oursLoad / orderedLoad);
    std::printf("%d x SaveLayout(%d items): DatabaseManager %.3f s, direct SQLite %.3f s\n", Saves, ItemsPerSave,
                oursSave, theirsSave);
    std::printf("ratio SaveLayout (ours / direct): %.2f\n", oursSave / theirsSave);
    std::printf("layout item rows after the saves: ours %s, direct %s\n", a.c_str(), b.c_str());
    return 0;
}
