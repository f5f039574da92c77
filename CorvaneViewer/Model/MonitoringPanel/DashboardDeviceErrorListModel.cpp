/*
 * Groups error entries by kind, one row per kind, and keeps a total over all of them. errorList is
 * the only way in: it builds a proxy with its list, wires the list's row signals to the total and
 * inserts the pair at its sorted row. Callers then fill the returned list directly, and the total
 * follows through those signals. Each list is a child of its proxy, so deleting the proxy frees
 * both.
 */
#include "DashboardDeviceErrorListModel.h"

#include "DashboardErrorListModel.h"
#include "DashboardErrorListSortProxyModel.h"

#include <QList>
#include <QMetaType>

#include <iterator>
#include <utility>

DashboardDeviceErrorListModel::DashboardDeviceErrorListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // Role values carry the proxies under this name, for QML.
    static const int registered =
        qRegisterMetaType<DashboardErrorListSortProxyModel*>("DashboardErrorListSortProxyModel*");
    Q_UNUSED(registered);
}

DashboardDeviceErrorListModel::~DashboardDeviceErrorListModel()
{
    // Each proxy is the parent of its list.
    qDeleteAll(m_kinds);
}

int DashboardDeviceErrorListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_kinds.size();
}

QVariant DashboardDeviceErrorListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_kinds.size())
        return {};
    // Row numbers are positions in the sorted map, reached by stepping from the first key.
    const auto kind = std::next(m_kinds.cbegin(), index.row());
    switch (role) {
    case SubTitleRole:
        return kind.key();
    case ListDataRole:
        // Hands out the bare pointer; the proxy still belongs to this model and is gone after
        // removeKind or clear.
        return QVariant::fromValue(kind.value());
    default:
        return {};
    }
}

QHash<int, QByteArray> DashboardDeviceErrorListModel::roleNames() const
{
    return {{SubTitleRole, "subTitle"}, {ListDataRole, "listData"}};
}

int DashboardDeviceErrorListModel::totalErrorCount() const
{
    int total = 0;
    // Counts the source lists, not the proxies, and relies on errorList having set each source.
    for (const DashboardErrorListSortProxyModel* proxy : m_kinds)
        total += proxy->sourceModel()->rowCount();
    return total;
}

DashboardErrorListModel* DashboardDeviceErrorListModel::errorList(const QString& kind)
{
    // The cast holds because errorList gives every proxy it stores a DashboardErrorListModel as
    // source.
    if (DashboardErrorListSortProxyModel* listed = m_kinds.value(kind, nullptr))
        return static_cast<DashboardErrorListModel*>(listed->sourceModel());
    auto* proxy = new DashboardErrorListSortProxyModel();
    auto* list = new DashboardErrorListModel(proxy);
    // Set before the row is announced, since a view may read the proxy as soon as endInsertRows
    // runs.
    proxy->setSourceModel(list);
    connect(list, &QAbstractItemModel::rowsInserted, this, &DashboardDeviceErrorListModel::totalErrorCountChanged);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &DashboardDeviceErrorListModel::totalErrorCountChanged);
    connect(list, &QAbstractItemModel::modelReset, this, &DashboardDeviceErrorListModel::totalErrorCountChanged);
    // lowerBound finds the first key not below the new one: with kinds "A" and "C", "B" gets row
    // 1. The row is needed before the insertion, for beginInsertRows.
    const int row = static_cast<int>(std::distance(m_kinds.cbegin(), std::as_const(m_kinds).lowerBound(kind)));
    beginInsertRows(QModelIndex(), row, row);
    m_kinds.insert(kind, proxy);
    endInsertRows();
    emit totalErrorCountChanged();
    return list;
}

void DashboardDeviceErrorListModel::removeKind(const QString& kind)
{
    const auto listed = m_kinds.find(kind);
    if (listed == m_kinds.end())
        return;
    const int row = static_cast<int>(std::distance(m_kinds.begin(), listed));
    beginRemoveRows(QModelIndex(), row, row);
    // Taken out before the erase, which invalidates the iterator.
    DashboardErrorListSortProxyModel* proxy = listed.value();
    m_kinds.erase(listed);
    endRemoveRows();
    // Deleted only after the row is gone, so that views let go of the proxy first. The list dies
    // with it without reporting its entries as removed, hence the explicit signal below.
    delete proxy;
    emit totalErrorCountChanged();
}

void DashboardDeviceErrorListModel::clear()
{
    beginResetModel();
    // The pointers are copied out so that the proxies outlive the reset and are deleted once views
    // have dropped them.
    const QList<DashboardErrorListSortProxyModel*> proxies = m_kinds.values();
    m_kinds.clear();
    endResetModel();
    qDeleteAll(proxies);
    emit totalErrorCountChanged();
}
