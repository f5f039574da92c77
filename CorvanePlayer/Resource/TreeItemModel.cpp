#include "Resource/TreeItemModel.h"

#include "Resource/BaseTreeItemInfo.h"

#include <QDebug>

namespace Corvane::Player {

TreeItemModel::TreeItemModel(BaseTreeItemInfo* info, TreeItemModel* parent)
    : m_info(info)
    , m_data(QVariant::fromValue(info))
    , m_parent(parent)
{
}

TreeItemModel::~TreeItemModel()
{
    qDebug() << "TreeItemModel::~TreeItemModel()";
    removeChildren();
    if (m_info)
        m_info->deleteLater();
}

bool TreeItemModel::appendChild(TreeItemModel* child)
{
    m_children.append(child);
    return true;
}

TreeItemModel* TreeItemModel::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

int TreeItemModel::childCount() const
{
    return m_children.size();
}

int TreeItemModel::columnCount() const
{
    return 1;
}

QVariant TreeItemModel::data() const
{
    return m_data;
}

QString TreeItemModel::uuid() const
{
    return m_info ? m_info->uuid() : QString();
}

TreeItemModel* TreeItemModel::parentItem() const
{
    return m_parent;
}

int TreeItemModel::row() const
{
    return m_parent ? m_parent->m_children.indexOf(const_cast<TreeItemModel*>(this)) : 0;
}

void TreeItemModel::removeChildren()
{
    const QList<TreeItemModel*> children = m_children;
    m_children.clear();
    qDeleteAll(children);
}

void TreeItemModel::setItemStatus(int status)
{
    if (m_info)
        m_info->setItemStatus(status);
}

} // namespace Corvane::Player
