/*
 * Loads the management database into in-memory caches and answers look-ups from them. Open settles
 * any interrupted or prepared restore by moving files between the live folder and two side
 * folders, then opens the database and has Load fill the caches. Status and name updates work on
 * the caches alone, while writes to the tables go through GuardedWrite, which ties the cache
 * change to the outcome of one transaction. Close carries out a pending reset and empties the
 * caches, so Open has to come before the other calls and can follow a Close.
 */
#include "DatabaseManager.h"

#include "BookmarkTable.h"
#include "ChannelTable.h"
#include "CloudTable.h"
#include "DatabaseManagerSupport.h"
#include "DeviceTable.h"
#include "EventEmailTable.h"
#include "EventRuleTable.h"
#include "EventScheduleTable.h"
#include "GroupMappingTable.h"
#include "GroupTable.h"
#include "LayoutItemTable.h"
#include "LayoutTable.h"
#include "LdapTable.h"
#include "ManagementDatabase.h"
#include "ManagementDatabaseException.h"
#include "SequenceItemTable.h"
#include "SequenceTable.h"
#include "ServiceSettingsTable.h"
#include "ServiceTable.h"
#include "StatisticsTable.h"
#include "UserGroupResourceTable.h"
#include "UserGroupTable.h"
#include "UserTable.h"
#include "WebPageTable.h"

#include <Crypto/PasswordDigest.h>
#include <Utility/PathUtility.h>
#include <Utility/PrivateDataFiles.h>

#include <openssl/crypto.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSysInfo>

#include <limits>

namespace Corvane::Core {

namespace {

// Whole signed 64-bit decimal with an optional sign and nothing else.
bool ParseInt64(const std::string& text, std::int64_t& value, std::string& error)
{
    // The digits are read by hand so that blanks, trailing characters and out-of-range numbers are
    // refused; value is written only on success.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches both an empty text and a lone sign.
    if (i == text.size()) {
        error = "bad lexical cast: source type value could not be interpreted as target";
        return false;
    }
    // Accumulate as a negative number so that the minimum fits too.
    std::int64_t result = 0;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            error = "bad lexical cast: source type value could not be interpreted as target";
            return false;
        }
        const int digit = c - '0';
        // Tests for overflow before the multiplication, since signed overflow is undefined. With
        // result at -922337203685477580, a next digit 8 gives the limit -922337203685477580 and
        // passes, reaching exactly the minimum; a digit 9 gives -922337203685477579 and is
        // refused.
        if (result < (min + digit) / 10) {
            error = "bad lexical cast: source type value could not be interpreted as target";
            return false;
        }
        result = result * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: "-9223372036854775808" is accepted, but the
        // same digits without the minus sign must be refused, because negating them would
        // overflow.
        if (result == min) {
            error = "bad lexical cast: source type value could not be interpreted as target";
            return false;
        }
        result = -result;
    }
    value = result;
    return true;
}

} // namespace

std::string ChannelKey(const std::string& deviceID, const std::string& channelID)
{
    return deviceID + "_" + channelID;
}

DatabaseManager::DatabaseManager()
    : DatabaseManager(Options{})
{
}

// The environment is read from options before options is moved away. That order comes from the
// header, where m_managementDatabase is declared ahead of m_options; swapping the declarations
// would read a moved-from object.
DatabaseManager::DatabaseManager(Options options)
    : m_managementDatabase(std::make_shared<ManagementDatabase>(options.environment))
    , m_options(std::move(options))
{
}

DatabaseManager::~DatabaseManager() = default;

// Built on m_databasePath, so the result is meaningful only once Open has chosen the folder.
QString DatabaseManager::RestoreFolder() const
{
    return m_databasePath + QStringLiteral("/Restore");
}

// Holds the live files while a restored copy is on trial. A database file found here by Open means
// that the trial did not finish.
QString DatabaseManager::AsideFolder() const
{
    return m_databasePath + QStringLiteral("/RestorePrevious");
}

// Returns true only when the database was both opened and read in full. The side folders are dealt
// with before the normal open, because files can be moved only while no connection uses them.
bool DatabaseManager::Open()
{
    CLOG_DEBUG(DbTag, "Open a database");
    bool hasSqlite = false;
    for (const QString& driver : QSqlDatabase::drivers()) {
        CLOG_INFO(DbTag, "{}", driver.toStdString());
        hasSqlite = hasSqlite || driver == QStringLiteral("QSQLITE");
    }
    if (!hasSqlite) {
        CLOG_ERROR(DbTag, "Not supported a SQLite Driver.");
        return false;
    }
    m_databasePath =
        m_options.dataDirectory.isEmpty() ? GetAppDocumentsPath() : m_options.dataDirectory;
    CLOG_DEBUG(DbTag, "database path = {}", m_databasePath.toLocal8Bit().toStdString());
    // Cleared before any step can fail, so that LastRestoreResult and IsLoaded speak about this
    // Open and not an earlier one.
    m_lastRestoreResult = ErrorCode::Success;
    m_restorePrepared = false;
    m_loaded = false;

    if (!PrivateDataFiles::MakeFolder(m_databasePath)) {
        CLOG_ERROR(DbTag, "Failed to create a database directory. path={}", m_databasePath.toStdString());
        return false;
    }

    // A swap that was cut short (the program ended after moving the live
    // files aside and before the restored copy had loaded): the restored
    // copy is unproven, so the files that were in use come back.
    if (QFileInfo::exists(AsideFolder() + "/" + ManagementDatabase::FileName)) {
        CLOG_ERROR(DbTag, "Restore Fail: an interrupted restore is undone. path={}", m_databasePath.toStdString());
        // The aside folder is deleted only after its files are back in the live folder; if either
        // step fails it stays, as it may hold the only good copy.
        if (RemoveDbFile(m_databasePath) && CopyDBFile(AsideFolder(), m_databasePath, true))
            QDir(AsideFolder()).removeRecursively();
        m_lastRestoreResult = ErrorCode::RestoreServiceError;
    } else if (QDir(AsideFolder()).exists()) {
        // Without a database file in it, the aside folder has nothing to bring back.
        QDir(AsideFolder()).removeRecursively();
    }

    if (QDir(RestoreFolder()).exists()) {
        CLOG_DEBUG(DbTag, "Restore dir exist");
        // True means that the restored copy is already open and loaded. After false, control falls
        // through to a normal open of the live files.
        if (ApplyPreparedRestore())
            return true;
    }
    return OpenAndLoad();
}

// False covers a failed open as well as a failed load. After a failed load the connection is still
// open, which is why ApplyPreparedRestore closes it before it touches the files.
bool DatabaseManager::OpenAndLoad()
{
    if (!m_managementDatabase->Open(m_databasePath)) {
        CLOG_ERROR(DbTag, "Failed to open the management database.");
        return false;
    }
    return Load();
}

// Swaps in the prepared copy in steps that can be taken back: check the copy, move the live files
// aside, move the copy in, then open and load it. Each failure puts the earlier files back and
// returns false with the database closed, ready for the normal open.
bool DatabaseManager::ApplyPreparedRestore()
{
    const QString live = m_databasePath;
    const QString restore = RestoreFolder();
    const QString aside = AsideFolder();
    // Deletes the prepared copy as well, so that the next Open does not try the same rejected
    // restore again. It returns false so that callers can return its result directly.
    auto fail = [&](const char* why) {
        CLOG_ERROR(DbTag, "Restore Fail: {}. The current database is kept.", why);
        m_lastRestoreResult = ErrorCode::RestoreServiceError;
        QDir(restore).removeRecursively();
        return false;
    };

    // RestoreService checked the copy in full; a copy changed since then
    // (or one left by a version that kept no digest) is checked again.
    if (!IsUnchangedCheckedCopy(restore) && !CheckDatabaseFile(restore))
        return fail("the restored file is no usable database");
    // There may be no live database yet. Then nothing is moved aside, and the failure paths below
    // must not try to bring anything back.
    const bool hadLive = QFileInfo::exists(live + "/" + ManagementDatabase::FileName);
    if (hadLive) {
        PrivateDataFiles::MakeFolder(aside);
        if (!CopyDBFile(live, aside, true)) {
            // Put back whatever already moved; the live files stay in use.
            CopyDBFile(aside, live, true);
            QDir(aside).removeRecursively();
            return fail("the current database could not be moved aside");
        }
    }
    if (!CopyDBFile(restore, live, true)) {
        // A move that failed halfway may have left some restored files behind; they go first so
        // that they don't mix with the files coming back.
        RemoveDbFile(live);
        if (hadLive)
            CopyDBFile(aside, live, true);
        QDir(aside).removeRecursively();
        return fail("the restored file could not be moved in");
    }
    // From here until the aside folder is deleted, that folder alone marks the swap as unfinished.
    // If the program ends in between, the next Open finds the database there and undoes the swap.
    QDir(restore).removeRecursively();

    if (OpenAndLoad()) {
        // This completes the restore. It must wait until the load has succeeded, because
        // afterwards there is no earlier database to return to.
        QDir(aside).removeRecursively();
        CLOG_INFO(DbTag, "Restored database opened and loaded. path={}", live.toStdString());
        return true;
    }
    // The connection is closed first, since the files it uses are about to be removed and
    // replaced.
    m_managementDatabase->Close();
    RemoveDbFile(live);
    if (hadLive)
        CopyDBFile(aside, live, true);
    QDir(aside).removeRecursively();
    // Set directly instead of through fail, because the prepared copy has already been deleted at
    // this point.
    m_lastRestoreResult = ErrorCode::RestoreServiceError;
    CLOG_ERROR(DbTag, "Restore Fail: the restored database did not open or load. The current database is kept.");
    return false;
}

// Needs an open database. All tables are read in one Run call into local variables, and the
// members change only after the last table has been read.
bool DatabaseManager::Load()
{
    // Read into fresh caches and take them over only when every table was
    // read: a second load after Close never mixes in entries of the first.
    std::map<std::string, UserGroup> userGroups;
    std::map<std::string, User> users;
    std::map<std::string, Group> groups;
    std::map<std::string, std::string> channelGroups;
    std::map<std::string, Layout> layouts;
    std::map<std::string, SequenceLayout> sequences;
    std::map<std::string, Webpage> webpages;
    std::map<std::string, Bookmark> bookmarks;
    std::map<std::string, EventRule> eventRules;
    std::map<std::string, EventSchedule> eventSchedules;
    auto eventEmail = std::make_shared<EventEmail>();
    LdapSetting ldap;
    Statistics statistics;
    std::map<std::string, Device> devices;
    std::map<std::string, DeviceStatus> deviceStatuses;
    ServiceInformation service;
    CloudInformation cloud;
    std::map<std::string, std::string> settings;

    ManagementDatabase& db = *m_managementDatabase;
    try {
        // The lambda fills Load's local variables by reference, so Load depends on Run finishing
        // the work before it returns and on table exceptions reaching the catch below.
        db.Run([&] {
            db.GetCloudTable().Get(cloud);
            db.GetServiceTable().Get(service);
            db.GetDeviceTable().GetAll(devices);
            // The child tables are read with one statement each and handed
            // to their parents: one statement per device or layout costs
            // more than the rows it reads.
            std::map<std::string, std::map<std::string, DeviceChannel>> channels;
            db.GetChannelTable().GetAll(channels);
            for (auto& [deviceID, device] : devices) {
                // merge moves the map nodes over instead of copying the channels. A device without
                // channel rows is simply not found and keeps its map unchanged.
                if (auto found = channels.find(deviceID); found != channels.end())
                    device.channels.merge(found->second);
                // Builds a starting status for each stored device and its channels. It is used
                // only for devices that have no status in m_deviceStatuses yet; the take-over
                // below prefers the known one.
                DeviceStatus status;
                status.deviceID = deviceID;
                status.status = 0;
                for (const auto& [channelID, channel] : device.channels) {
                    ChannelStatus channelStatus;
                    channelStatus.deviceID = channel.deviceID;
                    channelStatus.channelID = channelID;
                    channelStatus.status = 3;
                    status.channelStatuses.emplace(channelID, std::move(channelStatus));
                }
                deviceStatuses.emplace(deviceID, std::move(status));
            }
            db.GetUserTable().GetAll(users);
            db.GetUserGroupTable().GetAll(userGroups);
            // Unlike channels and layout items, resources are read with one statement per user
            // group, as are the items of each sequence further down.
            for (auto& [id, group] : userGroups) {
                UserGroupResource resources;
                db.GetUserGroupResourceTable().Get(id, resources);
                group.resources = std::move(resources);
            }
            db.GetGroupTable().GetAll(groups);
            // One read fills two views of the mappings: by group, to be handed to the groups here,
            // and from channel to group, which becomes m_channelGroups.
            std::map<std::string, std::map<std::string, GroupMapping>> byGroup;
            db.GetGroupMappingTable().GetAll(byGroup, channelGroups);
            for (auto& [id, group] : groups) {
                auto found = byGroup.find(id);
                if (found != byGroup.end())
                    group.mappings = std::move(found->second);
            }
            db.GetLayoutTable().GetAll(layouts);
            std::map<std::string, std::list<LayoutItem>> layoutItems;
            db.GetLayoutItemTable().GetAll(layoutItems);
            for (auto& [id, layout] : layouts)
                if (auto found = layoutItems.find(id); found != layoutItems.end())
                    layout.items.splice(layout.items.end(), found->second);
            db.GetSequenceTable().GetAll(sequences);
            for (auto& [id, sequence] : sequences)
                db.GetSequenceItemTable().Get(id, sequence.items);
            db.GetWebPageTable().GetAll(webpages);
            db.GetBookmarkTable().GetAll(bookmarks);
            db.GetEventRuleTable().GetAll(eventRules);
            db.GetEventScheduleTable().GetAll(eventSchedules);
            db.GetEventEmailTable().Get(eventEmail);
            db.GetServiceSettingsTable().GetAll(settings);
            db.GetLdapTable().Get(ldap);
            db.GetStatisticsTable().Get(statistics);
        });
    } catch (const ManagementDatabaseException& e) {
        CLOG_ERROR(DbTag, "Failed to load database. Error = {}", e.what());
        // A failed load must not leave entries of an earlier load to be served, so the caches are
        // emptied instead of kept.
        Clear();
        return false;
    }

    // An empty id means that no service has been stored. The placeholder record describes this
    // machine and lives in memory only; nothing is written to the table here.
    if (service.serviceID.empty()) {
        service.serviceID = "None";
        service.type = m_defaultServiceType;
        service.version = m_softwareVersion;
        service.osPlatform = (QSysInfo::prettyProductName() + QStringLiteral("_") +
                              QSysInfo::currentCpuArchitecture())
                                 .toStdString();
        service.osVersion = QSysInfo::kernelVersion().toStdString();
    }
    CLOG_DEBUG(DbTag, "DatabaseManager::Load() user size:{}", users.size());

    // The take-over starts here, after the last step that can report a database failure, so the
    // caches are not left half old and half new by one.
    m_cloudInformation = std::move(cloud);
    m_serviceInformation = std::move(service);
    m_devices = std::move(devices);
    // A status the device reported before this load stays; devices that are
    // no longer stored lose theirs.
    for (auto& [deviceID, status] : deviceStatuses) {
        auto known = m_deviceStatuses.find(deviceID);
        if (known != m_deviceStatuses.end())
            status = std::move(known->second);
    }
    m_deviceStatuses = std::move(deviceStatuses);
    m_users = std::move(users);
    m_userGroups = std::move(userGroups);
    m_groups = std::move(groups);
    m_channelGroups = std::move(channelGroups);
    m_layouts = std::move(layouts);
    m_sequenceLayouts = std::move(sequences);
    m_webpages = std::move(webpages);
    m_bookmarks = std::move(bookmarks);
    m_eventRules = std::move(eventRules);
    m_eventSchedules = std::move(eventSchedules);
    m_eventEmail = std::move(eventEmail);
    m_serviceSettings = std::move(settings);
    // Reads m_serviceSettings, so it has to follow the assignment above; earlier it would work
    // from the previous settings.
    SetupLogRetentionTime();
    m_ldapSetting = std::move(ldap);
    m_statistics = std::move(statistics);
    // Set last, because Login takes this flag as proof that m_users is complete.
    m_loaded = true;
    return true;
}

void DatabaseManager::Close()
{
    // The connection must be closed before a pending reset removes the database file below.
    m_managementDatabase->Close();
    if (m_resetPending) {
        if (m_restorePrepared) {
            // The live files stay until the next Open has loaded the
            // restored copy; a copy that fails there leaves them in use.
            CLOG_INFO(DbTag, "restore prepared; the current database is kept until it has loaded");
        } else if (RemoveDbFile(m_databasePath)) {
            CLOG_ERROR(DbTag, "reset success");
        } else {
            CLOG_ERROR(DbTag, "reset fail");
        }
        // The request is carried out by this close (and the next open); a
        // later close of the same manager must not remove the database
        // that open brought in.
        m_resetPending = false;
    }
    Clear();
}

// Leaves m_deviceStatuses alone, which lets the next Load carry over statuses reported earlier.
// Device profile infos are dropped and not refilled by Load, so UpdateChannelStatus refuses a
// device until its profile info has been supplied again.
void DatabaseManager::Clear()
{
    m_userGroups.clear();
    m_users.clear();
    m_groups.clear();
    m_layouts.clear();
    m_sequenceLayouts.clear();
    m_webpages.clear();
    m_bookmarks.clear();
    m_devices.clear();
    m_eventRules.clear();
    m_eventSchedules.clear();
    m_deviceProfileInfos.clear();
    m_serviceInformation = ServiceInformation{};
}

// Finds the user by login id, then compares digests. userID is filled as soon as the login id
// matches, so it is also set when the password is wrong; only the returned code tells whether the
// login succeeded.
ErrorCode DatabaseManager::Login(std::string& userID, const std::string& loginID,
                                 const std::string& password, bool isHashed) const
{
    // Without the management database there are no users to compare with:
    // the answer says so rather than calling a right password wrong.
    if (!m_loaded)
        return ErrorCode::ManagementDatabaseError;
    const User* found = nullptr;
    for (const auto& [id, user] : m_users) {
        if (user.loginID == loginID) {
            found = &user;
            break;
        }
    }
    if (!found)
        return ErrorCode::AuthenticationFailed;
    // An LDAP user leaves with LdapUser before any comparison: the password has not been checked
    // here, and the caller has to do that.
    userID = found->userID;
    if (found->ldapUser)
        return ErrorCode::LdapUser;
    // The digest depends on the user id, so a clear password can be digested only after the user
    // was found. An already hashed one is compared as given.
    const std::string given = isHashed ? password : PasswordDigest(found->userID, password);
    // The lengths must agree before CRYPTO_memcmp, which reads the same number of bytes from both.
    // An empty stored digest is refused explicitly, since two empty strings would otherwise count
    // as equal.
    const std::string& stored = found->password;
    // Compared in constant time: the time taken tells nothing about how
    // many leading characters of the stored digest were guessed right.
    if (given.size() != stored.size() || stored.empty())
        return ErrorCode::AuthenticationFailed;
    return CRYPTO_memcmp(given.data(), stored.data(), stored.size()) == 0 ? ErrorCode::Success
                                                                          : ErrorCode::AuthenticationFailed;
}

// An unknown id yields a shared empty Device instead of a failure, so callers must check the
// content. A reference to a cached device lasts only until that entry is removed or the cache is
// reloaded or cleared.
const Device& DatabaseManager::GetDevice(const std::string& deviceID) const
{
    static const Device empty;
    auto found = m_devices.find(deviceID);
    return found == m_devices.end() ? empty : found->second;
}

// Walks from device to channel to profile and returns an empty string at the first level that has
// no entry.
std::string DatabaseManager::FindChannelProfile(const std::string& deviceID, const std::string& channelID,
                                                std::string profileID) const
{
    auto device = m_deviceProfileInfos.find(deviceID);
    if (device == m_deviceProfileInfos.end())
        return {};
    auto channel = device->second.profiles.find(channelID);
    if (channel == device->second.profiles.end())
        return {};
    auto profile = channel->second.find(profileID);
    if (profile == channel->second.end())
        return {};
    return profile->second.profileID;
}

// m_users is keyed by user id, so a login id needs a scan. The comparison is exact, including
// upper and lower case.
bool DatabaseManager::HasLoginId(const std::string& loginID) const
{
    for (const auto& [id, user] : m_users)
        if (user.loginID == loginID)
            return true;
    return false;
}

// Changes the caches only, not the tables. The device, its status and its profile info must all be
// cached, and this is checked up front so that a refused call changes nothing.
ErrorCode DatabaseManager::UpdateChannelStatus(const std::string& deviceID,
                                               const std::map<std::string, ChannelStatus>& channelStatuses)
{
    auto device = m_devices.find(deviceID);
    if (device == m_devices.end()) {
        CLOG_WARN(DbTag, "Can not find device to update channel status, deviceID={}", deviceID);
        return ErrorCode::ManagementDatabaseError;
    }
    auto status = m_deviceStatuses.find(deviceID);
    if (status == m_deviceStatuses.end()) {
        CLOG_WARN(DbTag, "Can not find deviceStatus to update channel status, deviceID={}", deviceID);
        return ErrorCode::ManagementDatabaseError;
    }
    auto profileInfo = m_deviceProfileInfos.find(deviceID);
    if (profileInfo == m_deviceProfileInfos.end()) {
        CLOG_WARN(DbTag, "Can not find profileInfo to update channel status, deviceID={}", deviceID);
        return ErrorCode::ManagementDatabaseError;
    }
    for (const auto& [channelID, incoming] : channelStatuses) {
        if (incoming.channel) {
            auto cached = device->second.channels.find(incoming.channel->channelID);
            if (cached != device->second.channels.end()) {
                // Works on a copy of the reported channel: the stored settings are laid over it,
                // and only then does it replace the cached one. This keeps the configured name and
                // profile choice while taking the other values from the device.
                DeviceChannel channel = *incoming.channel;
                _fillChannelInfoFromDB(cached->second, profileInfo->second, channel);
                cached->second = std::move(channel);
            }
        }
        auto channelStatus = status->second.channelStatuses.find(channelID);
        if (channelStatus == status->second.channelStatuses.end()) {
            CLOG_WARN(DbTag, "Can not find channel status in DB, deviceID={}, channelID={}", deviceID,
                      channelID);
            // An unknown channel is skipped without failing the call, so Success does not mean
            // that each entry was applied.
            continue;
        }
        channelStatus->second.deviceID = incoming.deviceID;
        channelStatus->second.channelID = incoming.channelID;
        channelStatus->second.status = incoming.status;
        // The channel record belongs in the device cache, updated above; the status entry does not
        // keep a second copy that could go stale.
        channelStatus->second.channel.reset();
    }
    return ErrorCode::Success;
}

// Lays the stored name and channel settings over a device record supplied by the caller. An
// unknown device is left untouched, and so are channels that the cache does not hold.
void DatabaseManager::UpdateDeviceName(Device& device, const DeviceProfileInfo& profileInfo) const
{
    auto cached = m_devices.find(device.deviceID);
    if (cached == m_devices.end()) {
        CLOG_WARN(DbTag, "Can not find device id to update device name, deviceID={}", device.deviceID);
        return;
    }
    device.name = cached->second.name;
    // The device record has no flag of its own named for this; reservedFlag
    // is the one no device-side code writes.
    device.reservedFlag = true;
    for (auto& [channelID, channel] : device.channels) {
        auto stored = cached->second.channels.find(channelID);
        if (stored != cached->second.channels.end())
            _fillChannelInfoFromDB(stored->second, profileInfo, channel);
    }
}

// Turns the setting from days into milliseconds, so "7" becomes 604800000. A missing, unreadable
// or out-of-range value falls back to 30 days, which is the 2592000000 in the log lines.
void DatabaseManager::SetupLogRetentionTime()
{
    auto found = m_serviceSettings.find(ServiceSettingsTable::LogRetentionKey);
    if (found == m_serviceSettings.end()) {
        CLOG_ERROR(DbTag, "No exists LogRetensionTimeDay setting. LogRetensionTimeDay setting is 2592000000.");
        m_logRetentionTimeMsec = DefaultLogRetentionMsec;
        return;
    }
    std::int64_t days = 0;
    std::string error;
    if (!ParseInt64(found->second, days, error)) {
        CLOG_ERROR(DbTag, "Failed to cast LogRetentionTimeDay. LogRetensionTimeDay setting is 2592000000. Error = {}",
                   error);
        m_logRetentionTimeMsec = DefaultLogRetentionMsec;
        return;
    }
    // Under one day would have the clean-up timer remove every log entry
    // (or none ever again when negative); beyond the range the product
    // would overflow.
    if (days < 1 || days > std::numeric_limits<std::int64_t>::max() / DayMsec) {
        CLOG_ERROR(DbTag, "LogRetensionTimeDay {} is out of range. LogRetensionTimeDay setting is 2592000000.",
                   days);
        m_logRetentionTimeMsec = DefaultLogRetentionMsec;
        return;
    }
    m_logRetentionTimeMsec = days * DayMsec;
    CLOG_INFO(DbTag, "LogRetensionTimeDay setting is {}.", m_logRetentionTimeMsec);
}

// Copies the stored settings into target first, then fills in size, frame rate and codec for the
// three profiles those settings select.
void DatabaseManager::_fillChannelInfoFromDB(const DeviceChannel& stored, const DeviceProfileInfo& profileInfo,
                                             DeviceChannel& target)
{
    target.use = stored.use;
    target.name = stored.name;
    target.highProfileID = stored.highProfileID;
    target.lowProfileID = stored.lowProfileID;
    target.thirdProfileID = stored.thirdProfileID;
    target.fisheyeEnable = stored.fisheyeEnable;
    target.ptzEnable = stored.ptzEnable;
    target.fisheyeMount = stored.fisheyeMount;
    target.fisheyeLensType = stored.fisheyeLensType;
    target.fisheyeRollAngle = stored.fisheyeRollAngle;
    target.filledFromStore = true;

    // Without profiles for this channel the stream values stay as target brought them, although
    // the stored settings have already been applied.
    auto channel = profileInfo.profiles.find(stored.channelID);
    if (channel == profileInfo.profiles.end())
        return;
    // The members are references into target, so a write through a slot lands in the matching
    // high, low or third fields, even though the slots themselves are const. The ids must already
    // be the stored ones when the loop looks them up.
    struct Slot
    {
        const std::string& id;
        std::int32_t& width;
        std::int32_t& height;
        std::int32_t& frameRate;
        std::int32_t& codec;
    };
    const Slot profileSlots[] = {
        {target.highProfileID, target.highWidth, target.highHeight, target.highFrameRate, target.highCodec},
        {target.lowProfileID, target.lowWidth, target.lowHeight, target.lowFrameRate, target.lowCodec},
        {target.thirdProfileID, target.thirdWidth, target.thirdHeight, target.thirdFrameRate, target.thirdCodec},
    };
    for (const Slot& slot : profileSlots) {
        // A profile id that is empty or no longer offered is normally not found; that slot keeps
        // its values and the others are still filled.
        auto profile = channel->second.find(slot.id);
        if (profile == channel->second.end())
            continue;
        slot.width = profile->second.width;
        slot.height = profile->second.height;
        slot.frameRate = profile->second.frameRate;
        slot.codec = profile->second.codec;
    }
    CLOG_DEBUG(DbTag, "_fillChannelInfoFromDB channel={} high={}-{}*{} low={}-{}*{}", target.channelID,
               target.highProfileID, target.highWidth, target.highHeight, target.lowProfileID, target.lowWidth,
               target.lowHeight);
}

// The steps must not begin or commit a transaction themselves, and must report failure through one
// of the two exceptions caught here, because those lead to the rollback and to restore. After a
// successful commit restore is not called.
ErrorCode DatabaseManager::GuardedWrite(const char* failure, const std::function<void()>& steps,
                                        const std::function<void()>& restore)
{
    ManagementDatabase& db = *m_managementDatabase;
    ErrorCode result = ErrorCode::Success;
    std::string error;
    try {
        db.Run([&] {
            db.Transaction();
            steps();
            db.Commit();
        });
        return ErrorCode::Success;
    } catch (const DuplicateLoginIdException& e) {
        // Handled ahead of the general database error so that the caller can tell a login id
        // already in use from a failing database.
        result = ErrorCode::AlreadyRegistered;
        error = e.what();
    } catch (const ManagementDatabaseException& e) {
        result = ErrorCode::ManagementDatabaseError;
        error = e.what();
    }
    // The tables are rolled back first, then the caches, so both return to the state before the
    // call. An empty restore means that the steps touched no cache.
    db.Rollback();
    if (restore)
        restore();
    CLOG_ERROR(DbTag, "{}. Error={}", failure, error);
    return result;
}

// Writes the tables first and the caches only after the commit, so a failure needs no snapshot.
// The group iterator stays valid across GuardedWrite because the steps do not change m_groups.
ErrorCode DatabaseManager::AddGroupMapping(const std::string& groupID, const std::vector<GroupMapping>& mappings)
{
    auto group = m_groups.find(groupID);
    if (group == m_groups.end())
        return ErrorCode::InvalidRequest;
    CLOG_DEBUG(DbTag, "AddGroupMapping() start, id={}", groupID);
    ManagementDatabase& db = *m_managementDatabase;
    const ErrorCode result = GuardedWrite(
        "AddGroupMapping is failed",
        [&] {
            for (const GroupMapping& mapping : mappings)
                db.GetGroupMappingTable().Save(groupID, mapping, mapping.itemType);
        },
        {});
    if (result != ErrorCode::Success)
        return result;
    // Both views of a mapping are extended together: the group's own list and the look-up from
    // channel to group.
    for (const GroupMapping& mapping : mappings) {
        group->second.mappings.emplace(mapping.channelID, mapping);
        m_channelGroups.emplace(mapping.channelID, groupID);
    }
    return ErrorCode::Success;
}

ErrorCode DatabaseManager::RemoveBookmarks(const std::vector<std::string>& bookmarkIDs)
{
    // Here the cache is changed inside the steps, so a copy is needed before they start. If the
    // second of three removals throws, the first id is already gone from m_bookmarks, and the copy
    // brings it back to match the rolled-back table.
    auto bookmarks = m_bookmarks;
    ManagementDatabase& db = *m_managementDatabase;
    return GuardedWrite(
        "RemoveBookmarks is failed",
        [&] {
            for (const std::string& id : bookmarkIDs) {
                db.GetBookmarkTable().Remove(id);
                m_bookmarks.erase(id);
            }
        },
        [&] { m_bookmarks = std::move(bookmarks); });
}

} // namespace Corvane::Core
