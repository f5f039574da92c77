#include "DashboardDeviceTreeModel.h"

#include "DashboardTreeInfo.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>

#include <Define/CorvaneItemType.h>

DashboardDeviceTreeModel::DashboardDeviceTreeModel(QObject* parent)
    : BaseTreeModel(parent)
{
    m_roleNames.insert(DisplayRole, "display");
    m_rootItem = new TreeItemModel(MakeDashboardTreeInfo(this, QString(), CorvaneViewerDefine::CorvaneItemType::MainRoot, QString()),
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
        auto* node = new TreeItemModel(MakeDashboardTreeInfo(this, id, CorvaneViewerDefine::CorvaneItemType::Device, name), m_rootItem);
        m_rootItem->appendChild(node);
    }
    endResetModel();
    emit invalidate();
    emit expandRoot();
}
