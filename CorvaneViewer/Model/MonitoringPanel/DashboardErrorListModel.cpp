/*
 * Keeps error entries in a map sorted by key and presents them as a flat list. Since a row is just
 * a key's position in the map, addEntry and removeEntry work out the row through rowOf before they
 * change the map, and announce the change there.
 */
#include "DashboardErrorListModel.h"

#include <iterator>

DashboardErrorListModel::DashboardErrorListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DashboardErrorListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant DashboardErrorListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const Entry& entry = *std::next(m_entries.cbegin(), index.row());
    switch (role) {
    case ObjectTypeRole:
        return entry.objectType;
    case ObjectNameRole:
        return entry.objectName;
    default:
        return {};
    }
}

QHash<int, QByteArray> DashboardErrorListModel::roleNames() const
{
    return {{ObjectTypeRole, "objectType"}, {ObjectNameRole, "objectName"}};
}

// Gives a listed key's row, or the row a new key would take. Keys compare as text: with "10" and
// "9" listed, "2" gets row 1.
int DashboardErrorListModel::rowOf(const QString& key) const
{
    return static_cast<int>(std::distance(m_entries.cbegin(), m_entries.lowerBound(key)));
}

void DashboardErrorListModel::addEntry(const QString& key, int objectType, const QString& objectName)
{
    const int row = rowOf(key);
    const auto listed = m_entries.find(key);
    if (listed != m_entries.end()) {
        // The key stays the same, so the row does not move and only its data is announced.
        listed->objectType = objectType;
        listed->objectName = objectName;
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {ObjectTypeRole, ObjectNameRole});
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(key, Entry{objectType, objectName});
    endInsertRows();
}

void DashboardErrorListModel::removeEntry(const QString& key)
{
    const auto listed = m_entries.find(key);
    if (listed == m_entries.end())
        return;
    // Has to precede the erase, as beginRemoveRows needs the row while it still exists.
    const int row = rowOf(key);
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.erase(listed);
    endRemoveRows();
}

void DashboardErrorListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}
