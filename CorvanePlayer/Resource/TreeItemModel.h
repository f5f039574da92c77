#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace Corvane::Player {

class BaseTreeItemInfo;

// One node of the local-file tree. It owns its children; its payload goes
// with deleteLater, so a row that QML still shows stays valid until the
// event loop runs again.
class TreeItemModel
{
public:
    TreeItemModel(BaseTreeItemInfo* info, TreeItemModel* parent);
    ~TreeItemModel();
    TreeItemModel(const TreeItemModel&) = delete;
    TreeItemModel& operator=(const TreeItemModel&) = delete;

    // Takes ownership; always true.
    bool appendChild(TreeItemModel* child);
    TreeItemModel* child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data() const;
    QString uuid() const;
    TreeItemModel* parentItem() const;
    // Index among the parent's children; 0 for the root.
    int row() const;
    void removeChildren();
    void setItemStatus(int status);
    BaseTreeItemInfo* info() const { return m_info; }

private:
    QList<TreeItemModel*> m_children;
    BaseTreeItemInfo* m_info;
    QVariant m_data;
    TreeItemModel* m_parent;
};

} // namespace Corvane::Player
