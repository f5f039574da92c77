#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QVariant>

class EventModel;
class QCoreServiceManager;

// A list of received events, one owned EventModel per row, row 0 first.
// The alarm panel adds with insertFirst and keeps unplayed priority alarms
// in a block at the top: the first alertAlarmCount rows are those alarms,
// newest first, and below them the other rows, newest first. The header's
// notification list appends at the end instead.
class EventListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int alertAlarmCount READ alertAlarmCount WRITE setAlertAlarmCount NOTIFY alertAlarmCountChanged)

public:
    enum Role {
        SourceIdRole = Qt::UserRole + 1,
        SourceNameRole,
        AlarmTypeRole,
        AlarmNameRole,
        OccurrenceTimeRole,
        UtcTimeRole,
        DeviceTimeRole,
        IsPriorityAlarmRole,
        PlayedRole,
    };

    // The bridge carries the password extensions the list asks devices for.
    explicit EventListModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~EventListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only the played flag can be written; marking an alarm of the priority
    // block played moves it to its time place below the block.
    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_events.size(); }
    int alertAlarmCount() const { return m_alertAlarmCount; }
    void setAlertAlarmCount(int alertAlarmCount);
    EventModel* at(int row) const;

    // The most rows the list keeps; 0 (or less) keeps every row.
    void setMaxEventCount(int count);
    int maxEventCount() const { return m_maxEventCount; }
    // Rows of the given source take the new name (channels were saved).
    void updateSourceName(const QString& sourceId, const QString& name);

    // Asks the entry's device to extend the period of its own password.
    Q_INVOKABLE void extendDevicePassword(int position);

public slots:
    // A received event: a priority alarm goes to row 0, any other event
    // directly below the priority block. A full list drops its last row
    // first. The list takes the event over.
    void insertFirst(EventModel* model);
    // Adds at the end (notifications, never priority alarms); takes it over.
    void append(EventModel* model);
    void removeAt(int position);
    void removeAll();

signals:
    void countChanged();
    void alertAlarmCountChanged(int alertAlarmCount);

private:
    // Moves the alarm at `row`, just marked played, out of the priority
    // block to its time place among the other rows.
    void moveAlarm(int row);

    QPointer<QCoreServiceManager> m_bridge;
    QList<EventModel*> m_events;
    int m_alertAlarmCount = 0;
    int m_maxEventCount = 0;
};
