/*
 * Builds a tree of resource groups and channels and keeps three things in step: the nodes under
 * m_rootItem, the row signals sent to views, and m_items, which finds a node by its key. A full
 * build clears the tree, adds the groups with their parents first, then hangs each accepted
 * channel under its mapped group or under the resource root. Single changes go through insertNode,
 * moveNode, RemoveTreeItem and UpdateTreeGroupItem, which wrap each structural change in the
 * matching begin and end calls. Groups must exist before their channels, because a channel finds
 * its group through m_items. The search type is read when a channel is added, so changing it does
 * not refilter items already in the tree.
 */
#include "DeviceSelectionTreeSourceModel.h"

#include "DeviceTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <DeviceTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QUuid>

#include <string>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

const QString DeviceSelectionTreeSourceModel::emptyUuidString = QStringLiteral("00000000-0000-0000-0000-000000000000");

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The search kinds of the screens (QML enum SearchType).
enum SearchKind { None = 0, EventSearch = 1, ObjectSearch = 2, SmartSearch = 3, TextSearch = 4 };

} // namespace

DeviceSelectionTreeSourceModel::DeviceSelectionTreeSourceModel(QObject* parent)
    : DeviceSelectionTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceSelectionTreeSourceModel::DeviceSelectionTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : BaseTreeModel(parent)
    , m_bridge(bridge)
{
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    // The roots must exist before the connection below is made, since event handlers insert under
    // m_resourceRoot. With a null bridge the model stays usable but receives no events and builds
    // only the roots.
    AddTreeRootItems();
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &DeviceSelectionTreeSourceModel::onCoreServiceEventTriggered);
}

DeviceSelectionTreeSourceModel::~DeviceSelectionTreeSourceModel()
{
    // The index holds plain pointers into the tree, so it is emptied before the tree is taken
    // down.
    m_items.clear();
    deleteTree();
}

void DeviceSelectionTreeSourceModel::setSearchType(int searchType)
{
    // An unchanged value returns early, so searchTypeChanged is emitted only for a real change.
    // The tree is not rebuilt here; a new build has to be started with initializeTree.
    if (m_searchType == searchType)
        return;
    m_searchType = searchType;
    emit searchTypeChanged();
}

QModelIndex DeviceSelectionTreeSourceModel::getModelIndex(QString guid) const
{
    // An unknown guid gives an invalid index, so callers have to check isValid() before using it
    // as an item.
    TreeItemModel* node = m_items.value(guid, nullptr);
    return node ? indexFromItem(node) : QModelIndex();
}

bool DeviceSelectionTreeSourceModel::passesCapability(int searchType, const Corvane::Core::Device& device,
                                                      const Corvane::Core::DeviceChannel& channel)
{
    // Event search needs both the device and the channel to support it, while the other checked
    // kinds look at the channel alone. For example, a channel with only OCR support passes
    // ObjectSearch but fails SmartSearch. None, TextSearch and unlisted values reach the default
    // and accept every channel.
    switch (searchType) {
    case EventSearch:
        return device.capability.supportEventSearch && channel.supportEventSearch;
    case ObjectSearch:
        return channel.supportPersonSearch || channel.supportFaceSearch || channel.supportVehicleSearch ||
               channel.supportOcrSearch;
    case SmartSearch:
        return channel.supportSmartSearch;
    default:
        return true;
    }
}

void DeviceSelectionTreeSourceModel::AddTreeRootItems()
{
    // The two roots are linked without row signals, which is valid only because a model reset
    // surrounds the work.
    beginResetModel();
    auto* mainInfo = new BaseTreeItemInfo(this);
    // The main root gets a random uuid and is not entered in m_items, so no lookup by key can
    // return it.
    mainInfo->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    mainInfo->setItemType(ItemKind::MainRoot);
    mainInfo->setItemStatus(ItemState::Normal);
    mainInfo->setDisplayName(tr("Root"));
    m_rootItem = new TreeItemModel(mainInfo, nullptr);
    auto* resourceInfo = new BaseTreeItemInfo(this);
    resourceInfo->setUuid(emptyUuidString);
    resourceInfo->setItemType(ItemKind::ResourceRoot);
    resourceInfo->setItemStatus(ItemState::Normal);
    resourceInfo->setDisplayName(tr("Root"));
    m_resourceRoot = new TreeItemModel(resourceInfo, m_rootItem);
    m_rootItem->appendChild(m_resourceRoot);
    // Registering the resource root under emptyUuidString lets group and mapping events that carry
    // this id resolve it like an ordinary group.
    m_items.insert(emptyUuidString, m_resourceRoot);
    endResetModel();
}

void DeviceSelectionTreeSourceModel::clear()
{
    treeDebug("DeviceSelectionTreeSourceModel::clear()");
    // The whole tree goes inside one reset, so no view sees a dangling node.
    beginResetModel();
    m_items.clear();
    delete m_rootItem;
    m_rootItem = nullptr;
    m_resourceRoot = nullptr;
    endResetModel();
    // The roots are rebuilt at once because m_resourceRoot is null after the deletion, and
    // insertion code uses it as a parent without a null check. This call runs a second reset of
    // its own.
    AddTreeRootItems();
}

void DeviceSelectionTreeSourceModel::initializeTree()
{
    // Without a database the maps stay empty, so the result is a tree with only its roots, and
    // treeInitialized is still emitted.
    clear();
    GroupMap groups;
    std::map<std::string, Corvane::Core::Device> devices;
    std::map<std::string, Corvane::Core::DeviceStatus> statuses;
    if (m_bridge && m_bridge->DB()) {
        groups = m_bridge->DB()->GetGroups();
        devices = m_bridge->DB()->GetDevices();
        statuses = m_bridge->DB()->GetDevicesStatus();
    }
    build(groups, devices, statuses);
    emit treeInitialized();
}

void DeviceSelectionTreeSourceModel::build(const GroupMap& groups,
                                           const std::map<std::string, Corvane::Core::Device>& devices,
                                           const std::map<std::string, Corvane::Core::DeviceStatus>& statuses)
{
    // One copy of the group map and of the mappings serves the whole build
    // (copying them per group and per device made a large build slow).
    QSet<QString> visiting;
    // Map order does not matter, because addGroupItem creates missing parents first. If "a" has
    // parent "b", handling "a" inserts "b" and then "a"; when the loop reaches "b", it finds the
    // existing node. All groups must be in place before the channel loop, which looks them up in
    // m_items.
    for (const auto& entry : groups)
        addGroupItem(entry.second, groups, visiting);
    const Mappings mappings = (m_bridge && m_bridge->DB()) ? m_bridge->DB()->GetGroupMappings() : Mappings();
    for (const auto& [deviceId, device] : devices) {
        // A device without a status entry gets an empty status, so its channels start as Abnormal.
        const auto found = statuses.find(deviceId);
        addChannelItems(device, found != statuses.end() ? found->second : Corvane::Core::DeviceStatus(), mappings);
    }
}

DeviceSelectionTreeSourceModel::GroupMap DeviceSelectionTreeSourceModel::cachedGroups() const
{
    // An absent bridge or database gives an empty map, in which case only groups directly below
    // the resource root can be added.
    return (m_bridge && m_bridge->DB()) ? m_bridge->DB()->GetGroups() : GroupMap();
}

void DeviceSelectionTreeSourceModel::insertNode(TreeItemModel* parent, TreeItemModel* node)
{
    // New nodes go last: with three children the new row is 3. The row must be announced before
    // the child is appended, as Qt requires. The node's uuid has to be set by now, because it
    // becomes the key in m_items.
    const int row = parent->childCount();
    beginInsertRows(indexFromItem(parent), row, row);
    parent->appendChild(node);
    node->setParentItem(parent);
    endInsertRows();
    m_items.insert(node->uuid(), node);
}

void DeviceSelectionTreeSourceModel::moveNode(TreeItemModel* node, TreeItemModel* target)
{
    // The checks come before any signal, so a refused move leaves both the tree and the views
    // untouched.
    TreeItemModel* parent = node->parentItem();
    const int row = node->row();
    if (!parent || row < 0 || !target)
        return;
    // The move is reported as a removal followed by an insertion, so persistent indexes on the
    // moved row become invalid. The node itself survives and keeps its uuid, which is why m_items
    // needs no change.
    beginRemoveRows(indexFromItem(parent), row, row);
    parent->takeChild(row);
    endRemoveRows();
    // The count is read after the node was taken out, which matters when the target is also the
    // old parent. With three children and the node at row 0, two remain, so it returns at row 2;
    // an earlier count would have given 3, one past the valid place.
    const int at = target->childCount();
    beginInsertRows(indexFromItem(target), at, at);
    target->appendChild(node);
    node->setParentItem(target);
    endInsertRows();
}

void DeviceSelectionTreeSourceModel::forgetSubtree(TreeItemModel* node)
{
    // Only the index is changed here, not the tree. It has to run while the nodes still exist,
    // since it reads their uuids and walks their children.
    m_items.remove(node->uuid());
    for (TreeItemModel* child : node->children())
        forgetSubtree(child);
}

bool DeviceSelectionTreeSourceModel::isWithin(TreeItemModel* node, TreeItemModel* ancestor) const
{
    // The walk starts at the node itself, so a node counts as lying within itself.
    // UpdateTreeGroupItem relies on this to refuse a group as its own parent.
    for (TreeItemModel* at = node; at; at = at->parentItem())
        if (at == ancestor)
            return true;
    return false;
}

TreeItemModel* DeviceSelectionTreeSourceModel::AddTreeGroupItem(const Corvane::Core::Group& group)
{
    QSet<QString> visiting;
    // The group map is fetched only when the parent is not the resource root, which spares a copy
    // for top-level groups.
    const GroupMap groups = group.parentGroupID == emptyUuidString.toStdString() ? GroupMap() : cachedGroups();
    return addGroupItem(group, groups, visiting);
}

// Works upwards by recursion: the parent node is found or created first, then this group is
// attached to it. The group's own data comes from the argument and its ancestors from the map, so
// a new group need not be in the map but its parent must be. Returns null when no complete path to
// the resource root can be built.
TreeItemModel* DeviceSelectionTreeSourceModel::addGroupItem(const Corvane::Core::Group& group, const GroupMap& groups,
                                                            QSet<QString>& visiting)
{
    const QString groupId = qs(group.groupID);
    const QString name = qs(group.name);
    // A known group is returned as it stands, without taking a new name or parent;
    // UpdateTreeGroupItem handles those changes.
    if (TreeItemModel* existing = m_items.value(groupId, nullptr)) {
        treeDebug("AddTreeGroupItem - already added : {}, uuid : {}", name, groupId);
        return existing;
    }
    // Stored parent links that loop back would otherwise be followed forever;
    // every group on such a loop is left out.
    if (groupId.isEmpty() || visiting.contains(groupId)) {
        treeDebug("AddTreeGroupItem - error {}, uuid : {}", name, groupId);
        return nullptr;
    }
    TreeItemModel* parentNode = nullptr;
    if (qs(group.parentGroupID) == emptyUuidString) {
        treeDebug("AddTreeGroupItem1 parentGroupID == emptyUuidString {}, uuid : {}", name, groupId);
        parentNode = m_resourceRoot;
    } else {
        treeDebug("AddTreeGroupItem - has parent {}, uuid : {}", name, groupId);
        const auto parent = groups.find(group.parentGroupID);
        // A group whose parent is not in the map is left out, not placed under the resource root.
        // Its descendants then fail in the same way.
        if (parent == groups.end()) {
            treeDebug("AddTreeGroupItem - error {}, uuid : {}", name, groupId);
            return nullptr;
        }
        // The set holds just the groups on the current upward path. If A has parent B and B has
        // parent A, the walk marks A, then B, meets A again and returns null through both calls.
        // Removing the mark afterwards lets the same set serve the next group.
        visiting.insert(groupId);
        parentNode = addGroupItem(parent->second, groups, visiting);
        visiting.remove(groupId);
        if (!parentNode) {
            treeDebug("AddTreeGroupItem - error {}, uuid : {}", name, groupId);
            return nullptr;
        }
        // The walk up may have reached this group through a loop.
        if (TreeItemModel* existing = m_items.value(groupId, nullptr))
            return existing;
    }
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(groupId);
    info->setItemType(ItemKind::Group);
    info->setItemStatus(ItemState::Normal);
    info->setDisplayName(name);
    auto* node = new TreeItemModel(info, nullptr);
    insertNode(parentNode, node);
    return node;
}

// Creates a node that is not yet attached; the caller passes it to insertNode, which also
// registers it.
TreeItemModel* DeviceSelectionTreeSourceModel::makeChannelNode(const Corvane::Core::Device& device,
                                                               const Corvane::Core::DeviceChannel& channel, int state,
                                                               int number)
{
    auto* info = new DeviceTreeItemInfo(this);
    // This format must match the keys that the event handlers build: device "dev1" and channel "3"
    // give "dev1_3". The device record supplies the first part when the channel names no device.
    info->setUuid(qs(channel.deviceID.empty() ? device.deviceID : channel.deviceID) + QLatin1Char('_') +
                  qs(channel.channelID));
    info->setItemType(ItemKind::Camera);
    info->setItemStatus(state);
    info->setDisplayName(qs(channel.name));
    info->setModelName(qs(channel.deviceChannelName));
    info->setDeviceName(qs(channel.deviceChannelName));
    info->setDeviceAddress(qs(device.connectionInfo.host));
    info->setChannelNumber(number);
    info->setSmartSearchCap(channel.supportSmartSearch);
    auto* node = new TreeItemModel(info, nullptr);
    // A numeric sort key can place channel 2 before channel 10, which comparing the ids as text
    // would reverse.
    node->setSortNumber(number);
    return node;
}

void DeviceSelectionTreeSourceModel::AddTreeChannelItems(const Corvane::Core::Device& device,
                                                         const Corvane::Core::DeviceStatus& deviceStatus)
{
    // Serves a single device; a full build calls addChannelItems directly with mappings it has
    // already fetched.
    addChannelItems(device, deviceStatus,
                    (m_bridge && m_bridge->DB()) ? m_bridge->DB()->GetGroupMappings() : Mappings());
}

void DeviceSelectionTreeSourceModel::addChannelItems(const Corvane::Core::Device& device,
                                                     const Corvane::Core::DeviceStatus& deviceStatus,
                                                     const Mappings& mappings)
{
    for (const auto& [channelId, channel] : device.channels) {
        if (!channel.use)
            continue;
        int number = 0;
        const bool numeric = DeviceTreeSourceModel::channelNumberOf(channelId, number);
        treeDebug("channelNumber:{} channelName:{} ", number, qs(channel.name));
        treeDebug("personSearch:{} faceSearch:{} vehicleSearch:{} ocrSearch:{}", channel.supportPersonSearch,
                  channel.supportFaceSearch, channel.supportVehicleSearch, channel.supportOcrSearch);
        // The test uses the search type set at this moment, so a later change takes effect on the
        // next build.
        if (!passesCapability(m_searchType, device, channel))
            continue;
        const std::string stdKey = device.deviceID + '_' + channelId;
        const QString key = qs(stdKey);
        // A channel id that channelNumberOf refuses has no usable number, and a key already
        // present would replace its entry in the index while leaving two nodes in the tree. Both
        // are skipped.
        if (!numeric || m_items.contains(key)) {
            treeDebug("DeviceSelectionTreeSourceModel::AddTreeChannelItems skipped channel [{}]", key);
            continue;
        }
        // Abnormal stands unless the status record lists this channel.
        int state = ItemState::Abnormal;
        if (const auto found = deviceStatus.channelStatuses.find(channelId); found != deviceStatus.channelStatuses.end())
            state = DeviceTreeSourceModel::channelStateOf(found->second.status);
        // An unmapped channel goes under the resource root. One mapped to a group that has no node
        // gets a null parent and is left out, so it does not appear as if it were unmapped.
        TreeItemModel* parent = m_resourceRoot;
        if (const auto mapped = mappings.find(stdKey); mapped != mappings.end())
            parent = m_items.value(qs(mapped->second), nullptr);
        if (!parent || parent->itemType() == ItemKind::Camera)
            continue;
        // The node is keyed by the device's map keys; a record that names
        // them otherwise is copied with these keys.
        if (channel.deviceID == device.deviceID && channel.channelID == channelId) {
            insertNode(parent, makeChannelNode(device, channel, state, number));
            continue;
        }
        Corvane::Core::DeviceChannel keyed = channel;
        keyed.deviceID = device.deviceID;
        keyed.channelID = channelId;
        insertNode(parent, makeChannelNode(device, keyed, state, number));
    }
}

// Adds the channel directly under the resource root without reading the mappings; a later mapping
// event can move it. Neither the use flag nor the capability is tested here, so the caller has to
// do both first, as Event_SaveChannels does.
void DeviceSelectionTreeSourceModel::AddTreeChannelItem(const Corvane::Core::DeviceChannel& channel)
{
    int number = 0;
    const QString key = qs(channel.deviceID) + QLatin1Char('_') + qs(channel.channelID);
    if (!DeviceTreeSourceModel::channelNumberOf(channel.channelID, number) || m_items.contains(key)) {
        treeDebug("DeviceSelectionTreeSourceModel::AddTreeChannelItem skipped channel [{}]", key);
        return;
    }
    Corvane::Core::Device device;
    Corvane::Core::ChannelStatus status;
    int state = ItemState::Abnormal;
    if (m_bridge && m_bridge->DB()) {
        m_bridge->DB()->FindDevice(channel.deviceID, device);
        if (m_bridge->DB()->FindChannelStatus(channel.deviceID, channel.channelID, status))
            state = DeviceTreeSourceModel::channelStateOf(status.status);
    }
    insertNode(m_resourceRoot, makeChannelNode(device, channel, state, number));
}

void DeviceSelectionTreeSourceModel::RemoveTreeItem(const QString& uuid)
{
    TreeItemModel* node = m_items.value(uuid, nullptr);
    // The resource root is never removed this way, because it is the parent for unmapped channels
    // and top-level groups.
    if (!node || node == m_resourceRoot)
        return;
    // The whole subtree leaves the index before the row is removed, so m_items keeps no pointer to
    // a descendant that goes with it.
    forgetSubtree(node);
    TreeItemModel* parent = node->parentItem();
    const int row = node->row();
    if (!parent || row < 0)
        return;
    beginRemoveRows(indexFromItem(parent), row, row);
    parent->removeChild(row);
    endRemoveRows();
}

void DeviceSelectionTreeSourceModel::UpdateTreeGroupItem(const Corvane::Core::Group& group)
{
    const QString groupId = qs(group.groupID);
    TreeItemModel* node = m_items.value(groupId, nullptr);
    if (!node || node == m_resourceRoot)
        return;
    qDebug().noquote() << "UpdateTreeGroupItem " << qs(group.name) << ", GroupId : " << groupId;
    TreeItemModel* parent = node->parentItem();
    const QString parentId = qs(group.parentGroupID);
    // With the parent unchanged only the name is set. No rows change, so invalidate is emitted to
    // let listeners refresh.
    if (parent && parent->uuid() == parentId) {
        node->setDisplayName(qs(group.name));
        emit invalidate();
        return;
    }
    TreeItemModel* target = m_items.value(parentId, nullptr);
    // A parent without an item, a channel, or the group itself or one of its
    // own descendants cannot take the group: it stays where it is and takes
    // the new name (moving it under itself would cut the subtree loose).
    if (!target || target->itemType() == ItemKind::Camera || isWithin(target, node)) {
        treeDebug("UpdateTreeGroupItem kept in place {}, parent : {}", groupId, parentId);
        node->setDisplayName(qs(group.name));
        emit invalidate();
        return;
    }
    qDebug() << "UpdateTreeGroupItem 1";
    // From here the target is a different parent outside the group's own subtree, so the move
    // cannot form a loop. The children travel with the node, and their entries in m_items stay
    // valid.
    const int row = node->row();
    if (!parent || row < 0)
        return;
    beginRemoveRows(indexFromItem(parent), row, row);
    parent->takeChild(row);
    endRemoveRows();
    qDebug() << "UpdateTreeGroupItem 2";
    const int at = target->childCount();
    beginInsertRows(indexFromItem(target), at, at);
    target->appendChild(node);
    node->setParentItem(target);
    endInsertRows();
    qDebug() << "UpdateTreeGroupItem 3";
}
