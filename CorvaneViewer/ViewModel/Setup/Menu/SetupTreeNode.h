#pragma once

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QVariant>

// One entry of the setup window's menu. QML declares the entries as nested
// TreeElement objects (each with its own "display", "status" and "icon"
// properties); a node only keeps the structure and hands itself to the view
// as its data. The tree is complete once the declaration is loaded and does
// not change afterwards. Children belong to their QML parent objects, so a
// node never deletes them itself (except through the list's clear).
class SetupTreeNode : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "nodes")
    Q_PROPERTY(QQmlListProperty<SetupTreeNode> nodes READ nodes CONSTANT)

public:
    explicit SetupTreeNode(QObject* parent = nullptr);
    ~SetupTreeNode() override;

    QQmlListProperty<SetupTreeNode> nodes();

    SetupTreeNode* child(int row) const;
    SetupTreeNode* parentNode() const { return m_parentNode; }
    int row() const;
    Q_INVOKABLE int count() const;
    const QVariant& selfValue() const { return m_self; }

    // What the list property does, usable from C++ as well.
    void append(SetupTreeNode* node);

private:
    static void appendNode(QQmlListProperty<SetupTreeNode>* list, SetupTreeNode* node);
    static int nodeCount(QQmlListProperty<SetupTreeNode>* list);
    static SetupTreeNode* nodeAt(QQmlListProperty<SetupTreeNode>* list, int index);
    static void clearNodes(QQmlListProperty<SetupTreeNode>* list);

    QList<SetupTreeNode*> m_children;
    SetupTreeNode* m_parentNode = nullptr;
    QVariant m_self;
};

Q_DECLARE_METATYPE(SetupTreeNode*)
