#include "EventModel.h"

EventModel::EventModel(QObject* parent)
    : QObject(parent)
{
}

void EventModel::setSourceId(const QString& value)
{
    m_sourceId = value;
    emit sourceIdChanged();
}

void EventModel::setSourceName(const QString& value)
{
    m_sourceName = value;
    emit sourceNameChanged();
}

void EventModel::setAlarmType(const QString& value)
{
    m_alarmType = value;
    emit alarmTypeChanged();
}

void EventModel::setOccurrenceTime(const QString& value)
{
    m_occurrenceTime = value;
    emit occurrenceTimeChanged();
}

void EventModel::setUtcTime(qlonglong value)
{
    m_utcTime = value;
    emit utcTimeChanged();
}
