#pragma once

// What the user, user group and LDAP tables share: rows of cells, a view
// index that sorting rebuilds, the multi-row highlight, the hovered row and
// a tick box column. A subclass fills the rows (replaceRows) and adds its
// own requests. GUI thread only.

#include "SetupTableSelection.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace Corvane::Viewer {

class SetupCheckTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int highlightRow READ highlightRow NOTIFY highlightRowChanged)
    Q_PROPERTY(int highlightRowCount READ highlightRowCount NOTIFY highlightRowCountChanged)
    Q_PROPERTY(int selectedRowCount READ selectedRowCount NOTIFY selectedRowCountChanged)

public:
    enum Role { HighlightRole = Qt::UserRole, HoveredRole };
    using Row = std::vector<QVariant>;

    // `columns` are the shown columns' names; `checkColumn` the tick box's
    // cell; `cellCount` the cells of a row (at least the columns).
    SetupCheckTableModel(QStringList columns, int checkColumn, int cellCount, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Orders the view index by the cells' text, case-insensitively; the tick
    // marks stay with their rows, the highlight with its view rows.
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int highlightRow() const { return m_selection.highlightRow(); }
    int highlightRowCount() const { return static_cast<int>(m_selection.highlighted().size()); }
    int selectedRowCount() const;

    Q_INVOKABLE void setHighlightRow(int rowNum, int modifiers);
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    // `checked` is what the box showed when clicked: the row gets the other.
    Q_INVOKABLE bool setCheckState(int rowNum, bool checked);
    Q_INVOKABLE bool setAllCheckState(bool checked);

signals:
    void highlightRowChanged();
    void highlightRowCountChanged();
    void selectedRowCountChanged();

protected:
    // The data row a view row shows; -1 outside the table. An empty view
    // index shows the rows in stored order.
    int dataRowOf(int rowNum) const;
    const std::vector<Row>& rows() const { return m_data; }
    // New rows in stored order, the view index 0..n-1 and no highlight,
    // anchor or hovered row. Announced by the sort (or reset) that follows.
    void replaceRows(std::vector<Row> rows);
    // Inside a model reset of the caller's making.
    void clearRows();
    // Whether a row's box may be ticked from the page.
    virtual bool isCheckable(int dataRow) const;

private:
    QStringList m_columns;
    int m_checkColumn;
    int m_cellCount;
    std::vector<Row> m_data;
    std::vector<int> m_index;
    SetupTableSelection m_selection;
};

} // namespace Corvane::Viewer
