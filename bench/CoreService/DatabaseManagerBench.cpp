// DatabaseManager against a program that talks to SQLite directly (the C
// library, loaded at run time), on one large generated file (500 devices
// with 16 channels each, 2,000 layouts with 16 items each, WAL):
//  1. Open + Load: the manager's start-up against reading the same tables,
//     (a) with the same per-device, per-group, per-layout and per-sequence
//     queries, into rows of strings, and (b) one SELECT per table, ordered
//     by the key the caches group the rows by. Both sides open their
//     connection inside the timing (start-up counted on both). The ratio is
//     taken against the faster of (a) and (b) in each round, the fair
//     reference; (a) pays what we pay, so a missing index hides in it.
//  2. 1,000 SaveLayout calls of 36 items each against the same
//     transactions (delete the items, replace the layout, insert the items,
//     commit) through prepared statements that are reused.
// Each part runs for a number of rounds (first argument, default 5, at
// least 3) with the order of the sides rotated every round; each round
// checks that every side did the work (the rows each load read, the rows
// each side's saves left in T_LAYOUT_ITEM) and a round that fails prints
// why and gives no ratio. The end prints the median ratio and its spread
// over the rounds, on process CPU time (getrusage; the machine is shared
// with builds, which moves wall time more than CPU time), with wall time
// beside it. Run with scripts/bench.sh DatabaseManagerBench.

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
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

// Generate writes 500 + 500 x 16 + 2,000 + 2,000 x 16 = 42,500 rows from these sizes, and the load
// checks in main derive their expected count from them, so a change here carries through.
constexpr int Devices = 500;
constexpr int ChannelsPerDevice = 16;
constexpr int Layouts = 2000;
// Must not exceed ChannelsPerDevice: item i refers to channel i + 1, which exists only up to 16.
constexpr int ItemsPerLayout = 16;
// Must not exceed Layouts. SavedLayout wraps the layout number, so more saves than layouts would
// overwrite earlier ones and the expected row counts in part 2 would no longer hold.
constexpr int Saves = 1000;
constexpr int ItemsPerSave = 36;

using Clock = std::chrono::steady_clock;

// Process CPU seconds (user + system, every thread).
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The kernel reports whole seconds and microseconds apart; 2 s and 500,000 us become 2.5.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Both values are in seconds; main multiplies by 1000 where it prints milliseconds.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// Runs `work` and returns its wall and CPU time.
Timing Time(const std::function<void()>& work)
{
    // CPU time is read first here and last in the return (a braced list is evaluated left to
    // right), so the wall interval lies inside the CPU interval and both cover the whole of
    // `work`.
    const double cpu = CpuSeconds();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds() - cpu};
}

// Sorts its own copy, so the caller's list keeps its round order. The list must not be empty: with
// no values the even branch would index before the start. {1.4, 1.0, 1.2} gives 1.2, and {1, 2, 3,
// 4} gives 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median (min-max)" of a list of values.
std::string Spread(const std::vector<double>& values, const char* format = "%.2f")
{
    // Dereferencing these iterators needs at least one value; main calls this only for lists of
    // three rounds or more.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char median[32], range[64];
    std::snprintf(median, sizeof median, format, Median(values));
    // The format is used twice to build the range, "%.2f" becoming "%.2f-%.2f", so it must hold
    // exactly one conversion for a double. {1.0, 1.2, 1.5} comes out as "1.20 (rounds 1.00-1.50)".
    const std::string f = std::string(format) + "-" + format;
    std::snprintf(range, sizeof range, f.c_str(), *low, *high);
    return std::string(median) + " (rounds " + range + ")";
}

void Generate(ManagementDatabase& db)
{
    db.Run([&] {
        // One transaction spans all the rows; without it each Save would be a commit of its own
        // and generating would take far longer.
        db.Transaction();
        for (int d = 0; d < Devices; ++d) {
            Device device;
            device.deviceID = "device-" + std::to_string(d);
            device.name = "Device " + std::to_string(d);
            // The last part stays within 0 to 249, so device 250 shares its host with device 0;
            // the device IDs remain distinct.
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
                // Neighbouring layouts start at neighbouring devices and wrap at the end: item 1
                // of layout 499 points at device 0, channel 2. Each item therefore refers to a
                // device and channel generated above.
                item.deviceID = "device-" + std::to_string((l + i) % Devices);
                item.channelID = std::to_string(i + 1);
                // Fills a 4 x 4 grid row by row; item 6 lands in column 2, row 1.
                item.column = i % 4;
                item.row = i / 4;
                item.fisheyePositions = {{0.5, 0.25, 1.0}};
                db.GetLayoutItemTable().Save(layout.layoutID, item);
            }
        }
        db.Commit();
    });
}

// Builds the layout for save number n. It takes the ID of a generated layout, so the save replaces
// existing rows instead of adding a layout, and it gives the same content for the same n, so each
// round leaves the file in the same state.
Layout SavedLayout(int n)
{
    Layout layout;
    layout.layoutID = "layout-" + std::to_string(n % Layouts);
    layout.userName = "user-" + std::to_string(n % 20);
    layout.name = "Saved " + std::to_string(n);
    for (int i = 0; i < ItemsPerSave; ++i) {
        LayoutItem item;
        // LayoutItemRows recognises saved rows by the "-saved-" in this ID. The generator writes
        // "-item-" instead, so the two kinds can be counted apart.
        item.layoutItemID = layout.layoutID + "-saved-" + std::to_string(i);
        item.deviceID = "device-" + std::to_string((n + i) % Devices);
        // There are more items than channels, so the channel wraps: item 15 uses channel 16, item
        // 16 uses channel 1 and item 35 uses channel 4.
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
    // These signatures are written by hand because no SQLite header is included, so the compiler
    // can't check them against the library. They have to match its C interface exactly. The
    // callback of exec is declared as a plain pointer, and the calls below pass null for it.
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

    // Has to succeed before a Direct is built, as the pointers have no value until then. The
    // library handle is never closed, which keeps the functions mapped until the process ends.
    bool Load()
    {
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW);
        if (!library)
            return false;
        // Casts the symbol to the type of the member it is stored in. `fn` is a reference, so the
        // reference has to be stripped from its type before the cast. The chain of && below stops
        // at the first missing symbol and makes Load return false.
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

constexpr int SqliteOk = 0;
constexpr int SqliteRow = 100;
constexpr int SqliteDone = 101;
constexpr int OpenReadWrite = 0x2 | 0x4;
// Passed as the destructor of a bound text, this value tells SQLite to copy the bytes during the
// bind call. Callers may then bind strings that are gone before the statement is stepped.
void (*const Transient)(void*) = reinterpret_cast<void (*)(void*)>(-1);

using Rows = std::vector<std::vector<std::string>>;

// Holds one connection and the statements prepared on it, each prepared once per SQL text and
// reused until the object goes. main builds a new one for each run, so no prepared statement
// carries over from one round to the next.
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
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized statements.
        for (auto& [sql, stmt] : m_statements)
            m_api.finalize(stmt);
        m_api.close(m_db);
    }

    // Returns the statement for this SQL, ready to be bound and stepped again. The pointer belongs
    // to m_statements and stays valid until the destructor, so SaveLayout can hold several at
    // once.
    void* Statement(const char* sql)
    {
        // The first use inserts a null entry, which prepare then fills through the reference. If
        // prepare fails the entry stays null and the next call tries again. The map copies the SQL
        // into its key, so LoadAll can pass the text of a temporary string.
        auto& stmt = m_statements[sql];
        if (!stmt)
            m_api.prepare_v2(m_db, sql, -1, &stmt, nullptr);
        // A statement that has been stepped must be reset before new values can be bound. Reset
        // keeps the old bindings, so callers bind each parameter they use.
        m_api.reset(stmt);
        return stmt;
    }

    // Runs a query to its end and copies each row into strings; `key`, when given, fills the
    // single parameter of the query. A step that fails ends the loop just as the last row does, so
    // an error shows up as too few rows, which the count check in main is there to catch.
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
                // The text is fetched before its length, because column_bytes then gives the size
                // of that text form, also for a numeric column. A NULL column returns no pointer
                // and leaves the string empty.
                const unsigned char* text = m_api.column_text(stmt, c);
                if (text)
                    row[c].assign(reinterpret_cast<const char*>(text), m_api.column_bytes(stmt, c));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Returns only the rows of the four parent and child pairs. The flat tables are read for their
    // cost but not counted, which is why main accepts a larger figure from LoadOrdered.
    std::size_t LoadAll()
    {
        // Keeps the rows of the flat tables in memory until the load ends, as a cache would.
        std::map<std::string, Rows> caches;
        for (const char* table : {"T_CLOUD", "T_SERVICE", "T_USER", "T_WEBPAGE", "T_BOOKMARK", "T_EVENT_RULE",
                                  "T_EVENT_SCHEDULE", "T_EMAIL", "T_SERVICE_SETTINGS", "T_LDAP", "T_STATISTICS",
                                  "T_GROUP", "T_GROUP_MAPPING"})
            caches[table] = Select((std::string("SELECT * FROM [") + table + "]").c_str());
        std::size_t rows = 0;
        // One query for the parents, then one child query per parent through the same prepared
        // statement. For devices that is 1 + 500 queries and 500 + 8,000 counted rows. The key is
        // column 0 of the parent row, so the ID has to be the first column of each parent table.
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

    // Reads each table with a single query, 21 in all, where LoadAll needs more than 2,500 because
    // of its query per device and per layout. Sorting by the parent key puts the children of one
    // parent next to each other. The sum includes the flat tables.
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

    // False when any statement fails (then rolled back).
    bool SaveLayout(const Layout& layout)
    {
        // Nothing has been started when BEGIN fails, so this exit needs no rollback.
        if (m_api.exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SqliteOk)
            return false;
        // Once a step fails, the && keeps the later steps from running. The bindings still happen
        // but have no effect, and the end of the method rolls back.
        bool ok = true;
        // The old items have to go first. Saved items carry other IDs than generated ones, so
        // INSERT OR REPLACE alone would leave the 16 old rows beside the 36 new ones. Deleting no
        // rows also ends in SqliteDone.
        void* remove = Statement("DELETE FROM [T_LAYOUT_ITEM] WHERE LAYOUT_ID=?");
        Text(remove, 1, layout.layoutID);
        ok = ok && m_api.step(remove) == SqliteDone;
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
        ok = ok && m_api.step(save) == SqliteDone;
        // Looked up once, outside the loop, so the long SQL text isn't searched for again for each
        // item.
        void* item = Statement(
            "INSERT OR REPLACE INTO [T_LAYOUT_ITEM] (LAYOUT_ITEM_ID,LAYOUT_ID,ITEM_TYPE,ITEM_ID,PARENT_ID,[COLUMN],"
            "COLUMN_COUNT,[ROW],ROW_COUNT,ROTATION,DISPLAY_INFO,ZOOM_TARGET_NX,ZOOM_TARGET_NY,ZOOM_TARGET_NWIDTH,"
            "ZOOM_TARGET_NHEIGHT,ZOOM_TARGET_ID,BRIGHTNESS,CONTRAST,IMAGE_BACKGROUND,IMAGE_OPACITY,FILL_MODE,"
            "STREAM_PROFILE,FISHEYE_DEWARP_ENABLE,FISHEYE_VIEW_MODE,FISHEYE_VIEW_PARAM,FISHEYE_FILE_ENABLE,"
            "FISHEYE_FILE_LENSTYPE,FISHEYE_FILE_LOCATION,FISHEYE_FILE_ROLL_ANGLE) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const LayoutItem& i : layout.items) {
            // The step of the previous item left the statement finished, and SQLite refuses new
            // bindings until it is reset. All 29 parameters are bound again below, so nothing of
            // the previous item carries over.
            m_api.reset(item);
            Text(item, 1, i.layoutItemID);
            Text(item, 2, layout.layoutID);
            m_api.bind_int(item, 3, i.itemType);
            // The channel goes into ITEM_ID and its device into PARENT_ID.
            Text(item, 4, i.channelID);
            Text(item, 5, i.deviceID);
            // The order must follow the column list, where parameters 6 to 11 run from [COLUMN] to
            // DISPLAY_INFO; k = 2 binds the row to parameter 8.
            const int ints[] = {i.column, i.columnCount, i.row, i.rowCount, i.rotation, i.displayInfo};
            for (int k = 0; k < 6; ++k)
                m_api.bind_int(item, 6 + k, ints[k]);
            // Parameters 12 to 15, again in column order; k = 3 binds the height to parameter 15.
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
            // Uses the conversion of LayoutItemTable, so this side pays for building the JSON too.
            // The string is a temporary that ends with this line, which works because Text has
            // SQLite copy it.
            Text(item, 25, LayoutItemTable::PositionsToJson(i.fisheyePositions));
            m_api.bind_int(item, 26, i.fisheyeFileEnable);
            Text(item, 27, i.fisheyeFileLensType);
            m_api.bind_int(item, 28, i.fisheyeFileLocation);
            m_api.bind_double(item, 29, i.fisheyeFileRollAngle);
            ok = ok && m_api.step(item) == SqliteDone;
        }
        // COMMIT is tried only when each step succeeded. A failed step and a failed COMMIT both
        // end in ROLLBACK, which leaves the connection free for the BEGIN of the next layout.
        if (!ok || m_api.exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SqliteOk) {
            m_api.exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        return true;
    }

private:
    // Parameter numbers start at 1. The length is given in bytes, so SQLite doesn't have to look
    // for the terminating zero.
    void Text(void* stmt, int index, const std::string& text)
    {
        m_api.bind_text(stmt, index, text.c_str(), int(text.size()), Transient);
    }

    // Only referenced, so the function table has to outlive this object; main declares it ahead of
    // the runs.
    Sqlite& m_api;
    void* m_db = nullptr;
    std::map<std::string, void*> m_statements;
};

// Rows of T_LAYOUT_ITEM in a file, and those the saves wrote; -1 when the
// file cannot be read.
std::pair<long, long> LayoutItemRows(const std::string& file)
{
    std::string out;
    // The tool prints both numbers on one line, such as "52000|36000". On an empty table the sum
    // is NULL and prints as nothing, so the scan below finds one number and the result is -1 for
    // both.
    if (RunCommand("sqlite3 '" + file +
                       "' \"SELECT count(*), sum(LAYOUT_ITEM_ID LIKE '%-saved-%') FROM T_LAYOUT_ITEM;\"",
                   &out) != 0)
        return {-1, -1};
    long all = -1, saved = -1;
    if (std::sscanf(out.c_str(), "%ld|%ld", &all, &saved) != 2)
        return {-1, -1};
    return {all, saved};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    // At least three rounds, since the summary refuses to give a ratio for fewer. Text that isn't
    // a number reads as 0 and so also gives 3.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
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
        const Timing generated = Time([&] { Generate(db); });
        std::printf("generated %d devices x %d channels, %d layouts x %d items in %.2f s\n", Devices,
                    ChannelsPerDevice, Layouts, ItemsPerLayout, generated.wall);
        // Closed before the sqlite3 tool opens the same file for the copy.
        db.Close();
    }
    const std::string oursFile = ours.file("management.sqlite");
    const std::string theirsFile = theirs.file("management.sqlite");
    // Both sides start from the same rows but work on separate files, so the saves of one side
    // can't change what the other reads. VACUUM INTO needs a target that doesn't exist yet or is
    // empty, which the new directory provides.
    if (RunCommand("sqlite3 '" + oursFile + "' \"VACUUM INTO '" + theirsFile + "'\"") != 0) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }

    DatabaseManager::Options options;
    options.dataDirectory = QString::fromStdString(ours.path());
    // One manager serves all the rounds; each run opens it and closes it again.
    auto manager = std::make_shared<DatabaseManager>(options);

    // Rows every load must find: devices, channels, layouts and their items
    // (the tables the generator fills; the others hold a handful of rows).
    const std::size_t expectedRows =
        static_cast<std::size_t>(Devices) * (1 + ChannelsPerDevice) + static_cast<std::size_t>(Layouts) * (1 + ItemsPerLayout);

    // ---- 1. open + load -----------------------------------------------------------
    std::printf("\nopen + load (%d rounds, sides rotated):\n", rounds);
    // A round adds one entry to each of these lists or to none, so the size of loadRatios is the
    // number of rounds that passed the check.
    std::vector<double> loadRatios, loadWallRatios, oursLoads, perKeyLoads, orderedLoads;
    for (int round = 0; round < rounds; ++round) {
        // Index 0 is the manager, 1 the load per key and 2 the ordered load, whatever order they
        // run in.
        Timing side[3];
        std::size_t rows[3] = {0, 0, 0};
        bool opened = true;
        const std::function<void()> runs[3] = {
            [&] {
                // Only Open is timed. The rows are counted afterwards from what the manager holds,
                // so the check adds nothing to its time.
                side[0] = Time([&] { opened = manager->Open(); });
                if (opened) {
                    std::size_t items = 0;
                    for (const auto& [id, layout] : manager->GetLayouts())
                        items += layout.items.size();
                    std::size_t channels = 0;
                    for (const auto& [id, device] : manager->GetDevices())
                        channels += device.channels.size();
                    // Should come to 500 + 8,000 + 2,000 + 32,000 = 42,500.
                    rows[0] = manager->GetDevices().size() + channels + manager->GetLayouts().size() + items;
                }
                manager->Close();
            },
            [&] {
                side[1] = Time([&] {
                    // Built inside the timing, so opening the connection and preparing the
                    // statements count as start-up here too.
                    Direct direct(api, theirsFile);
                    rows[1] = direct.LoadAll();
                });
            },
            [&] {
                side[2] = Time([&] {
                    Direct direct(api, theirsFile);
                    rows[2] = direct.LoadOrdered();
                });
            },
        };
        // Round 0 runs the sides as 0, 1, 2, round 1 as 1, 2, 0 and round 2 as 2, 0, 1, so no side
        // always profits from caches another one has warmed.
        for (int k = 0; k < 3; ++k)
            runs[(round + k) % 3]();
        std::printf("  round %d: DatabaseManager %.3f s (cpu %.3f) | direct per key %.3f s (cpu %.3f) | "
                    "direct ordered %.3f s (cpu %.3f)",
                    round + 1, side[0].wall, side[0].cpu, side[1].wall, side[1].cpu, side[2].wall, side[2].cpu);
        // The per-key load counts the parents and their children; the
        // ordered one every row of every table, at least as many.
        if (!opened || rows[0] != expectedRows || rows[1] < expectedRows || rows[2] < rows[1]) {
            std::printf("\n  round %d gives no ratio: a side did not load everything (opened %d; rows: "
                        "ours %zu, per key %zu, ordered %zu; expected %zu)\n",
                        round + 1, opened, rows[0], rows[1], rows[2], expectedRows);
            continue;
        }
        // Chosen by CPU time, with a tie going to the load per key. With 0.30 s for the manager
        // against 0.25 and 0.20 the ratio is 0.30 / 0.20 = 1.50.
        const int fastest = side[1].cpu <= side[2].cpu ? 1 : 2;
        loadRatios.push_back(side[0].cpu / side[fastest].cpu);
        // Takes the smaller wall time on its own, which may belong to the other direct load than
        // the one chosen by CPU time.
        loadWallRatios.push_back(side[0].wall / std::min(side[1].wall, side[2].wall));
        oursLoads.push_back(side[0].cpu * 1000);
        perKeyLoads.push_back(side[1].cpu * 1000);
        orderedLoads.push_back(side[2].cpu * 1000);
        std::printf(" | ratio %.2f against %s\n", loadRatios.back(), fastest == 1 ? "per key" : "ordered");
    }

    // ---- 2. layout saves ----------------------------------------------------------
    std::printf("\n%d x SaveLayout(%d items) (%d rounds, sides rotated):\n", Saves, ItemsPerSave, rounds);
    // After the saves, the first Saves layouts hold the saved items and the
    // others their generated ones.
    const long expectedItems = static_cast<long>(Saves) * ItemsPerSave +
                               static_cast<long>(Layouts - Saves) * ItemsPerLayout;
    // 36,000, and with the 1,000 untouched layouts of 16 items expectedItems is 52,000. Both hold
    // after every round, not just the first, because each round replaces the same layouts.
    const long expectedSaved = static_cast<long>(Saves) * ItemsPerSave;
    // Built once before the rounds, so making the layouts isn't timed and both sides save the same
    // objects.
    std::vector<Layout> layouts;
    for (int n = 0; n < Saves; ++n)
        layouts.push_back(SavedLayout(n));
    std::vector<double> saveRatios, saveWallRatios, oursSaves, directSaves;
    for (int round = 0; round < rounds; ++round) {
        Timing side[2];
        int failed[2] = {0, 0};
        bool opened = true;
        const std::function<void()> runs[2] = {
            [&] {
                // Opening is left out of the timing, as part 1 measures it. If it fails, the
                // timing stays at zero and the check on `opened` below drops the round before
                // anything is divided.
                if (!(opened = manager->Open()))
                    return;
                side[0] = Time([&] {
                    for (const Layout& layout : layouts)
                        failed[0] += manager->SaveLayout(layout) != ErrorCode::Success;
                });
                manager->Close();
            },
            [&] {
                // The connection is opened outside the timing, but the three statements are
                // prepared on first use, inside it, once per round.
                Direct direct(api, theirsFile);
                side[1] = Time([&] {
                    for (const Layout& layout : layouts)
                        failed[1] += !direct.SaveLayout(layout);
                });
            },
        };
        for (int k = 0; k < 2; ++k)
            runs[(round + k) % 2]();
        // Read after both sides have closed their connections. Counting in the files catches saves
        // that reported success but left the wrong rows; the -1 for an unreadable file fails the
        // check as well.
        const auto [oursAll, oursSaved] = LayoutItemRows(oursFile);
        const auto [directAll, directSaved] = LayoutItemRows(theirsFile);
        std::printf("  round %d: DatabaseManager %.3f s (cpu %.3f) | direct SQLite %.3f s (cpu %.3f) | "
                    "items ours %ld (%ld saved), direct %ld (%ld saved)",
                    round + 1, side[0].wall, side[0].cpu, side[1].wall, side[1].cpu, oursAll, oursSaved, directAll,
                    directSaved);
        if (!opened || failed[0] || failed[1] || oursAll != expectedItems || oursSaved != expectedSaved ||
            directAll != expectedItems || directSaved != expectedSaved) {
            std::printf("\n  round %d gives no ratio: opened %d, failed saves ours %d direct %d, expected %ld "
                        "items (%ld saved) on each side\n",
                        round + 1, opened, failed[0], failed[1], expectedItems, expectedSaved);
            continue;
        }
        saveRatios.push_back(side[0].cpu / side[1].cpu);
        saveWallRatios.push_back(side[0].wall / side[1].wall);
        oursSaves.push_back(side[0].cpu * 1000);
        directSaves.push_back(side[1].cpu * 1000);
        std::printf(" | ratio %.2f\n", saveRatios.back());
    }

    std::printf("\nsummary (CPU time, median over rounds, spread in brackets):\n");
    // Fewer than three good rounds give no useful median and spread, and this test also keeps
    // empty lists away from Spread.
    if (loadRatios.size() < 3) {
        std::printf("open + load: no ratio, only %zu of %d rounds did the work\n", loadRatios.size(), rounds);
    } else {
        std::printf("open + load: DatabaseManager %s ms, direct per key %s ms, direct ordered %s ms\n",
                    Spread(oursLoads, "%.0f").c_str(), Spread(perKeyLoads, "%.0f").c_str(),
                    Spread(orderedLoads, "%.0f").c_str());
        std::printf("ratio open + load (ours / faster direct load): %s (aim <= 1.5); wall time %s\n",
                    Spread(loadRatios).c_str(), Spread(loadWallRatios).c_str());
    }
    if (saveRatios.size() < 3) {
        std::printf("SaveLayout: no ratio, only %zu of %d rounds did the work\n", saveRatios.size(), rounds);
    } else {
        std::printf("%d x SaveLayout(%d items): DatabaseManager %s ms, direct SQLite %s ms\n", Saves, ItemsPerSave,
                    Spread(oursSaves, "%.0f").c_str(), Spread(directSaves, "%.0f").c_str());
        std::printf("ratio SaveLayout (ours / direct): %s (aim <= 1.5); wall time %s\n", Spread(saveRatios).c_str(),
                    Spread(saveWallRatios).c_str());
    }
    // The exit code says whether both parts had enough good rounds. A ratio above the printed aim
    // doesn't make the program fail.
    return loadRatios.size() < 3 || saveRatios.size() < 3 ? 1 : 0;
}
