/*
 * Lists the layouts of the core service's database as one flat, selectable level. The constructor
 * makes the two root items, connects to the bridge and fills the list through readLayouts; later,
 * certain core events or a call from QML run readLayouts again. Each run that finds a database
 * replaces the layout nodes and the m_items map together, so node pointers from before it must not
 * be kept.
 */
#include "UserLayoutTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QUuid>

#include <map>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

const QString UserLayoutTreeSourceModel::emptyUuidString = QStringLiteral("00000000-0000-0000-0000-000000000000");

namespace {

BaseTreeItemInfo* makeInfo(QObject* owner, const QString& uuid, int type, const QString& name)
{
    auto* info = new BaseTreeItemInfo(owner);
    info->setUuid(uuid);
    info->setItemType(type);
    info->setItemStatus(ItemState::Normal);
    info->setDisplayName(name);
    return info;
}

} // namespace

// The constructor QML uses, as it can pass no bridge; the other one takes the bridge from its
// caller.
UserLayoutTreeSourceModel::UserLayoutTreeSourceModel(QObject* parent)
    : UserLayoutTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

UserLayoutTreeSourceModel::UserLayoutTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : BaseTreeModel(parent)
    , m_bridge(bridge)
{
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    // The roots come first because readLayouts adds to m_layoutRoot. With a null bridge they are
    // all the tree ever holds.
    AddTreeRootItems();
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &UserLayoutTreeSourceModel::onCoreServiceEventTriggered);
    readLayouts();
}

UserLayoutTreeSourceModel::~UserLayoutTreeSourceModel()
{
    m_items.clear();
    deleteTree();
}

void UserLayoutTreeSourceModel::AddTreeRootItems()
{
    beginResetModel();
    m_rootItem = new TreeItemModel(
        makeInfo(this, QUuid::createUuid().toString(QUuid::WithoutBraces), ItemKind::LayoutRoot, tr("Layout")), nullptr);
    m_layoutRoot = new TreeItemModel(makeInfo(this, emptyUuidString, ItemKind::LayoutRoot, tr("Root")), m_rootItem);
    m_rootItem->appendChild(m_layoutRoot);
    endResetModel();
}

QModelIndex UserLayoutTreeSourceModel::getModelIndex(QString guid) const
{
    TreeItemModel* node = m_items.value(guid, nullptr);
    return node ? indexFromItem(node) : QModelIndex();
}

void UserLayoutTreeSourceModel::readLayouts()
{
    // Returns before the reset, so without a database the nodes already there stay.
    if (!m_bridge || !m_bridge->DB())
        return;
    beginResetModel();
    m_layoutRoot->removeChildren();
    m_items.clear();
    const std::map<std::string, Corvane::Core::Layout> layouts = m_bridge->DB()->GetLayouts();
    // The map is ordered by id, so layouts are appended in id order, not by name.
    for (const auto& [layoutId, layout] : layouts) {
        const QString id = QString::fromStdString(layoutId);
        const QString name = QString::fromStdString(layout.name);
        treeDebug("UserLayoutTreeSourceModel::addTreeLayoutItem layout:{} {}", name, id);
        auto* node = new TreeItemModel(makeInfo(this, id, ItemKind::Layout, name), m_layoutRoot);
        m_layoutRoot->appendChild(node);
        m_items.insert(id, node);
    }
    endResetModel();
}

Qt::ItemFlags UserLayoutTreeSourceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const TreeItemModel* node = itemFromIndex(index);
    // The base flags make a valid index selectable; this takes it back for anything but a layout,
    // so the layout root is shown but cannot be picked.
    if (!node || node->itemType() != ItemKind::Layout)
        result &= ~Qt::ItemIsSelectable;
    return result;
}

void UserLayoutTreeSourceModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    // Only the event's type counts: its contents are not read, and even one saved layout means
    // reading the whole list again.
    switch (event->eventData->EventTypeId()) {
    case 10001: // full information
    case 10006: // a layout saved
    case 10007: // layouts removed
        readLayouts();
        break;
    default: // among them several layouts saved at once (10038)
        break;
    }
}
