/*
 * Answers questions about users, devices, layouts, groups and other core records from memory, and
 * keeps usage counters. One mutex guards the state, and methods whose names end in "Locked" expect
 * the caller to hold it. Results are mostly copies, so callers work on them without the lock.
 * Device and layout records sit behind shared pointers: a reader takes the pointer under the lock
 * and does the costly copy after it. Which resources the login user may see is worked out ahead by
 * UpdateResourceFilterLocked and applied by AllResourcesInGroup.
 */
#include "QCoreServiceDatabase.h"

#include <Log.h>

#include <QDebug>

#include <algorithm>
#include <utility>

namespace {

constexpr const char* Tag = "[QSVCMAN-DB] ";

// Lets callers skip the work of preparing a debug listing that nobody would see. The default
// logger can be null, which counts as off.
bool DebugEnabled()
{
    auto* logger = spdlog::default_logger_raw();
    return logger && logger->should_log(spdlog::level::debug);
}

// The counters are stored as signed 32-bit numbers; a stored value near the
// limit wraps instead of overflowing.
std::int32_t Add(std::int32_t a, std::int64_t b)
{
    // Unsigned addition wraps by definition, while signed overflow would be undefined. Only the
    // low 32 bits of b take part: 2147483647 + 1 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Copies the found value into out and leaves out untouched when the key is absent. The caller
// holds whatever lock the map needs.
template <class Map, class Value>
bool FindIn(const Map& map, const std::string& key, Value& out)
{
    auto it = map.find(key);
    if (it == map.end())
        return false;
    out = it->second;
    return true;
}

} // namespace

QCoreServiceDatabase::QCoreServiceDatabase(QObject* parent)
    : QObject(parent)
    , m_eventEmail(std::make_shared<EventEmail>())
{
    CLOG_DEBUG(Tag, "Create a new QCoreServiceDatabase instance");
    UpdateResourceFilterLocked(); // nobody else can see the object yet
}

QCoreServiceDatabase::~QCoreServiceDatabase()
{
    CLOG_DEBUG(Tag, "Destroy a QCoreServiceDatabase instance");
}

// Wraps the Qt pointer in a standard one without giving up shared ownership; a null cache gives a
// null source. The deleter never deletes the object itself but drops its own reference, so whoever
// releases the source last may also be the one that destroys the cache. Resetting keep, instead of
// waiting for the deleter's own destruction, frees the cache even while weak pointers to the
// source remain.
std::shared_ptr<Corvane::Core::EmailManagerDataSource> QCoreServiceDatabase::EmailDataSource(
    const QSharedPointer<QCoreServiceDatabase>& cache)
{
    if (!cache)
        return {};
    // The deleter holds a strong reference, so the cache outlives every
    // e-mail pass that still holds the source.
    return std::shared_ptr<Corvane::Core::EmailManagerDataSource>(cache.data(),
                                                                   [keep = cache](auto*) mutable { keep.reset(); });
}

// --- Login user ---------------------------------------------------------------

void QCoreServiceDatabase::SetLoginUserID(const std::string& loginID)
{
    // Changes only the id. The user record and role stay as they were, and
    // IsLoginUserAdministrator answers false until the record's login id matches the new one.
    CLOG_DEBUG(Tag, "QCoreServiceDatabase::SetLoginUserID={}", loginID);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginUserID = loginID;
}

std::string QCoreServiceDatabase::GetLoginUserID() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginUserID;
}

QCoreServiceDatabase::User QCoreServiceDatabase::GetLoginUser() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginUser;
}

QCoreServiceDatabase::UserGroup QCoreServiceDatabase::GetLoginUserRole() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginUserRole;
}

bool QCoreServiceDatabase::IsLoginUserAdministrator() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The login id and the user record are separate fields and can disagree for a while. A record
    // that is empty or belongs to another login must not lend its rights to the current one.
    if (m_loginUser.loginID.empty() || m_loginUser.loginID != m_loginUserID)
        return false;
    return m_loginUser.userType == 0 || m_loginUser.userType == 1;
}

UserPermission QCoreServiceDatabase::GetUserPermission() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const UserGroup& role = m_loginUserRole;
    // The values are matched by position, so their order here must follow that of UserPermission;
    // swapping two flags would still compile.
    return UserPermission{role.playback, role.exportVideo,           role.ptzControl, role.deviceControl,
                          role.captureLocalRecording, role.audio, role.mic};
}

bool QCoreServiceDatabase::IsSharedLayout(const QString& layoutID) const
{
    return IsSharedLayout(layoutID.toStdString());
}

bool QCoreServiceDatabase::IsSharedLayout(const std::string& layoutID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_layouts.find(layoutID);
    // An unknown layout is not shared: false means either "own" or "not found".
    return it != m_layouts.end() && !IsOwnLayoutLocked(*it->second);
}

// The core names a layout's owner by the owner's user id; older rows name
// the login id. Either one makes the layout the login user's own.
bool QCoreServiceDatabase::IsOwnLayoutLocked(const Layout& layout) const
{
    if (layout.userName == m_loginUser.loginID)
        return true;
    // An empty user id must not match, or a layout without an owner name would count as own for a
    // user whose record has no id.
    return !m_loginUser.userID.empty() && layout.userName == m_loginUser.userID;
}

// --- Lookups ------------------------------------------------------------------

bool QCoreServiceDatabase::FindDevice(const std::string& deviceID, Device& out) const
{
    DevicePtr device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const DeviceSlot* slot = SlotLocked(deviceID);
        // A slot can exist with only a status and no device record, so finding the slot is not
        // enough.
        if (!slot || !slot->device)
            return false;
        device = slot->device;
    }
    out = *device; // the record is immutable: copy it outside the lock
    return true;
}

bool QCoreServiceDatabase::FindChannel(const std::string& deviceID, const std::string& channelID,
                                       DeviceChannel& out) const
{
    // The shared pointer keeps this record alive after the lock is released, even if the slot is
    // given another record or removed meanwhile.
    DevicePtr device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const DeviceSlot* slot = SlotLocked(deviceID);
        if (!slot || !slot->device)
            return false;
        device = slot->device;
    }
    return FindIn(device->channels, channelID, out);
}

bool QCoreServiceDatabase::FindChannel(const QString& deviceID, const QString& channelID, DeviceChannel& out) const
{
    return FindChannel(deviceID.toStdString(), channelID.toStdString(), out);
}

bool QCoreServiceDatabase::FindDeviceStatus(const std::string& deviceID, DeviceStatus& out) const
{
    // Unlike the device record, the status is copied while the lock is held, since no shared
    // pointer to it is taken here.
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceSlot* slot = SlotLocked(deviceID);
    if (!slot || !slot->status)
        return false;
    out = *slot->status;
    return true;
}

bool QCoreServiceDatabase::FindChannelStatus(const std::string& deviceID, const std::string& channelID,
                                             ChannelStatus& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceSlot* slot = SlotLocked(deviceID);
    return slot && slot->status && FindIn(slot->status->channelStatuses, channelID, out);
}

bool QCoreServiceDatabase::FindDeviceLatestStatus(const std::string& deviceID, LatestStatus& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devicesLatestStatus.find(deviceID);
    if (it == m_devicesLatestStatus.end())
        return false;
    out.clear();
    out = it->second;
    return true;
}

bool QCoreServiceDatabase::FindGroup(const std::string& groupID, Group& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindIn(m_groupIndex.Groups(), groupID, out);
}

bool QCoreServiceDatabase::FindLayout(const std::string& layoutID, Layout& out) const
{
    // Only the pointer is copied under the lock. That relies on stored layouts being replaced as a
    // whole and not edited in place.
    LayoutPtr layout;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!FindIn(m_layouts, layoutID, layout))
            return false;
    }
    out = *layout;
    return true;
}

bool QCoreServiceDatabase::FindSequenceLayout(const std::string& sequenceID, SequenceLayout& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindIn(m_sequenceLayouts, sequenceID, out);
}

bool QCoreServiceDatabase::FindWebpage(const std::string& webpageID, Webpage& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindIn(m_webpages, webpageID, out);
}

bool QCoreServiceDatabase::FindBookmark(const std::string& bookmarkID, DeviceBookmark& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindIn(m_bookmarks, bookmarkID, out);
}

bool QCoreServiceDatabase::FindUser(const std::string& userID, User& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindIn(m_users, userID, out);
}

bool QCoreServiceDatabase::FindUserGroup(const std::string& userGroupID, UserGroup& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindIn(m_userGroups, userGroupID, out);
}

std::vector<std::string> QCoreServiceDatabase::GetDeviceIDs() const
{
    std::vector<std::string> ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An upper bound, since slots without a device record are skipped.
        ids.reserve(m_devices.size());
        for (const auto& [id, slot] : m_devices)
            if (slot.device)
                ids.push_back(id);
    }
    // Gives callers a stable order that does not depend on how the device map is arranged.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> QCoreServiceDatabase::GetDeviceBookmarkIDs(const std::string& deviceID) const
{
    // Walks all bookmarks, as there is no index by device; an unknown device gives an empty list.
    std::vector<std::string> ids;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [id, bookmark] : m_bookmarks)
        if (bookmark.deviceID == deviceID)
            ids.push_back(id);
    return ids;
}

// The pointer leads into the map, so it is valid only while the caller keeps the mutex; null when
// the device has no slot.
const QCoreServiceDatabase::DeviceSlot* QCoreServiceDatabase::SlotLocked(const std::string& deviceID) const
{
    auto it = m_devices.find(deviceID);
    return it == m_devices.end() ? nullptr : &it->second;
}

// --- Whole-map copies ---------------------------------------------------------

std::map<std::string, QCoreServiceDatabase::UserGroup> QCoreServiceDatabase::GetUserGroups() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userGroups;
}

std::map<std::string, QCoreServiceDatabase::User> QCoreServiceDatabase::GetUsers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_users;
}

std::map<std::string, QCoreServiceDatabase::Group> QCoreServiceDatabase::GetGroups() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groupIndex.Groups();
}

std::map<std::string, std::string> QCoreServiceDatabase::GetGroupMappings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groupIndex.Mappings();
}

std::map<std::string, GroupRelation> QCoreServiceDatabase::GetGroupRelations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groupIndex.Relations();
}

std::map<std::string, QCoreServiceDatabase::Layout> QCoreServiceDatabase::GetLayouts() const
{
    // Takes the id and pointer pairs under the lock and copies the layouts themselves afterwards,
    // so a large set does not hold up other threads. The result still shows the map as it was at
    // one moment.
    std::vector<std::pair<std::string, LayoutPtr>> shared;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        shared.assign(m_layouts.begin(), m_layouts.end());
    }
    std::map<std::string, Layout> layouts;
    for (auto& [id, layout] : shared)
        layouts.emplace_hint(layouts.end(), std::move(id), *layout);
    return layouts;
}

std::map<std::string, QCoreServiceDatabase::SequenceLayout> QCoreServiceDatabase::GetSequenceLayouts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sequenceLayouts;
}

std::map<std::string, QCoreServiceDatabase::Webpage> QCoreServiceDatabase::GetWebpages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_webpages;
}

std::map<std::string, QCoreServiceDatabase::DeviceBookmark> QCoreServiceDatabase::GetBookmarks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bookmarks;
}

std::map<std::string, QCoreServiceDatabase::EventRule> QCoreServiceDatabase::GetEventRules() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventRules;
}

std::map<std::string, QCoreServiceDatabase::EventSchedule> QCoreServiceDatabase::GetEventSchedules() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventSchedules;
}

std::map<std::string, QCoreServiceDatabase::Device> QCoreServiceDatabase::GetDevices() const
{
    std::vector<std::pair<std::string, DevicePtr>> shared;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        shared.reserve(m_devices.size());
        for (const auto& [id, slot] : m_devices)
            if (slot.device)
                shared.emplace_back(id, slot.device);
    }
    // Sorted first so that each emplace below lands at the end of the map, where the hint makes
    // the insertion cheap. A wrong hint would cost time but not change the result.
    std::sort(shared.begin(), shared.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::string, Device> devices;
    for (auto& [id, device] : shared)
        devices.emplace_hint(devices.end(), std::move(id), *device);
    return devices;
}

std::map<std::string, QCoreServiceDatabase::DeviceStatus> QCoreServiceDatabase::GetDevicesStatus() const
{
    // Copies every status under the lock; devices without one are left out, so the result can have
    // fewer entries than GetDevices.
    std::map<std::string, DeviceStatus> statuses;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [id, slot] : m_devices)
        if (slot.status)
            statuses.emplace(id, *slot.status);
    return statuses;
}

std::map<std::string, QCoreServiceDatabase::LatestStatus> QCoreServiceDatabase::GetDevicesLatestStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devicesLatestStatus;
}

// Hands out the shared object itself and not a copy. The lock covers only the reading of the
// pointer, not later access to what it points to.
std::shared_ptr<QCoreServiceDatabase::EventEmail> QCoreServiceDatabase::GetEventEmail() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventEmail;
}

QCoreServiceDatabase::LdapSetting QCoreServiceDatabase::GetLdapSetting() const
{
    // The copy lets the log line be written without holding the lock; only the server URL is
    // logged, not the other fields.
    LdapSetting setting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setting = m_ldapSetting;
    }
    qDebug() << "QCoreServiceDatabase::GetLdapSetting m_ldapSetting" << QString::fromStdString(setting.serverUrl);
    return setting;
}

QCoreServiceDatabase::Statistics QCoreServiceDatabase::GetStatisticsInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statistics;
}

// --- Derived queries ----------------------------------------------------------

bool QCoreServiceDatabase::IsRegisteredAddress(const std::string& host, int port) const
{
    // No device can have a port outside 0 to 65535, so this is answered without taking the lock.
    if (port < 0 || port > 0xFFFF)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_devices.begin(), m_devices.end(), [&](const auto& entry) {
        const DevicePtr& device = entry.second.device;
        // The host is compared as exact text: other letter case, or a name in place of its
        // address, does not match even when both lead to the same device.
        return device && device->connectionInfo.host == host && device->connectionInfo.httpPort == port;
    });
}

bool QCoreServiceDatabase::IsRegisteredMac(const std::string& macAddress) const
{
    // Exact text again, so letter case and separators must be the same as in the stored record.
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [&](const auto& entry) {
                           return entry.second.device && entry.second.device->macAddress == macAddress;
                       });
}

// Collects the dynamic event names of all devices. The general name "ObjectDetection" is replaced
// by its four kinds, other names pass unchanged, and the set merges repeats: two devices that both
// report "ObjectDetection" give four types together.
QSet<QString> QCoreServiceDatabase::ObjectDetectionTypesLocked() const
{
    QSet<QString> types;
    for (const auto& entry : m_devices) {
        if (!entry.second.device)
            continue;
        for (const std::string& name : entry.second.device->capability.dynamicEventNames) {
            if (name == "ObjectDetection") {
                types.insert(QStringLiteral("ObjectDetection.Person"));
                types.insert(QStringLiteral("ObjectDetection.Face"));
                types.insert(QStringLiteral("ObjectDetection.Vehicle"));
                types.insert(QStringLiteral("ObjectDetection.LicensePlate"));
            } else {
                types.insert(QString::fromStdString(name));
            }
        }
    }
    return types;
}

QSet<QString> QCoreServiceDatabase::GetObjectDetectionTypes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ObjectDetectionTypesLocked();
}

QSet<QString> QCoreServiceDatabase::GetDeviceEventTypes() const
{
    // Takes the names as the devices report them, from a different capability list than
    // GetObjectDetectionTypes and without expanding any.
    QSet<QString> types;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_devices)
        if (entry.second.device)
            for (const std::string& name : entry.second.device->capability.eventSearchResultTypes)
                types.insert(QString::fromStdString(name));
    return types;
}

QStringList QCoreServiceDatabase::GetEventTypeNames() const
{
    // These 19 names are offered whatever devices are registered; only the detection types added
    // at the end depend on the devices.
    static const char* const FixedNames[] = {
        "AlarmInput",          "AudioAnalytics",       "AudioDetection",        "DefocusDetection",
        "DeviceFanStatus",     "DevicePowerStatus",    "DeviceRecordingStatus", "DeviceStorageStatus",
        "DeviceSystemConnected", "DeviceSystemDisconnected", "FaceDetection",   "Firmware",
        "FogDetection",        "MotionDetection",      "Overload",              "Tampering",
        "Tracking",            "VideoAnalytics",       "Videoloss"};
    QStringList names;
    for (const char* name : FixedNames) {
        names.append(QString::fromLatin1(name));
        // Compared as a string_view because == on two char pointers would compare addresses.
        // "NetworkAlarmInput" thus comes right after "AlarmInput".
        if (std::string_view(name) == "AlarmInput")
            names.append(QStringLiteral("NetworkAlarmInput"));
    }
    QSet<QString> detected;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        detected = ObjectDetectionTypesLocked();
    }
    // A QSet has no defined order, so callers must not rely on the order of this last part.
    for (const QString& name : detected)
        names.append(name);
    return names;
}

// Adds to result and does not clear it, so several groups can be gathered into one object. An
// unknown group, for which CollectResources returns false, leaves it unchanged.
void QCoreServiceDatabase::AllResourcesInGroup(const QString& groupID, GroupResources& result) const
{
    const std::string id = groupID.toStdString();
    // Keys that pass are copied under the lock and sorted into the result
    // after it, which is the larger part of the work.
    std::vector<std::string> channels;
    std::vector<std::string> webpages;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // These point into the group index and are valid only under the lock, which is why the
        // keys are copied before it is released.
        std::vector<const QCoreServiceDatabaseGroupIndex::Entry*> entries;
        if (!m_groupIndex.CollectResources(id, entries))
            return;
        // Lists the channels before the user's filter is applied, so the log can name more than
        // the caller receives. Sorting puts equal keys side by side, which unique needs to drop
        // repeats.
        if (DebugEnabled()) {
            std::vector<const std::string*> keys;
            for (const auto* entry : entries)
                if (entry->second.itemType == 0)
                    keys.push_back(&entry->first);
            std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
            keys.erase(std::unique(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a == *b; }), keys.end());
            CLOG_DEBUG(Tag, "AllResourcesInGroup(), all channels of group={}, find channels={}", id, keys.size());
            for (const std::string* key : keys)
                CLOG_DEBUG(Tag, "  >> channel={}", *key);
        }

        // Checked after the debug listing, so the listing appears even for a user who may see
        // nothing.
        if (m_resourceFilter == ResourceFilter::Nothing)
            return;
        const bool everything = m_resourceFilter == ResourceFilter::Everything;
        for (const auto* entry : entries) {
            const std::string& key = entry->first;
            // Type 0 entries are channels and type 1 entries web pages, each checked against its
            // own list; entries of another type are left out.
            if (entry->second.itemType == 0) {
                if (everything || m_allowedChannelKeys.count(key) != 0)
                    channels.push_back(key);
            } else if (entry->second.itemType == 1) {
                if (everything || m_allowedWebpages.count(key) != 0)
                    webpages.push_back(key);
            }
        }
    }
    for (std::string& key : channels)
        result.channels.insert(std::move(key));
    for (std::string& key : webpages)
        result.webpages.insert(std::move(key));
}

// Users of type 2 whose role lacks all-resource access see the channels and
// web pages their role lists; a channel key counts only in the form
// "<device>_<channel>" with one "_", so a listed id that holds "_" itself
// never matches.
void QCoreServiceDatabase::UpdateResourceFilterLocked()
{
    // The filter is derived from m_loginUser and m_loginUserRole, so this has to run again
    // whenever either changes, with the mutex held. Clearing first keeps entries of an earlier
    // user from surviving.
    m_allowedChannelKeys.clear();
    m_allowedWebpages.clear();
    if (m_loginUser.userType != 2 || m_loginUserRole.accessAllResource) {
        m_resourceFilter = ResourceFilter::Everything;
        return;
    }
    // A restricted role without a resource list means no access at all, not full access.
    if (!m_loginUserRole.resources) {
        m_resourceFilter = ResourceFilter::Nothing;
        return;
    }
    m_resourceFilter = ResourceFilter::Listed;
    // For device "d1" with the channels "1" and "2_3" only "d1_1" is added; a device "d_1" is
    // skipped with all its channels.
    for (const auto& [deviceID, channelIDs] : m_loginUserRole.resources->devices) {
        if (deviceID.find('_') != std::string::npos)
            continue;
        for (const std::string& channelID : channelIDs)
            if (channelID.find('_') == std::string::npos)
                m_allowedChannelKeys.insert(deviceID + "_" + channelID);
    }
    m_allowedWebpages.insert(m_loginUserRole.resources->webpages.begin(), m_loginUserRole.resources->webpages.end());
}

bool QCoreServiceDatabase::ItemName(int itemTypeId, const QString& itemId, const QString& subId, QString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ItemNameLocked(itemTypeId, itemId, subId, name);
}

// Fills name and returns true when the item exists; otherwise name keeps its old value. The type
// picks the map: 0 a channel of device itemId, 1 a web page, 3 a layout. subId, the channel id,
// matters only for type 0.
bool QCoreServiceDatabase::ItemNameLocked(int itemTypeId, const QString& itemId, const QString& subId,
                                          QString& name) const
{
    const std::string id = itemId.toStdString();
    switch (itemTypeId) {
    case 0: {
        const DeviceSlot* slot = SlotLocked(id);
        if (!slot || !slot->device)
            return false;
        auto channel = slot->device->channels.find(subId.toStdString());
        if (channel == slot->device->channels.end())
            return false;
        name = QString::fromStdString(channel->second.name);
        return true;
    }
    case 1: {
        auto webpage = m_webpages.find(id);
        if (webpage == m_webpages.end())
            return false;
        name = QString::fromStdString(webpage->second.name);
        return true;
    }
    case 3: {
        auto layout = m_layouts.find(id);
        if (layout == m_layouts.end())
            return false;
        name = QString::fromStdString(layout->second->name);
        return true;
    }
    default:
        return false;
    }
}

// --- Usage statistics ---------------------------------------------------------

void QCoreServiceDatabase::AddLayoutOpenCount(const QString& layoutID)
{
    const std::string id = layoutID.toStdString();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto layout = m_layouts.find(id);
    // An id that is not in the cache counts for nothing, so neither counter moves.
    if (layout == m_layouts.end())
        return;
    m_statistics.layoutOpenCount = Add(m_statistics.layoutOpenCount, 1);
    // Each item of the layout counts as one opened channel: opening a layout of 4 items adds 1 to
    // layoutOpenCount and 4 to channelOpenCount.
    m_statistics.channelOpenCount =
        Add(m_statistics.channelOpenCount, static_cast<std::int64_t>(layout->second->items.size()));
}

void QCoreServiceDatabase::AddMediaResponseTime(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Count and sum are updated together so that a mean can be taken later: times of 120 and 80 ms
    // leave a count of 2 and a sum of 200. Before the first call after a start from zero there is
    // nothing to divide by.
    m_sessionStatistics.sessionMediaOpenCount = Add(m_sessionStatistics.sessionMediaOpenCount, 1);
    m_sessionStatistics.sessionResponseTimeSum = Add(m_sessionStatistics.sessionResponseTimeSum, milliseconds);
}

void QCoreServiceDatabase::SetStatisticsInfo(const Statistics& statistics)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces the totals as a whole, so counts added since the given values were read are lost.
    // The session statistics are kept apart and do not change.
    m_statistics = statistics;
}

SessionStatistics QCoreServiceDatabase::GetSessionStatistics() const
{
    // Both numbers are copied under one lock, so the count always belongs to the sum returned with
    // it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionStatistics;
}
