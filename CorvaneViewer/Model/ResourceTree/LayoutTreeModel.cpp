// LayoutTreeModel: the fixed nodes, building from the object cache, and the
// node operations the event handlers and the editing slots share.

#include "LayoutTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "DeviceTreeItemInfo.h"
#include "LayoutTreeItemInfo.h"
#include "TreeItemModel.h"
#include "TreeLog.h"

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/ChannelStatus.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/Webpage.h>

#include <QStringBuilder>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

using LayoutKind = CorvaneViewerDefine::CorvaneItemType;
using LayoutState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

QString layoutText(const std::string& text)
{
    return QString::fromStdString(text);
}

// A channel id's number (0 when it is not one): plain digits, as channel
// ids are, without QString::toInt; anything else as QString::toInt reads it.
int channelNumberOf(const std::string& id, const QString& text)
{
    // Nine digits at most keep the sum within an int (999999999 is below 2147483647), so the loop
    // needs no overflow check. "12" gives 1 and then 1 * 10 + 2 = 12. Longer ids go to toInt,
    // which reports overflow, and then the result is 0.
    if (!id.empty() && id.size() <= 9
        && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (char c : id)
            value = value * 10 + (c - '0');
        return value;
    }
    bool number = false;
    const int value = text.toInt(&number, 10);
    return number ? value : 0;
}

// Reduces a channel status to the two states a camera node shows; any value other than 2 and 4,
// unknown ones included, counts as Abnormal.
int cameraState(int channelStatusValue)
{
    return (channelStatusValue == 2 || channelStatusValue == 4) ? LayoutState::Normal : LayoutState::Abnormal;
}

} // namespace

LayoutTreeModel::LayoutTreeModel(QObject* parent)
    : LayoutTreeModel(QCoreServiceManager::Instance(), parent)
{
}

// The bridge may be null: the tree then has its fixed nodes, gets no core events, and
// initializeTree finds no cache to build from.
LayoutTreeModel::LayoutTreeModel(QCoreServiceManager* bridge, QObject* parent)
    : BaseTreeModel(parent)
    , m_bridge(bridge)
{
    TREE_QDEBUG << "LayoutTreeModel()";
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    // Layouts and sequences are hung under the fixed nodes, so these must exist before the
    // connection lets the first event in.
    SetupRootItems();
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &LayoutTreeModel::onCoreServiceEventTriggered);
}

LayoutTreeModel::~LayoutTreeModel()
{
    TREE_QDEBUG << "~LayoutTreeModel()";
    // The maps hold plain pointers to nodes, so they are emptied before the tree goes and no
    // lookup can return a node that is being torn down.
    m_treeItemModelMap.clear();
    m_resourceItemIdsMap.clear();
    m_sequenceItemModelMap.clear();
    deleteTree();
}

void LayoutTreeModel::SetupRootItems()
{
    beginResetModel();
    const auto fixedNode = [this](int type, const QString& name, TreeItemModel* parent) {
        auto* info = new BaseTreeItemInfo(this);
        // A new random id at each set-up: the ids of the fixed nodes do not survive clear() and
        // must not be stored.
        info->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
        info->setItemType(type);
        info->setDisplayName(name);
        return new TreeItemModel(info, parent);
    };
    m_rootItem = fixedNode(LayoutKind::MainRoot, tr("Root"), nullptr);
    m_layoutRootItem = fixedNode(LayoutKind::LayoutRoot, tr("Layouts"), m_rootItem);
    m_sequenceRootItem = fixedNode(LayoutKind::SequenceRoot, tr("Sequences"), m_rootItem);
    // The order of the two appends sets the rows under the root: layouts first, sequences second.
    m_rootItem->appendChild(m_layoutRootItem);
    m_rootItem->appendChild(m_sequenceRootItem);
    endResetModel();
}

// Leaves just the fixed nodes, so the caller has to run initializeTree to fill the tree again. It
// takes two model resets, one for dropping the old tree and one inside SetupRootItems.
void LayoutTreeModel::clear()
{
    TREE_QDEBUG << "LayoutTreeModel::clear()";
    beginResetModel();
    m_treeItemModelMap.clear();
    m_resourceItemIdsMap.clear();
    m_sequenceItemModelMap.clear();
    retireTree();
    // Nulled before endResetModel, because views react to that signal and the old nodes are no
    // longer part of the tree.
    m_layoutRootItem = nullptr;
    m_sequenceRootItem = nullptr;
    endResetModel();
    SetupRootItems();
}

// Adds to what is there and does not clear first; layouts and sequences whose ids are already
// known are skipped by the Add methods. Without a cache it adds nothing but still emits
// expandRoot.
void LayoutTreeModel::initializeTree()
{
    TREE_QDEBUG << "LayoutTreeModel::initializeTree()";
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (cache) {
        // One record a layout, shared by its node and the steps that show
        // it, until a view opens it (see LayoutTreeItemInfo::setLayout).
        SharedLayouts layouts;
        // An upper bound for the reserve below: two layouts with 4 and 9 items count as 5 + 10 =
        // 15, though an item that gets no node is counted as well.
        int nodes = 0;
        for (auto& entry : cache->GetLayouts()) {
            nodes += 1 + int(entry.second.items.size());
            layouts.emplace_hint(layouts.end(), entry.first,
                                 std::make_shared<const Corvane::Core::Layout>(std::move(entry.second)));
        }
        // Grown once, not step by step through the build.
        m_treeItemModelMap.reserve(m_treeItemModelMap.size() + nodes);
        // Registers itself in m_snapshot for the rest of this block, which is how AddCameraNode
        // and AddSequenceSteps find it. It points to layouts, so layouts must be declared first
        // and outlive it.
        const BuildSnapshot snapshot(this, &layouts);
        for (const auto& entry : layouts)
            AddTreeLayoutItem(*entry.second, entry.second);
        for (const auto& entry : cache->GetSequenceLayouts())
            AddTreeSequenceItem(entry.second);
    }
    emit expandRoot();
}

// Layout nodes are found by layout id, but a layout's items by their item id and not by their
// uuid, as attachItem enters them that way. Sequences are kept in a map of their own, and an
// unknown id gives null.
BaseTreeItemInfo* LayoutTreeModel::getItemInfo(const QString& uuid) const
{
    TreeItemModel* node = m_treeItemModelMap.value(uuid, nullptr);
    return node ? node->itemInfo() : nullptr;
}

LayoutTreeModel::BuildSnapshot::BuildSnapshot(LayoutTreeModel* model, const SharedLayouts* layouts)
    : layouts(layouts)
    , m_model(model)
{
    m_model->m_snapshot = this;
}

// Runs on the first request, so a build without camera items does not fetch the devices at all.
// Devices and statuses are fetched together and once, which keeps pointers into the two maps valid
// for the snapshot's life.
void LayoutTreeModel::BuildSnapshot::load() const
{
    if (m_loaded)
        return;
    // Set before the cache is checked: with no cache the maps stay empty and later calls do not
    // try again.
    m_loaded = true;
    if (QCoreServiceDatabase* cache = m_model->m_bridge ? m_model->m_bridge->DB().data() : nullptr) {
        m_devices = cache->GetDevices();
        m_statuses = cache->GetDevicesStatus();
    }
}

const std::map<std::string, Corvane::Core::Device>& LayoutTreeModel::BuildSnapshot::devices() const
{
    load();
    return m_devices;
}

// The result points to the single m_lastTexts entry, which the next call for another device
// overwrites, so a caller must finish with it before asking again. An unknown device gives null
// and leaves the entry alone.
const LayoutTreeModel::BuildSnapshot::DeviceTexts*
LayoutTreeModel::BuildSnapshot::deviceTexts(const std::string& deviceId) const
{
    // A layout's items mostly show channels of one device, one after the
    // other.
    if (m_lastTexts.record && m_lastDeviceId == deviceId)
        return &m_lastTexts;
    const auto& all = devices();
    const auto found = all.find(deviceId);
    if (found == all.end())
        return nullptr;
    m_lastDeviceId = deviceId;
    const QString key = layoutText(deviceId);
    // When the record's id equals the key it was stored under, both share one string and the
    // second conversion is saved.
    const QString id = found->second.deviceID == deviceId ? key : layoutText(found->second.deviceID);
    m_lastTexts = {&found->second, key, id, layoutText(found->second.connectionInfo.host)};
    return &m_lastTexts;
}

const std::map<std::string, Corvane::Core::DeviceStatus>& LayoutTreeModel::BuildSnapshot::statuses() const
{
    load();
    return m_statuses;
}

LayoutTreeModel::BuildSnapshot::~BuildSnapshot()
{
    // Unregisters only itself, so that a snapshot registered later would stay in place.
    if (m_model->m_snapshot == this)
        m_model->m_snapshot = nullptr;
}

// The map holds layouts and their items side by side, so the type is checked before the cast.
// Sequence steps carry a LayoutTreeItemInfo too, but AddSequenceSteps does not enter them in this
// map.
LayoutTreeItemInfo* LayoutTreeModel::layoutInfo(const QString& layoutId) const
{
    TreeItemModel* node = m_treeItemModelMap.value(layoutId, nullptr);
    if (!node || node->itemType() != LayoutKind::Layout)
        return nullptr;
    return qobject_cast<LayoutTreeItemInfo*>(node->itemInfo());
}

void LayoutTreeModel::appendNode(TreeItemModel* parent, TreeItemModel* node)
{
    // A layout node that is still being filled is not yet a row of the tree, so no view knows it
    // and row signals for its children would refer to an unknown parent.
    if (parent == m_detachedNode) {
        parent->appendChild(node);
        node->setParentItem(parent);
        return;
    }
    // The new node becomes the last row, and beginInsertRows has to announce that row before the
    // child list changes.
    const int row = parent->childCount();
    beginInsertRows(indexFromItem(parent), row, row);
    parent->appendChild(node);
    node->setParentItem(parent);
    endInsertRows();
}

// Does nothing for null or for a node without a parent. The lookup maps are left alone, so the
// caller runs forgetItem first, while the node can still be read.
void LayoutTreeModel::removeNode(TreeItemModel* node)
{
    TreeItemModel* parent = node ? node->parentItem() : nullptr;
    const int row = node ? node->row() : -1;
    if (!parent || row < 0)
        return;
    beginRemoveRows(indexFromItem(parent), row, row);
    parent->removeChild(row);
    endRemoveRows();
}

// Enters the node in two indexes: item id to node, and resource key to the item ids that show the
// resource. With camera "d1_3" shown by item a in one layout and item b in another, the key "d1_3"
// holds {a, b}. The key must equal the info's uuid, because forgetItem uses the uuid to find the
// entry again.
void LayoutTreeModel::attachItem(TreeItemModel* layoutNode, BaseTreeItemInfo* info, const QString& resourceKey)
{
    appendNode(layoutNode, new TreeItemModel(info, layoutNode));
    TreeItemModel* node = layoutNode->child(layoutNode->childCount() - 1);
    m_treeItemModelMap.insert(info->itemId(), node);
    m_resourceItemIdsMap[resourceKey].insert(info->itemId());
}

void LayoutTreeModel::forgetItem(TreeItemModel* node)
{
    const QString itemId = node->itemInfo()->itemId();
    // The entry is removed only if it still points to this node; another node may have been
    // entered under the same item id since.
    if (m_treeItemModelMap.value(itemId, nullptr) == node)
        m_treeItemModelMap.remove(itemId);
    m_resourceItemIdsMap[node->uuid()].remove(itemId);
}

// Turns a resource key into the nodes that show it, in no particular order, and skips item ids
// that no longer have a node. The list is separate from the maps, so a caller may remove nodes
// while walking it.
QList<TreeItemModel*> LayoutTreeModel::nodesOfKey(const QString& resourceKey) const
{
    QList<TreeItemModel*> nodes;
    const auto found = m_resourceItemIdsMap.constFind(resourceKey);
    if (found == m_resourceItemIdsMap.constEnd())
        return nodes;
    for (const QString& itemId : *found)
        if (TreeItemModel* node = m_treeItemModelMap.value(itemId, nullptr))
            nodes.append(node);
    return nodes;
}

void LayoutTreeModel::AddTreeLayoutItem(const Corvane::Core::Layout& layout,
                                        const std::shared_ptr<const Corvane::Core::Layout>& shared)
{
    TREE_QDEBUG << "LayoutTreeModel::AddTreeLayoutItem()";
    const QString layoutId = layoutText(layout.layoutID);
    if (m_treeItemModelMap.contains(layoutId))
        return;
    auto* info = new LayoutTreeItemInfo(this);
    info->setUuid(layoutId);
    info->setItemType(LayoutKind::Layout);
    info->setItemStatus(LayoutState::Normal);
    info->setDisplayName(QString::fromUtf8(layout.name.c_str()));
    // A build passes a shared record, which the info just refers to; without one the info gets the
    // plain record and keeps its own copy.
    if (shared)
        info->setLayout(shared);
    else
        info->setLayout(layout);
    auto* node = new TreeItemModel(info, m_layoutRootItem);
    // Entered before the items are added, because AddWebpageItem and AddLocalFileItem look the
    // layout node up by its id.
    m_treeItemModelMap.insert(layoutId, node);
    // The items first, then the filled node in one row insert: a view sees
    // the same tree, and a build of thousands of layouts sends one signal
    // pair a layout instead of one an item.
    m_detachedNode = node;
    for (const Corvane::Core::LayoutItem& item : layout.items)
        AddLayoutContent(node, layoutId, item);
    // Has to be reset once the node is filled: while it is set, items added to this node would
    // reach the views without row signals.
    m_detachedNode = nullptr;
    appendNode(m_layoutRootItem, node);
}

void LayoutTreeModel::AddLayoutContent(TreeItemModel* layoutNode, const QString& layoutId,
                                       const Corvane::Core::LayoutItem& item)
{
    const QString itemId = layoutText(item.layoutItemID);
    switch (item.itemType) {
    case 0:
        // Cameras get the node and the raw ids directly, which spares a map lookup and two string
        // conversions per item in a large build.
        AddCameraNode(layoutNode, itemId, item.deviceID, item.channelID);
        break;
    case 1:
        AddWebpageItem(layoutId, itemId, layoutText(item.webpageID));
        break;
    // Both types keep their file in localResource and get the same kind of node.
    case 2:
    case 4:
        AddLocalFileItem(layoutId, itemId, layoutText(item.localResource));
        break;
    default:
        break; // a zoom target has no node
    }
}

void LayoutTreeModel::AddCameraItem(const QString& layoutId, const QString& itemId, const QString& deviceId,
                                    const QString& channelId)
{
    TREE_QDEBUG << "LayoutTreeModel::AddCameraItem LayoutID" << layoutId << ", ItemID" << itemId << ", DeviceID"
             << deviceId << ", channelNumber" << channelId;
    TreeItemModel* layoutNode = m_treeItemModelMap.value(layoutId, nullptr);
    if (!layoutNode) {
        TREE_QDEBUG << "LayoutTreeModel::AddCameraItem LayoutID not contains " << layoutId;
        return;
    }
    AddCameraNode(layoutNode, itemId, deviceId.toStdString(), channelId.toStdString());
}

// Adds a camera only if its device, its channel and the channel's status are all known. These
// lookups come before the info is allocated, so giving up at any of them leaves nothing to undo.
void LayoutTreeModel::AddCameraNode(TreeItemModel* layoutNode, const QString& itemId, const std::string& device,
                                    const std::string& channel)
{
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    if (!cache)
        return;
    // A whole build looks up one snapshot of the devices (and converts a
    // device's texts once for all its channels); a single add asks the
    // cache.
    std::optional<Corvane::Core::Device> fetched;
    // Both pointers lead either into the snapshot or to the locals here, so they must not be kept
    // beyond this call.
    const Corvane::Core::Device* deviceRecord = nullptr;
    const BuildSnapshot::DeviceTexts* texts = nullptr;
    BuildSnapshot::DeviceTexts ownTexts;
    if (m_snapshot) {
        texts = m_snapshot->deviceTexts(device);
        deviceRecord = texts ? texts->record : nullptr;
    } else if (fetched.emplace(); cache->FindDevice(device, *fetched)) {
        deviceRecord = &*fetched;
        ownTexts = {deviceRecord, layoutText(device), layoutText(deviceRecord->deviceID),
                    layoutText(deviceRecord->connectionInfo.host)};
        texts = &ownTexts;
    }
    if (!deviceRecord) {
        TREE_QDEBUG << "LayoutTreeModel::AddCameraItem cannot find device return " << layoutText(device);
        return;
    }
    const auto channelFound = deviceRecord->channels.find(channel);
    if (channelFound == deviceRecord->channels.end()) {
        TREE_QDEBUG << "LayoutTreeModel::AddCameraItem cannot find channel " << layoutText(device)
                    << layoutText(channel);
        return;
    }
    const Corvane::Core::DeviceChannel& channelRecord = channelFound->second;
    // Looked up in the same way as the device: in the snapshot during a build, otherwise by asking
    // the cache for this one channel.
    const Corvane::Core::ChannelStatus* status = nullptr;
    std::optional<Corvane::Core::ChannelStatus> fetchedStatus;
    if (m_snapshot) {
        const auto& statuses = m_snapshot->statuses();
        const auto found = statuses.find(device);
        if (found != statuses.end()) {
            const auto channelStatus = found->second.channelStatuses.find(channel);
            if (channelStatus != found->second.channelStatuses.end())
                status = &channelStatus->second;
        }
    } else if (fetchedStatus.emplace(); cache->FindChannelStatus(device, channel, *fetchedStatus)) {
        status = &*fetchedStatus;
    }
    if (!status) {
        TREE_QDEBUG << "LayoutTreeModel::AddCameraItem cannot find devicestatus " << layoutText(device)
                    << layoutText(channel);
        return;
    }
    const QString channelId = layoutText(channel);
    // Device "d1" with channel "3" gives "d1_3", which is both the node's uuid and its resource
    // key, so the same camera has the same key in every layout.
    const QString key = texts->key % QLatin1Char('_') % channelId;
    auto* info = new DeviceTreeItemInfo(this);
    info->setUuid(key);
    info->setItemType(LayoutKind::Camera);
    info->setItemStatus(cameraState(status->status));
    info->setItemId(itemId);
    info->setDisplayName(QString::fromUtf8(channelRecord.name.c_str()));
    info->setDeviceUuid(texts->id);
    info->setDeviceAddress(texts->address);
    info->setChannelNumber(channelNumberOf(channel, channelId));
    // One conversion, shared by both names.
    const QString channelName = QString::fromUtf8(channelRecord.deviceChannelName.c_str());
    info->setModelName(channelName);
    info->setDeviceName(channelName);
    attachItem(layoutNode, info, key);
}

void LayoutTreeModel::AddWebpageItem(const QString& layoutId, const QString& itemId, const QString& webpageId)
{
    TREE_QDEBUG << "LayoutTreeModel::AddWebpageItem LayoutID" << layoutId << ", ItemID" << itemId << ", webpageId"
             << webpageId;
    TreeItemModel* layoutNode = m_treeItemModelMap.value(layoutId, nullptr);
    if (!layoutNode) {
        TREE_QDEBUG << "LayoutTreeModel::AddWebpageItem LayoutID not contains " << layoutId;
        return;
    }
    Corvane::Core::Webpage page;
    // A page the cache does not know gets no node. Its item id then stays out of the map, so
    // UpdateTreeLayoutItem tries the item again at the layout's next update.
    if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindWebpage(webpageId.toStdString(), page))
        return;
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(webpageId);
    info->setItemType(LayoutKind::WebPage);
    info->setItemStatus(LayoutState::Normal);
    info->setItemId(itemId);
    info->setDisplayName(QString::fromUtf8(page.name.c_str()));
    attachItem(layoutNode, info, webpageId);
}

void LayoutTreeModel::AddLocalFileItem(const QString& layoutId, const QString& itemId, const QString& fileUrl)
{
    TREE_QDEBUG << "LayoutTreeModel::AddLocalFileItem LayoutID" << layoutId << ", ItemID" << itemId << ", fileUrl"
             << fileUrl;
    TreeItemModel* layoutNode = m_treeItemModelMap.value(layoutId, nullptr);
    if (!layoutNode) {
        TREE_QDEBUG << "LayoutTreeModel::AddLocalFileItem LayoutID not contains " << layoutId;
        return;
    }
    // Gives an empty path for a URL that is not a local file; the node is still added, with an
    // empty name.
    const QString path = QUrl(fileUrl).toLocalFile();
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(fileUrl);
    info->setItemType(LayoutKind::LocalFile);
    info->setItemStatus(LayoutState::Normal);
    info->setItemId(itemId);
    info->setDisplayName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    attachItem(layoutNode, info, fileUrl);
}

void LayoutTreeModel::AddTreeSequenceItem(const Corvane::Core::SequenceLayout& sequence)
{
    TREE_QDEBUG << "LayoutTreeModel::AddTreeSequenceItem()";
    const QString sequenceId = layoutText(sequence.sequenceID);
    if (m_sequenceItemModelMap.contains(sequenceId)) {
        TREE_QDEBUG << "LayoutTreeModel::AddTreeSequenceItem() already added return";
        return;
    }
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(sequenceId);
    info->setItemType(LayoutKind::Sequence);
    info->setItemStatus(LayoutState::Normal);
    info->setDisplayName(QString::fromUtf8(sequence.name.c_str()));
    auto* node = new TreeItemModel(info, m_sequenceRootItem);
    // Unlike a layout, a sequence joins the tree before its steps do, because AddSequenceSteps
    // announces their rows under the index of this node.
    appendNode(m_sequenceRootItem, node);
    m_sequenceItemModelMap.insert(sequenceId, node);
    AddSequenceSteps(node, sequence);
}

void LayoutTreeModel::AddSequenceSteps(TreeItemModel* sequenceNode, const Corvane::Core::SequenceLayout& sequence)
{
    // Steps are collected first because those without a known layout are dropped, and
    // beginInsertRows needs the exact number of rows.
    QList<TreeItemModel*> steps;
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    for (const Corvane::Core::SequenceLayoutItem& step : sequence.items) {
        // Within a build from the cache its layouts are at hand; otherwise
        // the cache is asked per step.
        Corvane::Core::Layout fetched;
        const Corvane::Core::Layout* found = nullptr;
        std::shared_ptr<const Corvane::Core::Layout> shared;
        // In a build the snapshot's layouts decide alone: a layout that is not among them drops
        // the step without a question to the cache.
        if (m_snapshot && m_snapshot->layouts) {
            const auto entry = m_snapshot->layouts->find(step.layoutID);
            shared = entry == m_snapshot->layouts->end() ? nullptr : entry->second;
            found = shared.get();
        } else if (cache && cache->FindLayout(step.layoutID, fetched)) {
            found = &fetched;
        }
        if (!found)
            continue;
        const Corvane::Core::Layout& layout = *found;
        auto* info = new LayoutTreeItemInfo(this);
        // The uuid is the layout's id and the item id is the step's own, so a sequence can show
        // one layout several times. RenameSteps and ForwardToSteps find steps by this uuid.
        info->setUuid(layoutText(layout.layoutID));
        info->setItemType(LayoutKind::SequenceItem);
        info->setItemStatus(LayoutState::Normal);
        info->setDisplayName(QString::fromUtf8(layout.name.c_str()));
        info->setItemId(layoutText(step.sequenceItemID));
        if (shared)
            info->setLayout(shared);
        else
            info->setLayout(layout);
        steps.append(new TreeItemModel(info, sequenceNode));
    }
    // An empty list would announce a last row before the first one, which is not a valid range.
    if (steps.isEmpty())
        return;
    const int first = sequenceNode->childCount();
    // Three steps under an empty sequence are rows 0 to 0 + 3 - 1 = 2.
    beginInsertRows(indexFromItem(sequenceNode), first, first + steps.size() - 1);
    for (TreeItemModel* step : steps)
        sequenceNode->appendChild(step);
    endInsertRows();
}

// Merges the new record into the existing node instead of building it again. With items {a, b}
// before and {b, c} now, c is appended, a is removed and b keeps its node untouched. Steps that
// show the layout are not changed here; RenameSteps and ForwardToSteps deal with them.
void LayoutTreeModel::UpdateTreeLayoutItem(const Corvane::Core::Layout& layout)
{
    const QString layoutId = layoutText(layout.layoutID);
    TreeItemModel* node = m_treeItemModelMap.value(layoutId, nullptr);
    LayoutTreeItemInfo* info = layoutInfo(layoutId);
    if (!node || !info)
        return;
    TREE_QDEBUG << "LayoutTreeModel::UpdateTreeLayoutItem()";
    const QString name = QString::fromUtf8(layout.name.c_str());
    if (node->displayName() != name)
        node->setDisplayName(name);
    info->setLayout(layout);

    // Gathered up front so that the removal pass can test each child with a single lookup.
    QSet<QString> itemIds;
    for (const Corvane::Core::LayoutItem& item : layout.items)
        itemIds.insert(layoutText(item.layoutItemID));
    for (const Corvane::Core::LayoutItem& item : layout.items) {
        const QString itemId = layoutText(item.layoutItemID);
        TREE_QDEBUG << "LayoutTreeModel::UpdateTreeLayoutItem()" << itemId;
        if (!m_treeItemModelMap.contains(itemId)) {
            TREE_QDEBUG << "LayoutTreeModel::UpdateTreeLayoutItem() ADD " << itemId;
            AddLayoutContent(node, layoutId, item);
        }
    }
    const QList<TreeItemModel*> children = node->children();
    // Walks a copy of the child list, so the removals do not disturb the loop.
    for (int row = children.size() - 1; row >= 0; --row) {
        TreeItemModel* child = children.at(row);
        const int type = child->itemType();
        const QString itemId = child->itemInfo()->itemId();
        if ((type != LayoutKind::Camera && type != LayoutKind::WebPage && type != LayoutKind::LocalFile)
            || itemIds.contains(itemId))
            continue;
        TREE_QDEBUG << "LayoutTreeModel::UpdateTreeLayoutItem() DELETE uuid:" << child->uuid() << ", itemId:" << itemId;
        // Must come before removeNode, as it reads the item id and uuid from the node.
        forgetItem(child);
        removeNode(child);
    }
    emit invalidate();
}

// Replaces all the steps rather than comparing them, so pointers and indexes to the old steps must
// not be used afterwards. A sequence that is not in the tree is ignored, not added.
void LayoutTreeModel::UpdateTreeSequenceItem(const Corvane::Core::SequenceLayout& sequence)
{
    TREE_QDEBUG << "LayoutTreeModel::UpdateTreeSequenceItem()";
    const QString sequenceId = layoutText(sequence.sequenceID);
    TreeItemModel* node = m_sequenceItemModelMap.value(sequenceId, nullptr);
    if (!node) {
        TREE_QDEBUG << "LayoutTreeModel::UpdateTreeSequenceItem() not contains - return" << sequenceId
                 << QString::fromUtf8(sequence.name.c_str());
        return;
    }
    node->setDisplayName(QString::fromUtf8(sequence.name.c_str()));
    // Without children the range would be 0 to -1, which beginRemoveRows does not accept.
    if (node->childCount() > 0) {
        beginRemoveRows(indexFromItem(node), 0, node->childCount() - 1);
        node->removeChildren();
        endRemoveRows();
    }
    if (!sequence.items.empty()) {
        AddSequenceSteps(node, sequence);
        emit invalidate();
    }
}

// Steps have no index by layout, so every sequence is walked. Steps that already have the name are
// passed over, and logEach affects nothing but the log.
void LayoutTreeModel::RenameSteps(const QString& layoutId, const QString& name, bool logEach)
{
    for (TreeItemModel* sequence : qAsConst(m_sequenceItemModelMap)) {
        for (TreeItemModel* step : sequence->children()) {
            if (step->itemType() != LayoutKind::SequenceItem || step->uuid() != layoutId
                || step->displayName() == name)
                continue;
            if (logEach) {
                TREE_QDEBUG << "LayoutTreeModel::Event_SaveLayouts name to" << name;
            }
            step->setDisplayName(name);
        }
    }
}

// Hands a changed layout to the steps that show it, so that a step opened later does not start
// from an outdated record.
void LayoutTreeModel::ForwardToSteps(const Corvane::Core::Layout& layout)
{
    const QString layoutId = layoutText(layout.layoutID);
    for (TreeItemModel* sequence : qAsConst(m_sequenceItemModelMap)) {
        for (TreeItemModel* step : sequence->children()) {
            if (step->itemType() != LayoutKind::SequenceItem || step->uuid() != layoutId)
                continue;
            auto* info = qobject_cast<LayoutTreeItemInfo*>(step->itemInfo());
            // A step whose view model exists is left out, since that model follows the core's
            // changes by itself. The others each keep a copy of the record.
            if (info && !info->hasLayoutViewModel())
                info->setLayout(layout);
        }
    }
}
