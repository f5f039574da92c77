/*
 * Presents a tree of SetupTreeNode objects as a one-column Qt item model. Each index carries its
 * node as internal pointer, and nodeFromIndex() turns it back, so the structure is read straight
 * from the nodes.
 */
#include "SetupMainTreeViewModel.h"

SetupMainTreeViewModel::SetupMainTreeViewModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(new SetupTreeNode(this))
{
}

SetupMainTreeViewModel::~SetupMainTreeViewModel() = default;

QQmlListProperty<SetupTreeNode> SetupMainTreeViewModel::nodes()
{
    return m_root->nodes();
}

SetupTreeNode* SetupMainTreeViewModel::nodeFromIndex(const QModelIndex& index) const
{
    // The invalid index stands for the root, which lets index() and rowCount() treat top-level
    // entries like any others.
    if (!index.isValid())
        return m_root;
    return static_cast<SetupTreeNode*>(index.internalPointer());
}

QModelIndex SetupMainTreeViewModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    SetupTreeNode* child = nodeFromIndex(parent)->child(row);
    if (!child)
        return {};
    return createIndex(row, column, child);
}

QModelIndex SetupMainTreeViewModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    SetupTreeNode* parentNode = nodeFromIndex(index)->parentNode();
    // Top-level entries report no parent, as the root itself has no index.
    if (!parentNode || parentNode == m_root)
        return {};
    return createIndex(parentNode->row(), 0, parentNode);
}

int SetupMainTreeViewModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return nodeFromIndex(parent)->count();
}

int SetupMainTreeViewModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

QVariant SetupMainTreeViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != 0 && role != 1))
        return {};
    return nodeFromIndex(index)->selfValue();
}

QHash<int, QByteArray> SetupMainTreeViewModel::roleNames() const
{
    return {{0, QByteArrayLiteral("displayRole")}, {1, QByteArrayLiteral("iconRole")}};
}

int SetupMainTreeViewModel::pagePosition(SetupTreeNode* node) const
{
    if (!node || !node->parentNode() || node->parentNode() == m_root)
        return -1;
    SetupTreeNode* main = node->parentNode();
    if (main->parentNode() != m_root || node->row() < 0 || main->row() < 0)
        return -1;
    // With 3 and 2 pages under the first two main entries, row 1 of the third is at 3 + 2 + 1 = 6.
    int before = 0;
    for (int row = 0; row < main->row(); ++row)
        before += m_root->child(row)->count();
    return before + node->row();
}
