#include "DashboardGroupTreeModel.h"

#include "DashboardTreeInfo.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>

#include <Define/CorvaneItemType.h>

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

DashboardGroupTreeModel::DashboardGroupTreeModel(QObject* parent)
    : BaseTreeModel(parent)
{
    m_roleNames.insert(DisplayRole, "display");
    m_rootItem = new TreeItemModel(MakeDashboardTreeInfo(this, QString(), CorvaneViewerDefine::CorvaneItemType::MainRoot, QString()),
                                   nullptr);
}

DashboardGroupTreeModel::~DashboardGroupTreeModel()
{
    deleteTree();
}

void DashboardGroupTreeModel::setGroups(const std::map<std::string, Corvane::Core::Group>& groups)
{
    beginResetModel();
    m_rootItem->removeChildren();
    QHash<QString, TreeItemModel*> nodes;
    QSet<QString> visiting; // a parent chain that loops ends at the root
    std::function<TreeItemModel*(const std::string&)> add = [&](const std::string& id) -> TreeItemModel* {
        const QString key = QString::fromStdString(id);
        if (TreeItemModel* known = nodes.value(key, nullptr))
            return known;
        const auto found = groups.find(id);
        if (found == groups.end())
            return m_rootItem;
        visiting.insert(key);
        const std::string& parentId = found->second.parentGroupID;
        TreeItemModel* parent = m_rootItem;
        if (groups.count(parentId) && !visiting.contains(QString::fromStdString(parentId)))
            parent = add(parentId);
        visiting.remove(key);
        auto* node = new TreeItemModel(MakeDashboardTreeInfo(this, key, CorvaneViewerDefine::CorvaneItemType::Group,
                                                QString::fromStdString(found->second.name)),
                                       parent);
        parent->appendChild(node);
        nodes.insert(key, node);
        return node;
    };
    for (const auto& entry : groups)
        add(entry.first);
    endResetModel();
    emit invalidate();
    emit expandRoot();
}
