/*
 * Stores the fields of one event and announces each write with a signal that carries the new
 * value. The setters work alike: the member is assigned first and the signal emitted afterwards,
 * so a directly connected slot that calls the getter already reads the new value.
 */
#include "EventModel.h"

EventModel::EventModel(QObject* parent)
    : QObject(parent)
{
}

void EventModel::setSourceId(const QString& sourceId)
{
    m_sourceId = sourceId;
    emit sourceIdChanged(m_sourceId);
}

void EventModel::setSourceName(const QString& sourceName)
{
    m_sourceName = sourceName;
    emit sourceNameChanged(m_sourceName);
}

void EventModel::setAlarmType(const QString& alarmType)
{
    m_alarmType = alarmType;
    emit alarmTypeChanged(m_alarmType);
}

void EventModel::setAlarmName(const QString& alarmName)
{
    m_alarmName = alarmName;
    emit alarmNameChanged(m_alarmName);
}

void EventModel::setOccurrenceTime(const QString& occurrenceTime)
{
    m_occurrenceTime = occurrenceTime;
    emit occurrenceTimeChanged(m_occurrenceTime);
}

void EventModel::setUtcTime(qlonglong utcTime)
{
    m_utcTime = utcTime;
    emit utcTimeChanged(m_utcTime);
}

void EventModel::setDeviceTime(qlonglong deviceTime)
{
    m_deviceTime = deviceTime;
    emit deviceTimeChanged(m_deviceTime);
}

void EventModel::setIsPriorityAlarm(bool isPriorityAlarm)
{
    m_isPriorityAlarm = isPriorityAlarm;
    emit isPriorityAlarmChanged(m_isPriorityAlarm);
}

void EventModel::setPlayed(bool played)
{
    // The old value is not compared first, so writing true twice emits playedChanged twice.
    m_played = played;
    emit playedChanged(m_played);
}
