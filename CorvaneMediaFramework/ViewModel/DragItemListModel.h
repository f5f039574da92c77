#pragma once

#include "DragItemModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace Corvane::Media {

// The payload of a drag from a resource or layout tree: the dragged tree
// items in order. It owns its items. Also a list model (roles uuid,
// channelId, itemType) so that a drag preview can show what is carried.
//
// Threads: GUI thread only.
class DragItemListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { UuidRole = Qt::UserRole + 1, ChannelIdRole, ItemTypeRole };

    explicit DragItemListModel(QObject* parent = nullptr);
    ~DragItemListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_items.size(); }

public slots:
    // Adds an item of the given tree kind (channelId stays empty).
    void append(const QString& uuid, int type);
    void removeAll();
    // The items in order; they stay owned by this list.
    QList<Corvane::Media::DragItemModel*> itemList() const { return m_items; }

signals:
    void countChanged();

private:
    QList<DragItemModel*> m_items;
};

} // namespace Corvane::Media
