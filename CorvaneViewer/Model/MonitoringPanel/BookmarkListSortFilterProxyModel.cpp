/*
 * Narrows a bookmark list to the rows that pass the active tests and orders them by start time.
 * The setters store the criteria, and filterAcceptsRow puts a source row through the text, camera
 * and time tests in turn, rejecting it at the first one that fails. Rows are read through the
 * roles of BookmarkListModel, so the source has to answer those.
 */
#include "BookmarkListSortFilterProxyModel.h"

#include "BookmarkListModel.h"
#include "PanelLog.h"

#include <QRegularExpression>

BookmarkListSortFilterProxyModel::BookmarkListSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    PANEL_QDEBUG << "BookmarkListSortFilterProxyModel()";
    // lessThan compares by ascending start, so descending order puts the newest on top. The proxy
    // remembers the column and order and applies them once a source is set.
    sort(0, Qt::DescendingOrder);
}

BookmarkListSortFilterProxyModel::~BookmarkListSortFilterProxyModel()
{
    PANEL_QDEBUG << "~BookmarkListSortFilterProxyModel()";
}

void BookmarkListSortFilterProxyModel::setCameraFilterEnabled(bool arg)
{
    m_cameraFilterEnabled = arg;
    emit cameraFilterEnabledChanged(arg);
}

void BookmarkListSortFilterProxyModel::setDatetimeFilterEnabled(bool arg)
{
    m_datetimeFilterEnabled = arg;
    emit datetimeFilterEnabledChanged(arg);
}

void BookmarkListSortFilterProxyModel::setChannelList(const QStringList& list)
{
    // An empty set hides every bookmark while the camera filter is on.
    m_channels = QSet<QString>(list.cbegin(), list.cend());
    invalidateFilter();
}

void BookmarkListSortFilterProxyModel::setUtcFilter(qlonglong startTime, qlonglong endTime)
{
    m_utcStart = startTime;
    m_utcEnd = endTime;
    invalidateFilter();
}

void BookmarkListSortFilterProxyModel::setFilterText(const QString& filterText)
{
    // Stored before the expression is set, because setting it already refilters and that pass
    // reads m_filterText.
    m_filterText = filterText;
    // The operator's text is matched as it is, never as a pattern.
    setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(filterText), QRegularExpression::CaseInsensitiveOption));
    invalidateFilter();
}

void BookmarkListSortFilterProxyModel::updateFilter()
{
    invalidateFilter();
}

bool BookmarkListSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex row = source->index(sourceRow, 0, sourceParent);
    if (!m_filterText.isEmpty()) {
        const QRegularExpression& expression = filterRegularExpression();
        if (!row.data(BookmarkListModel::BookmarkNameRole).toString().contains(expression) &&
            !row.data(BookmarkListModel::CameraNameRole).toString().contains(expression) &&
            !row.data(BookmarkListModel::DescriptionRole).toString().contains(expression))
            return false;
    }
    if (m_cameraFilterEnabled && !m_channels.contains(row.data(BookmarkListModel::SourceIdRole).toString()))
        return false;
    if (m_datetimeFilterEnabled) {
        // Only the bookmark's start is tested.
        const qlonglong start = row.data(BookmarkListModel::UtcStartTimeRole).toLongLong();
        // Both ends are inclusive: with 1000 to 2000, a start of 2000 passes and 2001 does not;
        // with 1000 to 0, 2001 passes too.
        if (start < m_utcStart || (m_utcEnd != 0 && m_utcEnd < start))
            return false;
    }
    return true;
}

bool BookmarkListSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.data(BookmarkListModel::UtcStartTimeRole).toLongLong() <
           right.data(BookmarkListModel::UtcStartTimeRole).toLongLong();
}
