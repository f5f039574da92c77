#pragma once

#include "LogTableTypes.h"
#include "LogWorkerThread.h"

#include <Records/EventLog.h>

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class QCoreServiceManager;

// The worker of the event log table. From one result (records and removed
// devices) it builds every display row, the three pre-sorted row orders and
// the values of the filter trees, at low priority, and returns them in one
// queued signal. Display row columns: bookmark id, date and time, device
// name, event type, description, deleted-channel flag.
class EventLogThread : public Corvane::Viewer::LogWorkerThread<Corvane::Core::EventLog>
{
    Q_OBJECT

public:
    explicit EventLogThread(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~EventLogThread() override;

    // GUI thread; returns at once.
    void process(std::shared_ptr<std::map<std::string, Corvane::Core::DeletedDevice>> deletedDevices,
                 std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs);

    // "key=value" entries of the source parameters, then of the data
    // parameters, joined by " , ".
    static QString getDescription(const Corvane::Core::EventLog& record);
    // The translated name of an event type; the name itself when there is no
    // translation.
    static QString getEventName(const QString& type);
    // A single time, or the range of a record that has an end time.
    static QString dateTimeText(const Corvane::Core::EventLog& record);

signals:
    void processCompleted(std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs,
                          QSharedPointer<QVector<QVector<QVariant>>> data,
                          QSharedPointer<QVector<int>> dateTimeDescIndex, QSharedPointer<QVector<int>> cameraDescIndex,
                          QSharedPointer<QVector<int>> eventDescIndex, QVector<QStringList> cameraList,
                          QSet<QString> eventList);

protected:
    void build(const Corvane::Viewer::DeletedDevices& deletedDevices, const Records& records) override;

private:
    QCoreServiceManager* m_bridge = nullptr;
};
