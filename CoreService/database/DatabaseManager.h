#pragma once

// The core's in-memory copy of "management.sqlite". Open reads every
// management table into id-keyed caches; reads are served from them; every
// write runs in one transaction and touches the caches only in step with
// it, so that a failed write leaves both the tables and the caches exactly
// as they were (the snapshots taken before the transaction are put back).
//
// Not thread-safe: the core calls it from its command strand only. Table
// work hops onto the database's own thread through ManagementDatabase::Run.
//
// Restore and reset act across Close/Open; the durability rules are at
// the top of DatabaseManagerMaintenance.cpp.

#include "ManagementDatabaseMigration.h"

#include <ErrorCode.h>
#include <Records/Bookmark.h>
#include <Records/CloudInformation.h>
#include <Records/Device.h>
#include <Records/DeviceProfileInfo.h>
#include <Records/DeviceStatus.h>
#include <Records/EventEmail.h>
#include <Records/EventRule.h>
#include <Records/EventSchedule.h>
#include <Records/Group.h>
#include <Records/Layout.h>
#include <Records/LdapSetting.h>
#include <Records/SequenceLayout.h>
#include <Records/ServiceInformation.h>
#include <Records/Statistics.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <Records/Webpage.h>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Corvane::Core {

class ManagementDatabase;

class DatabaseManager : public std::enable_shared_from_this<DatabaseManager>
{
public:
    using IdList = std::list<std::string>;
    using UserGroupMap = std::map<std::string, UserGroup>;
    using LayoutMap = std::map<std::string, Layout>;
    using SequenceMap = std::map<std::string, SequenceLayout>;
    using MappingsOut = std::map<std::string, IdList>;

    static constexpr std::int64_t DayMsec = 86400000;
    static constexpr std::int64_t DefaultLogRetentionMsec = 30 * DayMsec;

    struct Options
    {
        // Folder of "management.sqlite"; empty: the application documents
        // path.
        QString dataDirectory;
        // Clock and machine id of the usage-counter row.
        ManagementDatabaseMigration::Environment environment;
        // Local time that names a backup file; empty: the wall clock.
        std::function<QDateTime()> localNow;
        // Largest database a restore file may announce; a larger one is
        // refused before anything is allocated for it.
        std::uint32_t maxRestoreBytes = 1u << 30;
    };

    DatabaseManager();
    explicit DatabaseManager(Options options);
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // ---- open, load, close -------------------------------------------------
    bool Open();
    bool Load();
    void Close();
    void Clear();
    // Whether the last Open read the management database completely. When
    // not, the file (or whatever is in its place) is left as it was, and
    // Login answers ManagementDatabaseError.
    bool IsLoaded() const { return m_loaded; }

    // ManagementDatabaseError while the management database is not loaded.
    ErrorCode Login(std::string& userID, const std::string& loginID, const std::string& password,
                    bool isHashed) const;

    const Device& GetDevice(const std::string& deviceID) const;
    std::map<std::string, DeviceProfileInfo>& GetDeviceProfileInfos() { return m_deviceProfileInfos; }
    std::string FindChannelProfile(const std::string& deviceID, const std::string& channelID,
                                   std::string profileID) const;
    bool HasEventRule(const std::string& id) const { return m_eventRules.count(id) != 0; }
    bool HasUserGroup(const std::string& id) const { return m_userGroups.count(id) != 0; }
    bool HasLoginId(const std::string& loginID) const;

    ErrorCode UpdateChannelStatus(const std::string& deviceID,
                                  const std::map<std::string, ChannelStatus>& channelStatuses);
    void UpdateDeviceName(Device& device, const DeviceProfileInfo& profileInfo) const;
    void SetupLogRetentionTime();
    static void _fillChannelInfoFromDB(const DeviceChannel& stored, const DeviceProfileInfo& profileInfo,
                                       DeviceChannel& target);

    ErrorCode AddGroupMapping(const std::string& groupID, const std::vector<GroupMapping>& mappings);
    ErrorCode RemoveBookmarks(const std::vector<std::string>& bookmarkIDs);

    // ---- users, groups, layouts, sequences, web pages ----------------------
    ErrorCode SaveUser(const User& user);
    ErrorCode RemoveUsers(const IdList& userIDs, IdList& removedLayoutIDs, IdList& removedSequenceIDs);
    ErrorCode SaveUserGroup(const UserGroup& group);
    ErrorCode RemoveUserGroups(const IdList& userGroupIDs, IdList& removedUserIDs,
                               IdList& removedLayoutIDs, IdList& removedSequenceIDs);
    ErrorCode SaveGroup(const Group& group);
    ErrorCode RemoveGroups(const IdList& groupIDs, IdList& removedGroupIDs, MappingsOut& mappingsOut);
    ErrorCode RemoveGroupMapping(const std::string& groupID, const IdList& mappedIDs);
    ErrorCode UpdateGroupMapping(const std::string& fromGroupID, const std::string& toGroupID,
                                 const IdList& mappedIDs);
    ErrorCode SaveLayout(const Layout& layout);
    ErrorCode RemoveLayouts(const IdList& layoutIDs, SequenceMap& sequencesOut, UserGroupMap& groupsOut);
    ErrorCode SaveSequenceLayout(const SequenceLayout& sequence);
    ErrorCode RemoveSequenceLayouts(const IdList& sequenceIDs);
    ErrorCode SaveWebpage(const Webpage& page);
    ErrorCode RemoveWebpages(const IdList& webpageIDs, UserGroupMap& groupsOut, LayoutMap& layoutsOut,
                             MappingsOut& mappingsOut);

    // ---- devices, channels, bookmarks, rules, settings ----------------------
    ErrorCode RemoveDevices(const IdList& deviceIDs, UserGroupMap& groupsOut, LayoutMap& layoutsOut,
                            IdList& removedBookmarkIDs);
    ErrorCode SaveDevice(const Device& device);
    ErrorCode SaveDevices(const std::list<Device>& devices);
    ErrorCode SaveChannels(const std::list<DeviceChannel>& channels, UserGroupMap& groupsOut,
                           LayoutMap& layoutsOut, IdList& removedBookmarkIDs);
    ErrorCode SaveBookmark(const Bookmark& bookmark);
    ErrorCode SaveEventRule(const EventRule& rule);
    ErrorCode RemoveEventRules(const IdList& ruleIDs);
    ErrorCode SaveEventSchedule(const EventSchedule& schedule);
    ErrorCode RemoveEventSchedules(const IdList& scheduleIDs);
    ErrorCode SaveEventEmail(std::shared_ptr<EventEmail> email);
    ErrorCode RemoveEventEmail();
    ErrorCode UpdateLdapSetting(const LdapSetting& setting);
    ErrorCode UpdateStatistics(const Statistics& statistics);
    ErrorCode SaveCloudInformation(const CloudInformation& cloud);
    ErrorCode SaveDeviceProfileInfo(const DeviceProfileInfo& info);
    ErrorCode SaveDeviceStatus(const DeviceStatus& status);
    void UpdateDeviceLatestStatus(const std::string& deviceID, const std::string& key, const std::uint8_t& value);

    // ---- service setup, backup, restore, reset -----------------------------
    ErrorCode SetupService(const std::string& serviceID, const std::string& password);
    ErrorCode BackupService(const std::string& folder, bool includeDeviceCredential, std::string& backupPath);
    ErrorCode RestoreService(const std::string& backupPath);
    ErrorCode ResetService();
    // Success, or RestoreServiceError when the last Open found a prepared
    // restore that did not open or load and went on with the live files.
    ErrorCode LastRestoreResult() const { return m_lastRestoreResult; }

    // File helpers (no member state). Paths are folders unless named files.
    // Writes backupFile's database to targetFolder/management.sqlite only
    // when the whole file uncompresses to at most maxBytes; `sha256`, when
    // given, receives the SHA-256 (lower-case hex) of the bytes written.
    static bool UnCompressDatabase(const QString& backupFile, const QString& targetFolder,
                                   std::uint32_t maxBytes, std::string* sha256 = nullptr);
    static bool CopyDBFile(const QString& sourceFolder, const QString& targetFolder, bool removeSource);
    static bool CopyFile(const QString& source, const QString& target, bool removeSource);
    static bool RemoveDbFile(const QString& folder);
    // The file folder/management.sqlite opens read-only, passes SQLite's
    // integrity check, carries a schema version this program knows, holds
    // exactly the schema the program makes (no trigger, view or other table)
    // and at least one administrator (RestoredDatabaseCheck).
    static bool CheckDatabaseFile(const QString& folder);
    // The copy in folder is byte for byte the one RestoreService checked
    // (the digest it left there matches) and has no log files beside it.
    static bool IsUnchangedCheckedCopy(const QString& folder);

    // ---- caches ------------------------------------------------------------
    std::map<std::string, UserGroup>& GetUserGroups() { return m_userGroups; }
    std::map<std::string, User>& GetUsers() { return m_users; }
    std::map<std::string, Group>& GetGroups() { return m_groups; }
    std::map<std::string, std::string>& GetChannelGroups() { return m_channelGroups; }
    std::map<std::string, Layout>& GetLayouts() { return m_layouts; }
    std::map<std::string, SequenceLayout>& GetSequenceLayouts() { return m_sequenceLayouts; }
    std::map<std::string, Webpage>& GetWebpages() { return m_webpages; }
    std::map<std::string, Bookmark>& GetBookmarks() { return m_bookmarks; }
    std::map<std::string, EventRule>& GetEventRules() { return m_eventRules; }
    std::map<std::string, EventSchedule>& GetEventSchedules() { return m_eventSchedules; }
    std::shared_ptr<EventEmail> GetEventEmail() const { return m_eventEmail; }
    LdapSetting& GetLdapSetting() { return m_ldapSetting; }
    Statistics& GetStatistics() { return m_statistics; }
    std::map<std::string, Device>& GetDevices() { return m_devices; }
    std::map<std::string, DeviceStatus>& GetDeviceStatuses() { return m_deviceStatuses; }
    std::map<std::string, std::map<std::string, std::uint8_t>>& GetDeviceLatestStatuses()
    {
        return m_deviceLatestStatuses;
    }
    ServiceInformation& GetServiceInformation() { return m_serviceInformation; }
    CloudInformation& GetCloudInformation() { return m_cloudInformation; }
    std::map<std::string, std::string>& GetServiceSettings() { return m_serviceSettings; }
    std::int64_t GetLogRetentionTimeMsec() const { return m_logRetentionTimeMsec; }
    const QString& GetDatabasePath() const { return m_databasePath; }
    bool IsResetPending() const { return m_resetPending; }
    ManagementDatabase& GetManagementDatabase() { return *m_managementDatabase; }

private:
    // Runs `steps` inside one transaction on the database thread. On a
    // database failure: rollback, `restore` (put the snapshots back, empty
    // the out-collections), the error line "<failure>. Error=<text>", 8.
    ErrorCode GuardedWrite(const char* failure, const std::function<void()>& steps,
                           const std::function<void()>& restore);
    bool OpenAndLoad();
    // A restore prepared by RestoreService: swaps the restored copy in and
    // keeps the live files aside until it has opened and loaded.
    bool ApplyPreparedRestore();
    void RefreshGroupDevices(const std::set<std::string>& groupIDs, UserGroupMap& groupsOut);
    void RefreshLayoutItems(const std::set<std::string>& layoutIDs, LayoutMap& layoutsOut);
    // Drops a mapped id from m_channelGroups and from the group that holds it.
    void ForgetMapping(const std::string& mappedID);
    QString RestoreFolder() const;
    QString AsideFolder() const;

    std::shared_ptr<ManagementDatabase> m_managementDatabase;
    std::map<std::string, UserGroup> m_userGroups;
    std::map<std::string, User> m_users;
    std::map<std::string, Group> m_groups;
    std::map<std::string, std::string> m_channelGroups;
    std::map<std::string, Layout> m_layouts;
    std::map<std::string, SequenceLayout> m_sequenceLayouts;
    std::map<std::string, Webpage> m_webpages;
    std::map<std::string, Bookmark> m_bookmarks;
    std::map<std::string, EventRule> m_eventRules;
    std::map<std::string, EventSchedule> m_eventSchedules;
    std::shared_ptr<EventEmail> m_eventEmail;
    LdapSetting m_ldapSetting;
    Statistics m_statistics;
    std::map<std::string, Device> m_devices;
    std::map<std::string, DeviceProfileInfo> m_deviceProfileInfos;
    std::map<std::string, DeviceStatus> m_deviceStatuses;
    std::map<std::string, std::map<std::string, std::uint8_t>> m_deviceLatestStatuses;
    ServiceInformation m_serviceInformation;
    CloudInformation m_cloudInformation;
    std::map<std::string, std::string> m_serviceSettings;
    std::int64_t m_logRetentionTimeMsec = 0;
    int m_defaultServiceType = 0;
    std::string m_softwareVersion = "v0.9.0_20210501";
    QString m_databasePath;
    bool m_resetPending = false;

    Options m_options;
    bool m_restorePrepared = false;
    ErrorCode m_lastRestoreResult = ErrorCode::Success;
    bool m_loaded = false;
};

// "<device id>_<channel id>": a channel's id in the group mappings.
std::string ChannelKey(const std::string& deviceID, const std::string& channelID);

} // namespace Corvane::Core
