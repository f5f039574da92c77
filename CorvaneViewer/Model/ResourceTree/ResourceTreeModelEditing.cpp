// ResourceTreeModel: what the user changes in the tree. Every slot here
// works out requests to the core and sends them; none touches a node, since
// the core's events (ResourceTreeModelEvents.cpp) bring every change.

#include "ResourceTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "TreeItemModel.h"
#include "TreeLog.h"

#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceLayoutRequests.h>

#include <QVariantMap>

#include <memory>

using Corvane::Core::Group;
using Corvane::Core::GroupMapping;
using EditKind = CorvaneViewerDefine::CorvaneItemType;
using CoreApi = Corvane::Core::ICoreService;

namespace {

QString editText(const std::string& text)
{
    return QString::fromStdString(text);
}

std::vector<std::string> toIds(const QStringList& list)
{
    std::vector<std::string> ids;
    ids.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& id : list)
        ids.push_back(id.toStdString());
    return ids;
}

// One dragged row: from a map or from an object with the same properties.
struct DraggedRow
{
    QString uuid;
    int itemType = -1;
};

QList<DraggedRow> draggedRows(const QVariantList& items)
{
    QList<DraggedRow> rows;
    for (const QVariant& item : items) {
        DraggedRow row;
        if (QObject* object = item.value<QObject*>()) {
            row.uuid = object->property("uuid").toString();
            row.itemType = object->property("itemType").isValid() ? object->property("itemType").toInt() : -1;
        } else {
            const QVariantMap map = item.toMap();
            row.uuid = map.value(QStringLiteral("uuid")).toString();
            row.itemType = map.value(QStringLiteral("itemType"), -1).toInt();
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

// ---- requests ---------------------------------------------------------------------------

void ResourceTreeModel::Request_UpdateGroup(const Group& group)
{
    qDebug() << "ResourceTreeModel::Request_UpdateGroup";
    auto request = std::make_shared<Corvane::Core::SaveGroupRequest>();
    request->group = group;
    if (m_bridge)
        m_bridge->RequestToCoreService(&CoreApi::SaveGroup, this, request, [](const QCoreServiceReplyPtr& reply) {
            qDebug() << (reply && reply->isSuccess() ? "ResourceTreeModel::Request_UpdateGroup success"
                                                     : "ResourceTreeModel::Request_UpdateGroup fail");
        });
}

void ResourceTreeModel::Request_RemoveGroup(const QString& groupId)
{
    treeDebug("ResourceTreeModel::Request_RemoveGroup {}", groupId);
    auto request = std::make_shared<Corvane::Core::RemoveGroupsRequest>();
    request->ids.push_back(groupId.toStdString());
    if (m_bridge)
        m_bridge->RequestToCoreService(&CoreApi::RemoveGroups, this, request,
                                       [groupId](const QCoreServiceReplyPtr& reply) {
                                           if (reply && reply->isSuccess())
                                               treeDebug("ResourceTreeModel::Request_RemoveGroup success {}", groupId);
                                           else
                                               treeDebug("ResourceTreeModel::Request_RemoveGroup fail {}", groupId);
                                       });
}

void ResourceTreeModel::Request_AddGroupMapping(const QString& groupId, const QStringList& uuids)
{
    treeDebug("ResourceTreeModel::Request_AddGroupMapping() {}", groupId);
    auto request = std::make_shared<Corvane::Core::AddGroupMappingRequest>();
    request->groupID = groupId.toStdString();
    for (const QString& uuid : uuids) {
        TreeItemModel* node = m_treeItemModelMap.value(uuid, nullptr);
        GroupMapping mapping;
        mapping.channelID = uuid.toStdString();
        mapping.itemType = node && node->itemType() == EditKind::WebPage ? 1 : 0;
        request->mappings.push_back(mapping);
    }
    if (m_bridge)
        m_bridge->RequestToCoreService(&CoreApi::AddGroupMapping, this, request,
                                       [groupId](const QCoreServiceReplyPtr& reply) {
                                           if (reply && reply->isSuccess())
                                               treeDebug("ResourceTreeModel::Request_AddGroupMapping success {}", groupId);
                                           else
                                               treeDebug("ResourceTreeModel::Request_AddGroupMapping fail {}", groupId);
                                       });
}

void ResourceTreeModel::Request_RemoveGroupMapping(const QString& groupId, const QStringList& uuids)
{
    treeDebug("ResourceTreeModel::Request_RemoveGroupMapping() {}", groupId);
    auto request = std::make_shared<Corvane::Core::RemoveGroupMappingRequest>();
    request->groupID = groupId.toStdString();
    request->itemIDs = toIds(uuids);
    if (m_bridge)
        m_bridge->RequestToCoreService(
            &CoreApi::RemoveGroupMapping, this, request, [groupId](const QCoreServiceReplyPtr& reply) {
                if (reply && reply->isSuccess())
                    treeDebug("ResourceTreeModel::Request_RemoveGroupMapping success {}", groupId);
                else
                    treeDebug("ResourceTreeModel::Request_RemoveGroupMapping fail {}", groupId);
            });
}

void ResourceTreeModel::Request_UpdateGroupMapping(const QString& sourceId, const QString& targetId,
                                                   const QStringList& uuids)
{
    treeDebug("ResourceTreeModel::Request_UpdateGroupMapping() from {} to {}", sourceId, targetId);
    auto request = std::make_shared<Corvane::Core::UpdateGroupMappingRequest>();
    request->sourceGroupID = sourceId.toStdString();
    request->targetGroupID = targetId.toStdString();
    request->itemIDs = toIds(uuids);
    if (m_bridge)
        m_bridge->RequestToCoreService(
            &CoreApi::UpdateGroupMapping, this, request, [sourceId, targetId](const QCoreServiceReplyPtr& reply) {
                if (reply && reply->isSuccess())
                    treeDebug("ResourceTreeModel::Request_UpdateGroupMapping success from {} to {}", sourceId,
                              targetId);
                else
                    treeDebug("ResourceTreeModel::Request_UpdateGroupMapping fail from {} to {}", sourceId, targetId);
            });
}

void ResourceTreeModel::Request_SaveChannels(const std::vector<Corvane::Core::DeviceChannel>& channels)
{
    if (channels.empty())
        return;
    auto request = std::make_shared<Corvane::Core::SaveChannelsRequest>();
    request->channels = channels;
    if (m_bridge)
        m_bridge->RequestToCoreService(&CoreApi::SaveChannels, this, request, [](const QCoreServiceReplyPtr& reply) {
            qDebug() << (reply && reply->isSuccess() ? "ResourceTreeModel::Request_SaveChannels success"
                                                     : "ResourceTreeModel::Request_SaveChannels fail");
        });
}

// The record carries the page's sign-in name and password as the cache holds
// them (the core stores the whole record); neither is written to the log.
void ResourceTreeModel::Request_SaveWebpage(const Corvane::Core::Webpage& webpage)
{
    auto request = std::make_shared<Corvane::Core::SaveWebpageRequest>();
    request->webpage = webpage;
    if (m_bridge)
        m_bridge->RequestToCoreService(&CoreApi::SaveWebpage, this, request, [](const QCoreServiceReplyPtr& reply) {
            qDebug() << (reply && reply->isSuccess() ? "ResourceTreeModel::Request_SaveWebage success"
                                                     : "ResourceTreeModel::Request_SaveWebage fail");
        });
}

void ResourceTreeModel::Request_RemoveWebpage(const QStringList& webpageIds)
{
    qDebug() << "ResourceTreeModel::Request_RemoveWebpage";
    auto request = std::make_shared<Corvane::Core::RemoveWebpagesRequest>();
    request->ids = toIds(webpageIds);
    if (m_bridge)
        m_bridge->RequestToCoreService(&CoreApi::RemoveWebpages, this, request,
                                       [](const QCoreServiceReplyPtr& reply) {
                                           qDebug() << (reply && reply->isSuccess()
                                                            ? "ResourceTreeModel::Request_RemoveWebpage success"
                                                            : "ResourceTreeModel::Request_RemoveWebpage fail");
                                       });
}

// ---- moving between groups -------------------------------------------------------------

void ResourceTreeModel::ChangeParentGroup(const QString& target, const QStringList& items)
{
    if (!userMayEdit("ChangeParentGroup"))
        return;
    const std::map<std::string, Group> groups = cachedGroups();

    qDebug() << "ResourceTreeModel::ChangeParentGroup() step 1";
    QSet<QString> movedGroups;
    QStringList movedResources; // list order, no duplicates
    QMap<QString, QString> carried;
    for (const QString& uuid : items) {
        if (uuid.isEmpty())
            continue;
        const auto group = groups.find(uuid.toStdString());
        if (group != groups.end()) {
            movedGroups.insert(uuid);
            for (const auto& mapping : group->second.mappings)
                carried.insert(editText(mapping.first), uuid);
        } else if (!movedResources.contains(uuid)) {
            movedResources.append(uuid);
        }
    }

    qDebug() << "ResourceTreeModel::ChangeParentGroup() step 2";
    QStringList resources;
    for (const QString& uuid : movedResources) {
        if (carried.contains(uuid))
            continue;
        TreeItemModel* node = m_treeItemModelMap.value(uuid, nullptr);
        if (!node || !node->parentItem())
            continue; // not in the tree: nothing to move
        const QString parent = node->parentItem()->uuid();
        if (parent != emptyUuidString && (movedGroups.contains(parent) || hasAncestorIn(parent, movedGroups)))
            continue;
        resources.append(uuid);
    }

    qDebug() << "ResourceTreeModel::ChangeParentGroup() step 3";
    // A group whose ancestor moves travels with it; of the rest, one already
    // under the target needs nothing. Deciding the first on the full set
    // keeps the result independent of the order the groups are visited in.
    QStringList sendGroups;
    for (const QString& id : movedGroups) {
        if (hasAncestorIn(id, movedGroups))
            continue;
        const auto group = groups.find(id.toStdString());
        if (group == groups.end() || editText(group->second.parentGroupID) == target)
            continue;
        if (isGroupWithin(id, target))
            continue; // into itself or its own sub-group: the core would refuse it
        sendGroups.append(id);
    }
    sendGroups.sort();

    qDebug() << "ResourceTreeModel::ChangeParentGroup() step 4";
    QMap<QString, QStringList> byOldParent;
    for (const QString& uuid : resources) {
        TreeItemModel* node = m_treeItemModelMap.value(uuid);
        treeDebug("ResourceTreeModel::ChangeParentGroup name: {}, channelid: {}, parent {}", node->displayName(), uuid,
                  target);
        byOldParent[node->parentItem()->uuid()].append(uuid);
    }

    qDebug() << "ResourceTreeModel::ChangeParentGroup() step 5";
    for (auto it = byOldParent.cbegin(); it != byOldParent.cend(); ++it) {
        if (it.key() == target)
            continue; // already there
        if (it.key() == emptyUuidString)
            Request_AddGroupMapping(target, it.value());
        else if (target == emptyUuidString)
            Request_RemoveGroupMapping(it.key(), it.value());
        else
            Request_UpdateGroupMapping(it.key(), target, it.value());
    }

    qDebug() << "ResourceTreeModel::ChangeParentGroup() step 6";
    for (const QString& id : sendGroups) {
        TreeItemModel* node = m_treeItemModelMap.value(id, nullptr);
        treeDebug("ResourceTreeModel::ChangeParentGroup group name: {}, id: {}, parent: {}",
                  node ? node->displayName() : QString(), id, target);
        Group record = groups.at(id.toStdString());
        record.parentGroupID = target.toStdString();
        Request_UpdateGroup(record);
    }
}

// ---- slots -------------------------------------------------------------------------------

bool ResourceTreeModel::checkAcceptable(const QString& parentUuid, const QVariantList& items)
{
    if (!userMayEdit("checkAcceptable"))
        return false;
    const std::map<std::string, Group> groups = cachedGroups();
    if (groups.find(parentUuid.toStdString()) == groups.end())
        return false;
    bool movable = false;
    for (const DraggedRow& row : draggedRows(items)) {
        if (row.itemType == EditKind::Group || row.itemType == EditKind::Camera || row.itemType == EditKind::WebPage)
            movable = true;
        if (groups.find(row.uuid.toStdString()) != groups.end() && isGroupWithin(row.uuid, parentUuid))
            return false;
    }
    return movable;
}

void ResourceTreeModel::moveGroup(const QString& groupId, const QStringList& itemList)
{
    qDebug() << "ResourceTreeModel::moveGroup : " << itemList;
    if (itemList.isEmpty()) {
        qDebug() << "ResourceTreeModel::moveGroup : itemUuidList is empty";
        return;
    }
    ChangeParentGroup(groupId, itemList);
}

void ResourceTreeModel::dropSource(const QModelIndex& itemIndex, const QString& parentUuid, const QVariantList& items)
{
    qDebug() << "ResourceTreeModel::dropSource()";
    if (!itemIndex.internalPointer()) {
        treeDebug("ResourceTreeModel::dropSource() : cannot find parent : {}", parentUuid);
        return;
    }
    QStringList uuids;
    for (const DraggedRow& row : draggedRows(items)) {
        treeDebug("ResourceTreeModel::dropSource() channelId : {}, type : {}", row.uuid, row.itemType);
        if (row.itemType != EditKind::LocalFile)
            uuids.append(row.uuid);
    }
    ChangeParentGroup(parentUuid, uuids);
}

void ResourceTreeModel::addGroup(const QModelIndex& parentIndex, const QString& name)
{
    if (!userMayEdit("addGroup"))
        return;
    auto* parent = static_cast<TreeItemModel*>(parentIndex.internalPointer());
    if (!parent)
        parent = m_resourceRoot;
    Group group;
    group.groupID = QCoreServiceManager::newUuidStd();
    group.name = name.toStdString();
    group.parentGroupID = (parent->itemType() == EditKind::ResourceRoot ? emptyUuidString : parent->uuid()).toStdString();
    Request_UpdateGroup(group);
}

void ResourceTreeModel::changeDisplayName(const QString& uuid, int itemType, const QString& name)
{
    treeDebug("ResourceTreeModel::changeDisplayName uuid: {}, itemType: {}, name: {}", uuid, itemType, name);
    if (!userMayEdit("changeDisplayName"))
        return;
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (!cache)
        return;
    // A record the cache no longer holds (removed while the rename dialog
    // was open) is not re-created by a rename.
    if (itemType == EditKind::Group) {
        Group group;
        if (!cache->FindGroup(uuid.toStdString(), group))
            return;
        group.name = name.toStdString();
        Request_UpdateGroup(group);
    } else if (itemType == EditKind::Camera) {
        const QStringList parts = uuid.split(QLatin1Char('_'));
        Corvane::Core::DeviceChannel channel;
        if (parts.size() != 2 || !cache->FindChannel(parts[0], parts[1], channel))
            return;
        channel.name = name.toStdString();
        Request_SaveChannels({channel});
    } else if (itemType == EditKind::WebPage) {
        Corvane::Core::Webpage webpage;
        if (!cache->FindWebpage(uuid.toStdString(), webpage))
            return;
        webpage.name = name.toUtf8().toStdString();
        Request_SaveWebpage(webpage);
    }
}

void ResourceTreeModel::newGroupWithChannels(const QString& groupName, const QStringList& cameras,
                                             const QStringList& webpages)
{
    if (!userMayEdit("newGroupWithChannels"))
        return;
    auto request = std::make_shared<Corvane::Core::AddGroupWithUpdateMappingRequest>();
    request->group.groupID = QCoreServiceManager::newUuidStd();
    request->group.name = groupName.toUtf8().toStdString();
    request->group.parentGroupID = emptyUuidString.toStdString();
    auto addEntries = [&](const QStringList& ids, int type) {
        for (const QString& id : ids) {
            TreeItemModel* node = m_treeItemModelMap.value(id, nullptr);
            if (!node || !node->parentItem())
                continue;
            GroupMapping mapping;
            mapping.channelID = id.toStdString();
            mapping.itemType = type;
            request->mappings[node->parentItem()->uuid().toStdString()].push_back(mapping);
        }
    };
    addEntries(cameras, 0);
    addEntries(webpages, 1);
    qDebug() << "ResourceTreeModel::newGroupWithChannels";
    if (m_bridge)
        m_bridge->RequestToCoreService(&CoreApi::AddGroupWithUpdateMapping, this, request,
                                       [](const QCoreServiceReplyPtr& reply) {
                                           qDebug() << (reply && reply->isSuccess()
                                                            ? "ResourceTreeModel::newGroupWithChannels success"
                                                            : "ResourceTreeModel::newGroupWithChannels fail");
                                       });
}

void ResourceTreeModel::collectGroupContents(const QString& groupId, QStringList& order, QSet<QString>& groupSet,
                                             QSet<QString>& itemSet) const
{
    TreeItemModel* node = m_treeItemModelMap.value(groupId, nullptr);
    if (!node)
        return;
    for (TreeItemModel* child : node->children()) {
        if (child->itemType() == EditKind::Group) {
            collectGroupContents(child->uuid(), order, groupSet, itemSet);
            if (!groupSet.contains(child->uuid())) {
                groupSet.insert(child->uuid());
                order.append(child->uuid());
            }
        } else {
            itemSet.insert(child->uuid());
        }
    }
}

void ResourceTreeModel::deleteItems(const QStringList& groups, const QStringList& cameras, const QStringList& webpages,
                                    const QStringList& localFiles)
{
    deleteItems(groups, cameras, webpages, localFiles, false);
}

void ResourceTreeModel::deleteItems(const QStringList& groups, const QStringList& cameras, const QStringList& webpages,
                                    const QStringList& /*localFiles: never deleted from here*/, bool removeChannels)
{
    // Deleting switches channels off for the whole system: only for a user
    // whose rights allow it, whatever the view offered.
    if (!userMayEdit("deleteItems"))
        return;
    QStringList order;
    QSet<QString> groupSet;
    QSet<QString> itemSet;
    for (const QString& group : groups) {
        collectGroupContents(group, order, groupSet, itemSet);
        if (!groupSet.contains(group)) {
            groupSet.insert(group);
            order.append(group);
        }
    }
    if (removeChannels) {
        std::vector<Corvane::Core::DeviceChannel> channels;
        QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
        for (const QString& camera : cameras) {
            const QStringList parts = camera.split(QLatin1Char('_'));
            Corvane::Core::DeviceChannel channel;
            if (parts.size() != 2 || !cache || !cache->FindChannel(parts[0], parts[1], channel))
                continue;
            channel.use = false;
            channels.push_back(channel);
        }
        Request_SaveChannels(channels);
        Request_RemoveWebpage(webpages);
    } else {
        QMap<QString, QStringList> byParent;
        for (const QStringList* list : {&cameras, &webpages}) {
            for (const QString& id : *list) {
                if (itemSet.contains(id))
                    continue;
                TreeItemModel* node = m_treeItemModelMap.value(id, nullptr);
                if (!node || !node->parentItem())
                    continue; // no longer in the tree
                byParent[node->parentItem()->uuid()].append(id);
            }
        }
        for (auto it = byParent.cbegin(); it != byParent.cend(); ++it)
            Request_RemoveGroupMapping(it.key(), it.value());
    }
    for (const QString& group : order)
        Request_RemoveGroup(group);
}
