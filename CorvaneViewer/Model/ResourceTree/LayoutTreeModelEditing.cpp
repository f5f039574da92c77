// LayoutTreeModel: what the user does in the layout tree (new layout,
// rename, delete, drop) and the unsaved edits of the open tabs. Stored
// changes go to the core as requests; the tree follows the core's events.

#include "LayoutTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "LayoutTreeItemInfo.h"
#include "TreeItemModel.h"
#include "TreeLog.h"

#include <DragItemListModel.h>
#include <DragItemModel.h>
#include <Define/CorvaneItemType.h>
#include <Interfaces/ICoreService.h>
#include <MediaLayoutItemViewModel.h>
#include <MediaLayoutViewModel.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/ServiceLayoutRequests.h>

#include <QDebug>
#include <QMap>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <memory>

using EditLayoutKind = CorvaneViewerDefine::CorvaneItemType;
using LayoutCoreApi = Corvane::Core::ICoreService;
using Corvane::Media::MediaLayoutItemViewModel;

// Returns false as well when the bridge or its cache is missing, so a caller that gets true may
// use m_bridge and its DB at once, as dropSource does. The lock is not looked at here; dropSource
// tests it separately. The operation text goes into the log line and has no effect on the result.
bool LayoutTreeModel::isOwnLayout(const QString& layoutId, const char* operation) const
{
    // m_bridge is a QPointer and turns null when the manager is destroyed, so it is tested before
    // DB() is called on it.
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    // Another user's layout is theirs to change, whatever the view offers.
    if (!cache || cache->IsSharedLayout(layoutId)) {
        qDebug() << "LayoutTreeModel::" << operation << "refused: layout of another user" << layoutId;
        return false;
    }
    return true;
}

// Sends a save request for a fresh record and adds no node itself. The node appears when the
// core's save event reaches Event_SaveLayout, which finds no node under the new id and builds one.
// Each new layout gets the same name, so the id is what tells two of them apart.
void LayoutTreeModel::makeNewLayout()
{
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (!cache)
        return;
    const Corvane::Core::User user = cache->GetLoginUser();
    Corvane::Core::Layout layout;
    // The id is chosen here, before the core has seen the layout. The form without braces is 36
    // hex digits and hyphens, so it has no ':' and stays whole when deleteItems splits its list.
    layout.layoutID = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    layout.userName = user.loginID;
    layout.name = "Layout";
    layout.locked = false;
    // 160 by 90 gives the cells a 16:9 shape.
    layout.cellWidth = 160;
    layout.cellHeight = 90;
    layout.cellSpacing = 0;
    layout.fillMode = 0;
    layout.streamProfile = 0;
    qDebug() << "LayoutTreeModel::makeNewLayout - User" << QString::fromStdString(user.loginID) << user.userType;
    auto request = std::make_shared<Corvane::Core::SaveLayoutRequest>();
    request->layout = layout;
    // The handler captures this copy by value, so it does not depend on the local record still
    // existing when the reply comes.
    const QString name = QString::fromUtf8(layout.name.c_str());
    m_bridge->RequestToCoreService(&LayoutCoreApi::SaveLayout, this, request, [name](const QCoreServiceReplyPtr& reply) {
        if (reply && reply->isSuccess())
            qDebug() << "LayoutTreeModel::makeNewLayout - RequestToCoreService : add success " << name;
        else
            qDebug() << "LayoutTreeModel::makeNewLayout - RequestToCoreService : add fail " << name;
    });
}

// Takes the whole stored record from the cache, replaces the name and sends the record back, so
// the other fields keep their stored values. The node keeps its old name until the save event
// arrives. For an item type other than layout or sequence nothing is sent.
void LayoutTreeModel::changeDisplayName(const QString& uuid, int itemType, const QString& name)
{
    qDebug() << "LayoutTreeModel::changeDisplayName uuid:" << uuid << ", itemType:" << itemType << ", name:" << name;
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (!cache)
        return;
    if (itemType == EditLayoutKind::Layout) {
        Corvane::Core::Layout layout;
        // The lookup comes first, so an id the cache does not know returns quietly, without the
        // refusal that isOwnLayout logs.
        if (!cache->FindLayout(uuid.toStdString(), layout) || !isOwnLayout(uuid, "changeDisplayName"))
            return;
        // Records hold names as UTF-8 bytes; the event handlers read them back with fromUtf8, so
        // both directions must stay the same.
        layout.name = name.toUtf8().toStdString();
        Request_UpdateLayout(layout);
    } else if (itemType == EditLayoutKind::Sequence) {
        qDebug() << "LayoutTreeModel::changeDisplayName Sequence";
        Corvane::Core::SequenceLayout sequence;
        if (!cache->FindSequenceLayout(uuid.toStdString(), sequence))
            return;
        sequence.name = name.toUtf8().toStdString();
        Request_UpdateSequenceLayout(sequence);
    }
}

// Callers must have checked m_bridge, as it is used here without a test. The reply is just logged;
// the new name reaches the layout node, and the sequence steps that show the layout, through
// Event_SaveLayout.
void LayoutTreeModel::Request_UpdateLayout(const Corvane::Core::Layout& layout)
{
    qDebug() << "LayoutTreeModel::Request_UpdateLayout";
    auto request = std::make_shared<Corvane::Core::SaveLayoutRequest>();
    request->layout = layout;
    m_bridge->RequestToCoreService(&LayoutCoreApi::SaveLayout, this, request, [](const QCoreServiceReplyPtr& reply) {
        qDebug() << (reply && reply->isSuccess() ? "LayoutTreeModel::Request_UpdateLayout success"
                                                 : "LayoutTreeModel::Request_UpdateLayout fail");
    });
}

// Unlike the layout request, this one also announces the new name and id through
// sequenceInfoChanged once the core has accepted the change. m_bridge must be set by the time it
// is called.
void LayoutTreeModel::Request_UpdateSequenceLayout(const Corvane::Core::SequenceLayout& sequence)
{
    qDebug() << "LayoutTreeModel::Request_UpdateSequenceLayout()";
    auto request = std::make_shared<Corvane::Core::SaveSequenceLayoutRequest>();
    request->sequenceLayout = sequence;
    const QString name = QString::fromUtf8(sequence.name.c_str());
    const QString id = QString::fromStdString(sequence.sequenceID);
    m_bridge->RequestToCoreService(&LayoutCoreApi::SaveSequenceLayout, this, request,
                                   [this, name, id](const QCoreServiceReplyPtr& reply) {
                                       // A missing reply is treated like a failed one: it is
                                       // logged and no signal goes out.
                                       if (!reply || !reply->isSuccess()) {
                                           qDebug() << "LayoutTreeModel::Request_UpdateSequenceLayout - fail " << name;
                                           return;
                                       }
                                       qDebug() << "LayoutTreeModel::Request_UpdateSequenceLayout - success " << name;
                                       // Nothing here orders this signal against the save event
                                       // that updates the sequence node, so a receiver should use
                                       // the name and id it is given and not read them from the
                                       // tree.
                                       emit sequenceInfoChanged(name, id);
                                   });
}

// The request could carry several ids but gets one, so each layout has its own reply and its own
// log line. The node leaves the tree in Event_RemoveLayouts, not here.
void LayoutTreeModel::Request_RemoveLayout(const QString& layoutId)
{
    qDebug() << "LayoutTreeModel::Request_RemoveLayout()";
    auto request = std::make_shared<Corvane::Core::RemoveLayoutsRequest>();
    request->ids.push_back(layoutId.toStdString());
    m_bridge->RequestToCoreService(&LayoutCoreApi::RemoveLayouts, this, request,
                                   [layoutId](const QCoreServiceReplyPtr& reply) {
                                       if (reply && reply->isSuccess())
                                           qDebug() << "LayoutTreeModel::Request_RemoveLayout - RequestToCoreService "
                                                       ": delete success "
                                                    << layoutId;
                                       else
                                           qDebug() << "LayoutTreeModel::Request_RemoveLayout - RequestToCoreService "
                                                       ": delete fail "
                                                    << layoutId;
                                   });
}

// Works like Request_RemoveLayout for one sequence; Event_RemoveSequenceLayout takes the node out.
void LayoutTreeModel::Request_RemoveSequenceLayout(const QString& sequenceId)
{
    qDebug() << "LayoutTreeModel::Request_RemoveSequenceLayout()";
    auto request = std::make_shared<Corvane::Core::RemoveSequenceLayoutsRequest>();
    request->ids.push_back(sequenceId.toStdString());
    m_bridge->RequestToCoreService(
        &LayoutCoreApi::RemoveSequenceLayouts, this, request, [sequenceId](const QCoreServiceReplyPtr& reply) {
            if (reply && reply->isSuccess())
                qDebug() << "LayoutTreeModel::Request_RemoveSequenceLayout - RequestToCoreService : delete success "
                         << sequenceId;
            else
                qDebug() << "LayoutTreeModel::Request_RemoveSequenceLayout - RequestToCoreService : delete fail "
                         << sequenceId;
        });
}

// Takes ids joined by ':' and sorts them into layouts, layout items and sequences before it sends
// anything. For "L1:I1:I2:S1", with I1 in L1 and I2 in L2, layout L1 is removed, I1 is skipped
// because its layout goes anyway, I2 is taken out of L2, which is then saved, and S1 is removed.
// An id in neither map is ignored.
void LayoutTreeModel::deleteItems(const QString& v)
{
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (!cache)
        return;
    const QStringList parts = v.split(QLatin1Char(':'));
    // Built before the loop because an item may stand ahead of its own layout in the list, and the
    // test below must already know that the layout is selected.
    const QSet<QString> selected(parts.cbegin(), parts.cend());
    QStringList layouts;
    QMap<QString, QStringList> items;
    QStringList sequences;
    for (const QString& part : parts) {
        if (TreeItemModel* node = m_treeItemModelMap.value(part, nullptr)) {
            if (node->itemType() == EditLayoutKind::Layout) {
                if (!cache->IsSharedLayout(part) && !layouts.contains(part))
                    layouts.append(part);
                continue;
            }
            // Items are grouped by their layout, so each layout is saved once however many of its
            // items go. An item is left out if its layout belongs to another user or is itself
            // being deleted, which avoids saving a layout that is about to be removed.
            TreeItemModel* parent = node->parentItem();
            if (parent && parent->itemType() == EditLayoutKind::Layout) {
                const QString layoutId = parent->uuid();
                if (!cache->IsSharedLayout(layoutId) && !selected.contains(layoutId))
                    items[layoutId].append(part);
            }
            continue;
        }
        TreeItemModel* sequence = m_sequenceItemModelMap.value(part, nullptr);
        if (sequence && sequence->itemType() == EditLayoutKind::Sequence && !sequences.contains(part))
            sequences.append(part);
    }
    // Sending starts after the sorting loop has ended, so nothing a request sets off can change
    // the node maps while that loop reads them.
    for (const QString& layoutId : layouts)
        Request_RemoveLayout(layoutId);
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        LayoutTreeItemInfo* info = layoutInfo(it.key());
        if (!info)
            continue;
        // All removals for the layout come before the single saveLayout below, so the core gets
        // the final state in one request.
        for (const QString& itemId : it.value())
            info->removeItem(itemId);
        info->saveLayout();
    }
    for (const QString& sequenceId : sequences)
        Request_RemoveSequenceLayout(sequenceId);
}

// Adds the dragged resources to a layout through its info object and saves once at the end. It
// stops before any change if the layout is unknown, belongs to another user or is locked.
void LayoutTreeModel::dropSource(const QString& parentUuid, Corvane::Media::DragItemListModel* source)
{
    TREE_QDEBUG << "LayoutTreeModel::dropSource()";
    LayoutTreeItemInfo* info = layoutInfo(parentUuid);
    if (!info || !source)
        return;
    if (!isOwnLayout(parentUuid, "dropSource"))
        return;
    Corvane::Core::Layout stored;
    // m_bridge and its DB can be used without a test because isOwnLayout has just returned true.
    const bool cached = m_bridge->DB()->FindLayout(parentUuid.toStdString(), stored);
    // The lock may be set in the node's view model or in the stored record, and either one refuses
    // the drop. If the cache has no such layout, the view model alone decides.
    if (info->layoutViewModel()->locked() || (cached && stored.locked)) {
        TREE_QDEBUG << "LayoutTreeModel::dropSource refused: layout locked" << parentUuid;
        return;
    }
    // A resource dragged twice is added once. The map also sorts by uuid, so items are added in
    // that order and not in drag order: "d2_1", "d1_1", "d2_1" adds d1_1, then d2_1.
    QMap<QString, Corvane::Media::DragItemModel*> unique;
    for (Corvane::Media::DragItemModel* item : source->itemList())
        if (item && !unique.contains(item->uuid()))
            unique.insert(item->uuid(), item);
    for (Corvane::Media::DragItemModel* item : qAsConst(unique)) {
        TREE_QDEBUG.noquote() << item->uuid() + QStringLiteral(" ") + QString::number(item->itemType());
        switch (item->itemType()) {
        case EditLayoutKind::Camera: {
            TREE_QDEBUG << "LayoutTreeModel::dropSource Camera";
            // The uuid is split at the first '_': "7_2" gives device "7" and channel "2", and
            // "7_2_1" gives channel "2_1". A device id must therefore hold no '_' itself. Without
            // any '_' this item is skipped and the rest of the drop goes on.
            const int split = item->uuid().indexOf(QLatin1Char('_'));
            if (split < 0)
                break;
            info->addCameraItem(item->uuid().left(split), item->uuid().mid(split + 1));
            break;
        }
        case EditLayoutKind::WebPage:
            TREE_QDEBUG << "LayoutTreeModel::dropSource WebPage";
            info->addWebpageItem(item->uuid());
            break;
        case EditLayoutKind::LocalFile:
            TREE_QDEBUG << "LayoutTreeModel::dropSource LocalFile";
            info->addLocalfile(item->uuid());
            break;
        default:
            break;
        }
    }
    info->saveLayout();
}

// Shows the unsaved additions of an open tab: first a node for each new item, then the layout's
// own view model. Nothing is sent to the core.
void LayoutTreeModel::addLayoutItems(const QString& layoutId, const QVariantList& items)
{
    LayoutTreeItemInfo* info = layoutInfo(layoutId);
    if (!info) {
        TREE_QDEBUG << "LayoutTreeModel::addLayoutItem not contains return " << layoutId;
        return;
    }
    for (const QVariant& value : items) {
        auto* item = value.value<MediaLayoutItemViewModel*>();
        // A variant that holds another type yields null and is skipped. An item id that already
        // has a node is skipped too, so repeating the call does not show an item twice.
        if (!item || m_treeItemModelMap.contains(item->itemId()))
            continue;
        switch (item->itemType()) {
        case MediaLayoutItemViewModel::Camera:
            AddCameraItem(layoutId, item->itemId(), item->deviceId(), item->channelId());
            break;
        case MediaLayoutItemViewModel::Webpage:
            AddWebpageItem(layoutId, item->itemId(), item->webPageId());
            break;
        case MediaLayoutItemViewModel::LocalResource:
        case MediaLayoutItemViewModel::Image:
            AddLocalFileItem(layoutId, item->itemId(), item->localResource().toString());
            break;
        default:
            break;
        }
    }
    // The view model gets the full list, including items skipped above because their node was
    // already there.
    info->layoutViewModel()->syncAddedItems(items);
}

// The counterpart of addLayoutItems for items taken out of an open tab, again without a request to
// the core.
void LayoutTreeModel::removeLayoutItems(const QString& layoutId, const QList<QString>& itemIds)
{
    TreeItemModel* layoutNode = m_treeItemModelMap.value(layoutId, nullptr);
    LayoutTreeItemInfo* info = layoutInfo(layoutId);
    if (!layoutNode || !info) {
        TREE_QDEBUG << "LayoutTreeModel::removeLayoutItem not contains return " << layoutId;
        return;
    }
    for (const QString& itemId : itemIds) {
        TreeItemModel* node = m_treeItemModelMap.value(itemId, nullptr);
        // An id that belongs to a different layout, or to no node, is left alone; the caller
        // cannot remove items across layouts.
        if (!node || node->parentItem() != layoutNode)
            continue;
        // The maps are cleared while the node is still in the tree, so no entry is left pointing
        // to a node that has gone.
        forgetItem(node);
        removeNode(node);
    }
    info->layoutViewModel()->syncRemovedItems(itemIds);
}

// Passes changed items to the layout's view model; no node is added or removed. An unknown layout
// id is ignored.
void LayoutTreeModel::updateLayoutItems(const QString& layoutId, const QVariantList& items)
{
    if (LayoutTreeItemInfo* info = layoutInfo(layoutId))
        info->layoutViewModel()->syncUpdatedItems(items);
}

void LayoutTreeModel::updateLayoutProperty(const QString& layoutId, const QVariant& layoutModel)
{
    LayoutTreeItemInfo* info = layoutInfo(layoutId);
    if (!info) {
        TREE_QDEBUG << "LayoutTreeModel::updateLayoutProperty not contains return " << layoutId;
        return;
    }
    // A variant that holds something other than a layout view model yields null, and the call then
    // has no effect.
    if (auto* other = layoutModel.value<Corvane::Media::MediaLayoutViewModel*>())
        info->layoutViewModel()->syncPropertyUpdatdLayout(other);
}

// The ids are those of layouts, whatever the parameter is called. Applying the stored record to
// the node again undoes the item nodes that addLayoutItems and removeLayoutItems changed.
void LayoutTreeModel::tabClosedWithoutSave(const QList<QString>& itemIds)
{
    TREE_QDEBUG << "LayoutTreeModel::tabClosedWithoutSave()";
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (!cache)
        return;
    for (const QString& layoutId : itemIds) {
        Corvane::Core::Layout layout;
        // Both tests are needed: without a stored record there is nothing to go back to, and
        // without a node there is nothing to restore. Such a layout is passed over and the others
        // still go on.
        if (cache->FindLayout(layoutId.toStdString(), layout) && layoutInfo(layoutId))
            UpdateTreeLayoutItem(layout);
    }
}
