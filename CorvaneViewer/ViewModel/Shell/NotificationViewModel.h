#pragma once

#include <QCoreServiceEvent.h>

#include <QObject>
#include <QPointer>
#include <QString>

class EventListModel;
class QCoreServiceManager;

namespace Corvane::Core {
struct EventLog;
}

// The header's list of system alarms: device failures and warnings,
// connection changes, the viewer's decoding mode switches, an available
// update, expired device passwords and the first failure to save the
// program's own data (DataSaveProblems), collected from the core's event
// stream into one list shared by every window. One process-wide instance,
// published as "notificationViewModel". GUI thread only.
class NotificationViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(EventListModel* eventListModel READ eventListModel NOTIFY eventListModelChangedEvent)

public:
    static NotificationViewModel* instance();

    explicit NotificationViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~NotificationViewModel() override;

    EventListModel* eventListModel() const { return m_events; }
    void clear();

public slots:
    void coreServiceEventTriggered(QCoreServiceEventPtr event);

signals:
    void eventListModelChangedEvent(EventListModel* arg);
    void newSystemAlarmReceived(QString sourceName, QString alarmType);

private:
    void appendSystemLog(const Corvane::Core::EventLog& log);
    // "The program cannot save its data": source names the file and why.
    void appendDataNotSaved(const QString& source);
    void appendEntry(const QString& sourceId, const QString& sourceName, const QString& alarmType,
                     const QString& occurrenceTime, qlonglong utcTime);

    QPointer<QCoreServiceManager> m_bridge;
    EventListModel* m_events;
};
