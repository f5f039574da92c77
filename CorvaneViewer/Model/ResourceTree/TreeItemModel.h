#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class BaseTreeItemInfo;

// One node of a tree model: its children (owned, in row order), its payload
// and its parent (not owned). Plain data: the tree model around it announces
// every structural change itself, before and after calling these.
class TreeItemModel
{
public:
    // Does not add itself to the parent's children.
    TreeItemModel(BaseTreeItemInfo* info, TreeItemModel* parent);
    // Deletes the subtree; the payload goes to deleteLater.
    ~TreeItemModel();
    TreeItemModel(const TreeItemModel&) = delete;
    TreeItemModel& operator=(const TreeItemModel&) = delete;

    bool appendChild(TreeItemModel* child);
    // 0 <= row < childCount(), the caller's promise.
    TreeItemModel* child(int row) const { return m_children.at(row); }
    int childCount() const { return m_children.size(); }
    QList<TreeItemModel*> children() const { return m_children; }
    int columnCount() const { return 1; }

    QVariant data() const { return m_data; }
    BaseTreeItemInfo* itemInfo() const { return m_itemInfo; }
    int itemType() const;
    QString uuid() const;
    QString displayName() const;

    TreeItemModel* parentItem() const { return m_parent; }
    void setParentItem(TreeItemModel* parent) { m_parent = parent; }
    // 0 without a parent; -1 when the parent does not list this node.
    int row() const;

    void setDisplayName(const QString& name);
    void setItemStatus(int status);
    void setSortNumber(int number);

    void removeChildren();
    // False, nothing changed, for a row outside the children.
    bool removeChild(int row);
    // Detaches without deleting; false for a row outside the children.
    bool takeChild(int row);

private:
    QList<TreeItemModel*> m_children;
    BaseTreeItemInfo* m_itemInfo = nullptr;
    QVariant m_data;
    TreeItemModel* m_parent = nullptr;
};
