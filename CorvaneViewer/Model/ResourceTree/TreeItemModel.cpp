/*
 * Keeps the nodes of a tree and settles who deletes what. A node owns its children and its
 * payload, while the link to the parent is a plain pointer that appending or taking a child leaves
 * as it was. Deleting a single node hands its payloads to the event loop, whereas deleteTree first
 * strips the payloads from the whole tree, so that the node destructors have none left to post. On
 * a node without a payload, the getters give 0 or an empty string and the setters do nothing.
 */
#include "TreeItemModel.h"

#include "BaseTreeItemInfo.h"

#include <QMetaType>
#include <QObject>
#include <QVector>

namespace {

int registerTreeItemInfoType()
{
    static const int id = qRegisterMetaType<BaseTreeItemInfo*>("BaseTreeItemInfo*");
    return id;
}

} // namespace

TreeItemModel::TreeItemModel(BaseTreeItemInfo* info, TreeItemModel* parent)
    : m_itemInfo(info)
    , m_parent(parent)
{
    registerTreeItemInfoType();
    m_data = QVariant::fromValue(info);
}

TreeItemModel::~TreeItemModel()
{
    if (m_itemInfo)
        m_itemInfo->deleteLater();
    qDeleteAll(m_children);
}

void TreeItemModel::deleteTree(TreeItemModel* root, const QObject* payloadOwner)
{
    if (!root)
        return;
    // Iterative, so a deep tree does not deepen the stack twice.
    QVector<TreeItemModel*> pending{root};
    while (!pending.isEmpty()) {
        TreeItemModel* node = pending.takeLast();
        if (node->m_itemInfo) {
            // With a null payloadOwner a payload without a parent would pass for one the model
            // holds; the second test has it deleted too.
            if (node->m_itemInfo->parent() != payloadOwner || !payloadOwner)
                delete node->m_itemInfo;
            node->m_itemInfo = nullptr;
            node->m_data = QVariant();
        }
        for (TreeItemModel* child : qAsConst(node->m_children))
            pending.append(child);
    }
    delete root;
}

bool TreeItemModel::appendChild(TreeItemModel* child)
{
    m_children.append(child);
    return true;
}

int TreeItemModel::itemType() const
{
    return m_itemInfo ? m_itemInfo->itemType() : 0;
}

QString TreeItemModel::uuid() const
{
    return m_itemInfo ? m_itemInfo->uuid() : QString();
}

QString TreeItemModel::displayName() const
{
    return m_itemInfo ? m_itemInfo->displayName() : QString();
}

int TreeItemModel::row() const
{
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<TreeItemModel*>(this));
}

void TreeItemModel::setDisplayName(const QString& name)
{
    if (m_itemInfo)
        m_itemInfo->setDisplayName(name);
}

void TreeItemModel::setItemStatus(int status)
{
    if (m_itemInfo)
        m_itemInfo->setItemStatus(status);
}

void TreeItemModel::setSortNumber(int number)
{
    if (m_itemInfo)
        m_itemInfo->setSortNumber(number);
}

void TreeItemModel::removeChildren()
{
    qDeleteAll(m_children);
    m_children.clear();
}

bool TreeItemModel::removeChild(int row)
{
    if (row < 0 || row >= m_children.size())
        return false;
    // takeAt unlists the child before its destructor runs.
    delete m_children.takeAt(row);
    return true;
}

// The caller must already hold the child's pointer: the list drops it, and its m_parent stays set.
bool TreeItemModel::takeChild(int row)
{
    if (row < 0 || row >= m_children.size())
        return false;
    m_children.removeAt(row);
    return true;
}
