#pragma once

#include <QObject>
#include <QString>

// One received event of the alarm panel or the header's notification list:
// where it came from, what kind of alarm it is, when it happened and, for a
// priority alarm, whether the operator has played its video yet. Every
// write stores the value and announces it.
class EventModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(QString sourceName READ sourceName WRITE setSourceName NOTIFY sourceNameChanged)
    Q_PROPERTY(QString alarmType READ alarmType WRITE setAlarmType NOTIFY alarmTypeChanged)
    Q_PROPERTY(QString alarmName READ alarmName WRITE setAlarmName NOTIFY alarmNameChanged)
    Q_PROPERTY(QString occurrenceTime READ occurrenceTime WRITE setOccurrenceTime NOTIFY occurrenceTimeChanged)
    Q_PROPERTY(qlonglong utcTime READ utcTime WRITE setUtcTime NOTIFY utcTimeChanged)
    Q_PROPERTY(qlonglong deviceTime READ deviceTime WRITE setDeviceTime NOTIFY deviceTimeChanged)
    Q_PROPERTY(bool isPriorityAlarm READ isPriorityAlarm WRITE setIsPriorityAlarm NOTIFY isPriorityAlarmChanged)
    Q_PROPERTY(bool played READ played WRITE setPlayed NOTIFY playedChanged)

public:
    explicit EventModel(QObject* parent = nullptr);

    // A channel as device id and channel id joined by "_", or a device id.
    QString sourceId() const { return m_sourceId; }
    void setSourceId(const QString& sourceId);
    QString sourceName() const { return m_sourceName; }
    void setSourceName(const QString& sourceName);
    // The event type key the panel's type filter matches.
    QString alarmType() const { return m_alarmType; }
    void setAlarmType(const QString& alarmType);
    QString alarmName() const { return m_alarmName; }
    void setAlarmName(const QString& alarmName);
    QString occurrenceTime() const { return m_occurrenceTime; }
    void setOccurrenceTime(const QString& occurrenceTime);
    // Milliseconds since the epoch, UTC.
    qlonglong utcTime() const { return m_utcTime; }
    void setUtcTime(qlonglong utcTime);
    // Milliseconds in the device's local time.
    qlonglong deviceTime() const { return m_deviceTime; }
    void setDeviceTime(qlonglong deviceTime);
    bool isPriorityAlarm() const { return m_isPriorityAlarm; }
    void setIsPriorityAlarm(bool isPriorityAlarm);
    bool played() const { return m_played; }
    void setPlayed(bool played);

signals:
    void sourceIdChanged(QString sourceId);
    void sourceNameChanged(QString sourceName);
    void alarmTypeChanged(QString alarmType);
    void alarmNameChanged(QString alarmName);
    void occurrenceTimeChanged(QString occurrenceTime);
    void utcTimeChanged(qlonglong utcTime);
    void deviceTimeChanged(qlonglong deviceTime);
    void isPriorityAlarmChanged(bool isPriorityAlarm);
    void playedChanged(bool played);

private:
    QString m_sourceId;
    QString m_sourceName;
    QString m_alarmType;
    QString m_alarmName;
    QString m_occurrenceTime;
    qlonglong m_utcTime = 0;
    qlonglong m_deviceTime = 0;
    bool m_isPriorityAlarm = false;
    bool m_played = false;
};
