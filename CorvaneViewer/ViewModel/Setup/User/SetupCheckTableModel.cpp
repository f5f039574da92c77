/*
 * Holds rows of cells plus an index that maps each view row to a stored row, so sorting rearranges
 * only the index while cells and ticks stay where they are. Reads by view row go through that
 * index, and a tick is written back to the stored row it resolves to. Highlight and hover are kept
 * apart in the selection object, which reports the range of view rows to repaint. A subclass
 * passes its rows to replaceRows() and then calls sort(), whose model reset is what makes views
 * read them.
 */
#include "SetupCheckTableModel.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace Corvane::Viewer {

// The cell count is taken from m_columns because `columns` has already been moved from; this
// relies on m_columns being declared before m_cellCount. Cells beyond the shown columns can be
// sorted by but are not returned by data().
SetupCheckTableModel::SetupCheckTableModel(QStringList columns, int checkColumn, int cellCount, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
    , m_checkColumn(checkColumn)
    , m_cellCount(std::max(cellCount, static_cast<int>(m_columns.size())))
{
}

int SetupCheckTableModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, hence 0 for a valid parent. The count comes from the
    // index, so the index and the rows must be refilled together.
    return parent.isValid() ? 0 : static_cast<int>(m_index.size());
}

int SetupCheckTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant SetupCheckTableModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row(), column = index.column();
    if (!index.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    switch (role) {
    case HighlightRole:
        return m_selection.isHighlighted(row);
    case HoveredRole:
        return row == m_selection.hoveredRow();
    case Qt::DisplayRole:
        // Two steps: view row to stored row through the index, then the cell. With an index of {2,
        // 0, 1}, view row 0 shows stored row 2.
        return m_data[static_cast<std::size_t>(m_index[static_cast<std::size_t>(row)])][static_cast<std::size_t>(column)];
    default:
        return {};
    }
}

QHash<int, QByteArray> SetupCheckTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {HighlightRole, "highlightRole"}, {HoveredRole, "hoveredRole"}};
}

void SetupCheckTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_cellCount)
        return;
    // Starts from stored order rather than the current view order, so rows with equal text fall
    // back to stored order whichever column was sorted before.
    std::vector<int> scratch(m_data.size());
    std::iota(scratch.begin(), scratch.end(), 0);
    // Cells compare as text, so "10 channels" comes before "9 channels" and false before true.
    std::stable_sort(scratch.begin(), scratch.end(), [&](int a, int b) {
        const int c = QString::compare(m_data[static_cast<std::size_t>(a)][static_cast<std::size_t>(column)].toString(),
                                       m_data[static_cast<std::size_t>(b)][static_cast<std::size_t>(column)].toString(),
                                       Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    beginResetModel();
    m_index = std::move(scratch);
    endResetModel();
}

int SetupCheckTableModel::selectedRowCount() const
{
    const auto check = static_cast<std::size_t>(m_checkColumn);
    return static_cast<int>(
        std::count_if(m_data.begin(), m_data.end(), [check](const Row& cells) { return cells[check].toBool(); }));
}

void SetupCheckTableModel::setHighlightRow(int rowNum, int modifiers)
{
    const auto change = m_selection.setHighlightRow(rowNum, modifiers, rowCount());
    if (!change.changed)
        return;
    emit highlightRowChanged();
    emit highlightRowCountChanged();
    emit selectedRowCountChanged();
    // The highlight set keeps view rows; after a rebuild it may name rows the
    // table no longer has, which need no repaint.
    const int last = std::min(change.last, rowCount() - 1);
    if (change.hasRange() && change.first <= last)
        emit dataChanged(index(change.first, 0), index(last, columnCount() - 1), {HighlightRole});
}

void SetupCheckTableModel::setHoveredRow(int rowNum, bool hovered)
{
    const auto change = m_selection.setHoveredRow(rowNum, hovered);
    const int first = std::max(change.first, 0);
    const int last = std::min(change.last, rowCount() - 1);
    if (change.first >= 0 && first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {HoveredRole});
}

bool SetupCheckTableModel::setCheckState(int rowNum, bool checked)
{
    const int row = dataRowOf(rowNum);
    if (row < 0 || !isCheckable(row))
        return false;
    // Stores the opposite of what the box showed: a click on a ticked box passes true and leaves
    // false.
    m_data[static_cast<std::size_t>(row)][static_cast<std::size_t>(m_checkColumn)] = !checked;
    emit dataChanged(index(rowNum, m_checkColumn), index(rowNum, m_checkColumn), {});
    emit selectedRowCountChanged();
    return true;
}

// Here `checked` is the new state itself, not the one shown before as in setCheckState().
bool SetupCheckTableModel::setAllCheckState(bool checked)
{
    for (const int row : m_index)
        m_data[static_cast<std::size_t>(row)][static_cast<std::size_t>(m_checkColumn)] = checked;
    // An empty table has no last row to name, so only the count signal is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, m_checkColumn), index(rowCount() - 1, m_checkColumn), {});
    emit selectedRowCountChanged();
    return true;
}

int SetupCheckTableModel::dataRowOf(int rowNum) const
{
    if (rowNum < 0 || rowNum >= static_cast<int>(m_data.size()))
        return -1;
    if (m_index.empty())
        return rowNum;
    return rowNum < static_cast<int>(m_index.size()) ? m_index[static_cast<std::size_t>(rowNum)] : -1;
}

void SetupCheckTableModel::replaceRows(std::vector<Row> rows)
{
    // Short rows are padded with invalid values, which read as empty text and unticked. Sorting
    // and counting index the cells without a bounds check and depend on this.
    for (Row& row : rows)
        row.resize(static_cast<std::size_t>(m_cellCount));
    m_data = std::move(rows);
    m_index.resize(m_data.size());
    std::iota(m_index.begin(), m_index.end(), 0);
    m_selection.clear();
}

void SetupCheckTableModel::clearRows()
{
    m_data.clear();
    m_index.clear();
    m_selection.clear();
}

bool SetupCheckTableModel::isCheckable(int) const
{
    return true;
}

} // namespace Corvane::Viewer
