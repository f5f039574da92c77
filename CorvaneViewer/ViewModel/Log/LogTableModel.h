#pragma once

#include "LogTableTypes.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QVariant>
#include <QVector>

// What the three log tables share: the display rows their worker built, the
// shown rows (indexes into those, in sort order and filtered), the hovered
// row and the count the page's title shows.
class LogTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)

public:
    enum BaseRole { HoveredRole = Qt::UserRole };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display text of a cell and whether its row is hovered.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    Q_INVOKABLE int totalCount() const { return m_totalCount; }

signals:
    void totalCountChanged();

protected:
    LogTableModel(int columns, QObject* parent);

    // The display row behind a shown row, or null outside the result.
    const QVector<QVariant>* cellsAt(int viewRow) const;
    void setTotalCount(int count);

    int m_hoveredRow = -1;
    Corvane::Viewer::LogRows m_data;
    QVector<int> m_index;

private:
    int m_columns;
    int m_totalCount = 0;
};
