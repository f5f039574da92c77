#include "DashboardDeviceTreeModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>

namespace {

BaseTreeItemInfo* MakeInfo(QObject* owner, const QString& uuid, int type, const QString& name)
{
    auto* info = new BaseTreeItemInfo(owner);
    info->setUuid(uuid);
    info->setItemType(type);
    info->setItemStatus(CorvaneViewerDefine::CorvaneItemStatus::Normal);
    info->setDisplayName(name);
    return info;
}

} // namespace

DashboardDeviceTreeModel::DashboardDeviceTreeModel(QObject* parent)
    : BaseTreeModel(parent)
{
    m_roleNames.insert(DisplayRole, "display");
    m_rootItem = new TreeItemModel(MakeInfo(this, QString(), CorvaneViewerDefine::CorvaneItemType::MainRoot, QString()),
                                   nullptr);
}

DashboardDeviceTreeModel::~DashboardDeviceTreeModel()
{
    deleteTree();
}

void DashboardDeviceTreeModel::setDevices(const QVector<std::pair<QString, QString>>& devices)
{
    beginResetModel();
    m_rootItem->removeChildren();
    for (const auto& [id, name] : devices) {
        auto* node = new TreeItemModel(MakeInfo(this, id, CorvaneViewerDefine::CorvaneItemType::Device, name), m_rootItem);
        m_rootItem->appendChild(node);
    }
    endResetModel();
    emit invalidate();
    emit expandRoot();
}
