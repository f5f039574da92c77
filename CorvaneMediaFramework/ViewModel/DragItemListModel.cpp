#include "DragItemListModel.h"

#include <QDebug>

namespace Corvane::Media {

DragItemListModel::DragItemListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

DragItemListModel::~DragItemListModel()
{
    qDebug() << "~DragItemListModel()";
    qDeleteAll(m_items);
}

int DragItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant DragItemListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DragItemModel* item = m_items.at(index.row());
    switch (role) {
    case UuidRole: return item->uuid();
    case ChannelIdRole: return item->channelId();
    case ItemTypeRole: return item->itemType();
    default: return {};
    }
}

QHash<int, QByteArray> DragItemListModel::roleNames() const
{
    return {{UuidRole, "uuid"}, {ChannelIdRole, "channelId"}, {ItemTypeRole, "itemType"}};
}

void DragItemListModel::append(const QString& uuid, int type)
{
    qDebug() << "DragItemListModel::append:" << uuid << ", type:" << type;
    auto* item = new DragItemModel();
    item->setUuid(uuid);
    item->setItemType(type);
    const int row = m_items.size();
    beginInsertRows(QModelIndex(), row, row);
    m_items.append(item);
    endInsertRows();
    emit countChanged();
}

void DragItemListModel::removeAll()
{
    if (m_items.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    const QList<DragItemModel*> gone = std::exchange(m_items, {});
    endRemoveRows();
    qDeleteAll(gone);
    emit countChanged();
}

} // namespace Corvane::Media
