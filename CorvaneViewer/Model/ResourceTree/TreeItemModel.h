#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class BaseTreeItemInfo;
class QObject;

// One node of a tree model: its children (owned, in row order), its payload
// and its parent (not owned). Plain data: the tree model around it announces
// every structural change itself, before and after calling these.
class TreeItemModel
{
public:
    // Does not add itself to the parent's children.
    TreeItemModel(BaseTreeItemInfo* info, TreeItemModel* parent);
    // Deletes the subtree; the payload goes to deleteLater, since a delegate
    // may still read it in this event-loop turn.
    ~TreeItemModel();
    // Deletes a whole tree together with its model (`payloadOwner`): the
    // payloads the model holds as QObject children are left to the model's
    // own teardown, which deletes them in one pass; any other payload is
    // deleted at once. No deferred delete is posted, so the teardown stays
    // linear in the number of nodes (each posted delete makes the later
    // delete of its object scan the thread's whole event queue).
    static void deleteTree(TreeItemModel* root, const QObject* payloadOwner);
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
