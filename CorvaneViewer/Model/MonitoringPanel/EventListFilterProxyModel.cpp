/*
 * Filters an event list by text, camera and event type, and supplies the comparison for sorting
 * it. The setters store the criteria, filterAcceptsRow checks a source row against them, and
 * setData passes writes on to the source. The constructor asks for no sort, so rows keep the
 * source's order until a caller sorts.
 */
#include "EventListFilterProxyModel.h"

#include "EventListModel.h"
#include "PanelLog.h"

#include <QRegularExpression>

EventListFilterProxyModel::EventListFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    PANEL_QDEBUG << "EventListFilterProxyModel()";
}

EventListFilterProxyModel::~EventListFilterProxyModel()
{
    PANEL_QDEBUG << "~EventListFilterProxyModel()";
}

void EventListFilterProxyModel::setCameraFilterEnabled(bool arg)
{
    m_cameraFilterEnabled = arg;
    emit cameraFilterEnabledChanged(arg);
}

void EventListFilterProxyModel::setEventTypeFilterEnabled(bool arg)
{
    m_eventTypeFilterEnabled = arg;
    emit eventTypeFilterEnabledChanged(arg);
}

// The index is mapped first, because proxy and source rows differ once rows are hidden or sorted.
// With an EventListModel as source, marking a priority alarm played can also move its row, so a
// row number kept from before the call may then name another event.
bool EventListFilterProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    PANEL_QDEBUG << "EventListFilterProxyModel::setData()" << index << value << role;
    if (!sourceModel())
        return false;
    return sourceModel()->setData(mapToSource(index), value, role);
}

void EventListFilterProxyModel::setChannelList(const QStringList& list)
{
    m_channels = QSet<QString>(list.cbegin(), list.cend());
    invalidateFilter();
}

void EventListFilterProxyModel::setEventTypeFilter(const QStringList& list)
{
    // An empty set hides every row while the event type filter is on; setChannelList works the
    // same way for cameras.
    m_eventTypes = QSet<QString>(list.cbegin(), list.cend());
    invalidateFilter();
}

void EventListFilterProxyModel::setFilterText(const QString& filterText)
{
    // Stored before the expression is set, because setting it already refilters and that pass
    // reads m_filterText.
    m_filterText = filterText;
    // The operator's text is matched as it is, never as a pattern.
    setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(filterText), QRegularExpression::CaseInsensitiveOption));
    invalidateFilter();
}

void EventListFilterProxyModel::updateFilter()
{
    invalidateFilter();
}

bool EventListFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex row = source->index(sourceRow, 0, sourceParent);
    if (!m_filterText.isEmpty()) {
        // The getter returns a copy; binding it to the reference keeps it alive for the three name
        // tests.
        const QRegularExpression& expression = filterRegularExpression();
        if (!row.data(EventListModel::SourceNameRole).toString().contains(expression) &&
            !row.data(EventListModel::AlarmNameRole).toString().contains(expression))
            return false;
    }
    if (m_cameraFilterEnabled && !m_channels.contains(row.data(EventListModel::SourceIdRole).toString()))
        return false;
    if (m_eventTypeFilterEnabled)
        return m_eventTypes.contains(row.data(EventListModel::AlarmTypeRole).toString());
    return true;
}

bool EventListFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool leftPriority = left.data(EventListModel::IsPriorityAlarmRole).toBool();
    const bool rightPriority = right.data(EventListModel::IsPriorityAlarmRole).toBool();
    // The ordinary event counts as the lesser one whatever the times: an alarm at 100 ranks above
    // an ordinary event at 900, so descending order lists the alarm first.
    if (leftPriority != rightPriority)
        return rightPriority;
    return left.data(EventListModel::UtcTimeRole).toLongLong() < right.data(EventListModel::UtcTimeRole).toLongLong();
}
