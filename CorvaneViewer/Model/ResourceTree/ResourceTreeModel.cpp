// ResourceTreeModel: fixed nodes, building from the object cache, the
// node operations the event handlers share, and the routing of core events.

#include "ResourceTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "DeviceTreeItemInfo.h"
#include "TreeItemModel.h"
#include "TreeLog.h"

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <Export/FileWriteManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <QFileInfo>
#include <QUuid>

using Corvane::Core::Device;
using Corvane::Core::DeviceStatus;
using Corvane::Core::Group;
using Corvane::Core::Webpage;
using TreeKind = CorvaneViewerDefine::CorvaneItemType;
using TreeState = CorvaneViewerDefine::CorvaneItemStatus;

const QString ResourceTreeModel::emptyUuidString = QStringLiteral("00000000-0000-0000-0000-000000000000");

namespace {

QString randomTreeUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

ResourceTreeModel::ResourceTreeModel(QObject* parent)
    : ResourceTreeModel(QCoreServiceManager::Instance(), parent)
{
}

ResourceTreeModel::ResourceTreeModel(QCoreServiceManager* bridge, QObject* parent)
    : BaseTreeModel(parent)
    , m_bridge(bridge)
{
    qDebug() << "ResourceTreeModel()";
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    initializeRootItems();
    const QString recordingPath = localRecordingPath();
    if (!recordingPath.isEmpty() && QFileInfo::exists(recordingPath))
        m_fileWatcher.addPath(recordingPath);
    if (m_bridge) {
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &ResourceTreeModel::onCoreServiceEvent);
        if (Corvane::QLocalSettings* settings = m_bridge->Settings())
            connect(settings, &Corvane::QLocalSettings::localRecordingPathChanged, this,
                    &ResourceTreeModel::onLocalRecordingPathChanged, Qt::QueuedConnection);
    }
    connect(&m_fileWatcher, &QFileSystemWatcher::fileChanged, this, &ResourceTreeModel::onLocalRecordingPathChanged,
            Qt::QueuedConnection);
    connect(&m_fileWatcher, &QFileSystemWatcher::directoryChanged, this,
            &ResourceTreeModel::onLocalRecordingPathChanged, Qt::QueuedConnection);
    // Every finished export, snapshot and local recording lists its folder.
    connect(&Corvane::Media::FileWriteManager::instance(), &Corvane::Media::FileWriteManager::endExport, this,
            &ResourceTreeModel::onEndExport, Qt::QueuedConnection);
}

ResourceTreeModel::~ResourceTreeModel()
{
    qDebug() << "~ResourceTreeModel()";
    m_treeItemModelMap.clear();
    deleteTree();
}

void ResourceTreeModel::initializeRootItems()
{
    beginResetModel();
    auto* mainInfo = new BaseTreeItemInfo(this);
    mainInfo->setUuid(randomTreeUuid());
    mainInfo->setItemType(TreeKind::MainRoot);
    mainInfo->setDisplayName(tr("Root"));
    m_rootItem = new TreeItemModel(mainInfo, nullptr);

    auto* resourceInfo = new BaseTreeItemInfo(this);
    resourceInfo->setUuid(emptyUuidString);
    resourceInfo->setItemType(TreeKind::ResourceRoot);
    resourceInfo->setDisplayName(tr("Root"));
    m_resourceRoot = new TreeItemModel(resourceInfo, m_rootItem);

    auto* localInfo = new BaseTreeItemInfo(this);
    localInfo->setUuid(randomTreeUuid());
    localInfo->setItemType(TreeKind::LocalFileRoot);
    localInfo->setDisplayName(tr("Local Files"));
    m_localFileRoot = new TreeItemModel(localInfo, m_rootItem);

    m_rootItem->appendChild(m_resourceRoot);
    m_treeItemModelMap.insert(emptyUuidString, m_resourceRoot);
    m_rootItem->appendChild(m_localFileRoot);
    endResetModel();
}

void ResourceTreeModel::clear()
{
    qDebug() << "ResourceTreeModel::clear()";
    beginResetModel();
    m_treeItemModelMap.clear();
    retireTree();
    m_resourceRoot = nullptr;
    m_localFileRoot = nullptr;
    endResetModel();
    initializeRootItems();
}

std::map<std::string, Group> ResourceTreeModel::cachedGroups() const
{
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    return cache ? cache->GetGroups() : std::map<std::string, Group>();
}

void ResourceTreeModel::initializeTree()
{
    qDebug() << "ResourceTreeModel::initializeTree()";
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (cache)
        fill(cache->GetGroups(), cache->GetDevices(), cache->GetDevicesStatus(), cache->GetWebpages());
    reloadFileItems();
    emit expandRoot();
}

// One copy of the mappings for the whole fill: a copy per device would cost
// more than the nodes themselves.
void ResourceTreeModel::fill(const std::map<std::string, Group>& groups, const std::map<std::string, Device>& devices,
                             const std::map<std::string, DeviceStatus>& statuses,
                             const std::map<std::string, Webpage>& webpages)
{
    for (const auto& entry : groups) {
        QSet<QString> visiting;
        addGroupItem(entry.second, groups, visiting);
    }
    const Mappings mappings = cachedMappings();
    const DeviceStatus noStatus;
    for (const auto& entry : devices) {
        const auto status = statuses.find(entry.first);
        addChannelItems(entry.second, status != statuses.end() ? status->second : noStatus, mappings);
    }
    for (const auto& entry : webpages)
        addWebpageItem(entry.second, mappings);
}

ResourceTreeModel::Mappings ResourceTreeModel::cachedMappings() const
{
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    return cache ? cache->GetGroupMappings() : Mappings();
}

void ResourceTreeModel::insertNode(TreeItemModel* parent, TreeItemModel* node)
{
    const int row = parent->childCount();
    beginInsertRows(indexFromItem(parent), row, row);
    parent->appendChild(node);
    node->setParentItem(parent);
    endInsertRows();
    m_treeItemModelMap.insert(node->uuid(), node);
}

void ResourceTreeModel::moveNode(TreeItemModel* node, TreeItemModel* target)
{
    TreeItemModel* parent = node->parentItem();
    const int row = node->row();
    if (!parent || row < 0 || !target)
        return;
    beginRemoveRows(indexFromItem(parent), row, row);
    parent->takeChild(row);
    endRemoveRows();
    const int at = target->childCount();
    beginInsertRows(indexFromItem(target), at, at);
    target->appendChild(node);
    node->setParentItem(target);
    endInsertRows();
}

void ResourceTreeModel::forgetSubtree(TreeItemModel* node)
{
    for (TreeItemModel* child : node->children())
        forgetSubtree(child);
    const auto found = m_treeItemModelMap.find(node->uuid());
    if (found != m_treeItemModelMap.end() && found.value() == node)
        m_treeItemModelMap.erase(found);
}

void ResourceTreeModel::removeNode(TreeItemModel* node)
{
    TreeItemModel* parent = node->parentItem();
    const int row = node->row();
    forgetSubtree(node);
    if (!parent || row < 0)
        return;
    beginRemoveRows(indexFromItem(parent), row, row);
    parent->removeChild(row);
    endRemoveRows();
}

void ResourceTreeModel::removeTreeItem(const QString& uuid)
{
    TreeItemModel* node = m_treeItemModelMap.value(uuid, nullptr);
    if (!node || node == m_resourceRoot)
        return;
    removeNode(node);
}

TreeItemModel* ResourceTreeModel::AddTreeGroupItem(const Group& group)
{
    QSet<QString> visiting;
    return addGroupItem(group, cachedGroups(), visiting);
}

// `visiting` holds the groups whose parents are being resolved: two windows
// moving groups at once can leave a cycle in the records, which must end in
// a log line rather than in endless recursion.
TreeItemModel* ResourceTreeModel::addGroupItem(const Group& group, const std::map<std::string, Group>& groups,
                                               QSet<QString>& visiting)
{
    const QString id = qs(group.groupID);
    const QString name = qs(group.name);
    const QString parentId = qs(group.parentGroupID);
    if (TreeItemModel* existing = m_treeItemModelMap.value(id, nullptr)) {
        treeDebug("AddTreeGroupItem - already added : {}, uuid : {}", name, id);
        return existing;
    }
    TreeItemModel* parentNode = nullptr;
    if (parentId == emptyUuidString || parentId.isEmpty()) {
        treeDebug("AddTreeGroupItem1 parentGroupID == emptyUuidString {}, uuid : {}, parent : {}", name, id, parentId);
        parentNode = m_resourceRoot;
    } else {
        treeDebug("AddTreeGroupItem - has parent {}, uuid : {}, parent : {}", name, id, parentId);
        const auto parent = groups.find(group.parentGroupID);
        if (parent == groups.end()) {
            treeDebug("AddTreeGroupItem - error {}, uuid : {}", name, id);
            return nullptr;
        }
        if (visiting.contains(id) || parentId == id) {
            treeDebug("AddTreeGroupItem - cycle {}, uuid : {}", name, id);
            return nullptr;
        }
        visiting.insert(id);
        parentNode = addGroupItem(parent->second, groups, visiting);
        if (!parentNode)
            return nullptr;
    }
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(id);
    info->setItemType(TreeKind::Group);
    info->setItemStatus(TreeState::Normal);
    info->setDisplayName(name);
    auto* node = new TreeItemModel(info, parentNode);
    insertNode(parentNode, node);
    return node;
}

TreeItemModel* ResourceTreeModel::buildCamera(TreeItemModel* parent, const QString& key, const QString& name,
                                              const QString& modelName, const QString& deviceName,
                                              const QString& address, int channelNumber, int status)
{
    auto* info = new DeviceTreeItemInfo(this);
    info->setUuid(key);
    info->setItemType(TreeKind::Camera);
    info->setItemStatus(status);
    info->setDisplayName(name);
    info->setModelName(modelName);
    info->setDeviceName(deviceName);
    info->setDeviceAddress(address);
    info->setChannelNumber(channelNumber);
    auto* node = new TreeItemModel(info, parent);
    insertNode(parent, node);
    node->setSortNumber(channelNumber);
    return node;
}

namespace {

int cameraStatusOf(int channelStatusValue)
{
    return (channelStatusValue == 2 || channelStatusValue == 4) ? TreeState::Normal : TreeState::Abnormal;
}

} // namespace

// A group can be missing from the tree (dropped for a cycle or a missing
// parent, or removed while its mappings stayed): its channels and web pages
// then sit under the resource root, like unmapped ones, so that they can
// still be opened.
TreeItemModel* ResourceTreeModel::groupNodeOrRoot(const QString& groupId) const
{
    TreeItemModel* node = m_treeItemModelMap.value(groupId, nullptr);
    if (node && (node == m_resourceRoot || node->itemType() == TreeKind::Group))
        return node;
    treeDebug("ResourceTreeModel - group {} has no node, its items go under the root", groupId);
    return m_resourceRoot;
}

TreeItemModel* ResourceTreeModel::mappedParent(const Mappings& mappings, const std::string& itemId) const
{
    const auto mapped = mappings.find(itemId);
    return mapped != mappings.end() ? groupNodeOrRoot(qs(mapped->second)) : m_resourceRoot;
}

void ResourceTreeModel::AddTreeChannelItems(const Device& device, const DeviceStatus& status)
{
    addChannelItems(device, status, cachedMappings());
}

void ResourceTreeModel::addChannelItems(const Device& device, const DeviceStatus& status, const Mappings& mappings)
{
    const QString address = qs(device.connectionInfo.host);
    for (const auto& [channelId, channel] : device.channels) {
        if (!channel.use)
            continue;
        bool numeric = false;
        const int channelNumber = qs(channelId).toInt(&numeric);
        const QString key = qs(device.deviceID) + QLatin1Char('_') + qs(channelId);
        const auto channelStatus = status.channelStatuses.find(channelId);
        const int itemStatus = channelStatus != status.channelStatuses.end() ? cameraStatusOf(channelStatus->second.status)
                                                                             : int(TreeState::Abnormal);
        TreeItemModel* parent = mappedParent(mappings, key.toStdString());
        const QString text = qs(channel.deviceChannelName);
        buildCamera(parent, key, qs(channel.name), text, text, address, numeric ? channelNumber : 0, itemStatus);
    }
}

void ResourceTreeModel::AddTreeChannelItem(const Corvane::Core::DeviceChannel& channel)
{
    const QString key = qs(channel.deviceID) + QLatin1Char('_') + qs(channel.channelID);
    Device device;
    Corvane::Core::ChannelStatus channelStatus;
    if (QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr) {
        cache->FindDevice(channel.deviceID, device);
        cache->FindChannelStatus(channel.deviceID, channel.channelID, channelStatus);
    }
    buildCamera(m_resourceRoot, key, qs(channel.name), qs(device.modelName), qs(device.name),
                qs(device.connectionInfo.host), qs(channel.channelID).toInt(), cameraStatusOf(channelStatus.status));
}

void ResourceTreeModel::AddTreeWebpageItem(const Webpage& webpage)
{
    addWebpageItem(webpage, cachedMappings());
}

void ResourceTreeModel::addWebpageItem(const Webpage& webpage, const Mappings& mappings)
{
    TreeItemModel* parent = mappedParent(mappings, webpage.webpageID);
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(qs(webpage.webpageID));
    info->setItemType(TreeKind::WebPage);
    info->setDisplayName(qs(webpage.name));
    insertNode(parent, new TreeItemModel(info, parent));
}

void ResourceTreeModel::UpdateTreeGroupItem(const Group& group)
{
    const QString id = qs(group.groupID);
    treeDebug("UpdateTreeGroupItem {}, GroupId : {}", qs(group.name), id);
    TreeItemModel* node = m_treeItemModelMap.value(id, nullptr);
    if (!node)
        return;
    QString parentId = qs(group.parentGroupID);
    if (parentId.isEmpty())
        parentId = emptyUuidString;
    if (node->parentItem() && node->parentItem()->uuid() == parentId) {
        node->setDisplayName(qs(group.name));
        emit invalidate();
        return;
    }
    TreeItemModel* target = m_treeItemModelMap.value(parentId, nullptr);
    // A parent that is not in the tree, or one inside the group's own
    // subtree, cannot take the group: moving there would detach the branch.
    for (TreeItemModel* walk = target; walk; walk = walk->parentItem()) {
        if (walk == node) {
            treeDebug("UpdateTreeGroupItem - cycle {}, GroupId : {}", qs(group.name), id);
            return;
        }
    }
    if (!target)
        return;
    qDebug() << "UpdateTreeGroupItem 1";
    TreeItemModel* oldParent = node->parentItem();
    const int row = node->row();
    beginRemoveRows(indexFromItem(oldParent), row, row);
    oldParent->takeChild(row);
    endRemoveRows();
    qDebug() << "UpdateTreeGroupItem 2";
    const int at = target->childCount();
    beginInsertRows(indexFromItem(target), at, at);
    node->setParentItem(target);
    target->appendChild(node);
    endInsertRows();
    qDebug() << "UpdateTreeGroupItem 3";
}

bool ResourceTreeModel::hasAncestorIn(const QString& groupId, const QSet<QString>& groupIds) const
{
    if (groupIds.isEmpty())
        return false;
    const std::map<std::string, Group> groups = cachedGroups();
    QSet<QString> seen{groupId};
    std::string current = groupId.toStdString();
    for (;;) {
        const auto found = groups.find(current);
        if (found == groups.end())
            return false;
        const QString parent = qs(found->second.parentGroupID);
        if (parent == emptyUuidString || parent.isEmpty() || seen.contains(parent))
            return false;
        if (groupIds.contains(parent))
            return true;
        seen.insert(parent);
        current = found->second.parentGroupID;
    }
}

bool ResourceTreeModel::isGroupWithin(const QString& groupId, const QString& targetId) const
{
    const std::map<std::string, Group> groups = cachedGroups();
    QSet<QString> seen;
    QString target = targetId;
    while (!seen.contains(target)) {
        if (target == groupId)
            return true;
        seen.insert(target);
        const auto found = groups.find(target.toStdString());
        if (found == groups.end())
            return false;
        target = qs(found->second.parentGroupID);
        if (target == emptyUuidString || target.isEmpty())
            return false;
    }
    return false;
}

void ResourceTreeModel::onCoreServiceEvent(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 1:
        return Event_DeviceStatus(event);
    case 2:
        return Event_ChannelStatus(event);
    case 10001:
        return Event_FullInfo(event);
    case 10010:
        return Event_SaveWebpage(event);
    case 10011:
        return Event_RemoveWebpages(event);
    case 10013:
        return Event_RemoveDevices(event);
    case 10023:
        return Event_SaveChannels(event);
    case 10030:
        return Event_SaveGroup(event);
    case 10031:
        return Event_RemoveGroup(event);
    case 10032:
        return Event_AddGroupMapping(event);
    case 10033:
        return Event_RemoveGroupMapping(event);
    case 10034:
        return Event_UpdateGroupMapping(event);
    case 10035:
        return Event_UpdateDevices(event);
    case 10042:
        return Event_UpdateLocalFileIcon(event);
    default:
        return;
    }
}

bool ResourceTreeModel::userMayEdit(const char* operation) const
{
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (cache) {
        const Corvane::Core::User user = cache->GetLoginUser();
        if (!user.userID.empty() && (user.userType == 0 || user.userType == 1))
            return true;
    }
    treeDebug("ResourceTreeModel::{} refused: the logged-in user may not edit resources", operation);
    return false;
}
