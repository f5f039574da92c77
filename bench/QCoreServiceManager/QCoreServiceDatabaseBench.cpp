// The viewer's object cache against the same data in an in-memory SQLite
// database, queried through the SQLite C API with prepared statements.
//
// Installation: 1,000 devices with 16 channels each (ids shaped like the
// core's UUIDs), 300 resource groups five levels deep holding every channel
// and 60 web pages, and an operator whose role (no all-resource access)
// allows channels 1-8 of every tenth device and 10 web pages.
//
// Both sides allocate alike: each lookup fills a fresh Device on either
// side, and each group query a fresh result.
//
// Workloads, each run for Rounds rounds (first argument, at least 3), the
// side that goes first alternating, timed in process CPU time (getrusage;
// the machine is shared with builds) with wall time beside it:
//   FindDevice        100,000 lookups of a device with its channels
//                     (SQLite: the device row, then its channel rows)
//   AllResources      200 x the resources of the root group the operator
//                     may see (SQLite: recursive CTE over the groups, joined
//                     with the mappings and the role's resource rows)
//   ChannelStatus     10,000 channel-status events applied
//                     (SQLite: one upsert per event, guarded by the device
//                     having a status row)
// Before any ratio, the two sides must agree (channels found, the resources
// of the group, the last status); otherwise the program says why and prints
// none. Prints per workload the median times, the median ratio SQLite /
// cache and its spread over the rounds, and the same for the total.

#include <Events/CoreEvents.h>
#include <Events/DeviceEvents.h>
#include <QCoreServiceDatabase.h>

#include <QCoreApplication>

#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::Core;
namespace Dev = Corvane::Device;

namespace {

constexpr int Devices = 1000;
constexpr int ChannelsPerDevice = 16;
constexpr int Webpages = 60;
constexpr int LevelSizes[] = {1, 9, 40, 90, 160}; // 300 groups, 5 deep
constexpr int Lookups = 100000;
constexpr int GroupQueries = 200;
constexpr int StatusEvents = 10000;
// Not constexpr, because main may overwrite it from the first argument. A number is raised to at
// least 3 (text that is no number parses as 0 and so gives 3), while "cache" leaves the 5 here.
int Rounds = 5;
// The key that ties both sides together: the role's ID, the operator's userGroupID, and the role
// column of both role tables in SQLite.
constexpr const char* Role = "role-limited";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Process CPU seconds (user + system).
double CpuSeconds()
{
    // RUSAGE_SELF sums the CPU time of the whole process, so work a side hands to another thread
    // would still be counted.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Takes a copy because it sorts, leaving the caller's vector in round order. Needs at least one
// value. An even count averages the middle two: {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One workload on both sides, per round: CPU and wall seconds.
struct Pair
{
    // Parallel vectors: index i is round i in all four, whichever side ran first in that round.
    std::vector<double> cacheCpu, sqliteCpu, cacheWall, sqliteWall;
    // Pairs the two sides within a round, so load on the machine that lasts a whole round affects
    // both halves of the ratio. Above 1 the cache is faster: 50 ms for SQLite against 10 ms for
    // the cache gives 5.
    std::vector<double> Ratios() const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < cacheCpu.size(); ++i)
            ratios.push_back(sqliteCpu[i] / cacheCpu[i]);
        return ratios;
    }
};

// Runs both sides Rounds times, the side that goes first alternating.
Pair Measure(const std::function<void()>& cache, const std::function<void()>& sqlite)
{
    Pair pair;
    // Reads the CPU clock outside the wall clock at both ends, so the wall interval lies inside
    // the CPU one. Results are appended, which keeps index and round in step only because each
    // side is timed once per round.
    auto time = [](const std::function<void()>& run, std::vector<double>& cpu, std::vector<double>& wall) {
        const double startCpu = CpuSeconds();
        const auto start = Clock::now();
        run();
        wall.push_back(Seconds(start));
        cpu.push_back(CpuSeconds() - startCpu);
    };
    for (int round = 0; round < Rounds; ++round) {
        // Even rounds start with the cache, odd ones with SQLite, so neither side keeps the
        // benefit of running second. With 5 rounds the cache goes first in rounds 0, 2 and 4.
        if (round % 2 == 0) {
            time(cache, pair.cacheCpu, pair.cacheWall);
            time(sqlite, pair.sqliteCpu, pair.sqliteWall);
        } else {
            time(sqlite, pair.sqliteCpu, pair.sqliteWall);
            time(cache, pair.cacheCpu, pair.cacheWall);
        }
    }
    return pair;
}

// Derives a distinct, repeatable ID from the index; d = 1 gives
// 5eed1eef-0001-401f-a011-000000019919. The 36 characters and the terminator fit the buffer. The
// ID holds no underscore, which OpenSqlite relies on when it splits mapping keys.
std::string DeviceID(int d)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-a%03x-%012x", 0x5eed0000u + d * 7919u, d & 0xffff,
                  (d * 31) & 0xfff, (d * 17) & 0xfff, d * 104729u);
    return text;
}

std::string GroupID(int g)
{
    return "group-" + std::to_string(g);
}

// Selects channels 1 to 8 of devices 0, 10, 20 and so on: 100 devices x 8 = 800 channels out of
// 16,000.
bool Allowed(int d, int c)
{
    return d % 10 == 0 && c <= 8;
}

// The one source for both sides: the cache takes fullInfo as an event and OpenSqlite copies the
// same records into tables. deviceIDs is indexed by device number, so a lookup index turns into an
// ID without formatting a string inside the timed loops.
struct Installation
{
    std::shared_ptr<FullInfoEvent> fullInfo;
    std::vector<std::string> deviceIDs;
    std::vector<int> groupParent; // -1 for the root
};

// Fills the event in dependency order: devices first, since they also fill the role's channel
// list, then the groups, then the mappings, which need the final number of groups.
Installation Build()
{
    Installation data;
    auto event = std::make_shared<FullInfoEvent>();

    UserGroup role;
    role.userGroupID = Role;
    role.playback = true;
    // Creates the empty resource set, which the loops below write into through role.resources->.
    role.resources.emplace();
    User user;
    user.userID = "u-op";
    user.loginID = "operator";
    user.userGroupID = Role;
    user.userType = 2;
    event->users.emplace(user.userID, user);

    for (int d = 0; d < Devices; ++d) {
        const std::string id = DeviceID(d);
        data.deviceIDs.push_back(id);
        Device device;
        device.deviceID = id;
        device.name = "Device " + std::to_string(d);
        // Splitting at 250 keeps the last part of the address below 250: device 999 gets 3 and 249
        // as its last two parts.
        device.connectionInfo.host = "10.1." + std::to_string(d / 250) + "." + std::to_string(d % 250);
        device.connectionInfo.httpPort = 80;
        device.macAddress = "00:16:6c:00:" + std::to_string(d / 256) + ":" + std::to_string(d % 256);
        DeviceStatus status;
        status.deviceID = id;
        status.status = 4;
        for (int c = 1; c <= ChannelsPerDevice; ++c) {
            DeviceChannel channel;
            channel.deviceID = id;
            channel.channelID = std::to_string(c);
            channel.name = "Camera " + std::to_string(d) + "-" + std::to_string(c);
            channel.use = true;
            device.channels.emplace(channel.channelID, channel);
            ChannelStatus channelStatus;
            channelStatus.deviceID = id;
            channelStatus.channelID = channel.channelID;
            channelStatus.status = 0;
            status.channelStatuses.emplace(channel.channelID, channelStatus);
            if (Allowed(d, c))
                role.resources->devices[id].insert(channel.channelID);
        }
        // Stored only after the channel loop, because emplace copies: channels added to the local
        // device or status later would not reach the event.
        event->devices.emplace(id, device);
        event->devicesStatus.emplace(id, status);
    }
    // Copies the role with its channels complete. From here on the local role is detached from the
    // event, so the web pages below are added through event->userGroups.
    event->userGroups.emplace(role.userGroupID, role);

    // Groups level by level; each group's parent is on the level above.
    int first = 0, previousFirst = 0, previousSize = 0;
    // first is the number of the level's first group. The levels start at groups 0, 1, 10, 50 and
    // 140.
    for (int size : LevelSizes) {
        for (int i = 0; i < size; ++i) {
            const int g = first + i;
            // Deals a level's groups out over the level above in turn. On the third level, group
            // 10 (i = 0) gets parent 1, group 18 gets parent 9, and group 19 starts again at
            // parent 1. previousSize is 0 only on the first level, which makes group 0 the root.
            const int parent = previousSize ? previousFirst + i % previousSize : -1;
            data.groupParent.push_back(parent);
            Group group;
            group.groupID = GroupID(g);
            group.name = "Group " + std::to_string(g);
            group.parentGroupID = parent < 0 ? std::string() : GroupID(parent);
            event->groups.emplace(group.groupID, group);
        }
        previousFirst = first;
        previousSize = size;
        first += size;
    }
    // After the last level, first has run on to the total: 1 + 9 + 40 + 90 + 160 = 300.
    const int groups = first;
    for (int d = 0; d < Devices; ++d) {
        for (int c = 1; c <= ChannelsPerDevice; ++c) {
            // Device ID, underscore, channel number: the key under which a channel is mapped, and
            // the form in which the group query returns it on the SQLite side.
            const std::string key = data.deviceIDs[d] + "_" + std::to_string(c);
            // Consecutive channels go to consecutive groups: channel 1 of device 0 lands in group
            // 1, and channel 12 of device 18 (18 x 16 + 12 = 300) wraps round to the root. Each
            // group ends up with 53 or 54 channels.
            const std::string group = GroupID((d * ChannelsPerDevice + c) % groups);
            // Item type 0 marks a channel and 1 a web page; the SQLite query filters on the same
            // two values. The mapping is entered both ways, group to key here and key to group on
            // the next line, and the two must name the same group.
            event->groups[group].mappings.emplace(key, GroupMapping{key, 0});
            event->groupMappings.emplace(key, group);
        }
    }
    for (int w = 0; w < Webpages; ++w) {
        const std::string id = "webpage-" + std::to_string(w);
        Webpage page;
        page.webpageID = id;
        page.name = "Page " + std::to_string(w);
        event->webpages.emplace(id, page);
        // 7 shares no factor with 300, so the 60 pages land in 60 different groups: page 59 goes
        // to 413 % 300 = 113.
        const std::string group = GroupID((w * 7) % groups);
        event->groups[group].mappings.emplace(id, GroupMapping{id, 1});
        event->groupMappings.emplace(id, group);
        // Pages 0, 6, ... 54 make the ten the operator may see.
        if (w % 6 == 0)
            event->userGroups[Role].resources->webpages.push_back(id);
    }
    data.fullInfo = event;
    return data;
}

// --- SQLite side -------------------------------------------------------------

void Check(int rc, sqlite3* db, const char* what)
{
    // Accepts three codes because it serves both prepare, which returns SQLITE_OK, and step, which
    // returns SQLITE_ROW or SQLITE_DONE. Anything else ends the program, so no timing is printed
    // from a broken database.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        std::exit(1);
    }
}

// Owns one prepared statement, finalised in the destructor; copying is deleted because two owners
// would finalise the same handle. The cycle of use is Bind, Step until it has what it needs, then
// Reset: SQLite refuses new bindings on a statement that has been stepped but not reset.
class Statement
{
public:
    // The persistent flag tells SQLite that the statement will be kept and reused many times. The
    // SQL text doubles as the label in the error message.
    Statement(sqlite3* db, const char* sql) : m_db(db) { Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr), db, sql); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    void Reset() { sqlite3_reset(m_stmt); }
    // A named string outlives the step: bound without a copy.
    void Bind(int index, const std::string& text)
    {
        // SQLite keeps only the pointer, and Reset does not drop it. The string must stay alive
        // and unchanged until the parameter is bound again, cleared or the statement is finalised.
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    void Bind(int index, std::string&& text)
    {
        // Chosen for temporaries, which die at the end of the calling line, before Step runs;
        // SQLITE_TRANSIENT makes SQLite take its own copy at once.
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, int value) { sqlite3_bind_int(m_stmt, index, value); }
    // True while there is a row to read, false once the statement is done; an insert returns false
    // at its first step. Errors do not return, since Check exits.
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        Check(rc, m_db, "step");
        return rc == SQLITE_ROW;
    }
    std::string Text(int column) const
    {
        // The text must be fetched before its length: the first call may convert the value to
        // UTF-8, and the byte count then matches it. An SQL NULL gives a null pointer and length
        // 0, hence an empty string. The result is a copy, so it survives the next Step.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
    }
    int Int(int column) const { return sqlite3_column_int(m_stmt, column); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Creates and fills the tables before anything is timed; the caller owns the returned handle.
sqlite3* OpenSqlite(const Installation& data)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: cannot open :memory:\n");
        std::exit(1);
    }
    // The indexes on grp(parent) and mapping(group_id) serve the two joins of the recursive group
    // query, and the primary keys serve the point lookups. The trailing BEGIN puts all the inserts
    // below into one transaction, rather than one for each row.
    Exec(db, R"(
        CREATE TABLE device(id TEXT PRIMARY KEY, name TEXT, host TEXT, port INTEGER, mac TEXT);
        CREATE TABLE channel(device_id TEXT, channel_id TEXT, name TEXT, use INTEGER,
                             PRIMARY KEY(device_id, channel_id));
        CREATE TABLE device_status(device_id TEXT PRIMARY KEY, status INTEGER);
        CREATE TABLE channel_status(device_id TEXT, channel_id TEXT, status INTEGER,
                                    PRIMARY KEY(device_id, channel_id));
        CREATE TABLE grp(id TEXT PRIMARY KEY, parent TEXT);
        CREATE INDEX grp_parent ON grp(parent);
        CREATE TABLE mapping(key TEXT PRIMARY KEY, group_id TEXT, item_type INTEGER, device_id TEXT, channel_id TEXT);
        CREATE INDEX mapping_group ON mapping(group_id);
        CREATE TABLE role_channel(role TEXT, device_id TEXT, channel_id TEXT, PRIMARY KEY(role, device_id, channel_id));
        CREATE TABLE role_webpage(role TEXT, webpage_id TEXT, PRIMARY KEY(role, webpage_id));
        BEGIN;
    )");
    const FullInfoEvent& e = *data.fullInfo;
    {
        // The inserts live in a block of their own, so they are finalised before the COMMIT and
        // ANALYZE below, and none is left open when the handle is returned.
        Statement device(db, "INSERT INTO device VALUES(?,?,?,?,?)");
        Statement channel(db, "INSERT INTO channel VALUES(?,?,?,?)");
        Statement deviceStatus(db, "INSERT INTO device_status VALUES(?,?)");
        Statement channelStatus(db, "INSERT INTO channel_status VALUES(?,?,?)");
        for (const auto& [id, d] : e.devices) {
            device.Bind(1, id);
            device.Bind(2, d.name);
            device.Bind(3, d.connectionInfo.host);
            device.Bind(4, d.connectionInfo.httpPort);
            device.Bind(5, d.macAddress);
            device.Step();
            device.Reset();
            for (const auto& [channelID, c] : d.channels) {
                channel.Bind(1, id);
                channel.Bind(2, channelID);
                channel.Bind(3, c.name);
                channel.Bind(4, c.use ? 1 : 0);
                channel.Step();
                channel.Reset();
            }
        }
        for (const auto& [id, s] : e.devicesStatus) {
            deviceStatus.Bind(1, id);
            deviceStatus.Bind(2, s.status);
            deviceStatus.Step();
            deviceStatus.Reset();
            for (const auto& [channelID, cs] : s.channelStatuses) {
                channelStatus.Bind(1, id);
                channelStatus.Bind(2, channelID);
                channelStatus.Bind(3, cs.status);
                channelStatus.Step();
                channelStatus.Reset();
            }
        }
        Statement group(db, "INSERT INTO grp VALUES(?,?)");
        Statement mapping(db, "INSERT INTO mapping VALUES(?,?,?,?,?)");
        for (const auto& [id, g] : e.groups) {
            group.Bind(1, id);
            group.Bind(2, g.parentGroupID);
            group.Step();
            group.Reset();
            for (const auto& [key, m] : g.mappings) {
                // Splits at the first underscore into device and channel, so the group query can
                // compare both columns with role_channel without taking strings apart. Web page
                // keys such as webpage-7 have no underscore and get two empty strings.
                const auto split = key.find('_');
                mapping.Bind(1, key);
                mapping.Bind(2, id);
                mapping.Bind(3, m.itemType);
                // Both branches of the conditional yield a temporary string, so this picks the
                // copying Bind; the key itself is bound by pointer.
                mapping.Bind(4, split == std::string::npos ? std::string() : key.substr(0, split));
                mapping.Bind(5, split == std::string::npos ? std::string() : key.substr(split + 1));
                mapping.Step();
                mapping.Reset();
                // Reset keeps the bound values; this releases them, the copied halves of the key
                // included.
                sqlite3_clear_bindings(mapping.get());
            }
        }
        Statement roleChannel(db, "INSERT INTO role_channel VALUES(?,?,?)");
        Statement roleWebpage(db, "INSERT INTO role_webpage VALUES(?,?)");
        // Read back from the event rather than from Build's local role, because only the event's
        // copy also holds the web pages.
        const UserGroup& role = e.userGroups.at(Role);
        for (const auto& [deviceID, channels] : role.resources->devices) {
            for (const std::string& channelID : channels) {
                roleChannel.Bind(1, std::string(Role));
                roleChannel.Bind(2, deviceID);
                roleChannel.Bind(3, channelID);
                roleChannel.Step();
                roleChannel.Reset();
            }
        }
        for (const std::string& page : role.resources->webpages) {
            roleWebpage.Bind(1, std::string(Role));
            roleWebpage.Bind(2, page);
            roleWebpage.Step();
            roleWebpage.Reset();
        }
    }
    // ANALYZE comes after the data is in, so the query planner has statistics on the filled
    // tables.
    Exec(db, "COMMIT; ANALYZE;");
    return db;
}

// A generator with a fixed seed, so both sides and each run look up the same devices in the same
// order. Unsigned arithmetic wraps at 2^32 by definition.
std::vector<int> LookupOrder()
{
    std::vector<int> order(Lookups);
    std::uint32_t seed = 12345;
    for (int& index : order) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so eight are dropped before
        // the modulo. The first step makes seed 87628868; shifted that is 342300, which gives
        // device 300.
        index = static_cast<int>((seed >> 8) % Devices);
    }
    return order;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);

    const Installation data = Build();
    const std::vector<int> order = LookupOrder();

    QCoreServiceDatabase cache;
    // The login name of the one user Build creates, whose role limits what the group query may
    // return.
    cache.SetLoginUserID("operator");
    cache.UpdateByEvent(data.fullInfo);
    sqlite3* db = OpenSqlite(data);

    // Built before any timing, so that neither side is charged for creating events, and both apply
    // the same objects.
    std::vector<std::shared_ptr<Dev::ChannelStatusEvent>> events;
    for (int i = 0; i < StatusEvents; ++i) {
        auto event = std::make_shared<Dev::ChannelStatusEvent>();
        event->deviceID = data.deviceIDs[order[i]];
        // Cycles through channels 1 to 16 while the status cycles through 0, 1 and 2; the device
        // comes from the first 10,000 entries of the lookup order.
        const std::string channelID = std::to_string(1 + i % ChannelsPerDevice);
        // Creates the event's only entry. The final comparison relies on that when it takes
        // begin() of the last event's map.
        ChannelStatus& status = event->channelStatus[channelID];
        status.deviceID = event->deviceID;
        status.channelID = channelID;
        status.status = i % 3;
        events.push_back(event);
    }

    // An argument ("cache") times the cache alone, for a profiler; a number
    // sets the rounds.
    if (argc > 1 && std::string(argv[1]) != "cache")
        Rounds = std::max(3, std::atoi(argv[1]));
    // Runs the three workloads back to back on the cache, for the default number of rounds, and
    // reports wall time for all of them together. Unlike the comparison, it reuses one result
    // object for the group queries.
    if (argc > 1 && std::string(argv[1]) == "cache") {
        GroupResources result;
        const auto start = Clock::now();
        for (int round = 0; round < Rounds; ++round) {
            for (int index : order) {
                Device device;
                cache.FindDevice(data.deviceIDs[index], device);
            }
            for (int i = 0; i < GroupQueries; ++i)
                cache.AllResourcesInGroup(QString::fromStdString(GroupID(0)), result);
            for (const auto& event : events)
                cache.UpdateByEvent(event);
        }
        std::printf("cache alone: %.1f ms\n", Seconds(start) * 1e3);
        // A plain close is enough here, since the statements of OpenSqlite are already finalised
        // and main has prepared none yet.
        sqlite3_close(db);
        return 0;
    }

    // --- FindDevice: a fresh Device per lookup on both sides
    std::size_t cacheChannels = 0, sqliteChannels = 0;
    // Prepared outside the timed lambdas, so SQLite is charged for running its statements and not
    // for parsing them. The same holds for the statements of the other two workloads.
    Statement deviceRow(db, "SELECT name, host, port, mac FROM device WHERE id = ?");
    Statement channelRows(db, "SELECT channel_id, name, use FROM channel WHERE device_id = ? ORDER BY channel_id");
    const Pair find = Measure(
        [&] {
            // Restarts the count each round, so what remains after Measure is one round's total:
            // 100,000 x 16 = 1,600,000 when each device is found.
            cacheChannels = 0;
            for (int index : order) {
                Device device;
                if (cache.FindDevice(data.deviceIDs[index], device))
                    cacheChannels += device.channels.size();
            }
        },
        [&] {
            sqliteChannels = 0;
            for (int index : order) {
                Device device;
                const std::string& id = data.deviceIDs[index];
                deviceRow.Bind(1, id);
                if (deviceRow.Step()) {
                    device.deviceID = id;
                    device.name = deviceRow.Text(0);
                    device.connectionInfo.host = deviceRow.Text(1);
                    device.connectionInfo.httpPort = static_cast<std::uint16_t>(deviceRow.Int(2));
                    device.macAddress = deviceRow.Text(3);
                    // A second statement, because deviceRow is still standing on its row while the
                    // channels are read.
                    channelRows.Bind(1, id);
                    while (channelRows.Step()) {
                        DeviceChannel channel;
                        channel.deviceID = id;
                        channel.channelID = channelRows.Text(0);
                        channel.name = channelRows.Text(1);
                        channel.use = channelRows.Int(2) != 0;
                        device.channels.emplace(channel.channelID, std::move(channel));
                    }
                    channelRows.Reset();
                    sqliteChannels += device.channels.size();
                }
                // Needed even though only one row is read: without the reset the statement would
                // still be active and refuse the next ID.
                deviceRow.Reset();
            }
        });

    // --- AllResourcesInGroup for the operator's limited role
    GroupResources cacheResult, sqliteResult;
    // Converted once, outside the timing, so the cache side does not pay for building the QString.
    const QString root = QString::fromStdString(GroupID(0));
    // sub starts with the group in ?1 and takes in the children of what it already holds until
    // nothing new turns up; UNION drops repeats, so a group is visited once. The mappings of those
    // groups are then kept only if the role has a matching row: by device and channel for item
    // type 0, by the whole key for type 1.
    Statement resources(db, R"(
        WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT g.id FROM grp g JOIN sub ON g.parent = sub.id)
        SELECT m.key, m.item_type FROM mapping m JOIN sub ON m.group_id = sub.id
        WHERE (m.item_type = 0 AND EXISTS (SELECT 1 FROM role_channel r
                                           WHERE r.role = ?2 AND r.device_id = m.device_id AND r.channel_id = m.channel_id))
           OR (m.item_type = 1 AND EXISTS (SELECT 1 FROM role_webpage w WHERE w.role = ?2 AND w.webpage_id = m.key)))");
    // Named strings, so that Bind takes them by pointer; passing GroupID(0) or Role directly would
    // build and copy a temporary for each query.
    const std::string rootID = GroupID(0);
    const std::string role = Role;
    const Pair groups = Measure(
        [&] {
            for (int i = 0; i < GroupQueries; ++i) {
                // Inside this lambda the name hides the prepared statement of the same name, which
                // the SQLite lambda uses.
                GroupResources resources;
                cache.AllResourcesInGroup(root, resources);
                // Each query replaces the previous result, so the last one of the last round is
                // left for the comparison below.
                cacheResult = std::move(resources);
            }
        },
        [&] {
            for (int i = 0; i < GroupQueries; ++i) {
                GroupResources result;
                resources.Bind(1, rootID);
                resources.Bind(2, role);
                while (resources.Step()) {
                    if (resources.Int(1) == 0)
                        result.channels.insert(resources.Text(0));
                    else
                        result.webpages.insert(resources.Text(0));
                }
                // Rewinds the finished query so that the next pass can bind and run it again.
                resources.Reset();
                sqliteResult = std::move(result);
            }
        });

    // --- Channel-status events
    Statement upsert(db, R"(
        INSERT INTO channel_status(device_id, channel_id, status)
        SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM device_status WHERE device_id = ?1)
        ON CONFLICT(device_id, channel_id) DO UPDATE SET status = excluded.status)");
    // Each round replays the same events in the same order, so a channel ends with the same status
    // however many rounds run. No transaction is open on the SQLite side, so each upsert commits
    // by itself.
    const Pair statuses = Measure(
        [&] {
            for (const auto& event : events)
                cache.UpdateByEvent(event);
        },
        [&] {
            for (const auto& event : events) {
                for (const auto& [channelID, status] : event->channelStatus) {
                    upsert.Bind(1, event->deviceID);
                    upsert.Bind(2, channelID);
                    upsert.Bind(3, status.status);
                    upsert.Step();
                    upsert.Reset();
                }
            }
        });

    // The two sides must agree before their times mean anything.
    ChannelStatus last;
    const auto& lastEvent = *events.back();
    cache.FindChannelStatus(lastEvent.deviceID, lastEvent.channelStatus.begin()->first, last);
    Statement lastRow(db, "SELECT status FROM channel_status WHERE device_id = ? AND channel_id = ?");
    lastRow.Bind(1, lastEvent.deviceID);
    lastRow.Bind(2, lastEvent.channelStatus.begin()->first);
    // -1 stands for a missing row; the events carry only 0, 1 and 2, so it cannot be mistaken for
    // a status that was applied.
    const int sqliteLast = lastRow.Step() ? lastRow.Int(0) : -1;
    lastRow.Reset();
    // The group results are compared as whole sets, key by key, the device lookups by their number
    // of channels, and the events by the status of the last channel touched.
    if (cacheChannels != sqliteChannels || cacheResult.channels != sqliteResult.channels ||
        cacheResult.webpages != sqliteResult.webpages || last.status != sqliteLast) {
        std::fprintf(stderr, "results differ: channels %zu/%zu, group channels %zu/%zu, webpages %zu/%zu, status %d/%d\n",
                     cacheChannels, sqliteChannels, cacheResult.channels.size(), sqliteResult.channels.size(),
                     cacheResult.webpages.size(), sqliteResult.webpages.size(), last.status, sqliteLast);
        return 1;
    }

    std::printf("object cache vs sqlite3 :memory: (C API, prepared statements), CPU time, median of %d rounds "
                "(spread of the ratio in brackets)\n",
                Rounds);
    std::printf("  %d devices x %d channels, %zu groups 5 deep, role sees %zu channels and %zu web pages\n", Devices,
                ChannelsPerDevice, data.groupParent.size(), cacheResult.channels.size(), cacheResult.webpages.size());
    // The ratio shown is the median of the per-round ratios, so it can differ from the quotient of
    // the two median times printed beside it; the wall ratio is the quotient of two medians. The
    // per-operation figure is in microseconds: 0.05 s over 100,000 lookups is 0.50 us.
    auto line = [](const char* what, const Pair& pair, int count) {
        const double ours = Median(pair.cacheCpu), theirs = Median(pair.sqliteCpu);
        const std::vector<double> ratios = pair.Ratios();
        // Yields iterators into ratios, which is why ratios is a named variable that lives until
        // the printf.
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        char perOp[2][32] = {"", ""};
        // With a count of 0 both texts stay empty and the column is left out.
        if (count > 0) {
            std::snprintf(perOp[0], sizeof perOp[0], " (%7.2f us/op)", ours * 1e6 / count);
            std::snprintf(perOp[1], sizeof perOp[1], " (%7.2f us/op)", theirs * 1e6 / count);
        }
        std::printf("  %-36s cache %8.2f ms%s  sqlite %8.2f ms%s  ratio %5.1fx (%.1f-%.1f), wall %5.1fx\n", what,
                    ours * 1e3, perOp[0], theirs * 1e3, perOp[1], Median(ratios), *low, *high,
                    Median(pair.sqliteWall) / Median(pair.cacheWall));
    };
    line("FindDevice x100000", find, Lookups);
    line("AllResourcesInGroup(root) x200", groups, GroupQueries);
    line("channel-status events x10000", statuses, StatusEvents);
    // Adds the workloads up round by round rather than adding their medians, so the total gets a
    // median and a spread of its own. This relies on all three pairs holding exactly Rounds
    // entries.
    Pair total;
    for (int round = 0; round < Rounds; ++round) {
        total.cacheCpu.push_back(find.cacheCpu[round] + groups.cacheCpu[round] + statuses.cacheCpu[round]);
        total.sqliteCpu.push_back(find.sqliteCpu[round] + groups.sqliteCpu[round] + statuses.sqliteCpu[round]);
        total.cacheWall.push_back(find.cacheWall[round] + groups.cacheWall[round] + statuses.cacheWall[round]);
        total.sqliteWall.push_back(find.sqliteWall[round] + groups.sqliteWall[round] + statuses.sqliteWall[round]);
    }
    // Lookups, queries and events are different operations, so a time per operation would mean
    // nothing here; 0 turns it off.
    line("total (aim >= 5x)", total, 0);
    // The Statement objects of main are destroyed only on return. sqlite3_close would refuse with
    // SQLITE_BUSY while they exist; the v2 form puts off the release until the last one is
    // finalised.
    sqlite3_close_v2(db); // the statements finalise after it
    return 0;
}
