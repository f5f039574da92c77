#pragma once

#include "QCoreServiceDatabaseGroupIndex.h"
#include "QCoreServiceDatabaseTypes.h"

#include <EmailManagerDataSource.h>
#include <Events/EventBase.h>
#include <Records/ChannelStatus.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/DeviceStatus.h>
#include <Records/EventEmail.h>
#include <Records/EventRule.h>
#include <Records/EventSchedule.h>
#include <Records/Group.h>
#include <Records/Layout.h>
#include <Records/LdapSetting.h>
#include <Records/SequenceLayout.h>
#include <Records/Statistics.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <Records/Webpage.h>
#include <Requests/DeviceBookmarkRequests.h>

#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Corvane::Core {
struct FullInfoEvent;
}

// The viewer's in-memory copy of the core's object model as the logged-in
// user sees it. The bridge fills it from the core's events (a full load at
// login, then one change per event) before the screens hear of the event;
// screens, view models, media threads and the e-mail sender read it.
//
// Threads: every member is guarded by the one mutex. Each operation holds it
// only while it touches the maps; queries hand out copies (devices and
// layouts are kept as immutable shared records, so a query copies the
// pointer under the lock and the record after it). Nothing here calls back
// out or signals.
//
// It is also the e-mail sender's data source (settings, users, devices).
class QCoreServiceDatabase : public QObject, public Corvane::Core::EmailManagerDataSource
{
    Q_OBJECT

public:
    using Device = Corvane::Core::Device;
    using DeviceChannel = Corvane::Core::DeviceChannel;
    using DeviceStatus = Corvane::Core::DeviceStatus;
    using ChannelStatus = Corvane::Core::ChannelStatus;
    using User = Corvane::Core::User;
    using UserGroup = Corvane::Core::UserGroup;
    using Group = Corvane::Core::Group;
    using Layout = Corvane::Core::Layout;
    using SequenceLayout = Corvane::Core::SequenceLayout;
    using Webpage = Corvane::Core::Webpage;
    using EventRule = Corvane::Core::EventRule;
    using EventSchedule = Corvane::Core::EventSchedule;
    using EventEmail = Corvane::Core::EventEmail;
    using LdapSetting = Corvane::Core::LdapSetting;
    using Statistics = Corvane::Core::Statistics;
    using DeviceBookmark = Corvane::Device::DeviceBookmark;
    using LatestStatus = std::map<std::string, std::uint8_t>; // status name -> value

    explicit QCoreServiceDatabase(QObject* parent = nullptr);
    ~QCoreServiceDatabase() override;

    // The cache as the e-mail sender's data source; the returned pointer
    // keeps the cache alive.
    static std::shared_ptr<Corvane::Core::EmailManagerDataSource> EmailDataSource(
        const QSharedPointer<QCoreServiceDatabase>& cache);

    // --- Login user -------------------------------------------------------
    void SetLoginUserID(const std::string& loginID);
    std::string GetLoginUserID() const;
    User GetLoginUser() const;
    UserGroup GetLoginUserRole() const;
    UserPermission GetUserPermission() const;
    // Whether the logged-in user is an administrator (user type 0, the
    // owner, or 1, a member of an administrators' group). False until the
    // user's record for the current login id is cached: before any login,
    // and between a login and the full information that follows it.
    bool IsLoginUserAdministrator() const;
    // True when the layout is cached and not the login user's own.
    bool IsSharedLayout(const QString& layoutID) const;
    bool IsSharedLayout(const std::string& layoutID) const;
    bool IsSharedLayout(const char* layoutID) const { return IsSharedLayout(std::string(layoutID)); }

    // --- Lookups: true and `out` overwritten when found, else `out` untouched.
    bool FindDevice(const std::string& deviceID, Device& out) const override;
    bool FindChannel(const std::string& deviceID, const std::string& channelID, DeviceChannel& out) const;
    bool FindChannel(const QString& deviceID, const QString& channelID, DeviceChannel& out) const;
    bool FindChannel(const char* deviceID, const char* channelID, DeviceChannel& out) const
    {
        return FindChannel(std::string(deviceID), std::string(channelID), out);
    }
    bool FindDeviceStatus(const std::string& deviceID, DeviceStatus& out) const;
    bool FindChannelStatus(const std::string& deviceID, const std::string& channelID, ChannelStatus& out) const;
    bool FindDeviceLatestStatus(const std::string& deviceID, LatestStatus& out) const;
    bool FindGroup(const std::string& groupID, Group& out) const;
    bool FindLayout(const std::string& layoutID, Layout& out) const;
    bool FindSequenceLayout(const std::string& sequenceID, SequenceLayout& out) const;
    bool FindWebpage(const std::string& webpageID, Webpage& out) const;
    bool FindBookmark(const std::string& bookmarkID, DeviceBookmark& out) const;
    bool FindUser(const std::string& userID, User& out) const;
    bool FindUserGroup(const std::string& userGroupID, UserGroup& out) const;

    // Narrow reads for callers that would otherwise copy a whole map.
    std::vector<std::string> GetDeviceIDs() const; // ascending
    std::vector<std::string> GetDeviceBookmarkIDs(const std::string& deviceID) const; // ascending

    // --- Whole-map copies ---------------------------------------------------
    std::map<std::string, UserGroup> GetUserGroups() const;
    std::map<std::string, User> GetUsers() const override;
    std::map<std::string, Group> GetGroups() const;
    std::map<std::string, std::string> GetGroupMappings() const;
    std::map<std::string, Layout> GetLayouts() const;
    std::map<std::string, SequenceLayout> GetSequenceLayouts() const;
    std::map<std::string, Webpage> GetWebpages() const;
    std::map<std::string, DeviceBookmark> GetBookmarks() const;
    std::map<std::string, EventRule> GetEventRules() const;
    std::map<std::string, EventSchedule> GetEventSchedules() const;
    std::map<std::string, Device> GetDevices() const;
    std::map<std::string, DeviceStatus> GetDevicesStatus() const;
    std::map<std::string, LatestStatus> GetDevicesLatestStatus() const;
    std::map<std::string, GroupRelation> GetGroupRelations() const;
    // Null after the e-mail settings were removed; never changed in place.
    std::shared_ptr<EventEmail> GetEventEmail() const override;
    LdapSetting GetLdapSetting() const;
    Statistics GetStatisticsInfo() const;

    // --- Derived queries ----------------------------------------------------
    bool IsRegisteredAddress(const std::string& host, int port) const;
    bool IsRegisteredMac(const std::string& macAddress) const;
    QSet<QString> GetObjectDetectionTypes() const;
    QSet<QString> GetDeviceEventTypes() const;
    QStringList GetEventTypeNames() const;
    // Adds the channels and web pages of the group and of all its sub-groups
    // that the login user may see; `result` is only added to.
    void AllResourcesInGroup(const QString& groupID, GroupResources& result) const;
    // The display name of one drop-list entry (0 channel, 1 web page,
    // 3 layout); false, `name` untouched, for other kinds or missing records.
    bool ItemName(int itemTypeId, const QString& itemId, const QString& subId, QString& name) const;
    // Names drop-list entries (any type with the fields itemTypeId, itemId,
    // subId and name) under one holding of the lock.
    template <class Item>
    void FillItemNames(QList<Item>& items) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Item& item : items) {
            QString name;
            if (ItemNameLocked(item.itemTypeId, item.itemId, item.subId, name))
                item.name = name;
        }
    }

    // --- Usage statistics ---------------------------------------------------
    void AddLayoutOpenCount(const QString& layoutID);
    void AddMediaResponseTime(int milliseconds);
    void SetStatisticsInfo(const Statistics& statistics);
    SessionStatistics GetSessionStatistics() const;

    // --- Event entry points -------------------------------------------------
    // Applies one core or device event; events the cache does not follow are
    // ignored. Runs on the core's event thread before the screens hear of it.
    void UpdateByEvent(const std::shared_ptr<Corvane::EventBase>& event);
    // Counts the bookmark events applied for a device. Taken when its list
    // is asked for, it tells whether the list may miss a later change.
    std::uint64_t BookmarkRevision(const std::string& deviceID) const;
    // Compares a device's bookmark list as just read with the cached ones and
    // updates the cache: `added` the new ones, `changed` id -> name of those
    // cached already, `removed` the ids of cached ones the device lost.
    // With `readAt`, a list asked for at that revision: false, and the cache
    // left as it is, when bookmark events of the device came in since, as
    // the list may predate them.
    bool SyncDeviceBookmarks(const std::string& deviceID, const std::vector<DeviceBookmark>& fetched,
                             std::vector<DeviceBookmark>& added, std::map<std::string, std::string>& changed,
                             std::vector<std::string>& removed, std::optional<std::uint64_t> readAt = std::nullopt);

private:
    using DevicePtr = std::shared_ptr<const Device>;
    using LayoutPtr = std::shared_ptr<const Layout>;

    // A device and its connection status under one id. Either may be missing
    // (a channel saved for an unknown device makes a device without status);
    // a slot with neither does not exist. Slots are found by id on every
    // status event and every media open, so they are hashed, and one look-up
    // serves both; the queries that hand them out whole sort them by id.
    struct DeviceSlot
    {
        DevicePtr device;
        std::optional<DeviceStatus> status;
    };

    const DeviceSlot* SlotLocked(const std::string& deviceID) const;
    bool ItemNameLocked(int itemTypeId, const QString& itemId, const QString& subId, QString& name) const;
    QSet<QString> ObjectDetectionTypesLocked() const;
    bool IsOwnLayoutLocked(const Layout& layout) const;
    void PickLoginRoleLocked();
    void UpdateResourceFilterLocked();
    void LoadFullInfo(const Corvane::Core::FullInfoEvent& event);
    void ApplyLocked(const Corvane::EventBase& event);
    void ApplyChannelStatusLocked(const Corvane::EventBase& event);
    void ApplySaveChannelsLocked(const Corvane::EventBase& event);
    void ApplyBookmarkEventLocked(const Corvane::EventBase& event);
    std::uint64_t BookmarkRevisionLocked(const std::string& deviceID) const;

    mutable std::mutex m_mutex;
    std::map<std::string, UserGroup> m_userGroups;
    std::map<std::string, User> m_users;
    QCoreServiceDatabaseGroupIndex m_groupIndex; // groups, group mappings and their tree index
    std::map<std::string, LayoutPtr> m_layouts;
    std::map<std::string, SequenceLayout> m_sequenceLayouts;
    std::map<std::string, Webpage> m_webpages;
    std::map<std::string, DeviceBookmark> m_bookmarks;
    std::map<std::string, std::uint64_t> m_bookmarkRevisions; // device id -> bookmark events applied
    std::map<std::string, EventRule> m_eventRules;
    std::map<std::string, EventSchedule> m_eventSchedules;
    std::shared_ptr<EventEmail> m_eventEmail;
    LdapSetting m_ldapSetting;
    Statistics m_statistics;
    SessionStatistics m_sessionStatistics;
    std::unordered_map<std::string, DeviceSlot> m_devices;
    std::map<std::string, LatestStatus> m_devicesLatestStatus;
    User m_loginUser;
    UserGroup m_loginUserRole;
    std::string m_loginUserID;

    // What AllResourcesInGroup lets through for the login user and role,
    // worked out whenever either changes: a group walk then costs one hash
    // look-up per resource instead of splitting keys and searching the role.
    enum class ResourceFilter { Everything, Listed, Nothing };
    ResourceFilter m_resourceFilter = ResourceFilter::Nothing;
    std::unordered_set<std::string> m_allowedChannelKeys; // "<device id>_<channel id>"
    std::unordered_set<std::string> m_allowedWebpages;
};
