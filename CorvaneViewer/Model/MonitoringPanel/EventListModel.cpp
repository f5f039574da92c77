/*
 * Holds the events of the alarm panel and owns them. The first m_alertAlarmCount rows form a block
 * of priority alarms not yet played, with the other events below. insertFirst puts a priority
 * alarm on top of the block and any other event directly beneath it. Marking an alarm played
 * through setData makes moveAlarm take it out of the block to its place by time. Methods that add
 * or remove rows in the block have to adjust the count as well, since it decides where the next
 * event goes.
 */
#include "EventListModel.h"

#include "EventModel.h"
#include "PanelLog.h"

#include <Log.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>

#include <QVector>

#include <algorithm>
#include <memory>

EventListModel::EventListModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractListModel(parent)
    , m_bridge(bridge)
{
    emit alertAlarmCountChanged(m_alertAlarmCount);
    PANEL_QDEBUG << "EventListModel::EventListModel()";
}

EventListModel::~EventListModel()
{
    PANEL_QDEBUG << "EventListModel::~EventListModel()";
    qDeleteAll(m_events);
}

int EventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_events.size();
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_events.size())
        return {};
    const EventModel* event = m_events.at(index.row());
    switch (role) {
    case SourceIdRole:
        return event->sourceId();
    case SourceNameRole:
        return event->sourceName();
    case AlarmTypeRole:
        return event->alarmType();
    case AlarmNameRole:
        return event->alarmName();
    case OccurrenceTimeRole:
        return event->occurrenceTime();
    case UtcTimeRole:
        return event->utcTime();
    case DeviceTimeRole:
        return event->deviceTime();
    case IsPriorityAlarmRole:
        return event->isPriorityAlarm();
    case PlayedRole:
        return event->played();
    default:
        return {};
    }
}

// Accepts PlayedRole only; other roles and rows outside the list return false and change nothing.
bool EventListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    PANEL_QDEBUG << "EventListModel::setData()" << index << value << role;
    const int row = index.row();
    if (index.parent().isValid() || row < 0 || row >= m_events.size() || role != PlayedRole)
        return false;
    PANEL_QDEBUG << "EventListModel::setData PlayedRole " << value.toString();
    const bool played = value.toBool();
    m_events.at(row)->setPlayed(played);
    // Announced before moveAlarm, while the index still names this event's row.
    emit dataChanged(index, index, {PlayedRole});
    // Only a priority alarm still held in the block leaves it; a row marked
    // played again, or unplayed, stays where it is.
    if (played && row < m_alertAlarmCount && m_events.at(row)->isPriorityAlarm())
        moveAlarm(row);
    return true;
}

QHash<int, QByteArray> EventListModel::roleNames() const
{
    return {{SourceIdRole, "sourceId"},
            {SourceNameRole, "sourceName"},
            {AlarmTypeRole, "alarmType"},
            {AlarmNameRole, "alarmName"},
            {OccurrenceTimeRole, "occurrenceTime"},
            {UtcTimeRole, "utcTime"},
            {DeviceTimeRole, "deviceTime"},
            {IsPriorityAlarmRole, "isPriorityAlarm"},
            {PlayedRole, "played"}};
}

// Stores the value unchecked, so insertFirst and moveAlarm bound it themselves before using it as
// a row.
void EventListModel::setAlertAlarmCount(int alertAlarmCount)
{
    m_alertAlarmCount = alertAlarmCount;
    emit alertAlarmCountChanged(m_alertAlarmCount);
}

// Gives null for a row outside the list; the list keeps the event.
EventModel* EventListModel::at(int row) const
{
    return row >= 0 && row < m_events.size() ? m_events.at(row) : nullptr;
}

// A count of 0 or less means no limit. Rows already above a new limit stay, as only insertFirst
// looks at it.
void EventListModel::setMaxEventCount(int count)
{
    PANEL_QDEBUG << "EventListModel::setMaxEventCount()" << count;
    m_maxEventCount = count;
    if (count > 0)
        m_events.reserve(2 * count);
}

void EventListModel::updateSourceName(const QString& sourceId, const QString& name)
{
    for (int row = 0; row < m_events.size(); ++row) {
        EventModel* event = m_events.at(row);
        if (event->sourceId() != sourceId)
            continue;
        event->setSourceName(name);
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {SourceNameRole});
    }
}

// Takes the event over and may delete it at once, so the caller must not use the pointer
// afterwards. With a limit of 3 and rows A, b, c, where only A is a priority alarm, an ordinary d
// drops c and gives A, d, b; a priority D gives D, A, b and a count of 2.
void EventListModel::insertFirst(EventModel* model)
{
    if (!model)
        return;
    // The list deletes its events itself; a parent left in place could delete one while the list
    // still points at it.
    model->setParent(nullptr);
    const bool limited = m_maxEventCount > 0;
    // Drops one row per call, so a list longer than a lowered limit does not shrink here but keeps
    // its size.
    if (limited && m_events.size() >= m_maxEventCount) {
        const int last = m_events.size() - 1;
        beginRemoveRows(QModelIndex(), last, last);
        // The dropped row belonged to the block when it lay inside it.
        if (last < m_alertAlarmCount)
            setAlertAlarmCount(m_alertAlarmCount - 1);
        delete m_events.takeLast();
        endRemoveRows();
    }
    if (model->isPriorityAlarm()) {
        setAlertAlarmCount(m_alertAlarmCount + 1);
        beginInsertRows(QModelIndex(), 0, 0);
        m_events.prepend(model);
    } else {
        // Reached when the block alone still fills the limit after the drop above: with four
        // alarms and the limit lowered to 2, one alarm goes, three remain and the ordinary event
        // is discarded. The signal is still sent because a row may have been removed.
        if (limited && m_alertAlarmCount >= m_maxEventCount) {
            PANEL_QDEBUG << "EventListModel::insertFirst() max priority alarm " << m_alertAlarmCount
                         << m_maxEventCount;
            delete model;
            emit countChanged();
            return;
        }
        // Directly below the block; a count written from outside that
        // exceeds the rows puts the event at the end.
        const int row = std::clamp(m_alertAlarmCount, 0, static_cast<int>(m_events.size()));
        beginInsertRows(QModelIndex(), row, row);
        m_events.insert(row, model);
    }
    endInsertRows();
    emit countChanged();
}

// Adds at the end as is: neither the limit nor the block count is applied, so the caller decides
// the order.
void EventListModel::append(EventModel* model)
{
    if (!model)
        return;
    model->setParent(nullptr);
    const int row = m_events.size();
    beginInsertRows(QModelIndex(), row, row);
    m_events.append(model);
    endInsertRows();
    emit countChanged();
}

void EventListModel::removeAt(int position)
{
    if (position < 0 || position >= m_events.size())
        return;
    beginRemoveRows(QModelIndex(), position, position);
    EventModel* event = m_events.takeAt(position);
    endRemoveRows();
    // Deleted after endRemoveRows, when views no longer refer to the row.
    delete event;
    // A row taken out of the block makes the block one row shorter: the
    // block would otherwise reach over ordinary rows, or past the end.
    if (position < m_alertAlarmCount)
        setAlertAlarmCount(m_alertAlarmCount - 1);
    emit countChanged();
}

void EventListModel::removeAll()
{
    beginResetModel();
    qDeleteAll(m_events);
    m_events.clear();
    endResetModel();
    // No rows are left, so a remaining count would describe a block that does not exist.
    setAlertAlarmCount(0);
    emit countChanged();
}

// Moves a played alarm out of the block to its place by time and shortens the block by one. With a
// count of 2 and times 50, 40, 60, 45, 30, playing row 0 finds 45 at row 3 as the first older one;
// the result is 40, 60, 50, 45, 30 with a count of 1. The search relies on the rows below the
// block running from newest to oldest.
void EventListModel::moveAlarm(int row)
{
    PANEL_QDEBUG << "EventListModel::moveAlarm() count" << m_events.size() << row;
    const qlonglong time = m_events.at(row)->utcTime();
    // The alarm's time place: before the first older row below the block,
    // or the end when none is older.
    int target = m_events.size();
    for (int other = std::max(m_alertAlarmCount, 0); other < m_events.size(); ++other) {
        if (m_events.at(other)->utcTime() < time) {
            target = other;
            break;
        }
    }
    PANEL_QDEBUG << "EventListModel::moveAlarm() indexToMove" << target;
    // A target of row or row + 1 means the alarm already stands there, and beginMoveRows refuses
    // such a move. Shrinking the block is then enough to leave it among the ordinary rows.
    if (target != row && target != row + 1) {
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), target);
        // beginMoveRows names the row to insert before, counted with the alarm still in place,
        // while move takes the final index. Since the alarm comes from above, that is one less.
        m_events.move(row, target - 1);
        endMoveRows();
    }
    setAlertAlarmCount(m_alertAlarmCount - 1);
}

// Sends the core service a request for the device named by the event's source id. Without an event
// at that row or without a bridge nothing is sent. The outcome is only logged, a null reply
// counting as failure, and the list itself does not change.
void EventListModel::extendDevicePassword(int position)
{
    const EventModel* event = at(position);
    if (!event || !m_bridge)
        return;
    auto request = std::make_shared<Corvane::Device::DeviceRequestBase>();
    request->deviceID = event->sourceId().toStdString();
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceExtendPasswordExpiration, this, request,
                                   [](const QCoreServiceReplyPtr& reply) {
                                       CLOG_DEBUG(Corvane::LogTag::None,
                                                  "EventListModel::extendDevicePassword() - "
                                                  "DeviceExtendPasswordExpiration - isSuccess:{}",
                                                  reply && reply->isSuccess());
                                   });
}
