#pragma once

#include <QObject>
#include <QString>

// One entry of an event or notification list: where it came from, what
// kind of alarm it is and when it happened.
class EventModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(QString sourceName READ sourceName WRITE setSourceName NOTIFY sourceNameChanged)
    Q_PROPERTY(QString alarmType READ alarmType WRITE setAlarmType NOTIFY alarmTypeChanged)
    Q_PROPERTY(QString occurrenceTime READ occurrenceTime WRITE setOccurrenceTime NOTIFY occurrenceTimeChanged)
    Q_PROPERTY(qlonglong utcTime READ utcTime WRITE setUtcTime NOTIFY utcTimeChanged)

public:
    explicit EventModel(QObject* parent = nullptr);

    QString sourceId() const { return m_sourceId; }
    void setSourceId(const QString& value);
    QString sourceName() const { return m_sourceName; }
    void setSourceName(const QString& value);
    QString alarmType() const { return m_alarmType; }
    void setAlarmType(const QString& value);
    QString occurrenceTime() const { return m_occurrenceTime; }
    void setOccurrenceTime(const QString& value);
    qlonglong utcTime() const { return m_utcTime; }
    void setUtcTime(qlonglong value);

signals:
    void sourceIdChanged();
    void sourceNameChanged();
    void alarmTypeChanged();
    void occurrenceTimeChanged();
    void utcTimeChanged();

private:
    QString m_sourceId;
    QString m_sourceName;
    QString m_alarmType;
    QString m_occurrenceTime;
    qlonglong m_utcTime = 0;
};
