#include "EventListModel.h"

#include "EventModel.h"

#include <Log.h>
#include <QCoreServiceManager.h>

EventListModel::EventListModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractListModel(parent)
    , m_bridge(bridge)
{
}

EventListModel::~EventListModel()
{
    qDeleteAll(m_events);
}

int EventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_events.size();
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EventModel* event = m_events.at(index.row());
    switch (role) {
    case SourceIdRole:
        return event->sourceId();
    case Qt::DisplayRole:
    case SourceNameRole:
        return event->sourceName();
    case AlarmTypeRole:
        return event->alarmType();
    case OccurrenceTimeRole:
        return event->occurrenceTime();
    case UtcTimeRole:
        return event->utcTime();
    default:
        return {};
    }
}

QHash<int, QByteArray> EventListModel::roleNames() const
{
    return {{SourceIdRole, "sourceId"},
            {SourceNameRole, "sourceName"},
            {AlarmTypeRole, "alarmType"},
            {OccurrenceTimeRole, "occurrenceTime"},
            {UtcTimeRole, "utcTime"}};
}

EventModel* EventListModel::at(int row) const
{
    return row >= 0 && row < m_events.size() ? m_events.at(row) : nullptr;
}

void EventListModel::append(EventModel* event)
{
    if (!event)
        return;
    event->setParent(nullptr);
    const int row = m_events.size();
    beginInsertRows(QModelIndex(), row, row);
    m_events.append(event);
    endInsertRows();
    emit countChanged();
}

void EventListModel::removeAt(int row)
{
    if (row < 0 || row >= m_events.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    EventModel* event = m_events.takeAt(row);
    endRemoveRows();
    delete event;
    emit countChanged();
}

void EventListModel::removeAll()
{
    if (m_events.isEmpty())
        return;
    beginResetModel();
    qDeleteAll(m_events);
    m_events.clear();
    endResetModel();
    emit countChanged();
}

void EventListModel::extendDevicePassword(int row)
{
    const EventModel* event = at(row);
    if (!event || !m_bridge)
        return;
    auto request = std::make_shared<Corvane::Device::DeviceRequestBase>();
    request->deviceID = event->sourceId().toStdString();
    CLOG_DEBUG(Corvane::LogTag::None, "EventListModel::extendDevicePassword() {}", request->deviceID);
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceExtendPasswordExpiration, this, request);
}
