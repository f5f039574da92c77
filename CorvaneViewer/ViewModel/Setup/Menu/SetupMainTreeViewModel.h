#pragma once

#include "SetupTreeNode.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QQmlListProperty>

// The setup window's menu as an item model. The entries declared inside a
// "TreeModel" in QML become the children of an invisible root node; the
// model hands each entry's node object to the view (roles 0 and 1), which
// reads the entry's own "display", "status" and "icon" properties.
class SetupMainTreeViewModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "nodes")
    Q_PROPERTY(QQmlListProperty<SetupTreeNode> nodes READ nodes CONSTANT)

public:
    explicit SetupMainTreeViewModel(QObject* parent = nullptr);
    ~SetupMainTreeViewModel() override;

    QQmlListProperty<SetupTreeNode> nodes();
    SetupTreeNode* rootNode() const { return m_root; }

    // The page stack position of a page entry: the page entries under the
    // main entries before its own, plus its row; -1 for anything else.
    Q_INVOKABLE int pagePosition(SetupTreeNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    SetupTreeNode* nodeFromIndex(const QModelIndex& index) const;

    SetupTreeNode* m_root;
};
