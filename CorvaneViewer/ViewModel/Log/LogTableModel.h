#pragma once

#include "LogCsvExport.h"
#include "LogTableTypes.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// What the three log tables share: the display rows their worker built, the
// shown rows (indexes into those, in sort order and filtered), the hovered
// row, the count the page's title shows and the CSV export of the shown
// rows.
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
    // The end of an export: the file written, or the file and why not.
    void exportFinished(bool ok, QString filePath, QString error);

protected:
    LogTableModel(int columns, QObject* parent);

    // The display row behind a shown row, or null outside the result.
    const QVector<QVariant>* cellsAt(int viewRow) const;
    void setTotalCount(int count);
    // Writes `rows` under `header` into path/fileName off the GUI thread;
    // false when it cannot start (exportFinished then says why).
    bool startCsvExport(const QString& path, const QString& fileName, const QStringList& header,
                        QList<QStringList> rows);

    int m_hoveredRow = -1;
    Corvane::Viewer::LogRows m_data;
    QVector<int> m_index;

private:
    int m_columns;
    int m_totalCount = 0;
    Corvane::Viewer::LogCsvExport m_csvExport;
};
