/*
 * Keeps m_rows, an ascending run of list indexes, in step with the tiles that fall in the band,
 * and announces its changes as row signals. wantedRows works out the rows from the list's last
 * layout, and follow moves m_rows there by removing and inserting runs. When the list gains or
 * loses items, the handlers first correct the stored indexes and then call follow. A reset or new
 * order of the list goes through beginRenew and endRenew, which take the rows afresh. The order in
 * m_rows must stay ascending, because the lookups in it are binary searches.
 */
#include "BestShotWindowModel.h"

#include "BestShotItemModel.h"
#include "BestShotListModel.h"

#include <QAbstractItemModel>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

// The row of the content at `y`, clamped to [0, rows - 1] before it is
// turned into an int (the band may reach any distance past the content).
int RowAt(qreal y, int pitch, int rows)
{
    // With pitch 120 and 5 rows, y 250 gives row 2, while y 900 gives 7 and is cut to 4. The
    // initial bottom, the largest qreal, ends at the last row the same way.
    const qreal row = std::floor(y / pitch);
    if (row <= 0)
        return 0;
    if (row >= rows - 1)
        return rows - 1;
    return static_cast<int>(row);
}

// Needs ascending input, which wantedRows gives.
bool Contains(const QVector<int>& sorted, int value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

} // namespace

BestShotWindowModel::BestShotWindowModel(QObject* parent)
    : QAbstractProxyModel(parent)
{
}

BestShotWindowModel::~BestShotWindowModel() = default;

void BestShotWindowModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    QAbstractProxyModel::setSourceModel(sourceModel);
}

void BestShotWindowModel::setList(BestShotListModel* list)
{
    if (list == m_list)
        return;
    // The switch lies inside one reset, since indexes into the old list mean nothing in the new
    // one.
    beginResetModel();
    // Cuts every connection from the old list to this object; a late signal from it would
    // otherwise shift rows that now belong to another list.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    setSourceModel(list);
    if (list) {
        connect(list, &QAbstractItemModel::dataChanged, this, &BestShotWindowModel::onDataChanged);
        connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this, &BestShotWindowModel::onRowsAboutToBeRemoved);
        connect(list, &QAbstractItemModel::rowsRemoved, this, &BestShotWindowModel::onRowsRemoved);
        connect(list, &QAbstractItemModel::rowsInserted, this, &BestShotWindowModel::onRowsInserted);
        connect(list, &QAbstractItemModel::modelAboutToBeReset, this, &BestShotWindowModel::beginRenew);
        connect(list, &QAbstractItemModel::modelReset, this, &BestShotWindowModel::endRenew);
        // A layout change may put any item at any index, so it is treated like a reset and not
        // followed row by row.
        connect(list, &QAbstractItemModel::layoutAboutToBeChanged, this, &BestShotWindowModel::beginRenew);
        connect(list, &QAbstractItemModel::layoutChanged, this, &BestShotWindowModel::endRenew);
    }
    m_rows = wantedRows();
    endResetModel();
}

BestShotListModel* BestShotWindowModel::list() const
{
    return m_list.data();
}

void BestShotWindowModel::setArea(qreal top, qreal bottom)
{
    if (top == m_top && bottom == m_bottom)
        return;
    // The band is stored even while a renewal is open: follow then does nothing, and endRenew
    // reads the new values.
    m_top = top;
    m_bottom = bottom;
    follow();
}

QModelIndex BestShotWindowModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column != 0)
        return {};
    return createIndex(row, column);
}

QModelIndex BestShotWindowModel::parent(const QModelIndex&) const
{
    return {};
}

int BestShotWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int BestShotWindowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

// Answers from the band's rows. The base class would ask the list, which can hold items when none
// of them lies in the band.
bool BestShotWindowModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_rows.isEmpty();
}

// The inherited data and setData go through this mapping, which is how a row reads and writes its
// list item.
QModelIndex BestShotWindowModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!m_list || !proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= m_rows.size())
        return {};
    return m_list->index(m_rows[proxyIndex.row()], 0);
}

QModelIndex BestShotWindowModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!m_list || !sourceIndex.isValid() || sourceIndex.model() != m_list)
        return {};
    // With m_rows {4, 5, 9}, list row 9 becomes row 2 here; list row 7 is outside the band and
    // gets an invalid index.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), sourceIndex.row());
    if (it == m_rows.end() || *it != sourceIndex.row())
        return {};
    return createIndex(static_cast<int>(it - m_rows.begin()), 0);
}

QVector<int> BestShotWindowModel::wantedRows() const
{
    QVector<int> rows;
    if (!m_list || m_bottom < m_top)
        return rows;
    const QList<BestShotItemModel*>& items = m_list->items();
    const QList<int>& starts = m_list->rowStarts();
    const int pitch = m_list->rowPitch();
    // Items may have gone since the layout, so the count is held to the present size; it also
    // bounds the indexes read below.
    const int laidOut = std::min(m_list->laidOutCount(), items.size());
    // Laid-out rows: row r takes [r * pitch, (r + 1) * pitch).
    if (starts.size() >= 2 && pitch > 0 && m_bottom >= 0) {
        // rowStarts has one entry more than there are rows, so starts[last + 1] exists for the
        // last row too. With starts {0, 4, 9, 12}, pitch 100 and a band from 120 to 180, first and
        // last are both 1 and the loop looks at items 4 to 8. The check on m_bottom keeps out a
        // band wholly above the content, which RowAt would turn into row 0.
        const int count = starts.size() - 1;
        const int first = RowAt(m_top, pitch, count);
        const int last = RowAt(m_bottom, pitch, count);
        const int end = std::min(starts[last + 1], laidOut);
        for (int i = std::max(0, starts[first]); i < end; ++i)
            if (items[i]->visible())
                rows.append(i);
    }
    // Items added since: where they stand now.
    for (int i = laidOut; i < items.size(); ++i) {
        const BestShotItemModel* item = items[i];
        if (item->visible() && item->y() <= m_bottom && item->y() + item->height() >= m_top)
            rows.append(i);
    }
    return rows;
}

void BestShotWindowModel::follow()
{
    if (m_renewing)
        return;
    // Going from {2, 3, 4, 5} to {4, 5, 6, 7}, the first loop removes rows 0 to 1 as one run and
    // leaves {4, 5}; the second steps over these two and inserts 6 and 7 as rows 2 to 3.
    const QVector<int> wanted = wantedRows();
    if (wanted == m_rows)
        return;
    // Runs that leave, from the end so that earlier rows keep their places.
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        if (Contains(wanted, m_rows[i]))
            continue;
        const int last = i;
        while (i > 0 && !Contains(wanted, m_rows[i - 1]))
            --i;
        beginRemoveRows(QModelIndex(), i, last);
        m_rows.erase(m_rows.begin() + i, m_rows.begin() + last + 1);
        endRemoveRows();
    }
    // What stays is in `wanted` in the same order: the runs that enter go
    // between.
    int at = 0;
    for (int w = 0; w < wanted.size();) {
        if (at < m_rows.size() && m_rows[at] == wanted[w]) {
            ++at;
            ++w;
            continue;
        }
        int end = w;
        while (end < wanted.size() && (at >= m_rows.size() || wanted[end] != m_rows[at]))
            ++end;
        beginInsertRows(QModelIndex(), at, at + (end - w) - 1);
        // Makes room with zeros, then writes the real indexes over them. Both must be done before
        // endInsertRows, after which views may read the new rows.
        m_rows.insert(at, end - w, 0);
        std::copy(wanted.begin() + w, wanted.begin() + end, m_rows.begin() + at);
        endInsertRows();
        at += end - w;
        w = end;
    }
}

void BestShotWindowModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QVector<int>& roles)
{
    if (m_renewing || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // The positions are looked up and announced before follow runs, because follow may shift them.
    const auto from = std::lower_bound(m_rows.begin(), m_rows.end(), topLeft.row());
    const auto to = std::upper_bound(m_rows.begin(), m_rows.end(), bottomRight.row());
    if (from < to)
        emit dataChanged(index(static_cast<int>(from - m_rows.begin()), 0),
                         index(static_cast<int>(to - m_rows.begin()) - 1, 0), roles);
    // A new place or visibility may move rows into or out of the band.
    if (roles.isEmpty() || roles.contains(BestShotListModel::PointYRole)
        || roles.contains(BestShotListModel::VisibleRole) || roles.contains(BestShotListModel::BestShotHeightRole))
        follow();
}

void BestShotWindowModel::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (m_renewing || parent.isValid())
        return;
    // The rows leave while the list still holds the items, so views let go of them before their
    // list indexes change meaning.
    const auto from = std::lower_bound(m_rows.begin(), m_rows.end(), first);
    const auto to = std::upper_bound(m_rows.begin(), m_rows.end(), last);
    if (from == to)
        return;
    const int begin = static_cast<int>(from - m_rows.begin());
    const int end = static_cast<int>(to - m_rows.begin());
    beginRemoveRows(QModelIndex(), begin, end - 1);
    m_rows.erase(m_rows.begin() + begin, m_rows.begin() + end);
    endRemoveRows();
}

void BestShotWindowModel::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (m_renewing || parent.isValid())
        return;
    // The removed indexes are already out of m_rows, so only those behind them shift. If {3, 4, 8}
    // loses list rows 4 to 5, {3, 8} is left here and becomes {3, 6}. This must come before
    // follow, which compares with the list's new indexes.
    const int count = last - first + 1;
    const auto from = std::upper_bound(m_rows.begin(), m_rows.end(), last);
    for (auto it = from; it != m_rows.end(); ++it)
        *it -= count;
    if (from != m_rows.end())
        emit dataChanged(index(static_cast<int>(from - m_rows.begin()), 0), index(m_rows.size() - 1, 0),
                         {BestShotListModel::SequenceRole});
    follow();
}

void BestShotWindowModel::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_renewing || parent.isValid())
        return;
    // Inserting list rows 4 to 5 turns {3, 4, 8} into {3, 6, 10}; follow then adds the new items
    // themselves if they lie in the band.
    const int count = last - first + 1;
    const auto from = std::lower_bound(m_rows.begin(), m_rows.end(), first);
    for (auto it = from; it != m_rows.end(); ++it)
        *it += count;
    if (from != m_rows.end())
        emit dataChanged(index(static_cast<int>(from - m_rows.begin()), 0), index(m_rows.size() - 1, 0),
                         {BestShotListModel::SequenceRole});
    follow();
}

void BestShotWindowModel::beginRenew()
{
    // A second begin inside an open renewal is ignored, as is an end without a begin, so the reset
    // calls stay paired.
    if (m_renewing)
        return;
    m_renewing = true;
    beginResetModel();
}

void BestShotWindowModel::endRenew()
{
    if (!m_renewing)
        return;
    // The list is in its new state here, so its indexes and layout can be read again.
    m_rows = wantedRows();
    m_renewing = false;
    endResetModel();
}
