/*
 * Serves a log table's cells through one indirection: a view row selects an entry of m_index, and
 * that entry is the row number in m_data. Sorting or filtering therefore only needs another
 * m_index, while the display rows stay as they are. CSV export results are forwarded from the
 * member exporter as exportFinished.
 */
#include "LogTableModel.h"

#include <algorithm>
#include <utility>

LogTableModel::LogTableModel(int columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
    connect(&m_csvExport, &Corvane::Viewer::LogCsvExport::finished, this, &LogTableModel::exportFinished);
}

bool LogTableModel::startCsvExport(const QString& path, const QString& fileName, const QStringList& header,
                                   QList<QStringList> rows)
{
    return m_csvExport.start(path, fileName, header, std::move(rows));
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_index.size();
}

int LogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

const QVector<QVariant>* LogTableModel::cellsAt(int viewRow) const
{
    if (viewRow < 0 || viewRow >= m_index.size() || !m_data)
        return nullptr;
    // With m_index {4, 0}, view row 0 shows data row 4. The entry is checked against m_data too,
    // as the two are separate members.
    const int row = m_index.at(viewRow);
    return (row >= 0 && row < m_data->size()) ? &m_data->at(row) : nullptr;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_index.size())
        return {};
    if (role == HoveredRole)
        return index.row() == m_hoveredRow;
    if (role != Qt::DisplayRole)
        return {};
    const QVector<QVariant>* cells = cellsAt(index.row());
    return (cells && index.column() < cells->size()) ? cells->at(index.column()).toString() : QString();
}

QHash<int, QByteArray> LogTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "displayRole"}, {HoveredRole, "hoveredRole"}};
}

void LogTableModel::setTotalCount(int count)
{
    m_totalCount = count;
    emit totalCountChanged();
}

void LogTableModel::setHoveredRow(int rowNum, bool hovered)
{
    const QVector<int> roles{HoveredRole};
    const int lastColumn = m_columns - 1;
    if (hovered) {
        // One range covers the old and new rows: moving from 2 to 5 refreshes rows 2 to 5. Without
        // an old row, -1 would give an invalid index, so the new row stands in.
        const int previous = m_hoveredRow < 0 ? rowNum : m_hoveredRow;
        m_hoveredRow = rowNum;
        emit dataChanged(index(std::min(previous, rowNum), 0), index(std::max(previous, rowNum), lastColumn), roles);
    } else if (rowNum == m_hoveredRow) {
        // Only the current row can clear the hover. If row 5 is entered before row 4 reports its
        // leave, row 5 stays hovered.
        m_hoveredRow = -1;
        emit dataChanged(index(rowNum, 0), index(rowNum, lastColumn), roles);
    }
}
