/*
 * Gives the database tests a known starting point and a way to compare a manager with its file as
 * plain text. WriteScenario has the program create the schema, then feeds ScenarioSql to the
 * sqlite3 tool; MakeManager builds a manager on the same folder, which the caller must open. After
 * a write, TableView queries the file and CacheView walks the manager's getters, both giving
 * "kind|id|field" lines. CacheView sorts its own lines, while TableView's output has to pass
 * through Sorted before the two can be compared. RuntimeView adds state outside that comparison,
 * for before-and-after checks on one manager.
 */
#pragma once

// Shared pieces of the DatabaseManager tests: a manager on a fresh folder,
// a scenario database written with the sqlite3 tool (independent of the
// table classes), and two views of the same data as sorted text lines: one
// from the manager's caches, one from sqlite3 reading the file. Equal views
// mean the caches hold what the tables hold.

#include "ManagementDatabaseTestSupport.h"

#include <database/DatabaseManager.h>

#include <QDateTime>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace CorvaneTest {

// The manager comes back unopened, so a test can prepare the file first and check the result of
// Open itself. A second call on the same folder gives an independent manager that loads its own
// caches, which is how the tests check a fresh load.
inline std::shared_ptr<Corvane::Core::DatabaseManager> MakeManager(const TempDir& dir)
{
    Corvane::Core::DatabaseManager::Options options;
    options.dataDirectory = QString::fromStdString(dir.path());
    options.environment = FixedEnvironment();
    // A clock fixed at 2024-03-05 14:07:09 keeps anything derived from the local time the same
    // from run to run.
    options.localNow = [] {
        return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    };
    return std::make_shared<Corvane::Core::DatabaseManager>(std::move(options));
}

// Rows of a scenario: three user groups' worth of users, a group tree
// A > B > C with mappings, two devices, three layouts, a sequence, two web
// pages, bookmarks and the single-row settings. Password digests and
// ciphers are not needed by the views and stay empty.
inline const char* ScenarioSql()
{
    // The leading DELETEs empty two tables that the schema step may have filled, so the scenario
    // rows are the only ones there. A channel mapping is keyed by device id, underscore and
    // channel id: 'dev-1_1' is channel '1' of 'dev-1', while a web page uses its plain id. The
    // last UPDATE needs its settings row to exist already, since an UPDATE without a match changes
    // nothing and reports no error. The tests count on these exact ids and links, so a row added
    // here can change their expected lists.
    return R"SQL(
DELETE FROM T_WEBPAGE; DELETE FROM T_EVENT_SCHEDULE;
INSERT INTO T_SERVICE VALUES('svc-1',0,'1.2.3','Linux','6');
INSERT INTO T_CLOUD VALUES('cloud-1','cloud-user',NULL);
INSERT INTO T_USER_GROUP VALUES('g-admin','administrator',1,1,1,1,1,1,1,1,1);
INSERT INTO T_USER_GROUP VALUES('g-ops','operators',0,1,0,1,0,0,0,0,0);
INSERT INTO T_USER_GROUP_RESOURCE(USER_GROUP_ID,ITEM_TYPE,ITEM_ID,PARENT_ID) VALUES
 ('g-ops',0,'1','dev-1'),('g-ops',0,'1','dev-2'),('g-ops',1,'web-1',NULL),('g-ops',2,'lay-1',NULL),('g-ops',2,'lay-3',NULL);
INSERT INTO T_USER VALUES('u-admin','admin','digest-admin','g-admin','Admin',0,'','',0,'');
INSERT INTO T_USER VALUES('u-ops1','ops1','digest-ops1','g-ops','Ops One',1,'','',0,'');
INSERT INTO T_USER VALUES('u-ops2','ops2','digest-ops2','g-ops','Ops Two',1,'','',0,'');
INSERT INTO T_USER VALUES('u-ldap','ldapuser','','g-ops','Ldap',1,'','',1,'cn=ldap');
INSERT INTO T_GROUP VALUES('grp-A','A','00000000-0000-0000-0000-000000000000');
INSERT INTO T_GROUP VALUES('grp-B','B','grp-A');
INSERT INTO T_GROUP VALUES('grp-C','C','grp-B');
INSERT INTO T_GROUP VALUES('grp-D','D','00000000-0000-0000-0000-000000000000');
INSERT INTO T_GROUP_MAPPING VALUES('grp-A','dev-1_1',0),('grp-B','web-1',1),('grp-C','dev-1_2',0),('grp-D','dev-2_1',0);
INSERT INTO T_DEVICE(DEVICE_ID,USE,DEVICE_PROTOCOL_TYPE,MEDIA_PROTOCOL_TYPE,CONNECTION_TYPE,CONNECTED_TYPE,IS_SSL,HOST,PORT,PRODUCT_P2P_ID,DEVICE_TYPE,USERNAME,PASSWORD,MODEL,MAC,NAME,USAGE_DTLS_MODE,REGISTRATION_MSEC) VALUES
 ('dev-1',1,1,0,0,0,0,'192.0.2.10',80,'',2,'admin',NULL,'NVR-8','00:16:6C:00:00:01','Lobby NVR',1,0),
 ('dev-2',1,1,0,0,0,0,'192.0.2.11',80,'',0,'viewer',NULL,'CAM-1','00:16:6C:00:00:02','Door camera',1,0);
INSERT INTO T_CHANNEL(DEVICE_ID,CHANNEL_ID,USE,NAME,HIGH_PROFILE_ID,LOW_PROFILE_ID,FISHEYE_DEWARP_ENABLE,PTZ_ENABLE,DB_FISHEYE_MOUNT,FISHEYE_LENS_TYPE) VALUES
 ('dev-1','1',1,'Hall','1','2',0,1,0,''),('dev-1','2',1,'Yard','1','2',0,0,0,''),('dev-2','1',1,'Door','1','2',0,0,0,'');
INSERT INTO T_LAYOUT VALUES('lay-1','u-ops1','Ops main',0,160,90,0,0,0);
INSERT INTO T_LAYOUT VALUES('lay-2','u-ops1','Ops second',0,160,90,0,0,0);
INSERT INTO T_LAYOUT VALUES('lay-3','u-admin','Admin',0,160,90,0,0,0);
INSERT INTO T_LAYOUT_ITEM(LAYOUT_ITEM_ID,LAYOUT_ID,ITEM_TYPE,ITEM_ID,PARENT_ID,[COLUMN],COLUMN_COUNT,[ROW],ROW_COUNT,ROTATION) VALUES
 ('li-1','lay-1',0,'1','dev-1',0,1,0,1,0),('li-2','lay-1',1,'web-1',NULL,1,1,0,1,0),
 ('li-3','lay-2',0,'1','dev-2',0,1,0,1,0),('li-4','lay-3',0,'2','dev-1',0,1,0,1,0);
INSERT INTO T_SEQUENCE VALUES('seq-1','Tour','u-ops1',0),('seq-2','Admin tour','u-admin',1);
INSERT INTO T_SEQUENCE_ITEM VALUES('si-1','seq-1','lay-1',5000,0),('si-2','seq-1','lay-2',5000,1),('si-3','seq-2','lay-3',3000,0);
INSERT INTO T_WEBPAGE VALUES('web-1','Docs','https://example.com/docs',0,'',NULL),('web-2','Wiki','https://example.com/wiki',0,'',NULL);
INSERT INTO T_BOOKMARK(BOOKMARK_ID,DEVICE_ID,CHANNEL_ID,NAME,DESCRIPTION,TAG,START_TIME,END_TIME,OVERPAPPED_ID) VALUES
 ('bm-1','dev-1','1','one','','',1000,2000,-1),('bm-2','dev-1','2','two','','',3000,4000,-1),('bm-3','dev-2','1','three','','',5000,6000,-1);
INSERT INTO T_EVENT_SCHEDULE VALUES('sched-1','Always','1');
INSERT INTO T_EVENT_RULE VALUES('rule-1','Door rule',1,'sched-1',10,'{"events":[{"type":"DeviceAlarm","isAllItem":true,"items":[]}]}','{"alertAlarmAction":{"useAction":false,"intervalSeconds":0,"items":[]},"alarmOutputAction":{"useAction":false,"intervalSeconds":0,"items":[]},"layoutChangeAction":{"useAction":true,"intervalSeconds":5,"layoutID":"lay-1","items":[]},"emailAction":{"useAction":false,"intervalSeconds":0,"items":[]}}');
INSERT INTO T_EMAIL(SENDER,RECEIVER,SERVER_ADDRESS,ID,PASSWORD,PORT,AUTHENTICATION,INTERVAL) VALUES('alarm@example.com','','smtp.example.com','alarm',NULL,'25',1,5);
INSERT INTO T_LDAP VALUES('ldap://example.com','cn=admin','dc=example','(uid=%s)');
UPDATE T_SERVICE_SETTINGS SET VALUE='7' WHERE KEY='LOG_RETENTION_TIME_DAY';
)SQL";
}

// A database in `dir` holding the scenario rows (schema made by the
// program, rows written by sqlite3).
inline void WriteScenario(const TempDir& dir)
{
    {
        // The inner scope ends the program's use of the file before the sqlite3 tool writes to it.
        Corvane::Core::ManagementDatabase db(FixedEnvironment());
        db.Open(QString::fromStdString(dir.path()));
        db.Close();
    }
    // One transaction commits the whole set once instead of once per statement. BEGIN is wrapped
    // in std::string because two plain character pointers cannot be joined with +.
    Sqlite3(ManagementPath(dir), std::string("BEGIN;") + ScenarioSql() + "COMMIT;");
}

// What sqlite3 reads, one line per row, in the layout of CacheView.
inline std::string TableView(const TempDir& dir)
{
    // In SQL, joining text with NULL gives NULL and would lose the whole line, hence ifnull around
    // columns that may be NULL. The IN filters skip child rows whose parent row is gone, because
    // CacheView reaches children only through their parent. The parent id is printed for item type
    // 0 alone and left blank for others, as CacheView does. There is no ORDER BY, so the line
    // order is whatever sqlite3 returns. A field added or moved here needs the same change in
    // CacheView.
    return Sqlite3(ManagementPath(dir), R"SQL(
SELECT 'service|'||SERVICE_ID||'|'||TYPE||'|'||ifnull(VERSION,'') FROM T_SERVICE;
SELECT 'cloud|'||CLOUD_ID||'|'||ifnull(USERNAME,'') FROM T_CLOUD;
SELECT 'user|'||USER_ID||'|'||LOGIN_ID||'|'||PASSWORD||'|'||ifnull(USER_GROUP_ID,'')||'|'||ifnull(NAME,'')||'|'||USER_TYPE||'|'||ifnull(LDAP,0)||'|'||ifnull(DN,'') FROM T_USER;
SELECT 'usergroup|'||USER_GROUP_ID||'|'||ifnull(NAME,'')||'|'||IS_ADMIN_GROUP||PLAYBACK||EXPORT_VIDEO||PTZ_CONTROL||DEVICE_CONTROL||CAPTURE_LOCAL_RECORDING||AUDIO||MIC||ACCESS_ALL_RESOURCE FROM T_USER_GROUP;
SELECT 'resource|'||USER_GROUP_ID||'|'||ITEM_TYPE||'|'||ifnull(ITEM_ID,'')||'|'||(CASE ITEM_TYPE WHEN 0 THEN ifnull(PARENT_ID,'') ELSE '' END) FROM T_USER_GROUP_RESOURCE WHERE USER_GROUP_ID IN (SELECT USER_GROUP_ID FROM T_USER_GROUP);
SELECT 'group|'||GROUP_ID||'|'||ifnull(NAME,'')||'|'||ifnull(PARENT_GROUP_ID,'') FROM T_GROUP;
SELECT 'mapping|'||GROUP_ID||'|'||CHANNEL_ID||'|'||ITEM_TYPE FROM T_GROUP_MAPPING WHERE GROUP_ID IN (SELECT GROUP_ID FROM T_GROUP);
SELECT 'channelgroup|'||CHANNEL_ID||'|'||GROUP_ID FROM T_GROUP_MAPPING;
SELECT 'layout|'||LAYOUT_ID||'|'||ifnull(USERNAME,'')||'|'||ifnull(NAME,'')||'|'||LOCKED FROM T_LAYOUT;
SELECT 'layoutitem|'||LAYOUT_ID||'|'||LAYOUT_ITEM_ID||'|'||ITEM_TYPE||'|'||ifnull(ITEM_ID,'')||'|'||(CASE ITEM_TYPE WHEN 0 THEN ifnull(PARENT_ID,'') ELSE '' END)||'|'||[COLUMN]||'|'||[ROW] FROM T_LAYOUT_ITEM WHERE LAYOUT_ID IN (SELECT LAYOUT_ID FROM T_LAYOUT);
SELECT 'sequence|'||SEQUENCE_ID||'|'||ifnull(NAME,'')||'|'||USERNAME||'|'||SETTINGS_MANUAL FROM T_SEQUENCE;
SELECT 'sequenceitem|'||SEQUENCE_ID||'|'||SEQUENCE_ITEM_ID||'|'||ifnull(LAYOUT_ID,'')||'|'||DELAY_MS||'|'||WORK_ORDER FROM T_SEQUENCE_ITEM WHERE SEQUENCE_ID IN (SELECT SEQUENCE_ID FROM T_SEQUENCE);
SELECT 'webpage|'||WEBPAGE_ID||'|'||ifnull(NAME,'')||'|'||ifnull(URL,'')||'|'||USE_AUTH FROM T_WEBPAGE;
SELECT 'bookmark|'||BOOKMARK_ID||'|'||DEVICE_ID||'|'||CHANNEL_ID||'|'||NAME||'|'||START_TIME||'|'||END_TIME FROM T_BOOKMARK;
SELECT 'rule|'||EVENT_RULE_ID||'|'||ifnull(NAME,'')||'|'||IS_ENABLED||'|'||ifnull(SCHEDULE_ID,'')||'|'||ifnull(WAITING_TIME,0) FROM T_EVENT_RULE;
SELECT 'schedule|'||EVENT_SCHEDULE_ID||'|'||ifnull(NAME,'')||'|'||ifnull(SCHEDULE,'') FROM T_EVENT_SCHEDULE;
SELECT 'device|'||DEVICE_ID||'|'||USE||'|'||HOST||'|'||PORT||'|'||DEVICE_TYPE||'|'||ifnull(USERNAME,'')||'|'||ifnull(MODEL,'')||'|'||ifnull(MAC,'')||'|'||ifnull(NAME,'') FROM T_DEVICE;
SELECT 'channel|'||DEVICE_ID||'|'||CHANNEL_ID||'|'||USE||'|'||ifnull(NAME,'')||'|'||ifnull(HIGH_PROFILE_ID,'')||'|'||ifnull(LOW_PROFILE_ID,'')||'|'||PTZ_ENABLE FROM T_CHANNEL WHERE DEVICE_ID IN (SELECT DEVICE_ID FROM T_DEVICE);
SELECT 'setting|'||KEY||'|'||ifnull(VALUE,'') FROM T_SERVICE_SETTINGS;
SELECT 'email|'||SENDER||'|'||ifnull(SERVER_ADDRESS,'')||'|'||ifnull(ID,'')||'|'||ifnull(PORT,'')||'|'||AUTHENTICATION||'|'||INTERVAL FROM T_EMAIL;
SELECT 'ldap|'||ifnull(SERVER_URL,'')||'|'||ifnull(ADMIN_DN,'')||'|'||ifnull(SEARCHBASE,'')||'|'||ifnull(SEARCHFILTER,'') FROM T_LDAP;
SELECT 'statistics|'||MACHINE_ID||'|'||EXECUTION_COUNT||'|'||EXECUTION_MINUTES||'|'||LAYOUT_OPEN_COUNT FROM T_STATISTICS;
)SQL");
}

// The stored part of the caches, in the layout of TableView. Rows that the
// sqlite3 side reads and that do not exist (no e-mail row, no LDAP row) are
// left out here too.
inline std::string CacheView(Corvane::Core::DatabaseManager& m)
{
    // Lines are collected first and joined at the end, because the caches and the tables give
    // their rows in different orders.
    std::vector<std::string> lines;
    auto add = [&](std::ostringstream& line) { lines.push_back(line.str()); };
    const auto& s = m.GetServiceInformation();
    // A service id of "None" counts as no stored row, so no line is written and the view matches
    // an empty T_SERVICE.
    if (s.serviceID != "None") {
        std::ostringstream l;
        l << "service|" << s.serviceID << '|' << s.type << '|' << s.version;
        add(l);
    }
    if (!m.GetCloudInformation().cloudID.empty()) {
        std::ostringstream l;
        l << "cloud|" << m.GetCloudInformation().cloudID << '|' << m.GetCloudInformation().userName;
        add(l);
    }
    for (const auto& [id, u] : m.GetUsers()) {
        std::ostringstream l;
        // Booleans stream as 0 or 1 by default, which is what the integer columns give on the
        // other side. The user u-ops1 gives "user|u-ops1|ops1|digest-ops1|g-ops|Ops One|1|0|",
        // with nothing after the last bar because its DN is empty.
        l << "user|" << id << '|' << u.loginID << '|' << u.password << '|' << u.userGroupID << '|' << u.name << '|'
          << u.userType << '|' << u.ldapUser << '|' << u.dn;
        add(l);
    }
    for (const auto& [id, g] : m.GetUserGroups()) {
        std::ostringstream l;
        // The nine flags follow each other without a separator, in the order of the SELECT, so
        // g-admin ends in 111111111. Swapping two flags on one side alone would go unnoticed for
        // groups where both have the same value.
        l << "usergroup|" << id << '|' << g.name << '|' << g.isAdminGroup << g.playback << g.exportVideo
          << g.ptzControl << g.deviceControl << g.captureLocalRecording << g.audio << g.mic << g.accessAllResource;
        add(l);
        // A group may have no resource object; its own line is written, and there are no resource
        // lines to add.
        if (!g.resources)
            continue;
        // Devices are kept as device id to channel ids, while a table row has the channel as
        // ITEM_ID and the device as PARENT_ID. The key is therefore printed last: channel 1 of
        // dev-2 becomes "resource|g-ops|0|1|dev-2".
        for (const auto& [parent, items] : g.resources->devices)
            for (const auto& item : items) {
                std::ostringstream r;
                r << "resource|" << id << "|0|" << item << '|' << parent;
                add(r);
            }
        // Web pages and layouts have no parent, so the line ends in a bare bar, like the ELSE ''
        // branch in TableView.
        for (const auto& w : g.resources->webpages) {
            std::ostringstream r;
            r << "resource|" << id << "|1|" << w << '|';
            add(r);
        }
        for (const auto& w : g.resources->layouts) {
            std::ostringstream r;
            r << "resource|" << id << "|2|" << w << '|';
            add(r);
        }
    }
    for (const auto& [id, g] : m.GetGroups()) {
        std::ostringstream l;
        l << "group|" << id << '|' << g.name << '|' << g.parentGroupID;
        add(l);
        // These lines come from the mappings kept inside the group. The same table rows are
        // printed a second time from the reverse lookup below, so a write that updates one of the
        // two caches and forgets the other shows up as a difference.
        for (const auto& [mapped, mapping] : g.mappings) {
            std::ostringstream r;
            r << "mapping|" << id << '|' << mapped << '|' << mapping.itemType;
            add(r);
        }
    }
    // The reverse lookup holds one group per mapped id. Its lines are compared with
    // T_GROUP_MAPPING without a parent filter, so a mapping row left behind by a removed group is
    // seen here.
    for (const auto& [mapped, group] : m.GetChannelGroups()) {
        std::ostringstream l;
        l << "channelgroup|" << mapped << '|' << group;
        add(l);
    }
    for (const auto& [id, layout] : m.GetLayouts()) {
        std::ostringstream l;
        l << "layout|" << id << '|' << layout.userName << '|' << layout.name << '|' << layout.locked;
        add(l);
        for (const auto& item : layout.items) {
            std::ostringstream r;
            // The table has a single ITEM_ID column, while the cached item keeps a separate field
            // per type: 1 takes the web page id, 0 the channel id, and others the local resource.
            // The scenario's li-2 becomes "layoutitem|lay-1|li-2|1|web-1||1|0", with the device
            // field empty because it is not a channel.
            const std::string itemID = item.itemType == 1 ? item.webpageID : item.itemType == 0 ? item.channelID
                                                                                                : item.localResource;
            r << "layoutitem|" << id << '|' << item.layoutItemID << '|' << item.itemType << '|' << itemID << '|'
              << (item.itemType == 0 ? item.deviceID : "") << '|' << item.column << '|' << item.row;
            add(r);
        }
    }
    for (const auto& [id, seq] : m.GetSequenceLayouts()) {
        std::ostringstream l;
        l << "sequence|" << id << '|' << seq.name << '|' << seq.userName << '|' << seq.settingsManual;
        add(l);
        // Sorting the lines hides where an item stands in the list, so its place in the sequence
        // is compared through the order field alone.
        for (const auto& item : seq.items) {
            std::ostringstream r;
            r << "sequenceitem|" << id << '|' << item.sequenceItemID << '|' << item.layoutID << '|' << item.delayMs
              << '|' << item.order;
            add(r);
        }
    }
    for (const auto& [id, w] : m.GetWebpages()) {
        std::ostringstream l;
        l << "webpage|" << id << '|' << w.name << '|' << w.url << '|' << w.useAuth;
        add(l);
    }
    for (const auto& [id, b] : m.GetBookmarks()) {
        std::ostringstream l;
        l << "bookmark|" << id << '|' << b.deviceID << '|' << b.channelID << '|' << b.name << '|' << b.startTime
          << '|' << b.endTime;
        add(l);
    }
    for (const auto& [id, r] : m.GetEventRules()) {
        std::ostringstream l;
        l << "rule|" << id << '|' << r.name << '|' << r.isEnabled << '|' << r.scheduleID << '|' << r.waitingTime;
        add(l);
    }
    for (const auto& [id, sc] : m.GetEventSchedules()) {
        std::ostringstream l;
        l << "schedule|" << id << '|' << sc.name << '|' << sc.schedule;
        add(l);
    }
    for (const auto& [id, d] : m.GetDevices()) {
        std::ostringstream l;
        const auto& c = d.connectionInfo;
        // The address, port and user name sit in the connection part of the cached device but in
        // the same table row. The device password is in neither view, so a test about it needs its
        // own check.
        l << "device|" << id << '|' << c.use << '|' << c.host << '|' << c.httpPort << '|' << d.deviceType << '|'
          << c.user << '|' << d.modelName << '|' << d.macAddress << '|' << d.name;
        add(l);
        for (const auto& [channelID, ch] : d.channels) {
            std::ostringstream r;
            r << "channel|" << id << '|' << channelID << '|' << ch.use << '|' << ch.name << '|' << ch.highProfileID
              << '|' << ch.lowProfileID << '|' << ch.ptzEnable;
            add(r);
        }
    }
    for (const auto& [key, value] : m.GetServiceSettings()) {
        std::ostringstream l;
        l << "setting|" << key << '|' << value;
        add(l);
    }
    // Both a null pointer and an object with an empty sender mean that there is no e-mail row.
    // RemoveEventEmail leaves the second form.
    if (auto e = m.GetEventEmail(); e && !e->sender.empty()) {
        std::ostringstream l;
        l << "email|" << e->sender << '|' << e->serverAddress << '|' << e->id << '|' << e->port << '|'
          << e->authentication << '|' << e->interval;
        add(l);
    }
    const auto& ldap = m.GetLdapSetting();
    // An empty server URL stands for no LDAP row, so a row stored without a URL would appear in
    // TableView alone.
    if (!ldap.serverUrl.empty()) {
        std::ostringstream l;
        l << "ldap|" << ldap.serverUrl << '|' << ldap.adminDN << '|' << ldap.searchBase << '|' << ldap.searchFilter;
        add(l);
    }
    if (!m.GetStatistics().machineId.empty()) {
        std::ostringstream l;
        const auto& st = m.GetStatistics();
        l << "statistics|" << st.machineId << '|' << st.executionCount << '|' << st.executionMinutes << '|'
          << st.layoutOpenCount;
        add(l);
    }
    // Sorted orders its lines with the same std::string comparison, so equal sets of lines give
    // equal text.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// Brings sqlite3 output into the form CacheView returns: blank lines dropped, the rest sorted, a
// line end after each. "b", an empty line and "a" become "a" and "b". Repeated lines are kept, so
// a duplicate row still counts as a difference. Test values must not contain line breaks, because
// a value split here stays one piece in CacheView and may sort differently.
inline std::string Sorted(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// The run-time caches and what no table holds, for deep comparisons.
inline std::string RuntimeView(Corvane::Core::DatabaseManager& m)
{
    // Nothing is sorted here; lines come in the order of the containers. Compare this text with an
    // earlier one from the same manager rather than with a table view.
    std::ostringstream l;
    for (const auto& [id, st] : m.GetDeviceStatuses()) {
        l << "status|" << id << '|' << st.status;
        // The plus sign tells whether the status has its channel set, so a link lost or gained
        // during a write changes the text even when the status value stays the same.
        for (const auto& [channelID, cs] : st.channelStatuses)
            l << ';' << channelID << '=' << cs.status << (cs.channel ? "+" : "");
        l << '\n';
    }
    for (const auto& [id, info] : m.GetDeviceProfileInfos()) {
        l << "profile|" << id;
        for (const auto& [channelID, profiles] : info.profiles)
            for (const auto& [alias, p] : profiles)
                l << ';' << channelID << '/' << alias << '=' << p.profileID << ':' << p.width << 'x' << p.height;
        l << '\n';
    }
    // The cast prints the value as a number whatever small type it has. A device without any
    // values gives no line.
    for (const auto& [id, values] : m.GetDeviceLatestStatuses())
        for (const auto& [key, value] : values)
            l << "latest|" << id << '|' << key << '|' << int(value) << '\n';
    // These cached channel fields are missing from CacheView, so a failed write that disturbed
    // them would not be noticed there.
    for (const auto& [id, d] : m.GetDevices())
        for (const auto& [channelID, ch] : d.channels)
            l << "channelx|" << id << '|' << channelID << '|' << ch.filledFromStore << '|' << ch.highWidth << '|'
              << ch.fisheyeLensType << '\n';
    // A null pointer gives no line at all, while an object with an empty sender still gives one.
    // CacheView treats both alike, so this line is what tells them apart; it also includes the
    // password.
    if (auto e = m.GetEventEmail())
        l << "emailptr|" << e->sender << '|' << e->password << '\n';
    // Comparing the retention time shows whether a failed write disturbed the value the manager
    // returns for it.
    l << "retention|" << m.GetLogRetentionTimeMsec() << '\n';
    return l.str();
}

} // namespace CorvaneTest
