/*
 * Lists one device's record types for QML and keeps the user's check marks as a bit mask.
 * reloadRecordTypeFilter rebuilds the rows from the device's capability and ticks them against the
 * mask it is given. saveRecordTypeFilter then changes one row and returns the mask held in
 * m_filter.
 */
#include "RecordTypeFilterViewModel.h"

#include "Player/CorvaneMediaPlayer.h"

#include <Records/Device.h>

namespace Corvane::Media {

RecordTypeFilterViewModel::RecordTypeFilterViewModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
{
}

int RecordTypeFilterViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RecordTypeFilterViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case RecordTypeRole:
        return row.type;
    case CheckedRole:
        return row.checked;
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordTypeFilterViewModel::roleNames() const
{
    return {{RecordTypeRole, "recordType"}, {CheckedRole, "checked"}};
}

void RecordTypeFilterViewModel::reloadRecordTypeFilter(const QString& deviceID, uint filter)
{
    // An empty list is skipped because beginRemoveRows would get the invalid range 0 to -1.
    // Clearing comes before the lookup, so an unknown device ends with no rows.
    if (!m_rows.empty()) {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        m_rows.clear();
        endRemoveRows();
    }
    Core::Device device;
    if (!m_link || !m_link->FindDevice(deviceID.toStdString(), device))
        return;
    for (const std::int32_t value : device.capability.timelineRecordTypes) {
        const uint type = static_cast<uint>(value);
        // Zero has no bits and would pass the mask test below for any filter.
        if (type == 0)
            continue;
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        // A type of several bits is ticked only when all are set: type 6 with filter 4 gives 4, so
        // it stays unticked.
        m_rows.push_back({type, (type & filter) == type});
        endInsertRows();
    }
}

uint RecordTypeFilterViewModel::saveRecordTypeFilter(int row, bool checked)
{
    if (row < 0 || row >= rowCount())
        return m_filter;
    Row& entry = m_rows[static_cast<std::size_t>(row)];
    entry.checked = checked;
    // Unticking clears bits only when the whole type is set: filter 7 less type 3 leaves 4, but
    // filter 1 stays 1.
    if (checked)
        m_filter |= entry.type;
    else if ((m_filter & entry.type) == entry.type)
        m_filter &= ~entry.type;
    return m_filter;
}

} // namespace Corvane::Media
