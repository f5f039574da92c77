#pragma once

#include <BaseTreeModel.h>

#include <QMap>
#include <QModelIndex>
#include <QString>

class BaseTreeItemInfo;
class TreeItemModel;

// The frame the small picker trees share: an invisible root, one visible
// top item (uuid: the null UUID text) below which each tree builds its
// nodes, and an index from uuid to node. Every rebuild replaces everything
// below the top item and empties the index (the top item's own entry too).
class SelectionTreeSourceModel : public BaseTreeModel
{
    Q_OBJECT

public:
    static const QString emptyUuidString;

    explicit SelectionTreeSourceModel(QObject* parent = nullptr);
    ~SelectionTreeSourceModel() override;

    Q_INVOKABLE QModelIndex getModelIndex(QString guid) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TreeItemModel* topItem() const { return m_topItem; }
    TreeItemModel* findItem(const QString& uuid) const { return m_index.value(uuid, nullptr); }

    // A number text zero-filled to the digit count of `entries`.
    static QString zeroFilled(const QString& number, int entries);
    // A decimal number text; false for anything else.
    static bool decimalOf(const QString& text, int& number);

protected:
    virtual bool isSelectable(int itemType) const = 0;

    BaseTreeItemInfo* makeInfo(const QString& uuid, int type, int status, const QString& name);
    // Only inside the caller's model reset.
    void clearTree();
    TreeItemModel* appendNode(TreeItemModel* parent, BaseTreeItemInfo* info);

    TreeItemModel* m_topItem = nullptr;
    QMap<QString, TreeItemModel*> m_index;
};
