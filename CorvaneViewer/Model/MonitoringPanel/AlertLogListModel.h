#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QVariant>

class AlertLogModel;

// The alert log of the health-monitoring window: the rows its view model
// read, replaced as a whole. The list owns its rows.
class AlertLogListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        ObjectTypeRole,
        OccurrenceTimeRole,
        ErrorTypeRole,
        ErrorMessageRole,
        RecommendedActionRole,
    };

    explicit AlertLogListModel(QObject* parent = nullptr);
    ~AlertLogListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces every row inside one model reset and takes the new rows
    // over; the old ones are deleted.
    void setRows(const QList<AlertLogModel*>& rows);

private:
    QList<AlertLogModel*> m_rows;
};
