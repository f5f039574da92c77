#include "SetupTreeNode.h"

#include <Utility/VersionManager.h>

#include <QMetaType>
#include <QString>

namespace {

// The menu model answers the display role with the node object itself (the
// view reads the entry's properties from it). Read as text, a node is its
// menu text, so generic item-model code that expects text there still works.
QString nodeText(SetupTreeNode* node)
{
    return node ? node->property("display").toString() : QString();
}

void registerNodeType()
{
    static const bool registered = [] {
        qRegisterMetaType<SetupTreeNode*>("SetupTreeNode*");
        return QMetaType::registerConverter<SetupTreeNode*, QString>(&nodeText);
    }();
    (void)registered;
}

} // namespace

SetupTreeNode::SetupTreeNode(QObject* parent)
    : QObject(parent)
{
    registerNodeType();
    m_self = QVariant::fromValue(this);
}

SetupTreeNode::~SetupTreeNode() = default;

QQmlListProperty<SetupTreeNode> SetupTreeNode::nodes()
{
    return QQmlListProperty<SetupTreeNode>(this, nullptr, &SetupTreeNode::appendNode, &SetupTreeNode::nodeCount,
                                           &SetupTreeNode::nodeAt, &SetupTreeNode::clearNodes);
}

SetupTreeNode* SetupTreeNode::child(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

int SetupTreeNode::row() const
{
    if (!m_parentNode)
        return 0;
    // -1 when the parent left this node out (the LDAP entry of the partner
    // edition).
    return m_parentNode->m_children.indexOf(const_cast<SetupTreeNode*>(this));
}

int SetupTreeNode::count() const
{
    return m_children.size();
}

void SetupTreeNode::append(SetupTreeNode* node)
{
    if (!node)
        return;
    node->m_parentNode = this;
    // The partner edition has no LDAP page; its menu entry is left out here
    // so that every screen built from the menu agrees.
    if (Corvane::VersionManager::Instance()->z4Support() &&
        node->property("display").toString() == QLatin1String("LDAP"))
        return;
    m_children.append(node);
}

void SetupTreeNode::appendNode(QQmlListProperty<SetupTreeNode>* list, SetupTreeNode* node)
{
    static_cast<SetupTreeNode*>(list->object)->append(node);
}

int SetupTreeNode::nodeCount(QQmlListProperty<SetupTreeNode>* list)
{
    return static_cast<SetupTreeNode*>(list->object)->count();
}

SetupTreeNode* SetupTreeNode::nodeAt(QQmlListProperty<SetupTreeNode>* list, int index)
{
    return static_cast<SetupTreeNode*>(list->object)->child(index);
}

void SetupTreeNode::clearNodes(QQmlListProperty<SetupTreeNode>* list)
{
    auto* owner = static_cast<SetupTreeNode*>(list->object);
    const QList<SetupTreeNode*> children = owner->m_children;
    owner->m_children.clear();
    for (SetupTreeNode* child : children)
        delete child;
}
