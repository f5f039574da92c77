#include "SequenceListModel.h"

#include "SequenceListItem.h"
#include "TreeLog.h"

#include <QVector>

#include <algorithm>

SequenceListModel::SequenceListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SequenceListModel::~SequenceListModel()
{
    treeDebug("~SequenceListModel()");
    qDeleteAll(m_items);
    m_items.clear();
}

int SequenceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant SequenceListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (index.parent().isValid() || row < 0 || row >= m_items.size())
        return {};
    const SequenceListItem* item = m_items.at(row);
    switch (role) {
    case ButtonDisplayRole:
        return row + 1 == m_items.size();
    case SelectedLayoutRole:
        return item->selectedLayout();
    case IntervalRole:
        return item->interval();
    case RowRole:
        return row;
    default:
        return {};
    }
}

bool SequenceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    treeDebug("SequenceListModel::setData ");
    const int row = index.row();
    if (index.parent().isValid() || row < 0 || row >= m_items.size())
        return false;
    SequenceListItem* item = m_items.at(row);
    if (role == SelectedLayoutRole)
        item->setSelectedLayout(value.toInt());
    else if (role == IntervalRole)
        item->setInterval(value.toInt());
    else
        return false;
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> SequenceListModel::roleNames() const
{
    return {{ButtonDisplayRole, "buttonDisplay"},
            {SelectedLayoutRole, "selectedLayout"},
            {IntervalRole, "interval"},
            {RowRole, "row"}};
}

void SequenceListModel::announceAllRows(const QVector<int>& roles)
{
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(m_items.size() - 1), roles);
}

void SequenceListModel::append(SequenceListItem* item)
{
    insertAt(m_items.size(), item);
}

void SequenceListModel::insertAt(int row, SequenceListItem* item)
{
    if (!item || row < 0 || row > m_items.size())
        return;
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, item);
    endInsertRows();
    emit dataCountChanged(m_items.size());
    announceAllRows({ButtonDisplayRole, SelectedLayoutRole, IntervalRole, RowRole});
}

void SequenceListModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    delete m_items.takeAt(row);
    endRemoveRows();
    emit dataCountChanged(m_items.size());
    announceAllRows({ButtonDisplayRole, RowRole});
}

void SequenceListModel::swapData(int first, int second)
{
    treeDebug("SequenceListModel::swapData(){}<->{}", first, second);
    if (first < 0 || first >= m_items.size() || second < 0 || second >= m_items.size())
        return;
    const SequenceListItem* old = m_items.at(first);
    auto* copy = new SequenceListItem(old->selectedLayout(), old->interval());
    beginRemoveRows(QModelIndex(), first, first);
    delete m_items.takeAt(first);
    endRemoveRows();
    beginInsertRows(QModelIndex(), second, second);
    m_items.insert(second, copy);
    endInsertRows();
    emit dataCountChanged(m_items.size());
    emit dataChanged(index(std::min(first, second)), index(std::max(first, second)),
                     {SelectedLayoutRole, IntervalRole, RowRole});
}

void SequenceListModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
    emit dataCountChanged(0);
}
