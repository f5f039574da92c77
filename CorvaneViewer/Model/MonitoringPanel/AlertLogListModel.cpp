/*
 * Serves the alert rows to views as a flat list, one role per value of a row. setRows swaps the
 * whole content inside a reset. The list does not listen to the rows' change signals, so a row
 * should be filled before it is handed in.
 */
#include "AlertLogListModel.h"

#include "AlertLogModel.h"

AlertLogListModel::AlertLogListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

AlertLogListModel::~AlertLogListModel()
{
    qDeleteAll(m_rows);
}

int AlertLogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant AlertLogListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const AlertLogModel* row = m_rows.at(index.row());
    switch (role) {
    case UuidRole:
        return row->uuid();
    case ObjectTypeRole:
        return row->objectType();
    case OccurrenceTimeRole:
        return row->occurrenceTime();
    case ErrorTypeRole:
        return row->errorType();
    case ErrorMessageRole:
        return row->errorMessage();
    case RecommendedActionRole:
        return row->recommendedAction();
    default:
        return {};
    }
}

QHash<int, QByteArray> AlertLogListModel::roleNames() const
{
    // QML delegates use these names, so renaming one breaks the bindings to it.
    return {{UuidRole, "uuid"},
            {ObjectTypeRole, "objectType"},
            {OccurrenceTimeRole, "occurrenceTime"},
            {ErrorTypeRole, "errorType"},
            {ErrorMessageRole, "errorMessage"},
            {RecommendedActionRole, "recommendedAction"}};
}

void AlertLogListModel::setRows(const QList<AlertLogModel*>& rows)
{
    beginResetModel();
    // A row handed in again stays; only the rows left out are deleted.
    for (AlertLogModel* old : m_rows) {
        // Rows are compared by pointer, not by uuid.
        if (!rows.contains(old))
            delete old;
    }
    m_rows.clear();
    for (AlertLogModel* row : rows) {
        // Null and repeated pointers are dropped, so A, null, A, B becomes A, B and the destructor
        // deletes each object once.
        if (row && !m_rows.contains(row))
            m_rows.append(row);
    }
    endResetModel();
}
